// What velmora shows of an upload and of the window's boxes, on a pipe, on a
// terminal and as JSON, without running it.

#include "cli/ConsoleView.h"
#include "platform/ManualClock.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Standard output and standard error, kept in memory.
class Written {
public:
    // open_memstream gives a stream whose writes grow a heap buffer; the buffer pointer and size
    // given to it are updated on each flush and on close.
    Written()
        : out_(open_memstream(&outBuffer_, &outSize_))
        , err_(open_memstream(&errBuffer_, &errSize_))
    {
    }
    // Closing first writes the final buffer address and size back; only then is each buffer freed.
    ~Written()
    {
        std::fclose(out_);
        std::fclose(err_);
        std::free(outBuffer_);
        std::free(errBuffer_);
    }
    std::FILE* out() const { return out_; }
    std::FILE* err() const { return err_; }
    QByteArray outText() { return contents(out_, outBuffer_, outSize_); }
    QByteArray errText() { return contents(err_, errBuffer_, errSize_); }

private:
    // Buffer and size are taken by reference so they are read after the flush has updated them;
    // copies made before the flush would be stale.
    static QByteArray contents(std::FILE* stream, char* const& buffer, const std::size_t& size)
    {
        std::fflush(stream); // brings buffer and size up to date
        return QByteArray(buffer, static_cast<qsizetype>(size));
    }

    // These four are declared before out_ and err_ so their initialisers run first; declared after
    // them, they would reset to null and zero what open_memstream had just set.
    char* outBuffer_ = nullptr;
    std::size_t outSize_ = 0;
    char* errBuffer_ = nullptr;
    std::size_t errSize_ = 0;
    std::FILE* out_;
    std::FILE* err_;
};

// Four pages of 256 bytes, one taken each second, then the last word.
void runUpload(cli::ConsoleView& view, platform::ManualClock& clock)
{
    // Page size 256 bytes, from which the rate is computed.
    view.setPageSize([] { return 256; });
    view.showUploadStatus(QStringLiteral("Wait for page request..."));
    view.setUploadProgressMaximum(4);
    for (int page = 0; page < 4; ++page) {
        view.showPageStatus(QStringLiteral("Writing Page #%1").arg(page));
        clock.advance(1000);
        // Reporting page n counts n + 1 pages taken: page 0 at 1000 ms is 1 of 4, 256 bytes in 1
        // s, and 3 pages left at 256 B/s is about 3 s.
        view.setUploadProgress(page);
        view.showPageStatus(QStringLiteral("Writing Page #%1 : Ok").arg(page));
    }
    // A count of 4 after page 3 adds no fifth line or event.
    view.setUploadProgress(4); // the end acknowledged
    view.showUploadStatus(QStringLiteral("Updating firmware : Ok"));
}

} // namespace

TEST(ConsoleView, AnUploadOnAPipeGivesOneLinePerPageAndEndsWithItsLastWord)
{
    platform::ManualClock clock;
    // The view's rates are measured on the manual clock while this object lives.
    const platform::ScopedClock useClock(clock);
    Written written;
    // Text style and not a terminal: progress comes as whole lines on standard error, and the page
    // statuses leave no line.
    cli::Console console(cli::Console::Style::Text, written.out(), written.err(), false);
    cli::PortOutput output(console);
    cli::ConsoleView view(output);
    runUpload(view, clock);
    EXPECT_EQ(written.errText(), "Wait for page request...\n"
                                 "1/4 pages  25%  256 B/s  about 3 s left\n"
                                 "2/4 pages  50%  256 B/s  about 2 s left\n"
                                 "3/4 pages  75%  256 B/s  about 1 s left\n"
                                 "4/4 pages  100%  256 B/s\n"
                                 "Updating firmware : Ok\n");
    EXPECT_TRUE(written.outText().isEmpty());
}

TEST(ConsoleView, AnUploadOnATerminalRedrawsOneLineAndLeavesItStandingBeforeTheNext)
{
    platform::ManualClock clock;
    const platform::ScopedClock useClock(clock);
    Written written;
    // Marked as a terminal, each progress line starts with \r and ends with the
    // erase-to-end-of-line sequence, overwriting the one before; only the last gets a newline and
    // stays.
    cli::Console console(cli::Console::Style::Text, written.out(), written.err(), true);
    cli::PortOutput output(console);
    cli::ConsoleView view(output);
    runUpload(view, clock);
    EXPECT_EQ(written.errText(), "Wait for page request...\n"
                                 "\r1/4 pages  25%  256 B/s  about 3 s left\x1b[K"
                                 "\r2/4 pages  50%  256 B/s  about 2 s left\x1b[K"
                                 "\r3/4 pages  75%  256 B/s  about 1 s left\x1b[K"
                                 "\r4/4 pages  100%  256 B/s\x1b[K\n"
                                 "Updating firmware : Ok\n");
}

TEST(ConsoleView, AnUploadAsJsonIsOneObjectPerEventOnStandardOutput)
{
    platform::ManualClock clock;
    const platform::ScopedClock useClock(clock);
    Written written;
    cli::Console console(cli::Console::Style::Json, written.out(), written.err(), false);
    cli::PortOutput output(console);
    cli::ConsoleView view(output);
    runUpload(view, clock);
    const QByteArrayList lines = written.outText().trimmed().split('\n');
    // Each page asked for, counted and taken; the end's count adds no page.
    ASSERT_EQ(lines.size(), 1 + 4 * 3 + 1);
    // lines[2] is the first progress event, after the first status and the Writing Page #0 status.
    EXPECT_EQ(QJsonDocument::fromJson(lines[2]).object(), (QJsonObject{{"event", "uploadProgress"},
                                                                       {"pagesDone", 1},
                                                                       {"pageCount", 4},
                                                                       {"percent", 25},
                                                                       {"bytesPerSecond", 256},
                                                                       {"secondsLeft", 3}}));
    // The last line must match byte for byte: keys in this order, no spaces.
    EXPECT_EQ(lines.last(), R"({"event":"uploadStatus","text":"Updating firmware : Ok"})");
    // Nothing goes to standard error in JSON style.
    EXPECT_TRUE(written.errText().isEmpty());
}

// -q leaves the upload's last word, its result, and nothing of its course.
TEST(ConsoleView, AQuietUploadSaysOnlyHowItEnded)
{
    platform::ManualClock clock;
    const platform::ScopedClock useClock(clock);
    Written written;
    // Quiet verbosity, still on a terminal.
    cli::Console console(cli::Console::Style::Text, written.out(), written.err(), true, cli::Verbosity::Quiet);
    cli::PortOutput output(console);
    cli::ConsoleView view(output);
    runUpload(view, clock);
    // Even after the exchange ends, only the final status is on standard error.
    view.exchangeEnded(adapter::FocusOnEnd::None, false);
    EXPECT_EQ(written.errText(), "Updating firmware : Ok\n");
}

// Beside other adapters, each line names its port; on a terminal the
// progress lines stand together at the bottom, one per adapter, redrawn in
// place, while messages scroll above them.
TEST(ConsoleView, SeveralAdaptersTagEveryLineAndShareTheProgressLinesOfATerminal)
{
    platform::ManualClock clock;
    const platform::ScopedClock useClock(clock);
    // The same calls run once on a pipe and once on a terminal.
    for (const bool terminal : {false, true}) {
        Written written;
        cli::Console console(cli::Console::Style::Text, written.out(), written.err(), terminal);
        // Two lanes, one progress line each; each PortOutput names its port and its lane.
        console.setLanes(2);
        cli::PortOutput first(console, QStringLiteral("/dev/ttyUSB0"), 0);
        cli::PortOutput second(console, QStringLiteral("/dev/ttyUSB1"), 1);
        first.showProgress(QStringLiteral("1/4 pages"));
        second.showProgress(QStringLiteral("3/4 pages"));
        first.printNote(QStringLiteral("Updating firmware : Ok"));
        // Printed pieces go to standard output and are held until the line ends, so the two make
        // one tagged line.
        second.print(QStringLiteral("Firmware version: 2."));
        second.print(QStringLiteral("15 (was 2.14)\n"));
        console.finishAllProgress();
        // On a terminal \x1b[J clears to the end of the screen and \x1b[1A moves up a line: each
        // message erases the two-line board from its first line, prints above it and redraws it,
        // and finishAllProgress ends the board with a newline.
        if (terminal)
            EXPECT_EQ(written.errText(), "/dev/ttyUSB0: 1/4 pages"
                                         "\r\x1b[J/dev/ttyUSB0: 1/4 pages\n/dev/ttyUSB1: 3/4 pages"
                                         "\r\x1b[1A\x1b[J/dev/ttyUSB0: Updating firmware : Ok\n"
                                         "/dev/ttyUSB0: 1/4 pages\n/dev/ttyUSB1: 3/4 pages"
                                         // the result, on standard output, above the board too
                                         "\r\x1b[1A\x1b[J/dev/ttyUSB0: 1/4 pages\n/dev/ttyUSB1: 3/4 pages"
                                         "\n");
        else
            EXPECT_EQ(written.errText(), "/dev/ttyUSB0: 1/4 pages\n/dev/ttyUSB1: 3/4 pages\n"
                                         "/dev/ttyUSB0: Updating firmware : Ok\n");
        // In both cases the printed result is on standard output, tagged once.
        EXPECT_EQ(written.outText(), "/dev/ttyUSB1: Firmware version: 2.15 (was 2.14)\n");
    }
    Written json;
    cli::Console console(cli::Console::Style::Json, json.out(), json.err(), false);
    cli::PortOutput lane(console, QStringLiteral("/dev/ttyUSB1"), 1);
    lane.emitEvent(QJsonObject{{"event", "note"}});
    // In JSON the port is added as a field of the object instead of a prefix.
    EXPECT_EQ(json.outText(), "{\"event\":\"note\",\"port\":\"/dev/ttyUSB1\"}\n");
}

TEST(ConsoleView, ABoxIsOneLineOfStandardErrorWithItsTitleWhenTheTitleSaysMore)
{
    // A bare title such as Error... is dropped; a fuller one goes before the text with a colon,
    // and a two-line text keeps its line break.
    EXPECT_EQ(cli::boxLine(QStringLiteral("Error..."), QStringLiteral("Velmora Adapter is not found")),
              "velmora: Velmora Adapter is not found");
    EXPECT_EQ(cli::boxLine(QStringLiteral("Open Port(/dev/ttyUSB0) Error..."),
                           QStringLiteral("Permission denied\nYou may not use this port")),
              "velmora: Open Port(/dev/ttyUSB0) Error...: Permission denied\nYou may not use this port");
}

namespace {

// Builds a DeviceError with everything but the holder and the lost flag, which each case sets as
// it needs.
serdev::DeviceError deviceFailure(serdev::DeviceOperation operation, const char* port, std::int32_t kind,
                                  serdev::Dword code, const char* reason)
{
    serdev::DeviceError error;
    error.operation = operation;
    error.port = port;
    error.portKind = kind;
    error.code = code;
    error.reason = QString::fromUtf8(reason);
    return error;
}

} // namespace

// velmora says what the window's device boxes say in its own words, on one line.
TEST(ConsoleView, ADeviceFailureIsOneLineNamingThePortWhatFailedAndWhy)
{
    using serdev::DeviceOperation;
    serdev::DeviceError busy = deviceFailure(DeviceOperation::Open, "/dev/ttyUSB0", serdev::kKindCom, 16,
                                             "Device or resource busy");
    // A known holder adds its name and process ID in parentheses.
    busy.holder = serdev::PortHolder{4242, "minicom"};
    serdev::DeviceError gone = deviceFailure(DeviceOperation::Read, "/dev/ttyUSB0", serdev::kKindCom, 5,
                                             "Input/output error");
    // A lost port is reported as gone rather than as a failed read.
    gone.portLost = true;
    const struct {
        const char* what;
        serdev::DeviceError error;
        const char* line;
    } cases[] = {
        {"held by another program", busy,
         "velmora: /dev/ttyUSB0: cannot open: Device or resource busy (held by minicom, process 4242)"},
        {"an FTDI device",
         deviceFailure(DeviceOperation::Open, "USB:VM4A7C21", serdev::kKindUsb, 2, "Device is not found"),
         "velmora: USB:VM4A7C21: cannot open: Device is not found (D2XX status 2)"},
        {"the device's own words",
         deviceFailure(DeviceOperation::Write, "/dev/ttyS0", serdev::kKindCom, 0,
                       "The port took none of the data, so the write was given up.\nCheck the cable."),
         "velmora: /dev/ttyS0: cannot write: The port took none of the data, so the write was given up. Check the "
         "cable."},
        {"a port that vanished", gone, "velmora: /dev/ttyUSB0: the port is gone: Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each line names the port and the operation; a COM code such as 16 is not printed, a
        // USB-kind port adds its status code, and a multi-line reason is joined into one line.
        EXPECT_EQ(cli::deviceErrorLine(c.error), c.line);
    }
}
