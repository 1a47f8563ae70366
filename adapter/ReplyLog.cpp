/*
 * Appends each block's lines, each cut to the line bound, while the byte total stays within the
 * whole log's bound; the first line that would pass it fills the log until clear().
 */
#include "ReplyLog.h"

#include "LogBounds.h"
#include "protocol/ReplyFraming.h"
#include "protocol/Windows1251.h"

namespace adapter {

void ReplyLog::clear()
{
    lines_.clear();
    heldBytes_ = 0;
    full_ = false;
}

QStringList ReplyLog::addBlock(const QByteArray& replyBlock)
{
    QStringList shown;
    for (const QByteArray& line : protocol::blockLines(replyBlock)) {
        if (full_)
            break;
        const QByteArray kept = line.left(kLogLineLimit);
        // The cut length is what counts, and a line that brings the total exactly to kLogByteLimit
        // is still kept.
        if (heldBytes_ + kept.size() > kLogByteLimit) {
            full_ = true;
            shown.append(kLogCutMark);
            break;
        }
        heldBytes_ += kept.size();
        lines_.append(kept);
        const QString text = protocol::fromWindows1251(kept);
        shown.append(kept.size() < line.size() ? text + kLineCutMark : text);
    }
    return shown;
}

} // namespace adapter
