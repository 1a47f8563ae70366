/*
 * Splits the bytes into 16-byte pieces and makes one line for each; an empty input gives no lines.
 * The milliseconds are right-aligned in 6 places, and the hex is padded so the text column lines
 * up even on a short last piece.
 */
#include "TraceLines.h"

namespace cli {

namespace {

constexpr qsizetype kBytesPerLine = 16;

QString printable(const QByteArray& bytes)
{
    QString text;
    for (const char byte : bytes)
        text += byte >= 0x20 && byte < 0x7f ? QLatin1Char(byte) : QLatin1Char('.');
    return text;
}

} // namespace

QStringList traceLines(std::int64_t ms, serdev::TSerDev::Direction direction, const QByteArray& bytes,
                       const QByteArray& lineSetting)
{
    const QChar arrow = direction == serdev::TSerDev::Direction::ToDevice ? QLatin1Char('>') : QLatin1Char('<');
    QStringList lines;
    for (qsizetype at = 0; at < bytes.size(); at += kBytesPerLine) {
        const QByteArray piece = bytes.mid(at, kBytesPerLine);
        lines << QStringLiteral("velmora: trace %1 ms %2 %3  %4  |%5|")
                     .arg(ms, 6)
                     .arg(arrow)
                     .arg(QString::fromLatin1(lineSetting))
                     .arg(QString::fromLatin1(piece.toHex(' ')).leftJustified(kBytesPerLine * 3 - 1))
                     .arg(printable(piece));
    }
    return lines;
}

} // namespace cli
