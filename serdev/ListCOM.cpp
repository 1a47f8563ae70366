#include "ListCOM.h"

#include "ListUSB.h"

#include <functional>

namespace serdev {

TListCOM::TListCOM(SerialPortSource source, FailedPassListener failedPass)
    : clock_(platform::clock())
    , source_(std::move(source))
    , failedPass_(std::move(failedPass))
    , thread_("ListCOM", std::bind_front(&TListCOM::Execute, this), clock_)
{
}

TListCOM::~TListCOM() = default;

void TListCOM::Execute(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        // The whole pass, its wait included, is the replacement: a copy
        // asked for meanwhile waits for the finished lists.
        if (!handOff_.beginReplace(stop))
            break;
        const bool enumerated = Pass(stop);
        handOff_.endReplace();
        // Told after the lists are released, so that a refresh of the
        // window waiting for them is never stuck behind the failure's box.
        if (!enumerated && failedPass_)
            failedPass_(stop);
        clock_.sleepFor(kCyclePeriodMs, stop);
    }
}

bool TListCOM::Pass(std::stop_token stop)
{
    std::optional<std::vector<SerialPort>> ports = source_();
    if (!ports)
        return false;
    if (ports == lastEnumeration_)
        return true;
    lastEnumeration_ = ports;
    PortLists& lists = handOff_.replacing();
    lists.clear();
    for (const SerialPort& port : *ports)
        lists.append(port);
    clock_.sleepFor(kSettleAfterRebuildMs, stop);
    if (TListUSB* usb = Usb.load())
        usb->RequestScan();
    return true;
}

int TListCOM::CopyLists(QByteArrayList& names, QByteArrayList& descriptions, QByteArrayList& deviceIds)
{
    return handOff_.copyTo(names, descriptions, deviceIds);
}

} // namespace serdev
