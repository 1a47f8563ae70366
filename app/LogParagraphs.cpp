/*
 * laidOut counts lines and characters across calls and keeps a line break only at every 64th line
 * or once 8192 characters are counted; clear restarts both counts.
 */
#include "LogParagraphs.h"

namespace app {

void LogParagraphs::clear()
{
    lines_ = 0;
    characters_ = 0;
}

QString LogParagraphs::laidOut(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        ++characters_;
        if (c != QLatin1Char('\n'))
            continue;
        if (++lines_ < kLinesPerParagraph && characters_ < kCharactersPerParagraph) {
            c = QChar::LineSeparator;
            continue;
        }
        lines_ = 0; // the paragraph ends here
        characters_ = 0;
    }
    return out;
}

} // namespace app
