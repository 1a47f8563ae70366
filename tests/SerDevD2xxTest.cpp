/*
 * Drives the serial-device class against a simulated USB library. It checks opening by serial
 * number, refusal of unknown port names, library binding and retry, chunked and stalled writes,
 * settings text turned into a comm state, deferred control-line changes, buffered reads and
 * teardown. Each test builds its device through the fixture, which registers one simulated device
 * first. The simulation counts calls by kind and records queue sizes, purges, escapes and written
 * bytes per serial, while message boxes land in the fixture's record. Only names with the "USB:"
 * prefix reach the library.
 */
#include "support/DeviceFixture.h"

using serdev::TSerDev;
using simd2xx::Call;

namespace {

// Eight characters, the length Open takes after the prefix, so kPort resolves to exactly this
// serial.
const std::string kSerial = "A1B2C3D4";
const QByteArray kPort = "USB:A1B2C3D4";

class SerDevD2xx : public DeviceFixture {
protected:
    // Registers the simulated device before each test body, so a plain Open of kPort finds it;
    // tests needing other devices add them on top.
    SerDevD2xx() { simd2xx::addDevice(kSerial, "Velmora Adapter"); }

    // Uses EXPECT rather than ASSERT so a failed open still hands back the device and later
    // expectations fail instead of a null dereference.
    std::unique_ptr<TSerDev> openDevice(const QByteArray& port = kPort)
    {
        auto device = makeDevice();
        device->setPortName(port);
        EXPECT_TRUE(device->Open());
        return device;
    }
};

} // namespace

TEST_F(SerDevD2xx, OpensTheDeviceBySerialNumberAndPreparesIt)
{
    auto device = openDevice();

    EXPECT_EQ(device->kind(), serdev::kKindUsb);
    EXPECT_EQ(simd2xx::namesOpened(), std::vector<std::string>{kSerial});
    // The comm state is read once at open; the Configure tests below see fields from it survive
    // into what is sent.
    EXPECT_EQ(simd2xx::callCount(Call::GetCommState), 1);
    EXPECT_EQ(simd2xx::queueSizes(kSerial), (std::vector<std::uint32_t>{4096, 14}));
    EXPECT_EQ(simd2xx::purges(kSerial), std::vector<std::uint32_t>{0x0C});
    EXPECT_EQ(device->pollIntervalMs(), 10);
    EXPECT_TRUE(device->usbList().Idle); // held while the port is open
}

TEST_F(SerDevD2xx, SerialNumberIsTheEightCharactersAfterThePrefix)
{
    // A device with an empty serial lets the bare prefix "USB:" open with an empty serial. With
    // "USB:A1B2C3D4XYZ" the trailing "XYZ" is dropped, leaving kSerial.
    simd2xx::addDevice("", "blank");
    for (const auto& [port, serial] :
         std::vector<std::pair<QByteArray, std::string>>{{"USB:A1B2C3D4XYZ", kSerial}, {"USB:", ""}}) {
        auto device = openDevice(port);
        EXPECT_EQ(simd2xx::namesOpened().back(), serial) << port.constData();
    }
}

TEST_F(SerDevD2xx, NamesOfNoKnownKindAreRefused)
{
    // The prefix match is case-sensitive, so "usb:A1B2C3D4" is refused like a plain COM name or an
    // empty one.
    for (const QByteArray& port : {QByteArray("COM3"), QByteArray("com3"), QByteArray("usb:A1B2C3D4"), QByteArray()}) {
        // Cleared per name so each refusal is checked to raise exactly one box.
        boxes.clear();
        auto device = makeDevice();
        device->setPortName(port);
        EXPECT_FALSE(device->Open()) << port.constData();
        EXPECT_EQ(device->kind(), serdev::kKindUnknown);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().call.title, "Open Port(" + port + ") Error...");
        EXPECT_EQ(boxes.last().call.text, "Error: Can not to open unknown device.");
    }
    // No refused name reaches the library's create call.
    EXPECT_EQ(simd2xx::callCount(Call::CreateFile), 0);
}

TEST_F(SerDevD2xx, BindsTheFirstLibraryThatLoads)
{
    // With the first library name gone, the loader has to fall through to the second name.
    libraries.remove("libdvd2xx.so");
    libraries.provide("libftd2xx.so", SIM_D2XX_PATH);
    auto device = makeDevice();
    // Drops lookups made while constructing, so the list checked below holds only those Open
    // makes.
    libraries.forgetAsked();

    device->setPortName(kPort);
    EXPECT_TRUE(device->Open());
    // The first name is still asked first even though it fails, then the second.
    EXPECT_EQ(libraries.asked(), (std::vector<std::string>{"libdvd2xx.so", "libftd2xx.so"}));
    EXPECT_TRUE(device->hasD2xxLibrary());
}

TEST_F(SerDevD2xx, WithoutAUsableLibraryEveryUsbOpenAsksToReinstallAndTheNextTriesAgain)
{
    libraries.provide("libdvd2xx.so", SIM_D2XX_INCOMPLETE_PATH); // an entry point is missing
    auto device = makeDevice();
    device->setPortName(kPort);

    // Each failing open shows the same reinstall box; nothing is cached, so the second open looks
    // again and this time finds no library at all.
    EXPECT_FALSE(device->Open());
    libraries.remove("libdvd2xx.so"); // now none at all
    EXPECT_FALSE(device->Open());
    ASSERT_EQ(boxes.count(), 2u);
    for (const auto& box : boxes.all()) {
        EXPECT_EQ(box.call.title, "Open Port(USB:A1B2C3D4) Error...");
        EXPECT_EQ(box.call.text, "Reinstall drivers, please.");
    }
    EXPECT_FALSE(device->hasD2xxLibrary());
    EXPECT_EQ(device->kind(), serdev::kKindCom); // unchanged

    // Once a complete library is back, the very same device opens: a failed binding is not
    // remembered.
    libraries.provide("libdvd2xx.so", SIM_D2XX_PATH);
    EXPECT_TRUE(device->Open());
}

TEST_F(SerDevD2xx, FailedOpenShowsTheLibraryStatus)
{
    auto device = makeDevice();
    // No simulated device has this serial, so the library's open fails with status 2 and the text
    // that status maps to.
    device->setPortName("USB:FFFF0000");
    EXPECT_FALSE(device->Open());
    // Polling is never started for a failed open.
    EXPECT_EQ(device->pollIntervalMs(), 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().call.title, "Open Port(USB:FFFF0000) Error...");
    EXPECT_EQ(boxes.last().call.text, "USB Device Error: 2 (Device is not found)");
    EXPECT_EQ(device->lastError(), 2u);
}

TEST_F(SerDevD2xx, WriteRepeatsUntilEveryByteIsTaken)
{
    auto device = openDevice();
    // The simulated driver takes 4 bytes on the first write call and 6 on the second, so the
    // ten-byte text needs exactly two calls and arrives whole.
    simd2xx::setWriteChunks(kSerial, {4, 6});

    EXPECT_TRUE(device->Write("0123456789"));
    EXPECT_EQ(simd2xx::callCount(Call::WriteFile), 2);
    EXPECT_EQ(simd2xx::written(kSerial), "0123456789");

    // An empty write succeeds without calling the driver, so the count stays at 2.
    EXPECT_TRUE(device->Write(""));
    EXPECT_EQ(simd2xx::callCount(Call::WriteFile), 2);
}

TEST_F(SerDevD2xx, FailedWriteShowsTheLibraryStatusAndKeepsThePortOpen)
{
    auto device = openDevice();
    // Every later write call fails with the I/O status, shown in the box as number 4 with its
    // text.
    simd2xx::failCalls(Call::WriteFile, simd2xx::kIoError);

    EXPECT_FALSE(device->Write("I"));
    EXPECT_TRUE(device->isOpen());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().call.title, "Write Port(USB:A1B2C3D4) Error...");
    EXPECT_EQ(boxes.last().call.text, "USB Device Error: 4 (IO Error)");
}

TEST_F(SerDevD2xx, WriteThatIsNeverTakenIsGivenUpWithAMessage)
{
    auto device = openDevice();
    // Every write call reports zero bytes taken; Write gives up after exactly
    // kMaxWritesWithoutProgress such calls rather than looping on.
    simd2xx::setWriteChunks(kSerial, std::vector<std::uint32_t>(TSerDev::kMaxWritesWithoutProgress, 0));

    EXPECT_FALSE(device->Write("I"));
    EXPECT_EQ(simd2xx::callCount(Call::WriteFile), TSerDev::kMaxWritesWithoutProgress);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().call.title, "Write Port(USB:A1B2C3D4) Error...");
    EXPECT_TRUE(boxes.last().call.text.contains("took none of the data"));
}

TEST_F(SerDevD2xx, ClosedDeviceWritesNothingAndReadsNothing)
{
    auto device = makeDevice();
    // On a closed device a non-empty write fails without a box, an empty one succeeds, a read
    // succeeds and leaves its buffer as it was, and both counts are zero.
    EXPECT_FALSE(device->Write("I"));
    EXPECT_TRUE(device->Write(""));
    QByteArray bytes = "untouched";
    EXPECT_TRUE(device->Read(bytes, 4));
    EXPECT_EQ(bytes, "untouched");
    EXPECT_EQ(device->InCount(), 0u);
    EXPECT_EQ(device->OutCount(), 0u);
    EXPECT_EQ(boxes.count(), 0u);
}

// One settings text and the comm-state fields Configure must send for it.
struct ConfigureCase {
    const char* settings;
    std::uint32_t baud;
    std::uint8_t parity;
    unsigned fParity;
    std::uint8_t byteSize;
};

// Names each parameterised case by its settings text in test output.
void PrintTo(const ConfigureCase& c, std::ostream* out)
{
    *out << '"' << c.settings << '"';
}

class SerDevConfigure : public SerDevD2xx, public ::testing::WithParamInterface<ConfigureCase> {};

TEST_P(SerDevConfigure, OneCommStatePerSettingsText)
{
    const ConfigureCase& expected = GetParam();
    serdev::DCB reported = simd2xx::lastCommState(kSerial);
    reported.StopBits = serdev::kTwoStopBits; // the driver reports it so
    simd2xx::setCommState(kSerial, reported);
    auto device = openDevice();
    // Counted after open, since open itself may set the comm state.
    const int before = simd2xx::callCount(Call::SetCommState);

    device->Configure(expected.settings);

    // Each Configure sends exactly one comm state.
    EXPECT_EQ(simd2xx::callCount(Call::SetCommState), before + 1);
    const serdev::DCB sent = simd2xx::lastCommState(kSerial);
    EXPECT_EQ(sent.BaudRate, expected.baud);
    EXPECT_EQ(sent.Parity, expected.parity);
    EXPECT_EQ(sent.fParity, expected.fParity);
    EXPECT_EQ(sent.ByteSize, expected.byteSize);
    // The stop-bit field is never taken from the text: even "115200,N,8,1" leaves the two stop
    // bits the driver reported.
    EXPECT_EQ(sent.StopBits, serdev::kTwoStopBits);
    EXPECT_EQ(sent.DCBlength, 28u);
}

// Parity letters map N to 0, O to 1, E to 2, M to 3 and S to 4, with parity checking on for all
// but N. The letter match is case-sensitive, so "19200,e,8" gives parity 0 with checking off. A
// rate outside the usual list, 125000, passes through unchanged.
const ConfigureCase kSerDevConfigureCases[] = {
    ConfigureCase{"115200,N,8,1", 115200, 0, 0, 8}, ConfigureCase{"9600,E,7", 9600, 2, 1, 7},
    ConfigureCase{"19200,S,8", 19200, 4, 1, 8},     ConfigureCase{"19200,M,8", 19200, 3, 1, 8},
    ConfigureCase{"19200,O,8", 19200, 1, 1, 8},     ConfigureCase{"19200,e,8", 19200, 0, 0, 8},
    ConfigureCase{"125000,N,8", 125000, 0, 0, 8},
};

INSTANTIATE_TEST_SUITE_P(Texts, SerDevConfigure, ::testing::ValuesIn(kSerDevConfigureCases));

TEST_F(SerDevD2xx, IncompleteSettingsTextKeepsTheFieldsItLacks)
{
    auto device = openDevice();
    // The first text sets odd parity and seven data bits; the second holds only a rate, so it
    // changes the rate and keeps both.
    device->Configure("38400,O,7");
    device->Configure("9600");
    const serdev::DCB sent = simd2xx::lastCommState(kSerial);
    EXPECT_EQ(sent.BaudRate, 9600u);
    EXPECT_EQ(sent.Parity, serdev::kOddParity);
    EXPECT_EQ(sent.ByteSize, 7);
}

TEST_F(SerDevD2xx, DeferredLineChangesGoOutInOneCommStateAtTheEnd)
{
    auto device = openDevice();
    const int states = simd2xx::callCount(Call::SetCommState);

    // Between BeginConfig and EndConfig the line and rate setters only record their values: no
    // escape and no comm state reach the driver until EndConfig sends one state holding all three.
    device->BeginConfig();
    device->SetRts(true);
    device->SetDtr(true);
    device->SetBaudRate(19200);
    EXPECT_TRUE(simd2xx::escapes(kSerial).empty());
    EXPECT_EQ(simd2xx::callCount(Call::SetCommState), states);
    device->EndConfig();

    EXPECT_EQ(simd2xx::callCount(Call::SetCommState), states + 1);
    const serdev::DCB sent = simd2xx::lastCommState(kSerial);
    EXPECT_EQ(sent.fRtsControl, 1u);
    EXPECT_EQ(sent.fDtrControl, 1u);
    EXPECT_EQ(sent.BaudRate, 19200u);
}

TEST_F(SerDevD2xx, ControlLinesSwitchAtOnceOutsideDeferral)
{
    auto device = openDevice();
    device->SetRts(false);
    device->SetDtr(true);
    // Outside deferral each setter sends its own escape at once, in call order: RTS off gives 4,
    // then DTR on gives 5.
    EXPECT_EQ(simd2xx::escapes(kSerial), (std::vector<std::uint32_t>{4, 5}));
    EXPECT_EQ(device->lineState().fRtsControl, 0u);
    EXPECT_EQ(device->lineState().fDtrControl, 1u);
}

TEST_F(SerDevD2xx, InCountAddsTheDriverQueueToTheBufferAndReadTakesTheOldest)
{
    auto device = openDevice();
    // The first five bytes are polled into the device's buffer when the fake clock passes one poll
    // interval; "fgh" arrives afterwards and stays only in the driver queue.
    simd2xx::receive(kSerial, "abcde");
    clock.advance(serdev::TSerDev::kPollIntervalMs);
    simd2xx::receive(kSerial, "fgh");
    EXPECT_EQ(device->received(), "abcde");

    // InCount is the 5 buffered bytes plus the 3 still queued in the driver, 8.
    EXPECT_EQ(device->InCount(), 8u);
    QByteArray bytes;
    // Reading 6 takes all 5 buffered bytes plus "f" from the driver; the rest of the driver queue,
    // "gh", ends up in the buffer.
    EXPECT_TRUE(device->Read(bytes, 6));
    EXPECT_EQ(bytes, "abcdef");
    EXPECT_EQ(device->received(), "gh");
    EXPECT_EQ(device->pollIntervalMs(), 10);
}

TEST_F(SerDevD2xx, PurgeOfInputKeepsTheBuffer)
{
    auto device = openDevice();
    simd2xx::receive(kSerial, "kept");
    clock.advance(serdev::TSerDev::kPollIntervalMs);
    simd2xx::receive(kSerial, "dropped");

    // An input-only purge empties the driver's queue but keeps what polling has already buffered.
    device->Purge(true, false);
    EXPECT_EQ(simd2xx::purges(kSerial).back(), 0x08u);
    EXPECT_EQ(device->received(), "kept");
    EXPECT_EQ(simd2xx::inputQueue(kSerial), 0u);
}

TEST_F(SerDevD2xx, OutCountIsWhatTheDriverStillHasToSend)
{
    auto device = openDevice();
    simd2xx::setOutputQueue(kSerial, 9);
    EXPECT_EQ(device->OutCount(), 9u);
}

TEST_F(SerDevD2xx, OpenWhileOpenClosesFirst)
{
    auto device = openDevice();
    simd2xx::receive(kSerial, "old");
    clock.advance(serdev::TSerDev::kPollIntervalMs);

    // A second Open on an open device closes the handle first, creates it again and drops the old
    // buffered bytes.
    EXPECT_TRUE(device->Open());
    EXPECT_EQ(simd2xx::callCount(Call::CloseHandle), 1);
    EXPECT_EQ(simd2xx::callCount(Call::CreateFile), 2);
    EXPECT_TRUE(device->received().isEmpty());
    EXPECT_TRUE(simd2xx::isOpen(kSerial));
}

TEST_F(SerDevD2xx, OpenWaitsOnceWhileTheUsbThreadEnumerates)
{
    auto device = makeDevice();
    device->setPortName(kPort);
    // With the enumeration flag set, Open waits 100 ms on the fake clock once and then opens
    // anyway, although the flag is still set.
    device->usbList().Busy = true;
    const auto before = clock.nowMs();
    EXPECT_TRUE(device->Open());
    EXPECT_EQ(clock.nowMs() - before, 100);
    device->usbList().Busy = false;
}

TEST_F(SerDevD2xx, DestroyingAnOpenDeviceClosesItsPort)
{
    auto device = openDevice();
    // Destroying the device without calling Close must still release the simulated port.
    device.reset();
    EXPECT_FALSE(simd2xx::isOpen(kSerial));
}
