/*
 * Turns streamed self-test bytes into display text: append() applies the line and log bounds byte
 * by byte and batches the kept bytes, which displayedTestOutput() turns into line breaks.
 */
#include "TestLog.h"

#include "LogBounds.h"
#include "protocol/Windows1251.h"

namespace adapter {

namespace {

bool isLineEnd(char byte)
{
    return byte == '\r' || byte == '\n';
}

} // namespace

QString displayedTestOutput(const QByteArray& bytes, char previous)
{
    QByteArray lines;
    lines.reserve(bytes.size());
    for (const char byte : bytes) {
        // A CR shows once the next byte tells whether an LF completes it.
        if (previous == '\r' && byte != '\n')
            lines += '\n';
        // CRs are never copied: a CR LF shows as its LF alone, and a lone CR as the '\n' added
        // above.
        if (byte != '\r')
            lines += byte;
        previous = byte;
    }
    return protocol::fromWindows1251(lines);
}

void TestLog::clear()
{
    bytes_.clear();
    lineBytes_ = 0;
    cuttingLine_ = false;
    full_ = false;
}

QString TestLog::append(const QByteArray& bytes)
{
    QString text;
    QByteArray run; // kept bytes not yet turned into text
    const auto flush = [&] {
        // The last kept byte serves as the previous byte, so a CR that ends one append is settled
        // by the next.
        text += displayedTestOutput(run, bytes_.isEmpty() ? '\0' : bytes_.back());
        bytes_ += run;
        run.clear();
    };
    for (const char byte : bytes) {
        if (full_)
            break;
        if (isLineEnd(byte)) {
            lineBytes_ = 0;
            cuttingLine_ = false;
        } else if (cuttingLine_) {
            continue;
        } else if (++lineBytes_ > kLogLineLimit) {
            cuttingLine_ = true;
            flush();
            text += kLineCutMark;
            continue;
        }
        // The test comes before the byte is added, so at most kTestLogByteLimit bytes are ever
        // kept, line ends included.
        if (bytes_.size() + run.size() >= kTestLogByteLimit) {
            full_ = true;
            flush();
            text += QLatin1Char('\n') + kTestLogCutMark;
            break;
        }
        run += byte;
    }
    flush();
    return text;
}

} // namespace adapter
