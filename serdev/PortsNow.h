#pragma once

#include "PortLists.h"

#include <optional>
#include <vector>

namespace serdev {

// Every port the window lists, enumerated once on the calling thread and at
// once: the system's serial ports, then the FTDI devices the D2XX library
// sees, if it is installed. The window's threads keep such a list up to
// date over time; a command that asks once needs only the pass itself.
// Nothing when the system's ports cannot be enumerated.
std::optional<std::vector<SerialPort>> enumeratePortsNow();

} // namespace serdev
