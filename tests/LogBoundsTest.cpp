#include "adapter/LogBounds.h"
#include "adapter/ReplyLog.h"
#include "adapter/TestLog.h"

#include <gtest/gtest.h>

using adapter::kLineCutMark;
using adapter::kLogCutMark;

namespace {

// The bounds: a line is kept whole up to 1,024 bytes, the reply log up to
// 512 KiB, the test log up to 64 KiB.
constexpr qsizetype kLogLineLimit = 1024;
constexpr qsizetype kLogByteLimit = 512 * 1024;
constexpr qsizetype kTestLogByteLimit = 64 * 1024;

// The reply log as a memo shows it: each block's lines below the last.
class ShownReplyLog {
public:
    void addBlock(const QByteArray& block)
    {
        const QStringList lines = log.addBlock(block);
        if (lines.isEmpty())
            return;
        shown += (shown.isEmpty() ? QString() : QStringLiteral("\n")) + lines.join('\n');
    }
    void clear()
    {
        log.clear();
        shown.clear();
    }

    adapter::ReplyLog log;
    QString shown;
};

} // namespace

TEST(ReplyLogBounds, ALongLineIsKeptCutAndShownWithTheMark)
{
    ShownReplyLog log;
    const QByteArray endless = "CR:" + QByteArray(256 * 1024, 'x');
    log.addBlock(endless + "\r\nSN:1");

    EXPECT_EQ(log.log.lines(), (QByteArrayList{endless.left(kLogLineLimit), "SN:1"}));
    EXPECT_EQ(log.shown, QString::fromLatin1(endless.left(kLogLineLimit)) + kLineCutMark + "\nSN:1");
}

TEST(ReplyLogBounds, LinesPastTheWholeLogsBoundAreLeftOutAfterOneMark)
{
    ShownReplyLog log;
    const QByteArray line(1000, 'm');
    QByteArrayList block;
    for (qsizetype held = 0; held <= kLogByteLimit; held += line.size())
        block.append(line);
    log.addBlock(block.join("\r\n"));
    log.addBlock("SN:1");

    const qsizetype fitting = kLogByteLimit / line.size();
    EXPECT_EQ(log.log.lines().size(), fitting);
    const QStringList shown = log.shown.split('\n');
    EXPECT_EQ(shown.size(), fitting + 1);
    EXPECT_EQ(shown.last(), kLogCutMark);

    log.clear(); // a new exchange has the whole room again
    log.addBlock("SN:1");
    EXPECT_EQ(log.shown, "SN:1");
}

TEST(TestLogBounds, ALineThatNeverEndsIsCutOnceAndTheNextLineShowsWhole)
{
    adapter::TestLog log;
    QString shown;
    // Arriving in pieces, as a self-test's output does.
    for (int piece = 0; piece < 100; ++piece)
        shown += log.append(QByteArray(100, 'a'));
    shown += log.append("\r\nLine 2\r\n");

    EXPECT_EQ(shown, QString(kLogLineLimit, 'a') + kLineCutMark + "\nLine 2\n");
    EXPECT_EQ(log.bytes(), QByteArray(kLogLineLimit, 'a') + "\r\nLine 2\r\n");
}

TEST(TestLogBounds, OutputPastTheWholeLogsBoundIsDroppedAfterOneMark)
{
    adapter::TestLog log;
    QString shown;
    const QByteArray line = QByteArray(98, 't') + "\r\n";
    for (qsizetype sent = 0; sent < 2 * kTestLogByteLimit; sent += line.size())
        shown += log.append(line);

    EXPECT_EQ(log.bytes().size(), kTestLogByteLimit);
    EXPECT_TRUE(shown.endsWith("\n" + adapter::kTestLogCutMark));
    EXPECT_EQ(shown.count(adapter::kTestLogCutMark), 1);
}
