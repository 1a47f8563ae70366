// While the program holds a port, the driver passes received bytes on at
// once; afterwards the port is as the program found it.

#include "support/DeviceFixture.h"
#include "support/PseudoTerminal.h"

#include "serdev/PortLatency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cerrno>

using serdev::TSerDev;

namespace {

// A driver that keeps serial information, as ftdi_sio does, the low-latency
// flag among the port's flags; it stands in for the pseudo-terminal's, which
// keeps none.
struct SerialDriver {
    static inline int flags = 0;
    // Each value written through TIOCSSERIAL is appended in order, so a test can tell whether the
    // device wrote anything and what it wrote.
    static inline std::vector<int> flagsSet;

    // The descriptor is ignored. A read zeroes the whole struct before filling in flags, so every
    // other field reads as zero; a write keeps only the flags. Any other request fails with
    // ENOTTY, as ioctl does for a request the driver does not know.
    static int call(int, unsigned long request, void* info)
    {
        auto* serial = static_cast<serial_struct*>(info);
        if (request == TIOCGSERIAL) {
            *serial = serial_struct{};
            serial->flags = flags;
            return 0;
        }
        if (request == TIOCSSERIAL) {
            flags = serial->flags;
            flagsSet.push_back(flags);
            return 0;
        }
        errno = ENOTTY;
        return -1;
    }
};

class ComPortLatency : public DeviceFixture {
protected:
    // Each test starts with an empty record and the device's serial-information calls routed to
    // SerialDriver; the destructor sets the hook back to nullptr.
    ComPortLatency()
    {
        SerialDriver::flagsSet.clear();
        serdev::setSerialInfoCall(SerialDriver::call);
    }
    ~ComPortLatency() override { serdev::setSerialInfoCall(nullptr); }

    // A failed Open is recorded as a test failure, but the device is still returned.
    std::unique_ptr<TSerDev> openOn(const PseudoTerminal& line)
    {
        auto device = makeDevice();
        device->setPortName(line.path());
        EXPECT_TRUE(device->Open());
        return device;
    }

    PseudoTerminal pty;
};

// These bits are present before the device opens, and the checks show that both the write and the
// restore carry them unchanged.
constexpr int kOtherFlags = ASYNC_SKIP_TEST | ASYNC_SPD_HI; // set by someone else; never touched

} // namespace

// At the default, the device writes low latency once at open and the found flags once at close.
// When low latency is already on, it writes nothing in either phase.
TEST_F(ComPortLatency, WhileThePortIsHeldItsDriverIsAskedForLowLatencyAndAtCloseGivenBackWhatItHad)
{
    struct Case {
        const char* name;
        int found;
        std::vector<int> setWhileOpen;
        std::vector<int> setAtClose;
    };
    for (const Case& c : {
             Case{"at the default", kOtherFlags, {kOtherFlags | ASYNC_LOW_LATENCY}, {kOtherFlags}},
             Case{"low latency already", kOtherFlags | ASYNC_LOW_LATENCY, {}, {}},
         }) {
        SCOPED_TRACE(c.name);
        SerialDriver::flags = c.found;
        SerialDriver::flagsSet.clear();
        auto device = openOn(pty);
        EXPECT_EQ(SerialDriver::flagsSet, c.setWhileOpen);
        EXPECT_TRUE(SerialDriver::flags & ASYNC_LOW_LATENCY);
        // The record is emptied between the phases, so each expected vector covers only open or
        // only close.
        SerialDriver::flagsSet.clear();
        device->Close();
        EXPECT_EQ(SerialDriver::flagsSet, c.setAtClose);
        EXPECT_EQ(SerialDriver::flags, c.found);
    }
    // Neither case shows any message box.
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(ComPortLatency, APortThatVanishedIsStillGivenBackWhatItHadOnTheWayOut)
{
    SerialDriver::flags = kOtherFlags;
    PseudoTerminal line;
    auto device = openOn(line);
    line.closeMaster();
    // One poll interval is enough for the device to notice that the other end is gone.
    clock.advance(TSerDev::kPollIntervalMs);
    ASSERT_TRUE(device->WasLost());
    EXPECT_EQ(SerialDriver::flags, kOtherFlags);
    EXPECT_EQ(boxes.count(), 1u); // the vanished port's, nothing of the latency
}

// A pseudo-terminal keeps no serial information and refuses the call, as
// some drivers do: that is no error, and the line works as it always did.
TEST_F(DeviceFixture, ADriverThatRefusesLowLatencyLeavesThePortWorkingAndNothingShown)
{
    PseudoTerminal line;
    auto device = makeDevice();
    device->setPortName(line.path());
    ASSERT_TRUE(device->Open());
    EXPECT_EQ(boxes.count(), 0u);
    // Bytes from the far end are counted at once and writes arrive there, so the refused request
    // left the line working.
    line.send("ok");
    EXPECT_EQ(device->InCount(), 2u);
    EXPECT_TRUE(device->Write("go"));
    EXPECT_EQ(line.receive(2), "go");
    EXPECT_TRUE(device->Close());
    EXPECT_EQ(boxes.count(), 0u);
}

namespace {

// The library lists the device under this serial, and openDevice reaches it through the port name
// "USB:" followed by the serial.
const std::string kSerial = "A1B2C3D4";

class D2xxLatency : public DeviceFixture {
protected:
    D2xxLatency() { simd2xx::addDevice(kSerial, "Velmora Adapter"); }

    std::unique_ptr<TSerDev> openDevice()
    {
        auto device = makeDevice();
        device->setPortName("USB:" + QByteArray::fromStdString(kSerial));
        EXPECT_TRUE(device->Open());
        return device;
    }
};

} // namespace

// Open sets the timer to kD2xxLowestLatencyMs, and both Close and destroying the device put back
// the 16 that was found. latenciesSet lists every write, two per round: 2 and then 16.
TEST_F(D2xxLatency, WhileOpenTheLatencyTimerIsAtItsLowestAndAtCloseItIsGivenBack)
{
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "the device destroyed" : "the port closed");
        auto device = openDevice();
        EXPECT_EQ(simd2xx::latencyTimer(kSerial), serdev::kD2xxLowestLatencyMs);
        if (destroyed)
            device.reset();
        else
            device->Close();
        EXPECT_EQ(simd2xx::latencyTimer(kSerial), 16);
    }
    EXPECT_EQ(simd2xx::latenciesSet(kSerial), (std::vector<std::uint8_t>{2, 16, 2, 16}));
}

// Whether reading or writing the timer fails, the device still opens and writes, the timer stays
// at 16, no timer write is recorded and no box is shown.
TEST_F(D2xxLatency, ALibraryThatRefusesTheLatencyTimerLeavesItAsItWasAndSaysNothing)
{
    for (const simd2xx::Call refused : {simd2xx::Call::GetLatencyTimer, simd2xx::Call::SetLatencyTimer}) {
        simd2xx::failCalls(refused, 17); // NOT_SUPPORTED
        auto device = openDevice();
        EXPECT_TRUE(device->Write("I"));
        device->Close();
        EXPECT_EQ(simd2xx::latencyTimer(kSerial), 16);
    }
    EXPECT_TRUE(simd2xx::latenciesSet(kSerial).empty());
    EXPECT_EQ(boxes.count(), 0u);
}
