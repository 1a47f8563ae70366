/*
 * Builds, for each port kind, the pair of calls that shortens a port's receive hold and gives back
 * what was found. COM ports use the serial-information ioctl and its low-latency flag; D2XX
 * devices use the library's latency-timer entry points. Lowering returns a value only when it
 * actually changed something, so restore runs only after a real change. The ioctl is reached
 * through an atomic function pointer that tests may replace.
 */
#include "PortLatency.h"

#include "ComPort.h"
#include "D2xxApi.h"

#include "platform/Library.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

#include <atomic>

namespace serdev {

namespace {

int systemSerialInfoCall(int fd, unsigned long request, void* info)
{
    return ::ioctl(fd, request, info);
}

// Loaded at every call, so a replacement stored by setSerialInfoCall takes effect at the next call
// on any thread.
std::atomic<SerialInfoCall> serialInfoCall{systemSerialInfoCall};

std::optional<std::uint32_t> lowerComLatency(PortHandle handle)
{
    const int fd = comPortDescriptor(handle);
    serial_struct info{};
    // A pseudo-terminal, or a driver without serial information, refuses: the port works as it is.
    if (serialInfoCall.load()(fd, TIOCGSERIAL, &info) != 0)
        return std::nullopt;
    const auto found = static_cast<std::uint32_t>(info.flags);
    // Flag already set: nothing is changed, so nothing is returned and close has nothing to
    // restore.
    if ((found & ASYNC_LOW_LATENCY) != 0)
        return std::nullopt;
    info.flags |= ASYNC_LOW_LATENCY;
    if (serialInfoCall.load()(fd, TIOCSSERIAL, &info) != 0)
        return std::nullopt;
    // The flags as found; restoreComLatency ignores the value and clears only the low-latency bit.
    return found;
}

void restoreComLatency(PortHandle handle, std::uint32_t)
{
    // lowerComLatency set the flag only where it found it clear, and gives
    // back only that: whatever else changed meanwhile is not ours to undo.
    const int fd = comPortDescriptor(handle);
    serial_struct info{};
    if (serialInfoCall.load()(fd, TIOCGSERIAL, &info) != 0)
        return;
    // Only the low-latency bit is cleared; every other flag is written back as the driver reports
    // it now.
    info.flags &= ~ASYNC_LOW_LATENCY;
    serialInfoCall.load()(fd, TIOCSSERIAL, &info);
}

using FtGetLatencyTimer = FtStatus (*)(PortHandle, std::uint8_t* latency);
using FtSetLatencyTimer = FtStatus (*)(PortHandle, std::uint8_t latency);

} // namespace

// No library is needed: both calls work on the port's descriptor.
PortLatency comPortLatency()
{
    return {lowerComLatency, restoreComLatency};
}

PortLatency d2xxPortLatency(const platform::Library& library)
{
    const auto get = reinterpret_cast<FtGetLatencyTimer>(library.entryPoint("FT_GetLatencyTimer"));
    const auto set = reinterpret_cast<FtSetLatencyTimer>(library.entryPoint("FT_SetLatencyTimer"));
    // An empty pair: lowerLatency and giveBackLatency check for a missing function and skip it.
    if (get == nullptr || set == nullptr)
        return {};
    return {
        [get, set](PortHandle handle) -> std::optional<std::uint32_t> {
            std::uint8_t found = 0;
            // A timer of 16 ms is lowered to 2 ms and 16 is returned for close to set back; a
            // timer already at 2 ms or below is left as it is and nothing is returned.
            if (get(handle, &found) != kFtOk || found <= kD2xxLowestLatencyMs)
                return std::nullopt;
            if (set(handle, kD2xxLowestLatencyMs) != kFtOk)
                return std::nullopt;
            return found;
        },
        [set](PortHandle handle, std::uint32_t found) { set(handle, static_cast<std::uint8_t>(found)); },
    };
}

void setSerialInfoCall(SerialInfoCall call)
{
    // Null cannot be stored, so each call always has a function to invoke.
    serialInfoCall.store(call != nullptr ? call : systemSerialInfoCall);
}

} // namespace serdev
