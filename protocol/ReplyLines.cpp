/*
 * Classifies single reply lines and reads values out of them. classifyReplyLine first checks for a
 * mode line: an ID of one to three digits or capitals followed by " - ". It then tries the prefix
 * table in order. The other functions decode the selected-mode line, the power state and the
 * supply-voltage reading. The hex reading follows "%X" scanning by hand and stops at the largest
 * 32-bit value rather than wrapping.
 */
#include "ReplyLines.h"

#include <array>
#include <limits>

namespace protocol {

namespace {

// keepsPrefix is set only for "USB-", whose value is the whole line.
struct Prefix {
    const char* bytes;
    ReplyField field;
    bool keepsPrefix;
};

// In the order they are tried; the first that matches decides.
constexpr std::array kPrefixes{
    Prefix{"USB-", ReplyField::ProductLine, true},
    Prefix{"CR:", ReplyField::ProductLine, false},
    Prefix{"Serial Number: ", ReplyField::Serial, false},
    Prefix{"SN:", ReplyField::Serial, false},
    Prefix{"Signature: ", ReplyField::Signature, false},
    Prefix{"ID:", ReplyField::Signature, false},
    Prefix{"Version ", ReplyField::Firmware, false},
    Prefix{"FW:", ReplyField::Firmware, false},
    Prefix{"BW:", ReplyField::Bootloader, false},
    Prefix{"Hardware: ", ReplyField::Hardware, false},
    Prefix{"HW:", ReplyField::Hardware, false},
    Prefix{"PW:", ReplyField::Power, false},
    Prefix{"UP:", ReplyField::Voltage, false},
};

constexpr char kModeSeparator[] = " - ";

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

bool isFormattedInputSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

bool IsModeIdChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

int ModeLineIdLength(const QByteArray& line)
{
    // Example: "A1 - Fast" stops at k 2 on the space, finds " - " there, and gives 2. "A1-x" gives
    // 0. At k 0 the result is always 0, since a line that begins with " - " has no ID.
    for (int k = 0; k < 4; ++k) {
        if (line.size() <= k)
            return 0;
        if (!IsModeIdChar(line[k]))
            return line.mid(k, 3) == kModeSeparator ? k : 0;
    }
    return 0; // four ID characters in a row: too long for an ID
}

ReplyLine classifyReplyLine(const QByteArray& line)
{
    if (const int idLength = ModeLineIdLength(line); idLength > 0)
        return {ReplyField::Mode, line.left(idLength), line.mid(idLength + 3)};
    // The mode test runs before the prefixes, so "FW - x" is read as a mode. Among the prefixes,
    // each long form is tried before its short form.
    for (const Prefix& prefix : kPrefixes) {
        if (line.startsWith(prefix.bytes))
            return {prefix.field, prefix.keepsPrefix ? line : line.mid(qsizetype(qstrlen(prefix.bytes))), {}};
    }
    return {};
}

std::optional<QByteArray> selectedModeText(const QByteArray& line)
{
    static const QByteArray prefix = "Selected Mode: ";
    if (!line.startsWith(prefix))
        return std::nullopt;
    return line.mid(prefix.size());
}

bool powerLineTicks(const QByteArray& line)
{
    // Bytes 3 and 4 are the two after "PW:", so "PW:Off" gives no tick. A line shorter than five
    // bytes yields fewer than two bytes here and always ticks.
    return line.mid(3, 2) != "Of";
}

std::uint32_t hexReading(const QByteArray& text)
{
    qsizetype i = 0;
    while (i < text.size() && isFormattedInputSpace(text[i]))
        ++i;
    // "0x" is skipped only when a hex digit follows it. So "0x" alone, or "0xG", reads as 0 from
    // its leading zero.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && isHexDigit(text[i + 2]))
        i += 2;
    std::uint64_t value = 0;
    for (; i < text.size() && isHexDigit(text[i]); ++i) {
        value = value * 16 + static_cast<std::uint64_t>(hexValue(text[i]));
        // Checking after each digit keeps the value at most 0xFFFFFFFF before the next multiply,
        // so the 64-bit arithmetic cannot overflow before it saturates.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(value);
}

std::uint64_t supplyVoltageTenths(std::uint32_t reading)
{
    // The reading is widened to 64 bits first, so even 4294967295 does not overflow the product.
    // Example: reading 96 gives 96 × 11363000 / 844800 = 1291 after integer division, then 1291 +
    // 55 = 1346, and 1346 / 10 = 134 tenths.
    return (std::uint64_t{reading} * 11363000u / 844800u + 55u) / 10u;
}

QByteArray supplyVoltageText(const QByteArray& upValue)
{
    const std::uint64_t tenths = supplyVoltageTenths(hexReading(upValue));
    // The tenths are split around one decimal place: 134 becomes "13.4", and 5 becomes "0.5".
    return QByteArray::number(tenths / 10) + '.' + QByteArray::number(tenths % 10);
}

} // namespace protocol
