#pragma once

#include <QByteArray>
#include <QString>

namespace adapter {

// The self-test's output as it arrives. Output is added in whatever pieces
// it is received; a CR LF line end shows as one line break even when its two
// bytes arrive apart. The log keeps the bytes it shows, within the bounds of
// LogBounds.h: the rest of a longer line, and everything past the whole log's
// bound, is dropped as it arrives, and a mark shows where.
class TestLog {
public:
    void clear();
    // Adds received bytes at the end; returns the text that shows them, to
    // be added where the text shown so far ends (empty when there is none).
    QString append(const QByteArray& bytes);
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    qsizetype lineBytes_ = 0; // bytes of the line being received
    bool cuttingLine_ = false;
    bool full_ = false;
};

// The text that shows `bytes` when they follow `previous` (the last byte
// received before them, or 0): CR LF, a lone CR and a lone LF each make one
// line break. A CR at the end shows only with the byte after it.
QString displayedTestOutput(const QByteArray& bytes, char previous);

} // namespace adapter
