/*
 * Checks the timer and sleep behaviour of the program's clocks. Most tests use a ManualClock,
 * whose time moves only through advance, so Timer ticks, sleepFor calls on BackgroundThreads and
 * Condition waits can be traced to the exact millisecond. The last two tests run the same Timer
 * and sleep against SystemClock in real time, bounded by a Qt event loop or by a stop request. A
 * Timer is armed by setInterval with a positive period and stopped by setInterval(0).
 */
#include "platform/BackgroundThread.h"
#include "platform/ManualClock.h"
#include "platform/SystemClock.h"
#include "platform/Timer.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using platform::BackgroundThread;
using platform::Condition;
using platform::ManualClock;
using platform::Timer;

namespace {

// One recorded tick: the letter of the timer that fired and the clock's time then; the defaulted
// == lets whole vectors of ticks be compared at once.
struct Tick {
    char timer;
    std::int64_t at;
    friend bool operator==(const Tick&, const Tick&) = default;
};

} // namespace

TEST(ManualClock, TimersTickInOrderOfDueTimeAndRepeatUntilStopped)
{
    ManualClock clock;
    std::vector<Tick> ticks;
    Timer fast([&] { ticks.push_back({'f', clock.nowMs()}); }, clock);
    Timer slow([&] { ticks.push_back({'s', clock.nowMs()}); }, clock);
    fast.setInterval(10);
    slow.setInterval(25);

    // Both timers run from 0, so up to 30 the due times are 10, 20, 25 and 30, and ticks come out
    // in that order rather than grouped by timer.
    clock.advance(30);
    EXPECT_EQ(ticks, (std::vector<Tick>{{'f', 10}, {'f', 20}, {'s', 25}, {'f', 30}}));

    ticks.clear();
    // Stopping fast leaves slow, whose next due time after 25 is 50; the one after that, 75, lies
    // beyond the new end of 60.
    fast.setInterval(0);
    clock.advance(30);
    EXPECT_EQ(ticks, (std::vector<Tick>{{'s', 50}}));
}

TEST(ManualClock, SettingTheSameIntervalKeepsThePeriodAndAnotherRestartsIt)
{
    ManualClock clock;
    std::vector<std::int64_t> ticks;
    Timer timer([&] { ticks.push_back(clock.nowMs()); }, clock);
    timer.setInterval(10);
    clock.advance(6);
    timer.setInterval(10); // unchanged: still due at 10
    clock.advance(6);
    // The tick at 10 has passed, so the 20 period counts from 12: due at 32 and then 52, which is
    // after 42, so 20 never ticks.
    timer.setInterval(20); // restarts from 12
    clock.advance(30);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{10, 32}));
}

TEST(ManualClock, HandlerThatStopsAndRearmsItsTimerMeasuresFromItsEnd)
{
    ManualClock clock;
    std::vector<std::int64_t> ticks;
    Timer* self = nullptr;
    Timer timer(
        [&] {
            self->setInterval(0);
            ticks.push_back(clock.nowMs());
            clock.sleepFor(5); // the user-interface thread is held; nothing else ticks
            // Rearmed as the handler ends: the tick at 10 ends at 15, so the next is due at 25,
            // which ends at 30, so the next is at 40.
            self->setInterval(10);
        },
        clock);
    self = &timer;
    timer.setInterval(10);
    clock.advance(40);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{10, 25, 40}));
}

TEST(ManualClock, BackgroundSleepEndsOnlyWhenTimeReachesIt)
{
    ManualClock clock;
    std::atomic<std::int64_t> wokeAt{-1};
    BackgroundThread sleeper(
        "sleeper",
        [&](std::stop_token stop) {
            clock.sleepFor(1331, stop);
            wokeAt = clock.nowMs();
        },
        clock);

    // One millisecond short of the sleep's end the thread must still be asleep; wokeAt is atomic
    // because the sleeper thread writes it while this one reads it.
    clock.advance(1330);
    EXPECT_EQ(wokeAt, -1);
    clock.advance(1);
    EXPECT_EQ(wokeAt, 1331);
}

TEST(ManualClock, DriverWaitMovesTimeOnToTheThreadThatWillAnswer)
{
    ManualClock clock;
    std::mutex mutex;
    Condition answered(clock);
    bool ready = false;
    BackgroundThread worker(
        "worker",
        [&](std::stop_token stop) {
            clock.sleepFor(673, stop);
            std::lock_guard guard(mutex);
            ready = true;
            answered.notifyAll();
        },
        clock);

    std::unique_lock lock(mutex);
    // Nothing here calls advance: the wait itself moves the clock to 673, when the worker's sleep
    // ends, and returns true once the predicate holds.
    EXPECT_TRUE(answered.wait(lock, [&] { return ready; }));
    EXPECT_EQ(clock.nowMs(), 673);
}

TEST(ManualClock, StopRequestEndsASleepAtOnce)
{
    ManualClock clock;
    std::atomic<bool> ended{false};
    {
        BackgroundThread sleeper(
            "sleeper",
            [&](std::stop_token stop) {
                clock.sleepFor(1'000'000, stop);
                ended = true;
            },
            clock);
        // settle lets the new thread reach its sleep, so the stop request made on leaving the
        // scope ends a sleep that has already begun.
        clock.settle();
    } // joins
    EXPECT_TRUE(ended);
    // The stop ended the sleep without moving the clock.
    EXPECT_EQ(clock.nowMs(), 0);
}

// The program's own clock, in real time: short periods only, none of the device's.
TEST(SystemClock, TimerTicksFromTheEventLoopUntilStopped)
{
    int ticks = 0;
    QEventLoop loop;
    Timer* self = nullptr;
    Timer timer(
        [&] {
            if (++ticks == 3) {
                self->setInterval(0);
                loop.quit();
            }
        },
        platform::SystemClock::instance());
    self = &timer;
    // A 1 ms period ticks from loop.exec; the handler stops the timer on the third tick and quits
    // the loop, so isRunning is false afterwards.
    timer.setInterval(1);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit); // a bound, should the timer never tick
    loop.exec();
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.isRunning());
}

TEST(SystemClock, StopRequestEndsALongSleepAtOnce)
{
    platform::SystemClock& clock = platform::SystemClock::instance();
    const auto started = clock.nowMs();
    {
        BackgroundThread sleeper(
            "sleeper", [&](std::stop_token stop) { clock.sleepFor(600'000, stop); }, clock);
    }
    // Leaving the scope requested a stop and joined; ten minutes of sleep must end well inside the
    // one minute checked here.
    EXPECT_LT(clock.nowMs() - started, 60'000);
}
