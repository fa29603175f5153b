/*
 * Shows the program's dialogs through Qt: file pickers whose F1 key opens the help topic of the
 * control that opened them, information boxes, yes/no questions, warnings and the archive choice.
 * Every box except the file pickers puts up the normal arrow while a command's override cursor is
 * active, and restores that cursor when it closes. DialogFeedback passes a command's messages to a
 * dialogs object under its parent widget, and passes its busy state on as the busy pointer.
 */
#include "gui/dialogs.h"

#include "gui/exit_dialog.h"
#include "gui/gui_support.h"
#include "gui/help_viewer.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

namespace tolvar::gui {

namespace {
// A dialog shown while a command runs gets the normal pointer back.
struct NormalCursor {
    // Read before the constructor runs, so an arrow is pushed, and later popped, only when some
    // override cursor is already active; otherwise the cursor is left alone.
    bool set = QApplication::overrideCursor() != nullptr;
    NormalCursor()
    {
        if (set)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursor()
    {
        if (set)
            QApplication::restoreOverrideCursor();
    }
    // Copying is disabled so that each pushed arrow is restored exactly once.
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;
};

// F1 in a file dialog: the topic of the control that opened it (the grid
// buttons' topic for the grid dialog, the editor's for the point file).
void installOpenerHelp(QFileDialog& dialog, QWidget* parent)
{
    // The widget with focus when the dialog is built is the control that opened it; with no focus,
    // the parent's help topic is used.
    const QWidget* opener = QApplication::focusWidget() ? QApplication::focusWidget() : parent;
    HelpViewer::installHelpKey(&dialog, HelpViewer::contextOf(opener));
}
}  // namespace

QString QtDialogs::openFile(QWidget* parent, const QString& title, const QString& directory,
                            const QString& filter)
{
    QFileDialog dialog(parent, title, directory, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    installOpenerHelp(dialog, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

GridFileAnswer QtDialogs::openGridFile(QWidget* parent, const GridFileRequest& request)
{
    QFileDialog dialog(parent, request.title, request.directory);
    dialog.setFileMode(QFileDialog::ExistingFile);
    installOpenerHelp(dialog, parent);
    const QStringList& filters = request.filters;
    dialog.setNameFilters(filters);
    // A fileType outside the filter list, such as -1, leaves Qt's first filter selected.
    if (request.fileType >= 0 && request.fileType < filters.size())
        dialog.selectNameFilter(filters[request.fileType]);
    if (!request.proposedName.isEmpty())
        dialog.selectFile(request.proposedName);
    // dlgHULPVARTypeChange: each file type proposes its own name.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        // indexOf gives -1 for a filter not in the list, and proposalFor receives that -1 as it
        // is; an empty proposal keeps the name already typed.
        const QString proposal =
            request.proposalFor ? request.proposalFor(static_cast<int>(filters.indexOf(filter))) : QString();
        if (!proposal.isEmpty())
            dialog.selectFile(proposal);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // A cancelled dialog yields an empty answer; otherwise the file and the index of its filter,
    // -1 when that filter is not in the request's list.
    return {dialog.selectedFiles().front(), static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
}

void QtDialogs::message(QWidget* parent, const QString& text)
{
    const NormalCursor normal;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tolvar"), text, QMessageBox::Ok, parent);
    // A long list (the files an archive could not take) would push the box
    // off the screen: it shows the head, and the whole text under its details.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // For example, with three lines more than kMessageLines, the box shows the first kMessageLines
    // lines and "… and 3 more", and the details hold the full text.
    if (lines.size() > kMessageLines) {
        box.setText(lines.mid(0, kMessageLines).join(QLatin1Char('\n')) +
                    QStringLiteral("\n  … and %1 more (see the details)").arg(lines.size() - kMessageLines));
        box.setDetailedText(text);
    }
    box.exec();
}

bool QtDialogs::question(QWidget* parent, const QString& text)
{
    const NormalCursor normal;
    return QMessageBox::question(parent, QStringLiteral("Tolvar"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtDialogs::confirm(QWidget* parent, const QString& text)
{
    const NormalCursor normal;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tolvar"), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    // No is both the default and the Escape button, so Enter or Escape never confirms the warning;
    // question instead defaults to Yes.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

ArchiveChoice QtDialogs::archiveChoice(QWidget* parent, const QString& caption, ArchiveChoice preset)
{
    const NormalCursor normal;
    return TfrmExit::ask(parent, caption, preset);
}

void DialogFeedback::message(const std::string& text)
{
    dialogs_.message(parent_, messageText(text));
}

void DialogFeedback::busy(bool on)
{
    showBusyPointer(on);
}

}  // namespace tolvar::gui
