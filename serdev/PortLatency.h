#pragma once

// A USB serial bridge holds what it receives before it passes it to the
// host: an FTDI chip until a packet fills or its latency timer runs out,
// 16 ms unless told otherwise. A bootloader's frames are a few bytes each, so
// every page of an upload would wait that long. While the program holds a
// port it asks the driver for the shortest hold, and when it lets the port go
// it gives back what it found, so that other programs meet the port as it was.

#include "CommTypes.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class Library;
}

namespace serdev {

// How one kind of port is asked for its shortest hold and given back what it had.
struct PortLatency {
    // Asks the driver of the open port for its shortest hold; what to give
    // back at close, or nothing when the driver has no such setting, refuses
    // it, or holds nothing longer already. A refusal is no error.
    std::function<std::optional<std::uint32_t>(PortHandle)> lower;
    // Gives the port back what `lower` found; a port that has vanished takes nothing.
    std::function<void(PortHandle, std::uint32_t found)> restore;
};

// A COM port: the driver's low-latency flag (ASYNC_LOW_LATENCY), on which
// ftdi_sio sets the chip's latency timer to 1 ms.
PortLatency comPortLatency();

// An FTDI device through the D2XX library: its latency timer at the lowest
// the library takes, 2 ms. Empty when the library lacks the calls.
PortLatency d2xxPortLatency(const platform::Library& library);
inline constexpr std::uint8_t kD2xxLowestLatencyMs = 2;

// Tests stand in for the driver's serial-information calls (TIOCGSERIAL and
// TIOCSSERIAL on a `serial_struct`); null restores the system's ioctl.
using SerialInfoCall = int (*)(int fd, unsigned long request, void* info);
void setSerialInfoCall(SerialInfoCall call);

} // namespace serdev
