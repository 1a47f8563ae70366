/*
 * Watches one folder through a non-blocking inotify descriptor for nodes created, deleted or
 * moved. changed() drains every queued notice and reports whether any of them named a terminal, or
 * whether the kernel's queue overflowed. If the inotify instance or its watch cannot be set up,
 * fd_ stays -1 and changed() always answers true.
 */
#include "DeviceNodeWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace serdev {

namespace {

// Serial devices are terminals: ttyS0, ttyUSB0, ttyACM0, ttyAMA0, rfcomm0.
bool namesTerminal(const char* name)
{
    // A prefix test: "ttyUSB0" and "rfcomm0" match, and so does a bare "tty".
    return std::strncmp(name, "tty", 3) == 0 || std::strncmp(name, "rfcomm", 6) == 0;
}

} // namespace

DeviceNodeWatch::DeviceNodeWatch(const QByteArray& folder)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (fd_ >= 0
        && ::inotify_add_watch(fd_, folder.constData(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

DeviceNodeWatch::~DeviceNodeWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool DeviceNodeWatch::changed()
{
    if (fd_ < 0)
        return true;
    bool any = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length <= 0)
            return any; // nothing more waiting (or the queue overflowed and was read)
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // An overflow means notices were dropped, so a terminal may have changed unseen.
            if ((event->mask & IN_Q_OVERFLOW) != 0 || (event->len > 0 && namesTerminal(event->name)))
                any = true;
            // Each record is the fixed header followed by len bytes of padded name. This step
            // moves to the next record within the same read.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace serdev
