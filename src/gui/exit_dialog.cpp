/*
 * Builds the modal "Closure instructions" dialog, which asks which files to archive in the zip
 * file. It offers three radio buttons whose positions 0 to 2 are read as ArchiveChoice values in
 * both directions. ask() creates a dialog, gives it the caption, selects the preset, runs it
 * modally and reads the checked button back once it ends. The dialog ends only through "OK",
 * because its close event is refused.
 */
#include "gui/exit_dialog.h"
#include "common/index.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tolvar::gui {

namespace {
// Captions in ArchiveChoice order: index i labels the button that stands for
// static_cast<ArchiveChoice>(i).
constexpr const char* kItems[3] = {"All files (be patient!)",
                                   "Only the \"best\" regressions per MxW and stratum ", "No file"};
}  // namespace

TfrmExit::TfrmExit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmExit"));
    setWindowTitle(QStringLiteral("Closure instructions"));
    // No border icons: the dialog closes through "OK" only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* root = new QVBoxLayout(this);
    rdgrpSAVEZIP = new QGroupBox(QStringLiteral(" What files must be archived in zip-file? "), this);
    rdgrpSAVEZIP->setObjectName(QStringLiteral("rdgrpSAVEZIP"));
    auto* column = new QVBoxLayout(rdgrpSAVEZIP);
    for (int i = 0; i < 3; ++i) {
        items[asIndex(i)] = new QRadioButton(QString::fromLatin1(kItems[i]), rdgrpSAVEZIP);
        column->addWidget(items[asIndex(i)]);
    }
    // The first item starts checked, so a checked button exists even before setChoice.
    items[0]->setChecked(true);
    root->addWidget(rdgrpSAVEZIP);
    btbttnOKSAVE = new QPushButton(QStringLiteral("OK"), this);
    btbttnOKSAVE->setObjectName(QStringLiteral("btbttnOKSAVE"));
    root->addWidget(btbttnOKSAVE, 0, Qt::AlignHCenter);
    connect(btbttnOKSAVE, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // The layout's own size, but at least 360 wide and then fixed; for example, a hint of 300 x
    // 150 becomes 360 x 150.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void TfrmExit::setChoice(ArchiveChoice choice)
{
    // Precondition: the choice's value lies between 0 and 2, because it indexes the three buttons
    // directly.
    items[asIndex(static_cast<int>(choice))]->setChecked(true);
}

ArchiveChoice TfrmExit::choice() const
{
    for (int i = 0; i < 3; ++i)
        if (items[asIndex(i)]->isChecked())
            return static_cast<ArchiveChoice>(i);
    // This is reached only if no button reports checked.
    return ArchiveChoice::AllFiles;
}

ArchiveChoice TfrmExit::ask(QWidget* parent, const QString& caption, ArchiveChoice preset)
{
    TfrmExit dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setChoice(preset);
    dialog.exec();
    return dialog.choice();
}

void TfrmExit::closeEvent(QCloseEvent* event)
{
    // Refusing every close request from the window system leaves done() through "OK" as the way to
    // end exec().
    event->ignore();
}

}  // namespace tolvar::gui
