#pragma once

#include <QObject>
#include <QString>
#include <string>

class QStatusBar;
class QWidget;

namespace tolvar::gui {

// Status-bar hints: the hint of a widget replaces the status bar's text when
// the mouse enters it (an empty hint clears it).
class StatusHints : public QObject {
public:
    explicit StatusHints(QStatusBar* bar);
    void set(QWidget* widget, const QString& hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStatusBar* bar_;
};

// A core text as the window shows it. The program's own texts are single-byte;
// file names, and titles from a UTF-8 point file, hold UTF-8: each part is
// shown as the character it stands for.
QString qs(const std::string& text);
// A text the user typed or chose (a file name, an output name) as core holds
// it: UTF-8, as the file system names files.
std::string ss(const QString& text);

// The cells of one point table, shown and read back byte for byte: a table
// whose every cell is UTF-8 as UTF-8 (a "CSV UTF-8" export), any other as
// single-byte text.
class CellText {
public:
    CellText() = default;
    explicit CellText(bool utf8) : utf8_(utf8) {}
    QString shown(const std::string& cell) const;
    std::string typed(const QString& text) const;

private:
    bool utf8_ = false;
};

// A core message as a message box shows it: its CR LF line ends as line breaks.
QString messageText(const std::string& text);

// The busy pointer over the whole program while a command runs; off restores
// the normal pointer, however often it was set.
void showBusyPointer(bool on);

}  // namespace tolvar::gui
