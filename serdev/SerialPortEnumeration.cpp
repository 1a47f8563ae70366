/*
 * Decides which udev tty devices count as serial ports, how each is described and in what order
 * they are listed, and caches an enumeration. classifyTty turns one TtyFacts into a ListedTty,
 * taking its text from describe. orderSerialPorts and adapterCandidates sort such lists and reduce
 * them to SerialPort values. withListedPaths appends extra paths that splitPortPaths takes from a
 * colon-separated value. enumerateOnChange wraps any enumeration so that it reruns only when the
 * probe reports a change or when the last run failed.
 */
#include "SerialPortEnumeration.h"

#include <algorithm>
#include <memory>

namespace serdev {

namespace {
const QByteArray kListedDescription = "listed in VELMORA_PORTS";

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Takes the first text that is not blank after trimming, in this order: the decoded encoded model,
// the database model, the plain model with underscores as blanks ("USB_Serial" gives "USB
// Serial"), then the driver. The sysname is used only when all of them are blank.
QByteArray describe(const TtyFacts& facts)
{
    for (const QByteArray& text : {decodeUdevEscapes(facts.modelEncoded).trimmed(), facts.modelFromDatabase.trimmed(),
                                   QByteArray(facts.model).replace('_', ' ').trimmed(), facts.driver.trimmed()})
        if (!text.isEmpty())
            return text;
    return facts.sysname;
}
} // namespace

QByteArray decodeUdevEscapes(const QByteArray& encoded)
{
    QByteArray decoded;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        // An escape needs all four characters in range, so a trailing "\x4" is copied unchanged.
        // In "a\x41" the escape yields the single byte 0x41, and i skips past the two digits.
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x') {
            const int high = hexDigit(encoded[i + 2]);
            const int low = hexDigit(encoded[i + 3]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        decoded += encoded[i];
    }
    return decoded;
}

std::optional<ListedTty> classifyTty(const TtyFacts& facts)
{
    if (facts.devnode.isEmpty())
        return std::nullopt;
    PortGroup group;
    // The name alone places USB ports, before any type is read. Other terminals need a type that
    // is present, not blank and not "0".
    if (facts.sysname.startsWith("ttyUSB") || facts.sysname.startsWith("ttyACM"))
        group = PortGroup::UsbSerial;
    else if (facts.uartType && !facts.uartType->trimmed().isEmpty() && facts.uartType->trimmed() != "0")
        group = PortGroup::OnBoard;
    else
        return std::nullopt;
    return ListedTty{group, {facts.devnode, describe(facts), facts.syspath}, facts.driver == "ftdi_sio"};
}

std::vector<SerialPort> orderSerialPorts(std::vector<ListedTty> ports)
{
    std::stable_sort(ports.begin(), ports.end(), [](const ListedTty& a, const ListedTty& b) {
        if (a.group != b.group)
            return a.group == PortGroup::OnBoard;
        // Names compare bytewise, so "/dev/ttyS10" sorts before "/dev/ttyS2".
        return a.port.name < b.port.name;
    });
    std::vector<SerialPort> ordered;
    ordered.reserve(ports.size());
    for (ListedTty& listed : ports)
        ordered.push_back(std::move(listed.port));
    return ordered;
}

std::vector<SerialPort> adapterCandidates(std::vector<ListedTty> ports, const QByteArrayList& listedPaths)
{
    std::erase_if(ports, [](const ListedTty& listed) { return listed.group != PortGroup::UsbSerial; });
    std::stable_sort(ports.begin(), ports.end(), [](const ListedTty& a, const ListedTty& b) {
        if (a.ftdiBridge != b.ftdiBridge)
            return a.ftdiBridge;
        return a.port.name < b.port.name;
    });
    std::vector<SerialPort> candidates;
    for (ListedTty& listed : ports)
        candidates.push_back(std::move(listed.port));
    return withListedPaths(std::move(candidates), listedPaths);
}

QByteArrayList splitPortPaths(const QByteArray& value)
{
    QByteArrayList paths;
    // Items are trimmed and blank ones dropped, so "/dev/a: :/dev/b" yields two paths. Duplicates
    // are kept here.
    for (const QByteArray& item : value.split(':'))
        if (!item.trimmed().isEmpty())
            paths.append(item.trimmed());
    return paths;
}

std::vector<SerialPort> withListedPaths(std::vector<SerialPort> ports, const QByteArrayList& paths)
{
    for (const QByteArray& path : paths) {
        // A path already present, whether from udev or from an earlier entry of the list, is not
        // added a second time.
        const bool known = std::any_of(ports.begin(), ports.end(),
                                       [&](const SerialPort& port) { return port.name == path; });
        if (!known)
            ports.push_back({path, kListedDescription, {}});
    }
    return ports;
}

SerialPortSource enumerateOnChange(SerialPortSource enumerate, ChangeProbe changed)
{
    // Every copy of the returned function shares this one cache. A failed enumeration is stored as
    // an empty optional, so the next call enumerates again even without a change.
    auto last = std::make_shared<std::optional<std::vector<SerialPort>>>();
    return [enumerate = std::move(enumerate), changed = std::move(changed), last] {
        // The probe is asked every time, so that the changes it has seen are taken in.
        if (changed() || !*last)
            *last = enumerate();
        return *last;
    };
}

} // namespace serdev
