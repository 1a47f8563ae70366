/*
 * Exercises the serial-port device TSerDev against a pseudo-terminal whose master end plays the
 * far side of the line. The ComPort fixture opens a device on the terminal's path and reads back,
 * from the master, the settings and rate the device applied, while applyDcb and readDcb are tested
 * as pure translations between a DCB and a KernelLine. Received bytes move into the device's
 * buffer on polls driven by advancing the fixture's manual clock. Failures are checked through
 * lastError and the message boxes the fixture records in boxes, for ports held by others, ports
 * that vanish while open, writes that stall, and release on Close.
 */
#include "support/DeviceFixture.h"
#include "support/KernelSpeed.h"
#include "support/PseudoTerminal.h"

#include "serdev/ComLineState.h"
#include "serdev/ComPort.h"
#include "serdev/KernelTermios.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <termios.h>

#include <functional>

using serdev::TSerDev;

namespace {

class ComPort : public DeviceFixture {
protected:
    // Opens a device on this test's pseudo-terminal; a failed Open is recorded by EXPECT_TRUE, but
    // the device is still returned so the test goes on to its own checks.
    std::unique_ptr<TSerDev> openDevice()
    {
        auto device = makeDevice();
        device->setPortName(pty.path());
        EXPECT_TRUE(device->Open());
        return device;
    }

    // The line as the far end of the pseudo-terminal sees it.
    termios farLine() const
    {
        termios line{};
        tcgetattr(pty.master(), &line);
        return line;
    }
    // The rate is read back as a number, which also covers 125000, a rate with no fixed B constant
    // in termios.h.
    std::uint32_t farBaud() const { return kernelOutputSpeed(pty.master()); }

    // One fresh pseudo-terminal per test: its path is the port name and its master is the far end.
    PseudoTerminal pty;
};

// A settings string as Configure takes it (rate, parity letter, data bits, optional stop bits)
// with the rate the far end should then show.
struct RateCase {
    const char* settings;
    std::uint32_t baud;
};

// gtest calls this to name a case in its output, so a failing case shows its settings string.
void PrintTo(const RateCase& c, std::ostream* out)
{
    *out << '"' << c.settings << '"';
}

class ComPortRate : public ComPort, public ::testing::WithParamInterface<RateCase> {};

} // namespace

// A pseudo-terminal keeps the rate but drops parity and data bits (it is
// always 8 bits without parity), so those are pinned on the translation below.
TEST_P(ComPortRate, FarEndSeesTheRateWhateverTheParity)
{
    auto device = openDevice();
    device->Configure(GetParam().settings);
    EXPECT_EQ(farBaud(), GetParam().baud);
}

// Mixes the three- and four-field forms and several parity letters; for 9600,E,7 and 19200,M,8
// only the rate can be seen at the far end.
const RateCase kComPortRateCases[] = {
    RateCase{"115200,N,8,1", 115200}, RateCase{"125000,N,8", 125000}, RateCase{"38400,N,8", 38400},
    RateCase{"19200,N,8", 19200},     RateCase{"9600,E,7", 9600},     RateCase{"19200,M,8", 19200},
};

INSTANTIATE_TEST_SUITE_P(Settings, ComPortRate, ::testing::ValuesIn(kComPortRateCases));

// A DCB parity code and byte size, with the PARENB, PARODD and CMSPAR bits and the CSIZE value
// they must give in cflag.
struct DcbCase {
    std::uint8_t parity;
    std::uint8_t byteSize;
    tcflag_t parityFlags;
    tcflag_t size;
};

void PrintTo(const DcbCase& c, std::ostream* out)
{
    *out << "parity " << int(c.parity) << ", " << int(c.byteSize) << " bits";
}

class ComLineTranslation : public ::testing::TestWithParam<DcbCase> {};

TEST_P(ComLineTranslation, ParityAndDataBitsMapOntoTheTerminalAndBack)
{
    serdev::DCB dcb{};
    dcb.BaudRate = 9600;
    dcb.Parity = GetParam().parity;
    dcb.ByteSize = GetParam().byteSize;
    serdev::KernelLine line;
    // The starting line is the opposite of a raw line (every parity bit, CS8, canonical input,
    // echo, signals, CR translation, output processing), so each case shows that applyDcb clears
    // what it must as well as setting what it must.
    line.cflag = CS8 | PARENB | PARODD | CMSPAR | HUPCL;
    line.iflag = ICRNL | IXANY;
    line.lflag = ECHO | ICANON | ISIG;
    line.oflag = OPOST;

    // ASSERT rather than EXPECT, since the checks below only mean something once the line was
    // accepted.
    ASSERT_TRUE(serdev::applyDcb(dcb, line));
    EXPECT_EQ(line.cflag & (PARENB | PARODD | CMSPAR), GetParam().parityFlags);
    EXPECT_EQ(line.cflag & CSIZE, GetParam().size);
    // CLOCAL and CREAD are added, while the HUPCL already present survives.
    EXPECT_EQ(line.cflag & (CLOCAL | CREAD | HUPCL), tcflag_t(CLOCAL | CREAD | HUPCL));
    EXPECT_EQ(line.iflag & (ICRNL | IXANY), 0u);
    EXPECT_EQ(line.lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(line.oflag & OPOST, 0u);
    EXPECT_EQ(line.baud, 9600u);

    serdev::DCB back{};
    // Reading the line back must give the same parity and byte size; fParity is 1 just when the
    // parity code is not 0.
    serdev::readDcb(line, true, false, back);
    EXPECT_EQ(back.Parity, GetParam().parity);
    EXPECT_EQ(back.fParity, GetParam().parity != 0 ? 1u : 0u);
    EXPECT_EQ(back.ByteSize, GetParam().byteSize);
    EXPECT_EQ(back.fRtsControl, 1u);
    EXPECT_EQ(back.fDtrControl, 0u);
}

// Mark parity takes all three parity bits and space parity drops PARODD; the cases also step the
// data size from 8 down to 5.
const DcbCase kComLineTranslationCases[] = {
    DcbCase{serdev::kNoParity, 8, 0, CS8},
    DcbCase{serdev::kOddParity, 8, PARENB | PARODD, CS8},
    DcbCase{serdev::kEvenParity, 7, PARENB, CS7},
    DcbCase{serdev::kMarkParity, 6, PARENB | PARODD | CMSPAR, CS6},
    DcbCase{serdev::kSpaceParity, 5, PARENB | CMSPAR, CS5},
};

INSTANTIATE_TEST_SUITE_P(Lines, ComLineTranslation, ::testing::ValuesIn(kComLineTranslationCases));

TEST(ComLineTranslationLimits, ValuesNoTerminalTakesAreRefusedAndChangeNothing)
{
    // Parity code 5 lies past the five codes in the table above, and 4 and 9 lie outside the 5 to
    // 8 data bits CSIZE holds; each is refused, and cflag must be left bit for bit as it was.
    for (auto [parity, bits] : {std::pair<std::uint8_t, std::uint8_t>{5, 8}, {0, 4}, {0, 9}}) {
        serdev::DCB dcb{};
        dcb.Parity = parity;
        dcb.ByteSize = bits;
        serdev::KernelLine line;
        line.cflag = CS8 | ICANON;
        EXPECT_FALSE(serdev::applyDcb(dcb, line));
        EXPECT_EQ(line.cflag, tcflag_t(CS8 | ICANON));
    }
}

TEST_F(ComPort, StopBitsStayAsTheyWereAtOpenAndFlowControlLeftByAnotherProgramIsOff)
{
    // Another program's leftovers, set from the master before the device opens: two stop bits plus
    // RTS/CTS and XON/XOFF flow control.
    termios line = farLine();
    line.c_cflag |= CSTOPB | CRTSCTS;
    line.c_iflag |= IXON | IXOFF | IXANY;
    tcsetattr(pty.master(), TCSANOW, &line);

    auto device = openDevice();
    // At open the device already reports every flow control off, before any Configure.
    EXPECT_EQ(device->lineState().fOutX, 0u);
    EXPECT_EQ(device->lineState().fInX, 0u);
    EXPECT_EQ(device->lineState().fOutxCtsFlow, 0u);
    device->Configure("9600,N,8");
    // Settings without a stop-bit field keep the two stop bits found at open, while RTS/CTS and
    // the software flow bits end up cleared.
    EXPECT_EQ(farLine().c_cflag & (CSTOPB | CRTSCTS), tcflag_t(CSTOPB));
    EXPECT_EQ(farLine().c_iflag & (IXON | IXOFF | IXANY), 0u);
}

// A new terminal has echo, canonical input and XON/XOFF on; every byte must
// still pass unchanged both ways from the moment the port is open.
TEST_F(ComPort, EveryByteCrossesALineLeftAtTheKernelDefaultsUnchanged)
{
    // The test only proves something if the fresh terminal really has software flow control and
    // canonical input on.
    ASSERT_TRUE(farLine().c_iflag & IXON);
    ASSERT_TRUE(farLine().c_lflag & ICANON);
    QByteArray everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    // The length 12 is given because the literal holds a NUL, where a plain C-string conversion
    // would stop; all 256 byte values follow.
    const QByteArray controlBytes = QByteArray("\x11\x13\r\n\x00\xff\x03\x04\x1a\x7f\n\r", 12) + everyByte;

    auto device = openDevice();
    // The empty entry skips Configure, so the first pass checks the line as Open leaves it and the
    // second the line after a Configure.
    for (const char* settings : {"", "115200,N,8"}) {
        SCOPED_TRACE(settings);
        if (*settings != '\0')
            device->Configure(settings);
        ASSERT_TRUE(device->Write(controlBytes));
        // The far end must receive exactly what was written, byte for byte and in order.
        EXPECT_EQ(pty.receive(controlBytes.size()), controlBytes);

        pty.send(controlBytes);
        QByteArray bytes;
        // Asks for up to 1000 bytes, more than the 268 sent.
        device->Read(bytes, 1000);
        EXPECT_EQ(bytes, controlBytes);
    }
    EXPECT_EQ(pty.receive(1, 100), QByteArray()); // nothing echoed
}

TEST_F(ComPort, ReceivedBytesCollectInTheBufferAndAreTakenOldestFirst)
{
    auto device = openDevice();
    pty.send("abcde");
    clock.advance(serdev::TSerDev::kPollIntervalMs); // one poll moves them into the buffer
    EXPECT_EQ(device->received(), "abcde");

    // No poll has run since these were sent, so they sit in the driver's queue; InCount counts
    // them with the 5 buffered, 8 in all.
    pty.send("fgh");
    EXPECT_EQ(device->InCount(), 8u);

    QByteArray bytes;
    // Six bytes are taken, the 5 buffered first and then f, and the leftover g and h end up in the
    // buffer.
    EXPECT_TRUE(device->Read(bytes, 6));
    EXPECT_EQ(bytes, "abcdef");
    EXPECT_EQ(device->received(), "gh");
}

TEST_F(ComPort, PurgeOfInputClearsTheDriverQueueButKeepsTheBuffer)
{
    auto device = openDevice();
    pty.send("kept");
    clock.advance(serdev::TSerDev::kPollIntervalMs);
    // Sent after the poll, these 7 bytes are still in the driver queue when the purge runs.
    pty.send("dropped");

    // Purges input only: the 7 queued bytes go and the 4 buffered stay, so InCount gives 4 and
    // Read gets kept.
    device->Purge(true, false);
    EXPECT_EQ(device->InCount(), 4u);
    QByteArray bytes;
    device->Read(bytes, 100);
    EXPECT_EQ(bytes, "kept");
}

TEST_F(ComPort, SecondOpenOfAHeldPortFailsWithBusy)
{
    auto holder = openDevice();
    auto second = makeDevice();
    second->setPortName(pty.path());

    // The held port refuses a second open with EBUSY; the device stays closed and one box appears,
    // its text starting with the system's wording.
    EXPECT_FALSE(second->Open());
    EXPECT_FALSE(second->isOpen());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().call.title, "Open Port(" + pty.path() + ") Error...");
    EXPECT_TRUE(boxes.last().call.text.startsWith("Device or resource busy\n"));
    EXPECT_EQ(second->lastError(), static_cast<serdev::Dword>(EBUSY));

    // Once the holder closes, the same second device can open the port.
    holder->Close();
    EXPECT_TRUE(second->Open());
}

// A program with the port open and no lock, as a terminal or a script has it,
// named by its whole name, also beyond the 15 characters the kernel keeps.
TEST_F(ComPort, APortThatAnotherProgramHoldsWithoutALockIsRefusedAndTheProgramNamed)
{
    QTemporaryDir programs;
    // A link to sleep under a name longer than the 15 characters the kernel keeps, so the box must
    // show the full name.
    const QString longName = programs.filePath("velmora-configurator-second-window");
    ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable("sleep"), longName));
    for (const QString& program : {QString("sleep"), longName}) {
        SCOPED_TRACE(program.toStdString());
        boxes.clear();
        PseudoTerminal line;
        QProcess holder;
        // The holder's standard input is the terminal's slave side, so it keeps the port open
        // without taking any lock.
        holder.setStandardInputFile(QString::fromUtf8(line.path()));
        // Sixty seconds outlasts the test; the process is killed below.
        holder.start(program, {"60"});
        ASSERT_TRUE(holder.waitForStarted());

        auto device = makeDevice();
        device->setPortName(line.path());
        EXPECT_FALSE(device->Open());
        EXPECT_EQ(device->lastError(), static_cast<serdev::Dword>(EBUSY));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().call.title, "Open Port(" + line.path() + ") Error...");
        // The box names the holder by its file name and process ID.
        EXPECT_EQ(boxes.last().call.text,
                  QString("Device or resource busy\nAnother program holds this port: %1 (process %2). "
                          "Close it, then try again.")
                      .arg(QFileInfo(program).fileName())
                      .arg(holder.processId()));
        termios far{};
        tcgetattr(line.master(), &far);
        EXPECT_NE(far.c_lflag & ICANON, 0u); // the line was never made raw: the port was not touched
        // And no byte was written to the line.
        EXPECT_TRUE(line.receive(1, 50).isEmpty());

        holder.kill();
        holder.waitForFinished();
        // With the holder gone, the same device opens.
        EXPECT_TRUE(device->Open());
    }
}

TEST_F(ComPort, PathsThatAreNoPortFailToOpenWithTheSystemText)
{
    // A missing path gives only the system text; /dev/null opens but is no terminal, so its ioctl
    // fails and a hint to choose another port follows.
    for (const auto& [path, text] : std::vector<std::pair<QByteArray, QString>>{
             {"/dev/no-such-port", "No such file or directory"},
             {"/dev/null", "Inappropriate ioctl for device\nThis is not a serial port: choose another port."}}) {
        boxes.clear();
        auto device = makeDevice();
        device->setPortName(path);
        EXPECT_FALSE(device->Open());
        EXPECT_FALSE(device->isOpen());
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().call.title, "Open Port(" + path + ") Error...");
        EXPECT_EQ(boxes.last().call.text, text);
        // These failures show as information with only an OK button.
        EXPECT_EQ(boxes.last().call.flags, platform::kBoxOk | platform::kBoxIconInformation);
    }
}

// Whichever call meets the vanished port (a write, a status query, the poll),
// the device closes it and says so once; nothing keeps failing after that.
TEST_F(ComPort, AVanishedPortIsClosedAndReportedOnceWhicheverCallFindsItGone)
{
    // The call that meets the gone port, the action that makes it, and the caption the box must
    // carry, with %1 for the port path.
    struct Case {
        const char* call;
        std::function<void(TSerDev&)> meet;
        QByteArray caption;
    };
    // A write fails, a status query gives 0, and a poll runs when the clock moves on by one poll
    // interval; the last two count as reads.
    const std::vector<Case> cases = {
        {"write", [](TSerDev& device) { EXPECT_FALSE(device.Write("I")); }, "Write Port(%1) Error..."},
        {"status query", [](TSerDev& device) { EXPECT_EQ(device.InCount(), 0u); }, "Read Port(%1) Error..."},
        {"poll", [this](TSerDev&) { clock.advance(TSerDev::kPollIntervalMs); }, "Read Port(%1) Error..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        boxes.clear();
        PseudoTerminal line;
        auto device = makeDevice();
        device->setPortName(line.path());
        ASSERT_TRUE(device->Open());
        // Bytes polled into the buffer before the master closes; losing the port must drop them
        // too.
        line.send("early");
        clock.advance(serdev::TSerDev::kPollIntervalMs);
        // With the master closed, calls on the slave side fail with an input/output error.
        line.closeMaster();

        c.meet(*device);
        EXPECT_FALSE(device->isOpen());
        EXPECT_TRUE(device->WasLost());
        EXPECT_TRUE(device->received().isEmpty());
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().call.title, QString::fromLatin1(c.caption).arg(QString::fromLatin1(line.path())));
        EXPECT_TRUE(boxes.last().call.text.startsWith("Input/output error\n"));
        EXPECT_TRUE(boxes.last().call.text.contains("plugged in"));

        // After the loss, further calls fail quietly: no new box, even across a second of polls.
        EXPECT_FALSE(device->Write("I"));
        EXPECT_EQ(device->InCount(), 0u);
        clock.advance(1000);
        EXPECT_EQ(boxes.count(), 1u);
    }
}

TEST_F(ComPort, AnOpenAfterAVanishedPortStartsAfresh)
{
    PseudoTerminal gone;
    auto device = makeDevice();
    device->setPortName(gone.path());
    ASSERT_TRUE(device->Open());
    gone.closeMaster();
    // This status query is the call that finds the port gone.
    device->InCount();
    ASSERT_TRUE(device->WasLost());

    device->setPortName(pty.path());
    // Opening again clears WasLost and starts on the new port with nothing carried over.
    ASSERT_TRUE(device->Open());
    EXPECT_FALSE(device->WasLost());
    pty.send("x");
    // The single byte is counted without a poll, from the driver queue.
    EXPECT_EQ(device->InCount(), 1u);
}

TEST_F(ComPort, WriteThatTheLineNeverTakesGivesUpWithATimeout)
{
    // The stall limit is a shared setting, so the usual value is kept to be put back.
    const int usualLimit = serdev::comWriteStallLimitMs();
    serdev::setComWriteStallLimitMs(20);
    auto device = openDevice();

    // Nobody reads the far end, so the queues fill up and stay full.
    EXPECT_FALSE(device->Write(QByteArray(4 * 1024 * 1024, 'x')));
    // Restored before the ASSERT below, which would return early and leave the 20 ms limit for
    // later tests if it failed.
    serdev::setComWriteStallLimitMs(usualLimit);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(device->lastError(), static_cast<serdev::Dword>(ETIMEDOUT));
    EXPECT_TRUE(boxes.last().call.text.contains("took no data in time"));
}

TEST_F(ComPort, CloseReleasesThePortAndAsksForAUsbPass)
{
    auto device = openDevice();
    EXPECT_TRUE(device->usbList().Idle); // held while open
    EXPECT_TRUE(device->Close());
    EXPECT_FALSE(device->isOpen());
    // A closed device no longer polls: its poll interval is 0.
    EXPECT_EQ(device->pollIntervalMs(), 0);
    EXPECT_FALSE(device->usbList().Idle);

    // A second device opening the same path shows the port was released.
    auto other = makeDevice();
    other->setPortName(pty.path());
    EXPECT_TRUE(other->Open());
}
