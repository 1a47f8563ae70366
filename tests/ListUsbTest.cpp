/*
 * Each test here runs a device from the shared fixture against the simulated D2XX library on a
 * manual clock, and reads its lists back with collect. The library's CreateDeviceInfoList count
 * tells how many USB enumeration passes ran. After start-up a pass runs only when RequestScan or
 * RescanUsb asks for one, and Hold cancels a pending request. A failing list call, a missing or
 * incomplete library, or an excessive device count each give an empty list and show no box;
 * overlong fields are cut.
 */
#include "support/DeviceFixture.h"

using serdev::TListUSB;
using serdev::TSerDev;
using simd2xx::Call;

namespace {

class ListUsb : public DeviceFixture {
protected:
    // A device whose start-up is over: the USB thread's own first pass, and
    // the one that the COM thread's first rebuild asked for.
    std::unique_ptr<TSerDev> startedDevice()
    {
        auto device = makeDevice();
        // By 1331 ms both start-up passes have reached the library: the USB thread's own pass and
        // the one that the COM thread's rebuild asks for after its 673 ms wait. The count check
        // below fails the test if either pass is missing.
        clock.advance(1331);
        EXPECT_EQ(simd2xx::callCount(Call::CreateDeviceInfoList), 2);
        return device;
    }
};

QByteArrayList names(const serdev::PortLists& lists)
{
    return lists.names;
}

} // namespace

TEST_F(ListUsb, FirstPassListsEveryDeviceInLibraryOrder)
{
    simd2xx::addDevice("A1B2C3D4", "Velmora Adapter");
    simd2xx::addDevice("FT0001", "FT232R USB UART");
    auto device = makeDevice();

    const serdev::PortLists lists = collect(*device);
    EXPECT_EQ(lists.names, (QByteArrayList{"USB:A1B2C3D4", "USB:FT0001"}));
    EXPECT_EQ(lists.descriptions, (QByteArrayList{"Velmora Adapter", "FT232R USB UART"}));
    // USB entries carry no device ID, unlike COM ports, which carry their sysfs path.
    EXPECT_EQ(lists.deviceIds, (QByteArrayList{"", ""}));
    // collect returns before the pass that the COM rebuild asks for has reached the library, so
    // only the USB thread's own pass is counted here.
    EXPECT_EQ(simd2xx::callCount(Call::CreateDeviceInfoList), 1);
}

TEST_F(ListUsb, EnumeratesAgainOnlyWhenAsked)
{
    simd2xx::addDevice("A1B2C3D4", "Velmora Adapter");
    auto device = startedDevice();
    simd2xx::addDevice("FT0001", "FT232R USB UART");

    // Ten idle cycles with no request leave the device added after start-up unlisted.
    clock.advance(10 * 1331);
    EXPECT_EQ(names(collect(*device)), QByteArrayList{"USB:A1B2C3D4"});

    // One request is answered by exactly one pass within a cycle, which is the third list call.
    device->usbList().RequestScan();
    clock.advance(1331);
    EXPECT_EQ(names(collect(*device)), (QByteArrayList{"USB:A1B2C3D4", "USB:FT0001"}));
    EXPECT_EQ(simd2xx::callCount(Call::CreateDeviceInfoList), 3);
}

TEST_F(ListUsb, HoldBeforeTheWakeUpCancelsTheRequest)
{
    auto device = startedDevice();
    device->usbList().RequestScan();
    // Hold, called after the request but before the thread wakes, drops the request: two whole
    // cycles later no third pass has run.
    device->usbList().Hold();
    clock.advance(2 * 1331);
    EXPECT_EQ(simd2xx::callCount(Call::CreateDeviceInfoList), 2);
}

TEST_F(ListUsb, RescanHoldsTheCallerUntilThePassHasRun)
{
    auto device = makeDevice();
    simd2xx::addDevice("A1B2C3D4", "Velmora Adapter");
    const auto before = clock.nowMs();

    // RescanUsb blocks its caller. On the manual clock it advances time by 1500 ms, and it returns
    // with the new device listed and the list Idle again.
    device->RescanUsb();
    EXPECT_EQ(clock.nowMs() - before, 1500);
    EXPECT_EQ(names(collect(*device)), QByteArrayList{"USB:A1B2C3D4"});
    EXPECT_TRUE(device->usbList().Idle);
}

TEST_F(ListUsb, FailingEnumerationListsNoDevicesAndSaysNothing)
{
    simd2xx::addDevice("A1B2C3D4", "Velmora Adapter");
    auto device = startedDevice();
    ASSERT_EQ(collect(*device).names.size(), 1);

    for (Call failing : {Call::CreateDeviceInfoList, Call::GetDeviceInfoList}) {
        // Each list call fails in turn. The pass then empties the list rather than keeping the
        // device found earlier.
        simd2xx::failCalls(failing, 18);
        device->usbList().RequestScan();
        clock.advance(1331);
        EXPECT_TRUE(collect(*device).names.isEmpty());
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(ListUsb, LibraryWithoutTheListCallsIsReleasedAndListsNothing)
{
    // This library lacks the list calls, so the device added to the complete library stays unseen
    // and nothing is listed.
    libraries.provide("libdvd2xx.so", SIM_D2XX_INCOMPLETE_PATH);
    simd2xx::addDevice("A1B2C3D4", "Velmora Adapter"); // in the complete library only
    auto device = makeDevice();
    EXPECT_TRUE(collect(*device).names.isEmpty());

    libraries.provide("libdvd2xx.so", SIM_D2XX_PATH);
    // After the library file is swapped, a rescan lists the device, so the library is loaded again
    // at a later pass.
    device->RescanUsb();
    EXPECT_EQ(names(collect(*device)), QByteArrayList{"USB:A1B2C3D4"});
}

TEST_F(ListUsb, WithoutAnyLibraryNothingIsListedUntilOneLoads)
{
    simd2xx::addDevice("A1B2C3D4", "Velmora Adapter");
    libraries.remove("libdvd2xx.so");
    auto device = makeDevice();
    EXPECT_TRUE(collect(*device).names.isEmpty());
    EXPECT_EQ(boxes.count(), 0u);

    libraries.provide("libdvd2xx.so", SIM_D2XX_PATH); // tried again at the next pass
    device->RescanUsb();
    EXPECT_EQ(names(collect(*device)), QByteArrayList{"USB:A1B2C3D4"});
}

TEST_F(ListUsb, LongSerialNumbersAndDescriptionsAreCutAtTheirFields)
{
    // A 20-character serial number comes back as 15 characters after "USB:", and an 80-byte
    // description comes back as 63 bytes.
    simd2xx::addDevice(std::string(20, 'S'), std::string(80, 'D'));
    auto device = makeDevice();
    const serdev::PortLists lists = collect(*device);
    ASSERT_EQ(lists.names.size(), 1);
    EXPECT_EQ(lists.names[0], "USB:" + QByteArray(15, 'S'));
    EXPECT_EQ(lists.descriptions[0], QByteArray(63, 'D'));
}

TEST_F(ListUsb, AbsurdDeviceCountFromTheLibraryListsNothing)
{
    // One device more than kMaxDevices. GetDeviceInfoList is never called, so the count is checked
    // before any entries are fetched.
    for (int i = 0; i <= static_cast<int>(TListUSB::kMaxDevices); ++i)
        simd2xx::addDevice("S" + std::to_string(i), "many");
    auto device = makeDevice();
    EXPECT_TRUE(collect(*device).names.isEmpty());
    EXPECT_EQ(simd2xx::callCount(Call::GetDeviceInfoList), 0);
}
