/*
 * Checks that `commandPrefixes` returns two prefixes: a fixed first one, and a second built from
 * the maker name in capitals. Letters outside ASCII are raised too and kept in UTF-8, and an empty
 * name leaves nothing between "!" and "_".
 */
#include "protocol/ExchangeTables.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

struct PrefixCase {
    QByteArray companyName;
    QByteArray secondPrefix;
};

void PrintTo(const PrefixCase& c, std::ostream* out)
{
    *out << '"' << c.companyName.toStdString() << '"';
}

class CommandPrefixes : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(CommandPrefixes, TheSecondNamesTheMakerInCapitals)
{
    EXPECT_EQ(protocol::commandPrefixes(GetParam().companyName),
              (QByteArrayList{"!zatTPN_UD_", GetParam().secondPrefix}));
}

// Each row pairs a maker name with the second prefix expected, covering plain, spaced, empty and
// non-ASCII names.
const PrefixCase kCommandPrefixesCases[] = {
    PrefixCase{"Korvane", "!KORVANE_JwtljzqZuiwdab_"}, PrefixCase{"", "!_JwtljzqZuiwdab_"}, // no version block
    PrefixCase{"korvane gmbh", "!KORVANE GMBH_JwtljzqZuiwdab_"},
    PrefixCase{"K\xc3\xb6rvane", "!K\xc3\x96RVANE_JwtljzqZuiwdab_"}, // the name's own letters, in UTF-8
};

INSTANTIATE_TEST_SUITE_P(Makers, CommandPrefixes, ::testing::ValuesIn(kCommandPrefixesCases));
