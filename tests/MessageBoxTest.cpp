/*
 * showMessageBox, called on a BackgroundThread, queues its box and blocks that thread. The block
 * ends when the user interface thread delivers queued boxes, or when the thread's stop token is
 * requested, which drops the box unshown. messageBoxAsText gives the text form used when no
 * presenter is set.
 */
#include "support/RecordedBoxes.h"

#include "platform/BackgroundThread.h"
#include "platform/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>

using platform::BackgroundThread;
using platform::ManualClock;
using platform::ScopedClock;

TEST(MessageBox, BoxFromBackgroundThreadIsShownOnUserInterfaceThreadWhileTheThreadWaits)
{
    ManualClock clock;
    ScopedClock scoped(clock);
    RecordedBoxes boxes;
    std::atomic<int> result{0};
    BackgroundThread asker(
        "asker",
        [&](std::stop_token stop) {
            result = platform::showMessageBox(nullptr, "Error...", "Error reading COM-List",
                                              platform::kBoxIconInformation, stop);
        },
        clock);

    clock.settle(); // the thread has queued its box and waits for it
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(result, 0);

    // Delivery returns true because a box was waiting. join can finish only after the asker's wait
    // has ended with the box's result.
    EXPECT_TRUE(platform::deliverQueuedMessageBoxes());
    asker.join();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.last().shownOnUserInterfaceThread);
    EXPECT_TRUE(boxes.last().call.fromBackgroundThread);
    EXPECT_EQ(boxes.last().call.title, "Error...");
    EXPECT_EQ(boxes.last().call.flags, platform::kBoxIconInformation);
    // The recorded presenter answers OK, and that answer reaches the background thread as its
    // return value.
    EXPECT_EQ(result, platform::kBoxResultOk);
}

TEST(MessageBox, StopRequestEndsTheWaitAndDropsTheBox)
{
    ManualClock clock;
    ScopedClock scoped(clock);
    RecordedBoxes boxes;
    {
        BackgroundThread asker(
            "asker",
            [&](std::stop_token stop) {
                platform::showMessageBox(nullptr, "Error...", "never shown", platform::kBoxIconInformation, stop);
            },
            clock);
        clock.settle();
    } // stop and join while the box is still queued
    // Nothing is left to deliver: stopping the thread removed its queued box, so no box is ever
    // recorded.
    EXPECT_FALSE(platform::deliverQueuedMessageBoxes());
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(MessageBox, WithoutAPresenterABoxIsWrittenAsItsTitleAndText)
{
    EXPECT_EQ(platform::messageBoxAsText({nullptr, "Open Port(/dev/ttyUSB0) Error...", "Permission denied",
                                          platform::kBoxIconInformation, false}),
              "Open Port(/dev/ttyUSB0) Error...: Permission denied");
    // With an empty title the text stands alone, with no leading ": ".
    EXPECT_EQ(platform::messageBoxAsText({nullptr, "", "Disk full", platform::kBoxIconError, false}), "Disk full");
}
