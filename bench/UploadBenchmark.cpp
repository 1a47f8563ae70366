// velmora-upload-bench: how long a whole upload of a 64 KiB image takes
// through a pseudo-terminal against the simulated bootloader, which carries
// every byte both ways no faster than 115200 baud: in this process from Start
// to the end's acknowledgement, and through velmora from starting it to its
// exit. Both are compared with two floors: the time the bytes alone need on
// the wire, and the time that the upload's own ticks allow.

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

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

constexpr qsizetype kPageDataBytes = 64 * 1024;
constexpr double kBitsPerByte = 10; // start bit, eight data bits, stop bit
constexpr double kBaud = 115200;
constexpr int kLimitMs = 120000;
constexpr double kCharacterMs = kBitsPerByte * 1000 / kBaud;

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

// The first tick at which the upload sees bytes that arrived at `arrivalMs`:
// it reads the port only on its ticks, the first 100 ms after Start and then
// every 10 ms at best.
double tickSeeing(double arrivalMs)
{
    const double first = fwupdate::TFWUpdate::kFirstTickMs;
    const double period = fwupdate::TFWUpdate::kTickMs;
    return arrivalMs <= first ? first : first + std::ceil((arrivalMs - first) / period) * period;
}

// The shortest whole upload that these ticks allow, with a bootloader that
// answers the instant a message has arrived: each step waits for its bytes
// to cross the wire both ways, then for the next tick.
double tickFloorMs(std::int32_t pageCount, std::int32_t pageSize)
{
    // The connect byte leaves at Start; its ack is seen on the first tick.
    double tick = tickSeeing((kConnect + kConnectAck) * kCharacterMs);
    // The header; its ack and the first page request.
    tick = tickSeeing(tick + (kHeaderPacket + kAck + kRequest) * kCharacterMs);
    // Each page; its ack and the next request, the last of which asks for the end.
    for (std::int32_t page = 0; page < pageCount; ++page)
        tick = tickSeeing(tick + (5 + pageSize + kAck + kRequest) * kCharacterMs);
    // The end packet and its ack.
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

    QString text;
};

bool fail(const char* what)
{
    std::fprintf(stderr, "velmora-upload-bench: %s\n", what);
    return false;
}

// A simulated adapter that waits in its bootloader and keeps what it takes.
class Bootloader {
public:
    explicit Bootloader(const QString& keptPath)
        : keptPath_(keptPath)
    {
        simulator_.start(
            QStringLiteral(ADAPTER_SIM_PATH),
            {QStringLiteral("--scenario"), QStringLiteral("in-bootloader"), QStringLiteral("--keep-upload"), keptPath});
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

struct Measured {
    double seconds = 0;
    std::int32_t pageCount = 0;
    std::int32_t pageSize = 0;
};

// The upload in this process, from Start to the end's acknowledgement.
std::optional<Measured> uploadInProcess(const QString& imagePath, const QByteArray& image, const QString& keptPath)
{
    Bootloader bootloader(keptPath);
    if (bootloader.port.isEmpty()) {
        fail("the simulator did not start");
        return std::nullopt;
    }
    serdev::TSerDev device(nullptr);
    device.setPortName(bootloader.port);
    StatusLine status;
    fwupdate::TFWUpdate upload(status);
    // Without waiting for a prompt: the connect byte leaves at Start, and the
    // bootloader takes it whenever it comes.
    QElapsedTimer elapsed;
    elapsed.start();
    if (!upload.Start(device, QFile::encodeName(imagePath), false)) {
        fail("the upload did not start");
        return std::nullopt;
    }
    while (upload.IsBusy() && elapsed.elapsed() < kLimitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // the upload's timer wakes it
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    upload.Cancel();
    if (status.text != QLatin1String("Updating firmware : Ok")) {
        fail(("the upload ended with \"" + status.text.toStdString() + "\"").c_str());
        return std::nullopt;
    }
    if (!bootloader.keptByteForByte(image)) {
        fail("the bootloader did not keep the image byte for byte");
        return std::nullopt;
    }
    return Measured{seconds, upload.pageCount(), upload.pageSize()};
}

// The same upload through velmora, from starting the process to its exit:
// its own start-up and ending are part of what a script waits for.
std::optional<double> uploadThroughVelmora(const QString& imagePath, const QByteArray& image, const QString& keptPath)
{
    Bootloader bootloader(keptPath);
    if (bootloader.port.isEmpty()) {
        fail("the simulator did not start");
        return std::nullopt;
    }
    QProcess velmora;
    QElapsedTimer elapsed;
    elapsed.start();
    velmora.start(QStringLiteral(VELMORA_PATH), {QStringLiteral("upload"), imagePath, QStringLiteral("--no-search"),
                                                 QStringLiteral("--port"), QString::fromUtf8(bootloader.port)});
    if (!velmora.waitForFinished(kLimitMs)) {
        fail("velmora did not end");
        return std::nullopt;
    }
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    if (velmora.exitStatus() != QProcess::NormalExit || velmora.exitCode() != 0) {
        fail(("velmora failed: " + velmora.readAllStandardError().right(300).toStdString()).c_str());
        return std::nullopt;
    }
    if (!bootloader.keptByteForByte(image)) {
        fail("the bootloader did not keep velmora's image byte for byte");
        return std::nullopt;
    }
    return seconds;
}

void report(const char* frontEnd, double takenSeconds, double wireSeconds, double floorSeconds)
{
    std::printf("  %-26s %6.2f s   taken / wire %.2f   taken / tick floor %.2f\n", frontEnd, takenSeconds,
                takenSeconds / wireSeconds, takenSeconds / floorSeconds);
}

bool run()
{
    QTemporaryDir directory;
    const QString imagePath = directory.filePath(QStringLiteral("image.rfw"));
    const QByteArray image = sim::sampleFirmwareImage(kPageDataBytes);
    QFile imageFile(imagePath);
    if (!imageFile.open(QIODevice::WriteOnly) || imageFile.write(image) != image.size())
        return fail("cannot write the image");
    imageFile.close();

    const std::optional<Measured> inProcess = uploadInProcess(imagePath, image,
                                                              directory.filePath(QStringLiteral("kept.rfw")));
    if (!inProcess)
        return false;
    const std::optional<double> throughVelmora = uploadThroughVelmora(
        imagePath, image, directory.filePath(QStringLiteral("kept-by-velmora.rfw")));
    if (!throughVelmora)
        return false;

    const double wireSeconds = bytesOnTheWire(inProcess->pageCount, inProcess->pageSize) * kBitsPerByte / kBaud;
    const double floorSeconds = tickFloorMs(inProcess->pageCount, inProcess->pageSize) / 1000;
    std::printf("upload of a %lld-byte image, %d pages of %d bytes, at 115200 baud\n",
                static_cast<long long>(image.size()), inProcess->pageCount, inProcess->pageSize);
    std::printf("  time on the wire           %6.2f s\n", wireSeconds);
    std::printf("  floor of the upload's ticks%6.2f s\n", floorSeconds);
    report("the upload, from Start", inProcess->seconds, wireSeconds, floorSeconds);
    report("velmora, start to exit", *throughVelmora, wireSeconds, floorSeconds);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return run() ? 0 : 1;
}
