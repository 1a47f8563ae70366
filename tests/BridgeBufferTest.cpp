#include "sim/BridgeBuffer.h"

#include <gtest/gtest.h>

using sim::BridgeBuffer;

namespace {

QByteArray bytes(qsizetype count)
{
    return QByteArray(count, 'x');
}

} // namespace

// An FTDI chip at its default latency: the timer runs out every 16 ms,
// whenever the bytes came.
TEST(BridgeBuffer, AShortFrameWaitsForTheLatencyTimerWhichRunsFreely)
{
    BridgeBuffer bridge(16);
    EXPECT_TRUE(bridge.pass(bytes(7), 3).isEmpty()); // an ack and a page request
    EXPECT_EQ(bridge.nextReleaseMs(), 16.0);
    EXPECT_TRUE(bridge.pass({}, 15.9).isEmpty());
    EXPECT_EQ(bridge.pass(bytes(2), 16), bytes(7)); // what came before the timer ran out goes with it
    EXPECT_EQ(bridge.nextReleaseMs(), 32.0);        // what came at that moment waits a whole period
    EXPECT_EQ(bridge.pass({}, 32), bytes(2));
    EXPECT_FALSE(bridge.nextReleaseMs());
}

TEST(BridgeBuffer, AFullPacketLeavesAtOnceAndTheRestWaitsForTheTimer)
{
    BridgeBuffer bridge(16);
    EXPECT_EQ(bridge.pass(bytes(61), 1).size(), 0);
    EXPECT_EQ(bridge.untilPacket(), 1);
    EXPECT_EQ(bridge.pass(bytes(1), 2).size(), 62);
    EXPECT_EQ(bridge.pass(bytes(130), 3).size(), 124);
    EXPECT_EQ(bridge.pass({}, 15).size(), 0);
    EXPECT_EQ(bridge.pass({}, 16).size(), 6);
}

TEST(BridgeBuffer, ALowerLatencyShortensTheHoldAndNoneIsAPlainUart)
{
    BridgeBuffer bridge(16);
    bridge.setLatencyMs(1);
    EXPECT_TRUE(bridge.pass(bytes(3), 40.2).isEmpty());
    EXPECT_EQ(bridge.nextReleaseMs(), 41.0);

    BridgeBuffer uart;
    EXPECT_EQ(bridge.latencyMs(), 1);
    EXPECT_EQ(uart.pass(bytes(3), 40.2), bytes(3));
    EXPECT_FALSE(uart.holds());
}
