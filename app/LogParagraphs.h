#pragma once

#include <QString>

namespace app {

// A text view holds every paragraph of its text with a layout of its own, a
// kilobyte or so each, so a log of many short lines, such as a self-test's,
// costs the window many times its bytes. The lines are therefore gathered
// into paragraphs of up to 64 lines (and no more than 8 KiB, so that a
// paragraph is laid out again quickly as lines join it), joined by line
// separators, which show and copy as line breaks.
class LogParagraphs {
public:
    static constexpr int kLinesPerParagraph = 64;
    static constexpr qsizetype kCharactersPerParagraph = 8 * 1024;

    // The log was emptied: the next text starts a paragraph.
    void clear();
    // `text`, to be added where the log ends, with its line breaks turned
    // into line separators but where a paragraph is full.
    QString laidOut(const QString& text);

private:
    int lines_ = 0;
    qsizetype characters_ = 0;
};

} // namespace app
