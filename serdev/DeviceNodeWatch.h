#pragma once

#include <QByteArray>

namespace serdev {

// Device nodes appearing in and vanishing from a folder (/dev), seen through
// inotify: where no udev daemon announces devices (a container, a minimal
// system), this is what tells the port list that a serial device came or went.
class DeviceNodeWatch {
public:
    explicit DeviceNodeWatch(const QByteArray& folder);
    ~DeviceNodeWatch();
    DeviceNodeWatch(const DeviceNodeWatch&) = delete;
    DeviceNodeWatch& operator=(const DeviceNodeWatch&) = delete;

    // Whether the folder can be watched at all.
    bool watching() const { return fd_ >= 0; }
    // Whether a terminal's node was added, removed or renamed since the last
    // call; takes every notice in. Never waits.
    bool changed();

private:
    int fd_ = -1;
};

} // namespace serdev
