/*
 * Reads the system's serial ports from udev and tells when they may have changed. udevSerialPorts
 * scans the tty subsystem, turns each device into TtyFacts through factsOf and keeps what
 * classifyTty accepts. systemSerialPorts orders that list and appends the VELMORA_PORTS paths.
 * watchedSystemSerialPorts wraps it in enumerateOnChange with a probe that combines TtyEvents
 * (udev's netlink announcements, or a DeviceNodeWatch on /dev) and ListedPathsPresence (a recheck
 * of the listed paths). udevDeviceProperties separately lists every property of one device.
 */
#include "SerialPortEnumeration.h"

#include "DeviceNodeWatch.h"

#include <libudev.h>

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace serdev {

namespace {

// One deleter type with an overload per libudev handle, so UdevPtr can own any of the four and
// release it with the matching unref.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
};
template <typename T> using UdevPtr = std::unique_ptr<T, UdevDeleter>;

QByteArray text(const char* value)
{
    return value != nullptr ? QByteArray(value) : QByteArray();
}

TtyFacts factsOf(udev_device* device)
{
    TtyFacts facts;
    facts.sysname = text(udev_device_get_sysname(device));
    facts.devnode = text(udev_device_get_devnode(device));
    facts.syspath = text(udev_device_get_syspath(device));
    // uartType stays empty when the device has no type attribute, and classifyTty then treats it
    // like a type of "0".
    if (const char* type = udev_device_get_sysattr_value(device, "type"))
        facts.uartType = QByteArray(type);
    facts.modelEncoded = text(udev_device_get_property_value(device, "ID_MODEL_ENC"));
    facts.modelFromDatabase = text(udev_device_get_property_value(device, "ID_MODEL_FROM_DATABASE"));
    facts.model = text(udev_device_get_property_value(device, "ID_MODEL"));
    if (udev_device* parent = udev_device_get_parent(device)) // owned by device
        facts.driver = text(udev_device_get_driver(parent));
    if (facts.driver.isEmpty())
        facts.driver = text(udev_device_get_property_value(device, "ID_USB_DRIVER"));
    return facts;
}

} // namespace

std::optional<std::vector<ListedTty>> udevSerialPorts()
{
    // The context is declared first, so it is released after the enumeration and after every
    // device made from it.
    UdevPtr<udev> context(udev_new());
    if (!context)
        return std::nullopt;
    UdevPtr<udev_enumerate> enumeration(udev_enumerate_new(context.get()));
    // Any failure to create or run the scan yields nothing rather than an empty list, so a caller
    // can tell failure apart from having no ports.
    if (!enumeration || udev_enumerate_add_match_subsystem(enumeration.get(), "tty") < 0
        || udev_enumerate_scan_devices(enumeration.get()) < 0)
        return std::nullopt;

    std::vector<ListedTty> ports;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get()))
    {
        UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device)
            continue; // gone between the scan and now
        if (auto listed = classifyTty(factsOf(device.get())))
            ports.push_back(std::move(*listed));
    }
    return ports;
}

namespace {

// udev's announcements of terminals added, removed or changed, as its daemon
// sends them once it has set a device up. Without the daemon (a container, a
// minimal system) none would ever come: then the terminals' nodes in /dev are
// watched instead, and where not even they can be, every question is
// answered with "changed".
class TtyEvents {
public:
    TtyEvents()
        : context_(udev_new())
    {
        // The daemon counts as running only when its control path exists. Otherwise the node watch
        // takes over and no monitor is made.
        if (!context_ || ::access("/run/udev/control", F_OK) != 0) {
            nodes_ = std::make_unique<DeviceNodeWatch>("/dev");
            return;
        }
        UdevPtr<udev_monitor> monitor(udev_monitor_new_from_netlink(context_.get(), "udev"));
        // If the monitor cannot be created, filtered or enabled, monitor_ stays empty and
        // arrived() answers true on every call.
        if (monitor && udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "tty", nullptr) >= 0
            && udev_monitor_enable_receiving(monitor.get()) >= 0)
            monitor_ = std::move(monitor);
    }

    // Whether any announcement came since the last call; takes them all in.
    bool arrived()
    {
        if (nodes_)
            return nodes_->changed();
        if (!monitor_)
            return true;
        bool any = false;
        const int fd = udev_monitor_get_fd(monitor_.get());
        // A zero timeout polls without waiting. The loop drains every queued announcement so the
        // next call starts clean, and it stops after a failed receive so it cannot spin on a
        // descriptor that stays readable.
        for (pollfd ready{fd, POLLIN, 0}; ::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN);) {
            UdevPtr<udev_device> device(udev_monitor_receive_device(monitor_.get()));
            any = true; // even one that could not be read means something happened
            if (!device)
                break;
        }
        return any;
    }

private:
    UdevPtr<udev> context_;
    UdevPtr<udev_monitor> monitor_;
    std::unique_ptr<DeviceNodeWatch> nodes_;
};

// Which of the VELMORA_PORTS paths exist, compared with the last look.
class ListedPathsPresence {
public:
    // Compares presence by position in the list. On the first call any listed path differs from
    // the empty last_. A path added to or removed from the variable counts as a change too.
    bool changed()
    {
        std::vector<bool> present;
        for (const QByteArray& path : splitPortPaths(qgetenv("VELMORA_PORTS")))
            present.push_back(::access(path.constData(), F_OK) == 0);
        const bool differs = present != last_;
        last_ = std::move(present);
        return differs;
    }

private:
    std::vector<bool> last_;
};

} // namespace

std::optional<std::vector<SerialPort>> systemSerialPorts()
{
    auto found = udevSerialPorts();
    if (!found)
        return std::nullopt;
    return withListedPaths(orderSerialPorts(std::move(*found)), splitPortPaths(qgetenv("VELMORA_PORTS")));
}

SerialPortSource watchedSystemSerialPorts()
{
    auto events = std::make_shared<TtyEvents>();
    auto listed = std::make_shared<ListedPathsPresence>();
    return enumerateOnChange(systemSerialPorts, [events, listed] {
        // Both probes must run on every call so that each takes in its own state; computing
        // announced first keeps the || from skipping it.
        const bool announced = events->arrived();
        return listed->changed() || announced;
    });
}

} // namespace serdev

namespace serdev {

std::vector<DeviceProperty> udevDeviceProperties(const QByteArray& syspath)
{
    std::vector<DeviceProperty> properties;
    UdevPtr<udev> context(udev_new());
    // An empty syspath or a failed context gives an empty list, the same result as a device that
    // is gone.
    if (!context || syspath.isEmpty())
        return properties;
    UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), syspath.constData()));
    if (!device)
        return properties;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device.get()))
    {
        properties.push_back({text(udev_list_entry_get_name(entry)), text(udev_list_entry_get_value(entry))});
    }
    return properties;
}

} // namespace serdev
