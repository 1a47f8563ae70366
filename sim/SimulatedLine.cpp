#include "SimulatedLine.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// Bytes in flight are handed over at least this often, a millisecond's worth
// at a time, as a UART's FIFO passes them on; the last of them exactly when due.
constexpr double kBatchMs = 1;
// With nothing in flight the simulator still looks at the line this often.
constexpr double kIdleLookMs = 50;

} // namespace

SimulatedLine::SimulatedLine(const sim::AdapterProfile& profile, int bridgeLatencyMs)
    : fromAdapter_(profile.line.baud, profile.pieceSize)
    , bridge_(bridgeLatencyMs)
    , adapterBaud_(profile.line.baud)
{
}

void SimulatedLine::fromHost(const QByteArray& bytes, double nowMs)
{
    toAdapter_.queue(bytes, nowMs);
}

bool SimulatedLine::advance(int fd, sim::AdapterCore& adapter, const sim::LineSetting& hostLine, double nowMs)
{
    const auto adapterNow = static_cast<std::int64_t>(nowMs);
    const QByteArray arrived = toAdapter_.take(hostLine.baud, nowMs);
    if (!arrived.isEmpty())
        fromAdapter_.queue(adapter.receive(arrived, hostLine, adapterNow), nowMs);
    fromAdapter_.queue(adapter.takeSent(adapterNow), nowMs);
    // The bootloader talks at its own rate, whatever the adapter's.
    fromAdapter_.setBaud(adapter.inBootloader() ? sim::kBootloaderLine.baud : adapterBaud_);

    toHost_ += bridge_.pass(fromAdapter_.take(nowMs), nowMs);
    if (toHost_.isEmpty())
        return true;
    const ssize_t written = ::write(fd, toHost_.constData(), static_cast<std::size_t>(toHost_.size()));
    if (written < 0)
        return errno == EAGAIN || errno == EINTR;
    toHost_.remove(0, written);
    return true;
}

double SimulatedLine::nextEventMs(const sim::AdapterCore& adapter, const sim::LineSetting& hostLine, double nowMs) const
{
    double next = nowMs + kIdleLookMs;
    if (const std::optional<std::int64_t> send = adapter.nextSendMs())
        next = std::min(next, static_cast<double>(*send));
    if (!toAdapter_.idle())
        next = std::min({next, nowMs + kBatchMs, toAdapter_.allDueMs(hostLine.baud)});
    if (!fromAdapter_.idle()) {
        // Behind a bridge what matters is when a packet fills; without one, when the last byte is over.
        const qsizetype watched = bridge_.latencyMs() > 0 ? std::min(fromAdapter_.pending(), bridge_.untilPacket())
                                                          : fromAdapter_.pending();
        next = std::min({next, nowMs + kBatchMs, fromAdapter_.dueMs(watched)});
    }
    if (const std::optional<double> release = bridge_.nextReleaseMs())
        next = std::min(next, *release);
    if (!toHost_.isEmpty())
        next = std::min(next, nowMs + kBatchMs); // the host's end is full: try again soon
    return std::max(next, nowMs);
}
