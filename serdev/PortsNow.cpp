/*
 * Builds a one-off list of ports: the system's serial ports followed by any FTDI devices, with the
 * D2XX library loaded just for this call and released when it returns.
 */
#include "PortsNow.h"

#include "D2xxApi.h"
#include "ListUSB.h"
#include "SerialPortEnumeration.h"

namespace serdev {

std::optional<std::vector<SerialPort>> enumeratePortsNow()
{
    std::optional<std::vector<SerialPort>> ports = systemSerialPorts();
    if (!ports)
        return std::nullopt;
    // A missing library or failed FTDI enumeration still returns the system ports alone.
    if (const std::unique_ptr<platform::Library> library = loadD2xxLibrary())
        if (std::optional<std::vector<SerialPort>> devices = ftdiLibraryDevices(*library))
            ports->insert(ports->end(), devices->begin(), devices->end());
    return ports;
}

} // namespace serdev
