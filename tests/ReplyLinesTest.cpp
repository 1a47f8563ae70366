/*
 * Checks the reply-line helpers one at a time. classifyReplyLine maps a single line to a field
 * with its value and, for mode lines, a description. powerLineTicks and supplyVoltageText turn
 * power and voltage values into what the window shows, and fromWindows1251 decodes reply bytes to
 * text. The line cases run as a parameterised suite with one test per table row.
 */
#include "protocol/ReplyLines.h"
#include "protocol/Windows1251.h"

#include <gtest/gtest.h>

using protocol::ReplyField;

namespace {

// One table row: the line fed in, the field it must be classified as, and the expected value and
// description. Rows that expect None leave the rest empty.
struct LineCase {
    QByteArray line;
    ReplyField field;
    QByteArray value;
    QByteArray description = {};
};

// Lets gtest name a failing row by its line text instead of a byte dump of the struct.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << '"' << c.line.toStdString() << '"';
}

class ReplyLineRecognition : public ::testing::TestWithParam<LineCase> {};

} // namespace

TEST_P(ReplyLineRecognition, ClassifiesTheLineAndTakesItsValue)
{
    const LineCase& c = GetParam();
    const protocol::ReplyLine line = protocol::classifyReplyLine(c.line);
    EXPECT_EQ(line.field, c.field);
    // Value and description are compared only for recognised lines, so None rows need no expected
    // value.
    if (c.field != ReplyField::None) {
        EXPECT_EQ(line.value, c.value);
        EXPECT_EQ(line.description, c.description);
    }
}

// A mode line needs one to three upper-case letters or digits, then exactly " - ", and its
// description keeps any later " - ". Short forms are case-sensitive, and "FW: 1.2" keeps the space
// after the colon.
const LineCase kReplyLineRecognitionCases[] = {
    LineCase{"01 - Stage 1", ReplyField::Mode, "01", "Stage 1"},
    LineCase{"ABC - x", ReplyField::Mode, "ABC", "x"},
    LineCase{"0 - ", ReplyField::Mode, "0", ""},
    LineCase{"B - Valet - slow", ReplyField::Mode, "B", "Valet - slow"},
    LineCase{"ABCD - x", ReplyField::None, {}},
    LineCase{"a1 - x", ReplyField::None, {}},
    LineCase{" - x", ReplyField::None, {}},
    LineCase{"01-x", ReplyField::None, {}},
    LineCase{"OK", ReplyField::None, {}},
    LineCase{"12", ReplyField::None, {}},
    LineCase{"", ReplyField::None, {}},
    LineCase{"USB-Interface 2", ReplyField::ProductLine, "USB-Interface 2"},
    LineCase{"CR:Model 7", ReplyField::ProductLine, "Model 7"},
    LineCase{"Serial Number: 12345", ReplyField::Serial, "12345"},
    LineCase{"SN:12345", ReplyField::Serial, "12345"},
    LineCase{"sn:12345", ReplyField::None, {}},
    LineCase{"Signature: VT2", ReplyField::Signature, "VT2"},
    LineCase{"ID:VT2", ReplyField::Signature, "VT2"},
    LineCase{"Version 2.14", ReplyField::Firmware, "2.14"},
    LineCase{"FW: 1.2", ReplyField::Firmware, " 1.2"},
    LineCase{"BW:1.3", ReplyField::Bootloader, "1.3"},
    LineCase{"Hardware: 3", ReplyField::Hardware, "3"},
    LineCase{"HW:3", ReplyField::Hardware, "3"},
    LineCase{"PW:Off", ReplyField::Power, "Off"},
    LineCase{"UP:5A", ReplyField::Voltage, "5A"},
    LineCase{"Selected Mode: 01", ReplyField::None, {}},
};

INSTANTIATE_TEST_SUITE_P(Lines, ReplyLineRecognition, ::testing::ValuesIn(kReplyLineRecognitionCases));

TEST(ReplyLines, PowerIsOnUnlessTheStateBeginsWithOf)
{
    // The check is case-sensitive against "Of", so "OFF" ticks, and an empty state ticks too.
    EXPECT_FALSE(protocol::powerLineTicks("PW:Off"));
    EXPECT_FALSE(protocol::powerLineTicks("PW:Of"));
    EXPECT_TRUE(protocol::powerLineTicks("PW:On"));
    EXPECT_TRUE(protocol::powerLineTicks("PW:"));
    EXPECT_TRUE(protocol::powerLineTicks("PW:OFF"));
}

TEST(ReplyLines, VoltageIsTheHexReadingScaledToTenthsOfAVolt)
{
    // Unparsable or empty text shows the same as zero. Letter case, a leading space, a 0x prefix
    // and trailing non-hex characters leave the reading unchanged.
    const std::vector<std::pair<QByteArray, QByteArray>> cases{
        {"5A", "12.6"},
        {"0", "0.5"},
        {"zz", "0.5"},
        {"", "0.5"},
        {"FF", "34.8"},
        {" 55", "11.9"},
        {"5a", "12.6"},
        {"0x5A", "12.6"},
        {"5AV", "12.6"},
        // A reading of 189 or more needs 64-bit arithmetic.
        {"BD", "25.9"},
        {"FFFF", "8815.3"},
        // Past 32 bits the reading stays at the largest 32-bit value.
        {"123456789", "577695471.3"},
    };
    for (const auto& [value, shown] : cases)
        EXPECT_EQ(protocol::supplyVoltageText(value), shown) << value.toStdString();
}

TEST(ReplyLines, RepliesAreDecodedFromWindows1251)
{
    EXPECT_EQ(protocol::fromWindows1251("\xcf\xf0\xee\xf8\xe8\xe2\xea\xe0 1"), QStringLiteral(u"Прошивка 1"));
    EXPECT_EQ(protocol::fromWindows1251("\xa8\xb8\xb9\x88"), QStringLiteral(u"Ёё№€"));
    // 0x98 has no character in Windows-1251, so it decodes to the replacement character U+FFFD.
    EXPECT_EQ(protocol::fromWindows1251("\x98"), QString(QChar(0xFFFD)));
}
