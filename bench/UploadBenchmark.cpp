// velmora-upload-bench: how long a whole upload of a 64 KiB image (256 pages
// of 256 bytes) takes against the simulated bootloader, which carries every
// byte both ways no faster than 115200 baud: through the upload engine the
// window uses, from Start to the end's acknowledgement, and through velmora,
// from starting it to its exit. Each on three lines: a strictly paced
// pseudo-terminal (a plain UART), and the simulator's FTDI bridge at its
// default latency of 16 ms (a driver that does not lower it) and at 1 ms (as
// ftdi_sio sets it when the program asks for low latency). Each is compared
// with the time the bytes alone need on the wire and with the floor of
// reading the port only on 10 ms ticks, as the upload did before it answered
// frames as they arrive.
//
//   build/bench/velmora-upload-bench [RUNS]      (5 runs of each by default)

#include "fwupdate/Unitfwupdate.h"
#include "fwupdate/UploadView.h"
#include "platform/MessageBox.h"
#include "protocol/FirmwareImage.h"
#include "serdev/SerDev.h"
#include "sim/SampleFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr qsizetype kPageDataBytes = 64 * 1024;
constexpr std::int32_t kPageSize = 256;
constexpr double kBitsPerByte = 10; // start bit, eight data bits, stop bit
constexpr double kBaud = 115200;
constexpr int kLimitMs = 120000;
constexpr double kCharacterMs = kBitsPerByte * 1000 / kBaud;
constexpr double kGoal = 1.05; // of the wire time, on a plain UART and through a 1 ms bridge

// What each side sends, in bytes.
constexpr qsizetype kConnect = 1;
constexpr qsizetype kConnectAck = 2;
constexpr qsizetype kHeaderPacket = 3 + protocol::kHeaderSize;
constexpr qsizetype kAck = 4;
constexpr qsizetype kRequest = 3;
constexpr qsizetype kEndPacket = 3;

// Every byte of the upload on the wire, both ways, from the connect byte to
// the end's acknowledgement: the exchange is lock-step, so they add up.
qsizetype bytesOnTheWire(std::int32_t pageCount, std::int32_t pageSize)
{
    const qsizetype host = kConnect + kHeaderPacket + qsizetype{pageCount} * (5 + pageSize) + kEndPacket;
    const qsizetype bootloader = kConnectAck + kAck + qsizetype{pageCount} * (kRequest + kAck) + kRequest + kAck;
    return host + bootloader;
}

// The first tick at which an upload that reads the port only on its ticks
// sees bytes that arrived at `arrivalMs`: the first 100 ms after Start, then
// every 10 ms at best.
double tickSeeing(double arrivalMs)
{
    const double first = fwupdate::TFWUpdate::kFirstTickMs;
    const double period = fwupdate::TFWUpdate::kTickMs;
    return arrivalMs <= first ? first : first + std::ceil((arrivalMs - first) / period) * period;
}

// The shortest whole upload that reading only on ticks allows, with a
// bootloader that answers the instant a message has arrived: each step
// waits for its bytes to cross the wire both ways, then for the next tick.
double tickFloorMs(std::int32_t pageCount, std::int32_t pageSize)
{
    double tick = tickSeeing((kConnect + kConnectAck) * kCharacterMs);
    tick = tickSeeing(tick + (kHeaderPacket + kAck + kRequest) * kCharacterMs);
    for (std::int32_t page = 0; page < pageCount; ++page)
        tick = tickSeeing(tick + (5 + pageSize + kAck + kRequest) * kCharacterMs);
    return tickSeeing(tick + (kEndPacket + kAck) * kCharacterMs);
}

// The upload's status line, and nothing else it shows.
class StatusLine final : public fwupdate::UploadView {
public:
    void showUploadStatus(const QString& status) override { text = status; }
    void setUploadProgressMaximum(std::int32_t) override {}
    void setUploadProgress(std::int32_t) override {}
    void showUploadProgressText(const QString&) override {}
    void showMessage(const QString& title, const QString& text, unsigned flags) override
    {
        platform::showMessageBox(nullptr, title, text, flags);
    }
    void showDeviceError(const serdev::DeviceError& error) override
    {
        platform::showMessageBox(nullptr, error.caption, error.text, platform::kBoxIconInformation);
    }

    QString text;
};

bool fail(const QString& what)
{
    std::fprintf(stderr, "velmora-upload-bench: %s\n", qPrintable(what));
    return false;
}

// A simulated adapter that waits in its bootloader, behind a bridge of the
// given latency (0: none), and keeps what it takes.
class Bootloader {
public:
    Bootloader(const QString& keptPath, int bridgeLatencyMs)
        : keptPath_(keptPath)
    {
        simulator_.start(QStringLiteral(ADAPTER_SIM_PATH),
                         {QStringLiteral("--scenario"), QStringLiteral("in-bootloader"),
                          QStringLiteral("--keep-upload"), keptPath, QStringLiteral("--bridge-latency"),
                          QString::number(bridgeLatencyMs)});
        if (simulator_.waitForReadyRead(10000))
            port = simulator_.readLine().trimmed();
    }
    ~Bootloader()
    {
        simulator_.terminate();
        simulator_.waitForFinished(5000);
    }
    bool keptByteForByte(const QByteArray& image)
    {
        simulator_.terminate();
        simulator_.waitForFinished(5000);
        QFile kept(keptPath_);
        return kept.open(QIODevice::ReadOnly) && kept.readAll() == image;
    }

    QByteArray port;

private:
    QString keptPath_;
    QProcess simulator_;
};

struct Setup {
    QString imagePath;
    QByteArray image;
    QString keptPath;
    int bridgeLatencyMs;
};

// The upload in this process, from Start to the end's acknowledgement.
std::optional<double> uploadInProcess(const Setup& setup)
{
    Bootloader bootloader(setup.keptPath, setup.bridgeLatencyMs);
    if (bootloader.port.isEmpty() && !fail(QStringLiteral("the simulator did not start")))
        return std::nullopt;
    serdev::TSerDev device(nullptr);
    device.setPortName(bootloader.port);
    StatusLine status;
    fwupdate::TFWUpdate upload(status);
    // Without waiting for a prompt: the connect byte leaves at Start, and the
    // bootloader takes it whenever it comes.
    QElapsedTimer elapsed;
    elapsed.start();
    if (!upload.Start(device, QFile::encodeName(setup.imagePath), false)
        && !fail(QStringLiteral("the upload did not start")))
        return std::nullopt;
    while (upload.IsBusy() && elapsed.elapsed() < kLimitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // the port or a timer wakes it
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    upload.Cancel();
    if (status.text != QLatin1String("Updating firmware : Ok")
        && !fail(QStringLiteral("the upload ended with \"%1\"").arg(status.text)))
        return std::nullopt;
    if (!bootloader.keptByteForByte(setup.image) && !fail(QStringLiteral("the image was not kept byte for byte")))
        return std::nullopt;
    return seconds;
}

// The same upload through velmora, from starting the process to its exit:
// its own start-up and ending are part of what a script waits for.
std::optional<double> uploadThroughVelmora(const Setup& setup)
{
    Bootloader bootloader(setup.keptPath, setup.bridgeLatencyMs);
    if (bootloader.port.isEmpty() && !fail(QStringLiteral("the simulator did not start")))
        return std::nullopt;
    QProcess velmora;
    QElapsedTimer elapsed;
    elapsed.start();
    velmora.start(QStringLiteral(VELMORA_PATH),
                  {QStringLiteral("upload"), setup.imagePath, QStringLiteral("--no-search"), QStringLiteral("--port"),
                   QString::fromUtf8(bootloader.port)});
    if (!velmora.waitForFinished(kLimitMs) && !fail(QStringLiteral("velmora did not end")))
        return std::nullopt;
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    if ((velmora.exitStatus() != QProcess::NormalExit || velmora.exitCode() != 0)
        && !fail(QStringLiteral("velmora failed: ") + QString::fromUtf8(velmora.readAllStandardError().right(300))))
        return std::nullopt;
    if (!bootloader.keptByteForByte(setup.image) && !fail(QStringLiteral("velmora's image was not kept byte for byte")))
        return std::nullopt;
    return seconds;
}

struct Spread {
    double min;
    double median;
    double max;
};

Spread spreadOf(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    const double median = n % 2 == 1 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    return {seconds.front(), median, seconds.back()};
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

struct Line {
    const char* name;
    int bridgeLatencyMs;
    bool goalApplies;
};

struct FrontEnd {
    const char* name;
    std::optional<double> (*upload)(const Setup&);
};

bool run(int runs)
{
    QTemporaryDir directory;
    const QString imagePath = directory.filePath(QStringLiteral("image.rfw"));
    const QByteArray image = sim::sampleFirmwareImage(kPageDataBytes);
    QFile imageFile(imagePath);
    if (!imageFile.open(QIODevice::WriteOnly) || imageFile.write(image) != image.size())
        return fail(QStringLiteral("cannot write the image"));
    imageFile.close();

    const std::int32_t pageCount = static_cast<std::int32_t>(kPageDataBytes / kPageSize);
    const double wire = bytesOnTheWire(pageCount, kPageSize) * kBitsPerByte / kBaud;
    const double floor = tickFloorMs(pageCount, kPageSize) / 1000;
    std::printf("upload of a %lld-byte image, %d pages of %d bytes, at 115200 baud; %d runs each\n",
                static_cast<long long>(image.size()), pageCount, kPageSize, runs);
    std::printf("load average before: %s\n", loadAverage().constData());
    std::printf("time on the wire %.2f s; floor of reading on 10 ms ticks %.2f s; goal <= %.2f x the wire\n\n", wire,
                floor, kGoal);
    std::printf("%-22s %-24s %6s %6s %6s   %-14s %-14s\n", "front end", "line", "min", "median", "max", "median / wire",
                "median / ticks");

    const Line lines[] = {
        {"pty, plain UART", 0, true},
        {"FTDI bridge, 16 ms", 16, false},
        {"FTDI bridge, 1 ms", 1, true},
    };
    const FrontEnd frontEnds[] = {{"upload engine", uploadInProcess}, {"velmora, start to exit", uploadThroughVelmora}};
    bool goalMet = true;
    for (const FrontEnd& frontEnd : frontEnds) {
        for (const Line& line : lines) {
            std::vector<double> seconds;
            for (int i = 0; i < runs; ++i) {
                const Setup setup{imagePath, image, directory.filePath(QStringLiteral("kept-%1.rfw").arg(i)),
                                  line.bridgeLatencyMs};
                const std::optional<double> taken = frontEnd.upload(setup);
                if (!taken)
                    return false;
                seconds.push_back(*taken);
            }
            const Spread spread = spreadOf(seconds);
            const bool met = !line.goalApplies || spread.median <= kGoal * wire;
            goalMet = goalMet && met;
            std::printf("%-22s %-24s %6.2f %6.2f %6.2f   %-14.2f %-14.2f%s\n", frontEnd.name, line.name, spread.min,
                        spread.median, spread.max, spread.median / wire, spread.median / floor,
                        line.goalApplies ? (met ? "  goal met" : "  GOAL MISSED") : "");
            std::fflush(stdout);
        }
    }
    std::printf("\nload average after: %s\n", loadAverage().constData());
    return goalMet;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    if (runs < 1) {
        std::fprintf(stderr, "usage: velmora-upload-bench [RUNS]\n");
        return 2;
    }
    return run(runs) ? 0 : 1;
}
