/*
 * Checks how facts about a tty become a listed serial port, how listed ports are ordered, how
 * extra paths from an environment variable are split and merged, and which ports are tried when
 * looking for the adapter. classifyTty decides per device whether it is listed, in which group and
 * with what description. orderSerialPorts and adapterCandidates then work on the resulting
 * ListedTty values. enumerateOnChange wraps an enumerator with a change probe so a pass that finds
 * no change reuses the last result.
 */
#include "serdev/SerialPortEnumeration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

using namespace serdev;

namespace {

// One device's facts, the group it must land in (none when it must not be listed), and the
// description expected.
struct TtyCase {
    const char* what;
    TtyFacts facts;
    std::optional<PortGroup> group;
    QByteArray description;
};

// Builds facts the way the system names a tty: node under /dev, path under /sys/class/tty and an
// optional UART type; every other fact stays empty.
TtyFacts tty(const char* sysname, std::optional<QByteArray> uartType = std::nullopt)
{
    TtyFacts facts;
    facts.sysname = sysname;
    facts.devnode = QByteArray("/dev/") + sysname;
    facts.syspath = QByteArray("/sys/class/tty/") + sysname;
    facts.uartType = std::move(uartType);
    return facts;
}

// Takes the facts by value, applies the change to the copy and returns it, so one base can be
// tweaked per case inline.
template <typename Change> TtyFacts with(TtyFacts facts, Change change)
{
    change(facts);
    return facts;
}

void PrintTo(const TtyCase& c, std::ostream* out)
{
    *out << c.what;
}

class ClassifyTty : public ::testing::TestWithParam<TtyCase> {};

} // namespace

TEST_P(ClassifyTty, ListsSerialPortsWithTheirModelText)
{
    const TtyCase& expected = GetParam();
    const auto listed = classifyTty(expected.facts);
    ASSERT_EQ(listed.has_value(), expected.group.has_value()) << expected.what;
    if (!listed)
        return;
    EXPECT_EQ(listed->group, *expected.group);
    EXPECT_EQ(listed->port.name, expected.facts.devnode);
    EXPECT_EQ(listed->port.description, expected.description);
    EXPECT_EQ(listed->port.deviceId, expected.facts.syspath);
    // The bridge flag is set exactly when the driver is the one named in the bridge case.
    EXPECT_EQ(listed->ftdiBridge, expected.facts.driver == "ftdi_sio");
}

// A tty with UART type "0" is dropped and one with "4" is kept as on-board, and a tty with neither
// a UART type nor USB facts is dropped. USB devices take their description from a model, the
// database model or the driver name. The escapes of the encoded model and the underscores of the
// plain model become spaces. A device without a node is never listed.
const TtyCase kClassifyTtyCases[] = {
    TtyCase{"fitted UART", with(tty("ttyS0", "4"), [](TtyFacts& f) { f.driver = "serial8250"; }), PortGroup::OnBoard,
            "serial8250"},
    TtyCase{"placeholder without a UART", tty("ttyS1", "0"), std::nullopt, {}},
    TtyCase{"virtual console", tty("tty1"), std::nullopt, {}},
    TtyCase{"FTDI bridge",
            with(tty("ttyUSB0"),
                 [](TtyFacts& f) {
                     f.modelEncoded = "FT232R\\x20USB\\x20UART";
                     f.model = "FT232R_USB_UART";
                     f.driver = "ftdi_sio";
                 }),
            PortGroup::UsbSerial, "FT232R USB UART"},
    TtyCase{"model from the hardware database",
            with(tty("ttyACM0"), [](TtyFacts& f) { f.modelFromDatabase = "CDC Virtual ComPort"; }),
            PortGroup::UsbSerial, "CDC Virtual ComPort"},
    TtyCase{"model with underscores only", with(tty("ttyACM1"), [](TtyFacts& f) { f.model = "Velmora_Adapter"; }),
            PortGroup::UsbSerial, "Velmora Adapter"},
    TtyCase{"driver name only", with(tty("ttyUSB1"), [](TtyFacts& f) { f.driver = "ch341-uart"; }),
            PortGroup::UsbSerial, "ch341-uart"},
    TtyCase{"no device node", with(tty("ttyUSB2"), [](TtyFacts& f) { f.devnode.clear(); }), std::nullopt, {}},
};

INSTANTIATE_TEST_SUITE_P(Devices, ClassifyTty, ::testing::ValuesIn(kClassifyTtyCases));

TEST(SerialPortOrder, OnBoardPortsComeFirstEachGroupByPath)
{
    // Builds a listed port with a fixed description and no device id; only group and path matter
    // to the order.
    auto listed = [](PortGroup group, const char* path) { return ListedTty{group, {path, "d", ""}}; };
    const auto ordered = orderSerialPorts(
        {listed(PortGroup::UsbSerial, "/dev/ttyUSB1"), listed(PortGroup::OnBoard, "/dev/ttyS4"),
         listed(PortGroup::UsbSerial, "/dev/ttyACM0"), listed(PortGroup::OnBoard, "/dev/ttyS0")});
    std::vector<QByteArray> names;
    for (const SerialPort& port : ordered)
        names.push_back(port.name);
    // On-board ports come first; within each group paths sort as text, so ttyS0 precedes ttyS4 and
    // ttyACM0 precedes ttyUSB1.
    EXPECT_EQ(names, (std::vector<QByteArray>{"/dev/ttyS0", "/dev/ttyS4", "/dev/ttyACM0", "/dev/ttyUSB1"}));
}

TEST(SerialPortOrder, ListedPathsFollowInTheirOrderWithoutRepeats)
{
    // Colons separate paths; the empty piece from the double colon and the blank last piece are
    // dropped.
    EXPECT_EQ(splitPortPaths("/dev/pts/4::/dev/pts/3: "), (QByteArrayList{"/dev/pts/4", "/dev/pts/3"}));

    // A listed path that was already enumerated keeps its enumerated entry. New paths are appended
    // in listed order with the fixed description naming the variable and an empty device id,
    // giving three ports.
    const auto ports = withListedPaths({{"/dev/ttyUSB0", "FT232R USB UART", "/sys/x"}},
                                       {"/dev/pts/4", "/dev/ttyUSB0", "/dev/pts/3"});
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[1], (SerialPort{"/dev/pts/4", "listed in VELMORA_PORTS", ""}));
    EXPECT_EQ(ports[2].name, "/dev/pts/3");
}

// Where the adapter is looked for unasked: never an on-board UART, which may
// carry a console or a modem.
TEST(SerialPortOrder, AdapterCandidatesAreTheUsbBridgesFtdiFirstThenTheListedPaths)
{
    // The flag marks a bridge on the driver named in the classification test.
    auto listed = [](PortGroup group, const char* path, bool ftdi) { return ListedTty{group, {path, "d", ""}, ftdi}; };
    const auto candidates = adapterCandidates(
        {listed(PortGroup::UsbSerial, "/dev/ttyACM0", false), listed(PortGroup::OnBoard, "/dev/ttyS0", false),
         listed(PortGroup::UsbSerial, "/dev/ttyUSB3", true), listed(PortGroup::UsbSerial, "/dev/ttyUSB1", false),
         listed(PortGroup::UsbSerial, "/dev/ttyUSB2", true)},
        {"/dev/pts/4", "/dev/ttyUSB1"});
    std::vector<QByteArray> names;
    for (const SerialPort& port : candidates)
        names.push_back(port.name);
    // Flagged bridges come first in path order, ttyUSB2 before ttyUSB3 though given the other way
    // round. The other USB ports follow and the on-board port is dropped. Of the listed paths only
    // /dev/pts/4 is added, since /dev/ttyUSB1 is already there.
    EXPECT_EQ(names,
              (std::vector<QByteArray>{"/dev/ttyUSB2", "/dev/ttyUSB3", "/dev/ttyACM0", "/dev/ttyUSB1", "/dev/pts/4"}));
}

TEST(SerialPortOrder, SystemEnumerationEndsWithThePortsOfTheEnvironment)
{
    // Set only around the call and removed at once, so no other test sees the variable.
    setenv("VELMORA_PORTS", "/dev/pts/97:/dev/pts/98", 1);
    const auto ports = systemSerialPorts();
    unsetenv("VELMORA_PORTS");
    ASSERT_TRUE(ports.has_value());
    ASSERT_GE(ports->size(), 2u);
    // The environment's paths come last, after whatever the real system holds, which is why only
    // the tail is checked.
    EXPECT_EQ(ports->at(ports->size() - 2).name, "/dev/pts/97");
    EXPECT_EQ(ports->back().name, "/dev/pts/98");
}

// A pass that finds nothing changed costs no enumeration: the port list is
// asked for every 1,131 ms, all the time the window is open.
TEST(SerialPortWatch, EnumeratesAtFirstThenOnlyAfterAChangeOrAFailure)
{
    int enumerations = 0;
    std::optional<std::vector<SerialPort>> next = std::vector<SerialPort>{{"/dev/ttyS0", "serial8250", "/sys/a"}};
    bool changed = false;
    // The change probe returns the flag and clears it, acting as a one-shot change notice.
    const SerialPortSource source = enumerateOnChange(
        [&] {
            ++enumerations;
            return next;
        },
        [&] { return std::exchange(changed, false); });

    // The first call enumerates with no change announced; the second reuses that result, so only
    // one enumeration happens.
    EXPECT_EQ(source()->size(), 1u);
    EXPECT_EQ(source()->size(), 1u);
    EXPECT_EQ(enumerations, 1);

    next->push_back({"/dev/ttyUSB0", "FT232R USB UART", "/sys/b"});
    EXPECT_EQ(source()->size(), 1u); // nothing announced yet
    changed = true;
    // The announced change triggers the second enumeration, and the new port shows.
    EXPECT_EQ(source()->size(), 2u);
    EXPECT_EQ(enumerations, 2);

    const auto ports = *next;
    // An empty optional models a failed enumeration, which the source passes on as a failure.
    next.reset();
    changed = true;
    EXPECT_FALSE(source());
    next = ports;
    EXPECT_EQ(source()->size(), 2u); // a failed enumeration is tried again at once
    EXPECT_EQ(source()->size(), 2u);
    // The count is 2 before the failure, 3 for the failure itself and 4 for the retry right after
    // it; the last call has nothing announced and reuses the result.
    EXPECT_EQ(enumerations, 4);
}
