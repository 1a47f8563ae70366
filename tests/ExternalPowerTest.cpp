/*
 * Tests the power box after a window has searched an adapter. A click sends the power command with
 * "0" or "1" from the box's new tick, and the box stays disabled until the adapter's reply sets
 * it. With no reply, a not-found box appears and the power box stays disabled with the user's
 * tick. When the box is disabled, its click handler starts nothing.
 */
#include "support/WindowFixture.h"

namespace {

// The value character, "0" or "1", follows this in each case.
const std::string kPowerCommand = sim::kFirstPrefix + std::string("P");

class ExternalPower : public WindowFixture {};

} // namespace

TEST_F(ExternalPower, AClickThatClearsTheBoxSendsZeroAndTheReplySetsTheBox)
{
    searchAdapter();
    ASSERT_TRUE(ui().cbPower->isChecked());
    const std::string searched = written();
    const QStringList rows = modeRows();

    ui().cbPower->click();
    // The click's own tick change stays on screen while the box is disabled.
    EXPECT_FALSE(ui().cbPower->isEnabled()); // until the adapter's answer is applied
    runExchange();

    EXPECT_EQ(written(), searched + kPowerCommand + "0");
    EXPECT_FALSE(ui().cbPower->isChecked());
    EXPECT_TRUE(ui().cbPower->isEnabled());
    EXPECT_EQ(ui().edPower->text(), "12.6");
    // The mode rows are compared before and after, since a power reply carries no modes and the
    // list must stay as it was.
    EXPECT_EQ(modeRows(), rows); // the reply carries no modes, and the list is kept
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(window->focusWidget(), ui().cbPower);
    EXPECT_TRUE(ui().memLog->toPlainText().endsWith("PW:Off\nUP:5A"));
}

TEST_F(ExternalPower, AClickThatTicksTheBoxSendsOneAndAnOffReplyClearsItAgain)
{
    // The power-stuck profile reports power off at the search and again after "P1", so the box
    // ends cleared despite the tick sent.
    searchAdapter(*sim::scenarioProfile("power-stuck"));
    ASSERT_FALSE(ui().cbPower->isChecked());
    ui().cbPower->click();
    EXPECT_TRUE(ui().cbPower->isChecked());
    runExchange();
    EXPECT_TRUE(written().ends_with(kPowerCommand + "1"));
    EXPECT_FALSE(ui().cbPower->isChecked());
    EXPECT_TRUE(ui().cbPower->isEnabled());
}

TEST_F(ExternalPower, NoReplyToTheValueLeavesTheBoxDisabledWithTheUsersTick)
{
    searchAdapter();
    simd2xx::attachAdapter(kAdapterSerial, *sim::scenarioProfile("silent"));
    ui().cbPower->click();
    runExchange();
    EXPECT_TRUE(written().ends_with(kPowerCommand + "0")); // sent after the countdown
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.last().call.text.contains("Adapter is not found on Communication Port"));
    // The user's untick stays and the box stays disabled, since no reply came to confirm it.
    EXPECT_FALSE(ui().cbPower->isChecked());
    EXPECT_FALSE(ui().cbPower->isEnabled());
}

TEST_F(ExternalPower, ADisabledBoxStartsNothing)
{
    searchAdapter();
    const std::string searched = written();
    ui().cbPower->setEnabled(false);
    window->cbPowerClick(); // as the program's own change of the tick would
    EXPECT_FALSE(window->exchange().isRunning());
    EXPECT_EQ(written(), searched);
}
