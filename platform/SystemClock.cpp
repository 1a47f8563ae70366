/*
 * Implements the real-time clock as one process-wide instance. It reads the steady clock in
 * milliseconds and blocks on a condition's native variable until the predicate holds, a stop is
 * requested or the timeout runs out. It also builds timers on QTimer whose precision follows the
 * shared precise-timer request count each time a timer starts.
 */
#include "SystemClock.h"

#include "TimerResolution.h"

#include <QTimer>

#include <chrono>

namespace platform {

namespace {

class QtTimerEngine final : public TimerEngine {
public:
    explicit QtTimerEngine(std::function<void()> onTick)
    {
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTick));
    }
    void start(int intervalMs) override
    {
        // The timer type is chosen anew at each start, so a request begun or ended between two
        // starts takes effect from the next start on.
        timer_.setTimerType(preciseTimersRequested() ? Qt::PreciseTimer : Qt::CoarseTimer);
        timer_.start(intervalMs);
    }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

} // namespace

SystemClock& SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

std::int64_t SystemClock::nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SystemClock::wait(Condition& condition, std::unique_lock<std::mutex>& lock, const std::function<bool()>& pred,
                       std::stop_token stop, int timeoutMs)
{
    // A negative timeout waits without limit. Either way the result is the predicate's value when
    // the wait ends, so it is false when a stop or the timeout came first.
    if (timeoutMs < 0)
        return condition.native().wait(lock, stop, pred);
    return condition.native().wait_for(lock, stop, std::chrono::milliseconds(timeoutMs), pred);
}

void SystemClock::notifyAll(Condition& condition)
{
    condition.native().notify_all();
}

std::unique_ptr<TimerEngine> SystemClock::createTimer(std::function<void()> onTick)
{
    return std::make_unique<QtTimerEngine>(std::move(onTick));
}

} // namespace platform
