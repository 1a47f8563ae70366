// An owner that must answer at once is told as soon as bytes arrive, not
// when it next looks.

#include "support/DeviceFixture.h"
#include "support/ProcessEvents.h"
#include "support/PseudoTerminal.h"

using serdev::TSerDev;

namespace {

const std::string kSerial = "A1B2C3D4";

class ArrivalWatch : public DeviceFixture {
protected:
    ArrivalWatch() { simd2xx::addDevice(kSerial, "Velmora Adapter"); }

    // Opens the port and watches it, taking what arrives as the upload does.
    std::unique_ptr<TSerDev> watched(const QByteArray& port)
    {
        auto device = makeDevice();
        device->setPortName(port);
        EXPECT_TRUE(device->Open());
        device->watchArrivals([this, device = device.get()] {
            ++told;
            QByteArray bytes;
            device->Read(bytes, static_cast<int>(device->InCount()));
            taken += bytes;
        });
        return device;
    }

    int told = 0;
    QByteArray taken;
};

} // namespace

// The library offers no wake-up that the event loop can watch, so a watched
// FTDI device is polled every millisecond.
TEST_F(ArrivalWatch, AnFtdiDeviceTellsItsOwnerWithinAMillisecond)
{
    auto device = watched("USB:" + QByteArray::fromStdString(kSerial));
    EXPECT_EQ(device->pollIntervalMs(), TSerDev::kArrivalPollMs);
    clock.advance(5);
    EXPECT_EQ(told, 0); // nothing came

    simd2xx::receive(kSerial, "abc");
    clock.advance(TSerDev::kArrivalPollMs);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(taken, "abc");

    simd2xx::receive(kSerial, "d");
    QByteArray bytes;
    device->Read(bytes, 1); // the owner's own look tells it nothing more
    EXPECT_EQ(bytes, "d");
    EXPECT_EQ(told, 1);

    device->Close(); // the watch ends with the port
    EXPECT_TRUE(device->Open());
    simd2xx::receive(kSerial, "e");
    clock.advance(2 * TSerDev::kPollIntervalMs);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(device->pollIntervalMs(), TSerDev::kPollIntervalMs);
}

// On a COM port the event loop watches the descriptor: the owner is told
// without any timer's tick, the manual clock standing still.
TEST_F(ArrivalWatch, AComPortTellsItsOwnerWhenTheEventLoopSeesTheBytes)
{
    PseudoTerminal line;
    auto device = watched(line.path());
    line.send("hello");
    EXPECT_TRUE(processEventsUntil([this] { return taken == "hello"; }, 10000));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(clock.nowMs(), 0);
}
