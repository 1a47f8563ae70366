#include "support/QtPrinters.h"
#include "support/RecordedExchangeView.h"

#include "adapter/ReplyParser.h"

#include <gtest/gtest.h>

using adapter::FocusOnEnd;
using adapter::IdentityField;

namespace {

class ReplyApply : public ::testing::Test {
protected:
    QObject owner;
    RecordedExchangeView view{owner};
    adapter::AdapterModel model;
    adapter::TReplyParser parser{model, view};
};

} // namespace

TEST_F(ReplyApply, EachLineReachesTheViewAsTheAdapterSentIt)
{
    parser.ApplyReplyLog({"CR:\xc0\xe4\xe0\xef\xf2\xe5\xf0", "SN:12345", "Serial Number: 777", "BW:1.3", "PW:Off",
                          "UP: 55", "01 - Stage 1", "OK", "ABC - x", "0 - "},
                         FocusOnEnd::None);

    // The adapter's own bytes, and the later of two values.
    EXPECT_EQ(view.identity.value(IdentityField::ProductLine), "\xc0\xe4\xe0\xef\xf2\xe5\xf0");
    EXPECT_EQ(view.identity.value(IdentityField::Serial), "777");
    EXPECT_EQ(view.identity.value(IdentityField::Bootloader), "1.3");
    EXPECT_EQ(view.power, false);
    EXPECT_EQ(view.voltage, QByteArray("11.9"));
    ASSERT_EQ(view.modes.size(), 3u);
    EXPECT_EQ(view.modes[2].number, "02"); // numbered in order of arrival
    EXPECT_EQ(view.modes[2].id, "0");
    EXPECT_EQ(parser.modeIdLength(), 1);
}

TEST_F(ReplyApply, AReplyNamingTheActiveModeManyTimesStoresWhatTheLastMatchNamesOnce)
{
    QByteArrayList log{"00 - Stock", "A1 - Economy"};
    for (int i = 0; i < 300; ++i)
        log.append("Selected Mode: 00 - Stock");
    log.append("Selected Mode: 99 - Unlisted"); // matches nothing: stores nothing
    log.append("Selected Mode: A1 - Economy");
    parser.ApplyReplyLog(log, FocusOnEnd::None);

    EXPECT_EQ(view.activeModeTexts, std::vector<QByteArray>{"A1 - Economy"});
    EXPECT_EQ(view.activeIds(), QByteArrayList{"A1"});
}

TEST_F(ReplyApply, AnEmptiedListNumbersItsRowsFromZeroAgain)
{
    parser.ApplyReplyLog({"00 - Stock", "A1 - Economy"}, FocusOnEnd::None);
    parser.clearModes();
    parser.ApplyReplyLog({"B7 - Valet"}, FocusOnEnd::None);
    ASSERT_EQ(view.modes.size(), 1u);
    EXPECT_EQ(view.modes[0].number, "00");
}

// Each front end reads what the adapter is and can do from the one model.
TEST_F(ReplyApply, TheModelHoldsWhatTheRepliesSaidAndWhatFollowsFromIt)
{
    EXPECT_FALSE(model.found());
    EXPECT_FALSE(model.offersSelfTest());
    EXPECT_FALSE(model.powerSwitchable());

    parser.ApplyReplyLog({"SN:20417", "PW:On", "UP: 55", "00 - Stock", "A1 - Economy", "Selected Mode: A1 - Economy"},
                         FocusOnEnd::None);
    EXPECT_TRUE(model.found());
    EXPECT_FALSE(model.offersSelfTest()); // no bootloader version
    EXPECT_TRUE(model.powerSwitchable());
    EXPECT_EQ(model.power(), true);
    EXPECT_EQ(model.voltage(), QByteArray("11.9"));
    ASSERT_EQ(model.modes().size(), 2u);
    EXPECT_FALSE(model.modes()[0].active);
    EXPECT_TRUE(model.modes()[1].active);
    EXPECT_EQ(model.modes()[1].number, "01");

    // A "BW:" line offers the self-test whatever version it names, as it shows the Test tab.
    parser.ApplyReplyLog({"BW:"}, FocusOnEnd::None);
    EXPECT_TRUE(model.offersSelfTest());

    model.clearIdentity();
    EXPECT_FALSE(model.found());
    EXPECT_FALSE(model.offersSelfTest());
    EXPECT_FALSE(model.powerSwitchable());
    EXPECT_EQ(model.modes().size(), 2u); // the list goes with the next one the adapter sends
}
