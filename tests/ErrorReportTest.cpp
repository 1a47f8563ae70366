/*
 * Tests how a serial device reports failures and how `deviceErrorText` words a code. `ReportError`
 * given its own text shows a box even while errors are hidden. Its title comes from the operation
 * and the port name current at report time, and it leaves the stored code as it was. Given no
 * text, it takes the code from the device: a hidden or zero code is stored but shows no box.
 * `deviceErrorText` words USB codes as a number with a name. It words COM codes as the system
 * message, with a line of advice for a refused or busy port.
 */
#include "support/DeviceFixture.h"

#include <cerrno>

using serdev::deviceErrorText;
using serdev::kKindCom;
using serdev::kKindUsb;

namespace {
class ErrorReport : public DeviceFixture {};
} // namespace

TEST_F(ErrorReport, GivenTextIsShownEvenWhenErrorsAreNotShown)
{
    auto device = makeDevice();
    device->setShowErrors(false);
    device->setPortName("/dev/no-such-port");
    // With errors hidden, the failed open shows no box but stores ENOENT, which the last check
    // expects to find untouched.
    device->Open(); // fails silently, keeping its code
    // The port is renamed only after the open, so the title proves it is built from the name at
    // report time, not at open.
    device->setPortName("COM3");
    device->ReportError(serdev::DeviceOperation::Open, "Reinstall drivers, please.");
    ASSERT_EQ(boxes.count(), 1u);
    // The operation picks the title's verb, and the port name fills the brackets.
    EXPECT_EQ(boxes.last().call.title, "Open Port(COM3) Error...");
    EXPECT_EQ(boxes.last().call.text, "Reinstall drivers, please.");
    EXPECT_EQ(boxes.last().call.flags, platform::kBoxOk | platform::kBoxIconInformation);
    EXPECT_EQ(device->lastError(), static_cast<serdev::Dword>(ENOENT)); // a given text keeps the code
}

TEST_F(ErrorReport, FetchedCodeIsKeptButShownOnlyWhenErrorsAreShownAndItIsNotZero)
{
    auto device = makeDevice();
    device->setPortName("/dev/no-such-port");
    device->setShowErrors(false);
    EXPECT_FALSE(device->Open());
    EXPECT_EQ(device->lastError(), static_cast<serdev::Dword>(ENOENT));
    EXPECT_EQ(boxes.count(), 0u);

    simd2xx::addDevice("A1B2C3D4", "Velmora Adapter");
    device->setShowErrors(true);
    device->setPortName("USB:A1B2C3D4");
    ASSERT_TRUE(device->Open());
    // Empty text makes `ReportError` fetch the code itself. After a good open the simulated
    // library has no error, so the stored code becomes 0 and zero shows nothing even with errors
    // shown.
    device->ReportError(serdev::DeviceOperation::Write, {}); // the library reports no error
    EXPECT_EQ(device->lastError(), 0u);
    EXPECT_EQ(boxes.count(), 0u);
}

// One row of the parameterised table: the device kind, the raw code, and the exact text expected.
struct TextCase {
    std::int32_t kind;
    serdev::Dword code;
    const char* text;
};

// Lets gtest name a failing row by kind and code instead of dumping the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << "kind " << c.kind << " code " << c.code;
}

class DeviceErrorText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DeviceErrorText, NamesTheFailure)
{
    EXPECT_EQ(deviceErrorText(GetParam().kind, GetParam().code), QString::fromUtf8(GetParam().text));
}

// USB code 19 and 0xFFFFFFFF both fall to "Unknown status", and 0xFFFFFFFF is printed as -1, so
// the number is shown as signed 32-bit.
const TextCase kDeviceErrorTextCases[] = {
    TextCase{kKindUsb, 2, "USB Device Error: 2 (Device is not found)"},
    TextCase{kKindUsb, 4, "USB Device Error: 4 (IO Error)"},
    TextCase{kKindUsb, 18, "USB Device Error: 18 (OTHER_ERROR)"},
    TextCase{kKindUsb, 19, "USB Device Error: 19 (Unknown status)"},
    TextCase{kKindUsb, 0xFFFFFFFF, "USB Device Error: -1 (Unknown status)"},
    TextCase{kKindCom, ENOENT, "No such file or directory"},
    TextCase{kKindCom, EACCES,
             "Permission denied\nYou may not use this port: add your user to the "
             "dialout group (sudo usermod -aG dialout $USER), then log out and in again."},
    TextCase{kKindCom, EBUSY, "Device or resource busy\nAnother program holds this port: close it, then try again."},
};

INSTANTIATE_TEST_SUITE_P(Codes, DeviceErrorText, ::testing::ValuesIn(kDeviceErrorTextCases));
