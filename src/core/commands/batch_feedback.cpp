/*
 * Writes the batch's feedback to one stream. Messages lose their carriage returns and first close
 * any open progress bar. Progress is a bar redrawn in place on a terminal, or sparse lines
 * otherwise, skipped when nothing shown would change. endBar also forgets the last percent and
 * stage, so the next progress call always prints.
 */
#include "commands/batch_feedback.h"
#include "common/index.h"
#include "common/text_encoding.h"

#include <iomanip>

namespace tolvar {

void BatchFeedback::message(const std::string& text)
{
    endBar();
    std::string plain;
    for (char c : text)
        if (c != '\r')
            plain += c;
    // The program's texts are single-byte; a terminal reads UTF-8.
    err_ << displayUtf8(plain) << "\n";
    ++messages;
}

void BatchFeedback::progress(double actueel, double maxi, const Stage& stage)
{
    // Quiet runs and stages without work write nothing.
    if (quiet_ || !stage.work)
        return;
    const int percent = progressPercent(actueel, maxi);
    const std::string& txt = stage.name;
    const std::string& label = stage.name;
    if (terminal_) {
        if (percent == lastPercent_ && txt == lastText_)
            return;
        // The bar is 25 characters wide, 4 percent each: 50% gives 12 '#' and 13 spaces.
        const int filled = percent / 4;
        err_ << "\r[" << std::string(asIndex(filled), '#')
             << std::string(static_cast<std::size_t>(25 - filled), ' ') << "] " << std::setw(3)
             << percent << "% " << displayUtf8(label) << "\x1b[K" << std::flush;
        // The leading \r returns to the line start, and \x1b[K erases what a longer earlier label
        // left.
        barOpen_ = true;
    } else {
        // Plain lines: at the start, every tenth and the end of a stage.
        if (txt == lastText_ && percent / 10 == lastPercent_ / 10 && percent != 100)
            return;
        // A repeated 100 is not printed twice.
        if (txt == lastText_ && percent == lastPercent_)
            return;
        err_ << std::setw(3) << percent << "% " << displayUtf8(label) << "\n";
    }
    lastPercent_ = percent;
    lastText_ = txt;
}

void BatchFeedback::endBar()
{
    if (barOpen_) {
        err_ << "\n";
        barOpen_ = false;
    }
    lastPercent_ = -1;
    lastText_.clear();
}

}  // namespace tolvar
