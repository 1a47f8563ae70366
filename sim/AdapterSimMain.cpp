// velmora-adapter-sim: a simulated adapter on a serial line, for trying the
// configurator without hardware. It answers on a new pseudo-terminal (its
// path is printed on standard output) or on a given serial device, at the
// real pace of its baud rate, until it is interrupted or terminated.

#include "AdapterCore.h"
#include "KeptFile.h"
#include "SampleFiles.h"
#include "SerialEndpoint.h"
#include "SimulatedLine.h"
#include "UploadLog.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {

// Written only by the signal handler and read by the main loop on every pass; `volatile
// sig_atomic_t` makes that write from a handler well defined and visible.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

// The rates the configurator's search tries; the adapter runs at one of them.
constexpr std::uint32_t kSearchedRates[] = {115200, 38400, 19200, 9600, 125000};

// An empty `device` means a new pseudo-terminal is opened, an empty keep path means that file is
// never written, and an empty `pageSize` leaves the bootloader's own page size.
struct Options {
    QByteArray device;
    std::uint32_t baud = 115200;
    QByteArray scenario = "standard";
    std::optional<std::uint16_t> pageSize;
    QByteArray keepUpload;
    QByteArray keepModeFile;
    QByteArray keepReceived;
    QByteArray keepReceivedSettings;
    int bridgeLatencyMs = 0;
};

// Inclusive bounds for `--page-size`: 64 and 1024 are accepted, 63 and 1025 are rejected.
constexpr std::uint16_t kSmallestPage = 64;
constexpr std::uint16_t kLargestPage = 1024;
// An FTDI chip's latency timer takes 1 to 255 ms.
constexpr int kLongestBridgeLatencyMs = 255;

// The scenario list is taken from `scenarioNames`, so the text always names what `scenarioProfile`
// accepts.
void printUsage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: velmora-adapter-sim [--device PATH] [--baud RATE] [--scenario NAME]\n"
                 "  --device PATH    answer on this serial device instead of a new pseudo-terminal\n"
                 "  --baud RATE      the adapter's rate: 115200 (default), 38400, 19200, 9600 or 125000;\n"
                 "                   always with no parity and 8 data bits\n"
                 "  --scenario NAME  %s (default: standard)\n"
                 "  --page-size N    the page size the bootloader names, 64 to 1024 (default: 256)\n"
                 "  --keep-upload PATH  write each image the bootloader takes in whole to PATH\n"
                 "  --keep-mode-file PATH  write each mode file the adapter takes in to PATH\n"
                 "  --keep-received PATH   write every byte that arrives on the line to PATH, in order\n"
                 "  --keep-received-settings PATH  write a line to PATH for every piece that arrives: the\n"
                 "                   line setting the host had set when it came, then its bytes in hex\n"
                 "  --bridge-latency MS    hold what the adapter sends as an FTDI bridge does: until 62 bytes\n"
                 "                   wait or its free-running latency timer of MS ms (1 to 255) runs out;\n"
                 "                   0, the default, is a plain UART that holds nothing\n",
                 sim::scenarioNames().join(", ").constData());
}

// Any unknown argument, an option given as the last argument without its value, or a value that
// fails its check makes the whole parse fail. A later repeat of an option overrides an earlier
// one. `--help` prints usage and exits with status 0 at once, wherever it appears.
std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            std::exit(0);
        } else if (arg == "--device" && hasValue) {
            options.device = argv[++i];
        } else if (arg == "--baud" && hasValue) {
            bool ok = false;
            // A value that is not a number, or a rate the configurator does not search, such as
            // 57600, fails the parse.
            options.baud = QByteArray(argv[++i]).toUInt(&ok);
            if (!ok
                || std::find(std::begin(kSearchedRates), std::end(kSearchedRates), options.baud)
                       == std::end(kSearchedRates))
                return std::nullopt;
        } else if (arg == "--scenario" && hasValue) {
            options.scenario = argv[++i];
        } else if (arg == "--page-size" && hasValue) {
            bool ok = false;
            const uint size = QByteArray(argv[++i]).toUInt(&ok);
            if (!ok || size < kSmallestPage || size > kLargestPage)
                return std::nullopt;
            options.pageSize = static_cast<std::uint16_t>(size);
        } else if (arg == "--keep-upload" && hasValue) {
            options.keepUpload = argv[++i];
        } else if (arg == "--keep-mode-file" && hasValue) {
            options.keepModeFile = argv[++i];
        } else if (arg == "--keep-received" && hasValue) {
            options.keepReceived = argv[++i];
        } else if (arg == "--keep-received-settings" && hasValue) {
            options.keepReceivedSettings = argv[++i];
        } else if (arg == "--bridge-latency" && hasValue) {
            bool ok = false;
            // Zero is allowed and means no bridge is simulated.
            options.bridgeLatencyMs = QByteArray(argv[++i]).toInt(&ok);
            if (!ok || options.bridgeLatencyMs < 0 || options.bridgeLatencyMs > kLongestBridgeLatencyMs)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// Sleeps until the host writes or `untilMs` comes, to the microsecond: the
// last byte of a frame is handed over when it is due, not up to a
// millisecond later.
void waitForLine(int fd, double untilMs)
{
    // A due time already passed clamps to zero, so the wait returns at once. Example: 2.5 ms left
    // gives tv_sec 0 and tv_nsec 2,500,000.
    const double waitMs = std::max(0.0, untilMs - steadyNowMs());
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(waitMs / 1000);
    timeout.tv_nsec = static_cast<long>(std::fmod(waitMs, 1000.0) * 1e6);
    // The result of `ppoll` is not needed: whether the host wrote, the time came or a signal
    // interrupted, the loop goes on to read and advance.
    pollfd watch{fd, POLLIN, 0};
    ::ppoll(&watch, 1, &timeout, nullptr);
}

} // namespace

// Parses options, builds the scenario's profile and opens the line, then loops. Each pass waits
// for host bytes or the next due event, reads everything available, lets `SimulatedLine` carry it
// to the adapter at line pace, logs any change in the adapter's state to standard error, and
// computes when to wake next. A signal ends the loop.
int main(int argc, char** argv)
{
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        printUsage(stderr);
        return 2;
    }
    // An unknown scenario exits with status 2, the same as bad options.
    std::optional<sim::AdapterProfile> profile = sim::scenarioProfile(options->scenario);
    if (!profile) {
        std::fprintf(stderr, "velmora-adapter-sim: no scenario named '%s'\n", options->scenario.constData());
        printUsage(stderr);
        return 2;
    }
    // `--baud` always replaces the profile's rate; the page size is changed only when
    // `--page-size` was given.
    profile->line.baud = options->baud;
    if (options->pageSize)
        profile->bootloader.pageSize = *options->pageSize;

    QByteArray error;
    // A given device is opened at the profile's line setting; otherwise a pseudo-terminal is
    // opened and its path becomes the one to connect to.
    std::optional<sim::SerialEndpoint> endpoint = options->device.isEmpty()
                                                      ? sim::SerialEndpoint::openPseudoTerminal(error)
                                                      : sim::SerialEndpoint::openDevice(options->device, profile->line,
                                                                                        error);
    if (!endpoint) {
        std::fprintf(stderr, "velmora-adapter-sim: %s\n", error.constData());
        return 1;
    }

    // All three signals only set the flag, so the loop ends normally and the kept files are
    // closed.
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    // Only the path goes to standard output, flushed at once so a program reading that pipe can
    // open the line right away; everything else goes to standard error.
    std::printf("%s\n", endpoint->path().constData());
    std::fflush(stdout);
    std::fprintf(stderr, "velmora-adapter-sim: '%s' adapter answering at %s on %s%s\n", options->scenario.constData(),
                 sim::lineSettingText(profile->line).constData(), endpoint->path().constData(),
                 options->bridgeLatencyMs > 0 ? QByteArray(" behind a bridge with a latency of "
                                                           + QByteArray::number(options->bridgeLatencyMs) + " ms")
                                                    .constData()
                                              : "");

    // Everything the host sends, as it arrives, whatever the line setting:
    // what two programs that should send alike are compared by.
    std::FILE* received = nullptr;
    // The file is opened inside the condition; a path that cannot be opened ends the program with
    // status 1 before any byte is taken in.
    if (!options->keepReceived.isEmpty()
        && (received = std::fopen(options->keepReceived.constData(), "wb")) == nullptr) {
        std::fprintf(stderr, "velmora-adapter-sim: cannot write %s\n", options->keepReceived.constData());
        return 1;
    }

    // The same pieces beside the setting they came at: how a real driver is
    // seen to program the rates the host asked for.
    std::FILE* receivedSettings = nullptr;
    if (!options->keepReceivedSettings.isEmpty()
        && (receivedSettings = std::fopen(options->keepReceivedSettings.constData(), "w")) == nullptr) {
        std::fprintf(stderr, "velmora-adapter-sim: cannot write %s\n", options->keepReceivedSettings.constData());
        return 1;
    }

    sim::AdapterCore adapter(*profile);
    SimulatedLine line(*profile, options->bridgeLatencyMs);
    UploadLog uploadLog(options->keepUpload);
    // Each logged value holds what was last reported, so every pass prints only the changes since
    // the previous one.
    qsizetype commandsLogged = 0;
    QByteArray modeLogged = adapter.activeMode();
    QByteArray modeFileLogged;
    std::optional<bool> powerLogged = adapter.externalPower();
    char buffer[4096];
    // Starting at the current time makes the first wait return at once.
    double wakeMs = steadyNowMs();
    while (!stopRequested) {
        waitForLine(endpoint->fd(), wakeMs);
        const double now = steadyNowMs();
        // Reads until nothing more is available, so one pass takes in everything the host has
        // written; every piece is stamped with the same `now`.
        for (;;) {
            const ssize_t n = ::read(endpoint->fd(), buffer, sizeof buffer);
            if (n > 0) {
                if (received != nullptr) {
                    std::fwrite(buffer, 1, static_cast<std::size_t>(n), received);
                    std::fflush(received);
                }
                if (receivedSettings != nullptr) {
                    // The line setting is the one the host had set when this piece was read,
                    // recorded beside its bytes in hex.
                    std::fprintf(receivedSettings, "%s %s\n", sim::lineSettingText(endpoint->currentLine()).constData(),
                                 QByteArray(buffer, n).toHex().constData());
                    std::fflush(receivedSettings);
                }
                line.fromHost(QByteArray(buffer, n), now);
                continue;
            }
            // A read of zero, EAGAIN, EINTR or EIO counts as no data for now; EIO is what a
            // pseudo-terminal reports while no program holds its other end, so the simulator keeps
            // waiting. Any other error ends the program.
            if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
                std::fprintf(stderr, "velmora-adapter-sim: the line is gone: %s\n", std::strerror(errno));
                return 1;
            }
            break;
        }
        // The adapter takes the bytes in at the pace the line carries them.
        const sim::LineSetting hostLine = endpoint->currentLine();
        // The host's setting is read once and used both here and for the next wake time, so the
        // two agree within a pass.
        if (!line.advance(endpoint->fd(), adapter, hostLine, now)) {
            std::fprintf(stderr, "velmora-adapter-sim: the line is gone: %s\n", std::strerror(errno));
            return 1;
        }
        // `commandsLogged` counts the letters already printed, so each newly heard command is
        // printed exactly once.
        for (; commandsLogged < adapter.commandsHeard().size(); ++commandsLogged)
            std::fprintf(stderr, "velmora-adapter-sim: command %c\n", adapter.commandsHeard()[commandsLogged]);
        if (adapter.activeMode() != modeLogged) {
            modeLogged = adapter.activeMode();
            std::fprintf(stderr, "velmora-adapter-sim: active mode %s\n", modeLogged.constData());
        }
        // Compares the whole file content, so writing the same mode file twice in a row is
        // reported only once.
        if (adapter.modeFile() != modeFileLogged) {
            modeFileLogged = adapter.modeFile();
            const std::optional<sim::Mode> mode = sim::modeOfFile(modeFileLogged);
            std::fprintf(stderr, "velmora-adapter-sim: mode file of %d bytes written%s\n",
                         static_cast<int>(modeFileLogged.size()),
                         mode ? (": mode " + mode->id + " - " + mode->description).constData() : "");
            // A failure to keep the file only prints a warning; the simulation goes on.
            if (!options->keepModeFile.isEmpty() && !keepFile(options->keepModeFile, modeFileLogged))
                std::fprintf(stderr, "velmora-adapter-sim: cannot write %s\n", options->keepModeFile.constData());
        }
        uploadLog.update(adapter);
        if (adapter.externalPower() != powerLogged) {
            powerLogged = adapter.externalPower();
            std::fprintf(stderr, "velmora-adapter-sim: external power %s\n", *powerLogged ? "on" : "off");
        }
        // The next wait lasts until the line's next event, unless the host writes first.
        wakeMs = line.nextEventMs(adapter, hostLine, now);
    }
    if (received != nullptr)
        std::fclose(received);
    if (receivedSettings != nullptr)
        std::fclose(receivedSettings);
    return 0;
}
