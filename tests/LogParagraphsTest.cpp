#include "app/LogParagraphs.h"

#include <gtest/gtest.h>

using app::LogParagraphs;

namespace {

QString asShown(QString laidOut)
{
    return laidOut.replace(QChar::LineSeparator, QLatin1Char('\n'));
}

} // namespace

// Many short lines are gathered into paragraphs of 64, whatever pieces they
// come in; the text reads and copies as it came.
TEST(LogParagraphs, GatherShortLinesIntoParagraphsOf64AndShowThemUnchanged)
{
    LogParagraphs paragraphs;
    QString in;
    QString out;
    for (int line = 1; line <= 200; ++line) {
        const QString text = QStringLiteral("Test %1: ok\n").arg(line);
        in += text;
        out += paragraphs.laidOut(text.left(4)) + paragraphs.laidOut(text.mid(4)); // in pieces
    }
    EXPECT_EQ(asShown(out), in);
    EXPECT_EQ(out.count(QLatin1Char('\n')), 3); // after lines 64, 128 and 192

    paragraphs.clear(); // an emptied log starts a paragraph afresh
    EXPECT_EQ(paragraphs.laidOut("a\n").count(QLatin1Char('\n')), 0);
}

// Long lines close a paragraph sooner, so that laying out the one that grows stays quick.
TEST(LogParagraphs, EndAParagraphOnceItHolds8KiB)
{
    LogParagraphs paragraphs;
    const QString line = QString(1023, QLatin1Char('x')) + QLatin1Char('\n');
    QString out;
    for (int i = 0; i < 16; ++i)
        out += paragraphs.laidOut(line);
    EXPECT_EQ(out.count(QLatin1Char('\n')), 2); // after the 8th and the 16th line
}
