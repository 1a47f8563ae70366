/*
 * Runs a background loop that enumerates FTDI devices through the D2XX library when Idle is
 * cleared, and sleeps in fixed periods otherwise. Pass binds the library on first need and drops
 * it when enumeration fails, so the next requested pass binds it afresh. Only a successful
 * enumeration replaces the lists, through the hand-off, which CopyLists reads from other threads.
 */
#include "ListUSB.h"

#include <algorithm>
#include <functional>

namespace serdev {

TListUSB::TListUSB()
    : clock_(platform::clock())
    , thread_("ListUSB", std::bind_front(&TListUSB::Execute, this), clock_)
{
}

TListUSB::~TListUSB() = default;

void TListUSB::Execute(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        if (!Idle) {
            Pass(stop);
            // Set even when the pass gave up, so a failure is retried only on the next
            // RequestScan.
            Idle = true;
        }
        // A request therefore waits up to kWakePeriodMs (1331 ms) before its pass starts.
        clock_.sleepFor(kWakePeriodMs, stop);
    }
}

void TListUSB::Pass(std::stop_token stop)
{
    if (!D2xxLibrary)
        D2xxLibrary = loadD2xxLibrary();
    if (!D2xxLibrary)
        return; // the lists keep what they held

    Busy = true;
    const std::optional<std::vector<SerialPort>> devices = ftdiLibraryDevices(*D2xxLibrary);
    Busy = false;
    if (!devices) {
        D2xxLibrary.reset(); // tried again at the next requested pass
        return;
    }

    if (!handOff_.beginReplace(stop))
        return;
    PortLists& lists = handOff_.replacing();
    // The lists are rebuilt whole, so a device that was unplugged disappears from them.
    lists.clear();
    for (const SerialPort& device : *devices)
        lists.append(device);
    handOff_.endReplace();
}

std::optional<std::vector<SerialPort>> ftdiLibraryDevices(platform::Library& library)
{
    auto create = reinterpret_cast<FtCreateDeviceInfoList>(library.entryPoint("FT_CreateDeviceInfoList"));
    auto get = reinterpret_cast<FtGetDeviceInfoList>(library.entryPoint("FT_GetDeviceInfoList"));
    if (create == nullptr || get == nullptr)
        return std::nullopt;
    std::vector<SerialPort> devices;
    Dword count = 0;
    // A failed count, zero devices or more than kMaxDevices gives an empty list, not nothing, so
    // Pass clears the lists rather than keeping the old ones.
    if (create(&count) != kFtOk || count == 0 || count > TListUSB::kMaxDevices)
        return devices;
    std::vector<FtDeviceListInfoNode> nodes(count, FtDeviceListInfoNode{});
    Dword filled = count;
    // The library fills as many records as it says; never more than there is room for.
    if (get(nodes.data(), &filled) != kFtOk)
        return devices;
    // Takes at most the `count` records allocated, even if `filled` says more; a library reporting
    // 5 into room for 3 yields 3.
    for (Dword i = 0; i < std::min(filled, count); ++i)
        devices.push_back({"USB:" + fixedFieldText(nodes[i].SerialNumber), fixedFieldText(nodes[i].Description), {}});
    return devices;
}

int TListUSB::CopyLists(QByteArrayList& names, QByteArrayList& descriptions, QByteArrayList& deviceIds)
{
    return handOff_.copyTo(names, descriptions, deviceIds);
}

} // namespace serdev
