/*
 * Qt helpers shared by the windows. They convert between core std::string texts and QString, for
 * general display, for the cells of a point table, and for message boxes. StatusHints stores each
 * widget's hint as the dynamic property "statusHint" and installs itself as that widget's event
 * filter. On every Enter event it reads the property back into the status bar. The busy-pointer
 * switch stacks and unstacks application override cursors.
 */
#include "gui/gui_support.h"

#include "common/text_encoding.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QStatusBar>
#include <QWidget>

namespace tolvar::gui {

// Parenting to the bar ties the filter's lifetime to the bar it writes to.
StatusHints::StatusHints(QStatusBar* bar) : QObject(bar), bar_(bar) {}

void StatusHints::set(QWidget* widget, const QString& hint)
{
    widget->setProperty("statusHint", hint);
    // Installing the filter twice on one widget still gives one filter, and calling set again only
    // replaces the property.
    widget->installEventFilter(this);
}

bool StatusHints::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        const QString hint = watched->property("statusHint").toString();
        if (hint.isEmpty())
            bar_->clearMessage();
        else
            bar_->showMessage(hint);
    }
    // The base filter returns false, so the widget still receives its Enter event.
    return QObject::eventFilter(watched, event);
}

QString qs(const std::string& text)
{
    // The text goes through displayUtf8 first, so both single-byte and UTF-8 core texts arrive as
    // UTF-8 for fromUtf8.
    const std::string utf8 = displayUtf8(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ss(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString CellText::shown(const std::string& cell) const
{
    if (utf8_)
        return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
    // Single-byte cells map one byte to one QChar, so the text is exactly as long as the cell.
    QString text;
    text.reserve(static_cast<qsizetype>(cell.size()));
    for (const char c : cell)  // every single-byte character lies in the basic plane
        text += QChar(static_cast<char16_t>(singleByteCharacter(static_cast<unsigned char>(c))));
    return text;
}

std::string CellText::typed(const QString& text) const
{
    if (utf8_)
        return ss(text);
    // A character single-byte text cannot hold becomes "?".
    std::string cell;
    // The loop works per code point, so a character outside the basic plane gives one byte, not
    // two.
    for (const char32_t c : text.toStdU32String())
        cell += static_cast<char>(singleByteOf(c).value_or('?'));
    return cell;
}

QString messageText(const std::string& text)
{
    QString shown = qs(text);
    // Only CR LF pairs are joined; a lone CR stays as it is.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

void showBusyPointer(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
}

}  // namespace tolvar::gui
