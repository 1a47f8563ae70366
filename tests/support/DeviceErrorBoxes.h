#pragma once

// The device's failures shown as the window shows them, for the tests'
// stand-ins of a front end: the device itself shows nothing.

#include "platform/MessageBox.h"
#include "serdev/DeviceError.h"

#include <stop_token>

inline void showDeviceErrorBox(const serdev::DeviceError& error, QObject* parent = nullptr)
{
    platform::showMessageBox(parent, error.caption, error.text, platform::kBoxOk | platform::kBoxIconInformation);
}

// A pass over the COM ports that failed, told on the enumeration thread.
inline void showFailedPassBox(std::stop_token stop)
{
    platform::showMessageBox(nullptr, "Error...", "Error reading COM-List", platform::kBoxIconInformation, stop);
}
