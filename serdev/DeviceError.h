#pragma once

#include "CommApi.h"
#include "PortHolders.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace serdev {

// What the device was doing when it failed.
enum class DeviceOperation { Open, Write, Read };

// A failure of the serial device, as a value for whoever shows it: what was
// done on which port and why, and the caption and text of the box the
// window shows for it. The device itself shows nothing.
struct DeviceError {
    DeviceOperation operation = DeviceOperation::Open;
    QByteArray port;                  // the port's name, as it was opened
    std::int32_t portKind = kKindCom; // kKindCom, kKindUsb or kKindUnknown
    Dword code = 0;                   // the system's or the D2XX library's code; 0 when the device gave its own words
    QString reason;                   // the system's or the library's text for the code, or the device's own words
    std::optional<PortHolder> holder; // the program that held the port, when that refused the open
    bool portLost = false;            // the port vanished under the device, which has closed it
    QString caption;                  // the window's box: "Open Port(/dev/ttyUSB0) Error..."
    QString text;                     // the window's box: the reason, and what to do about it
};

} // namespace serdev
