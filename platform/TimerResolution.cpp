/*
 * Keeps a count of open precise-timer requests that any thread may change; precise timing is asked
 * for while any request is open.
 */
#include "TimerResolution.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<int> openRequests{0};
}

void beginPreciseTimers()
{
    ++openRequests;
}

void endPreciseTimers()
{
    int current = openRequests.load();
    // The count stops at zero, so an end without a matching begin cannot cancel a later begin.
    while (current > 0 && !openRequests.compare_exchange_weak(current, current - 1)) {}
}

bool preciseTimersRequested()
{
    return openRequests.load() > 0;
}

} // namespace platform
