#pragma once

#include <QByteArrayList>
#include <QStringList>

namespace adapter {

// The reply log: the lines of every reply block of the current exchange, as
// the adapter sent them, for the parser, which reads the bytes themselves so
// that nothing is lost to a round trip through a display. The log holds what
// its bounds allow (LogBounds.h): a longer line is kept cut, and lines past
// the whole log's bound are left out.
class ReplyLog {
public:
    void clear();
    // Appends the lines of a reply block (its CR LF separated lines). Returns
    // them as they are shown: decoded, with a mark where one was cut, and a
    // mark line where the log became full; none once it is.
    QStringList addBlock(const QByteArray& replyBlock);
    const QByteArrayList& lines() const { return lines_; }
    bool isEmpty() const { return lines_.isEmpty(); }

private:
    QByteArrayList lines_;
    qsizetype heldBytes_ = 0;
    bool full_ = false;
};

} // namespace adapter
