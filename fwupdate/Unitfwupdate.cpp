/*
 * Carries an upload from its image file to the end of the exchange on the port. LoadImage or
 * AdoptImage set imageLoaded_, and StartLoaded consumes it. StartLoaded then opens the port,
 * borrows the device's error listener, creates the timer and the arrival watch, and enters the
 * first state. Frames reach HandleReply through answerFrames, from either a timer tick or
 * bytesArrived; answering_ and ticking_ keep the two from running into each other. Stop closes the
 * port with RTS and DTR raised, returns the listener, and retires the timer when it runs inside
 * the timer's own tick.
 */
#include "Unitfwupdate.h"

#include "ProgressText.h"
#include "UploadView.h"
#include "platform/MessageBox.h"
#include "platform/WholeFile.h"
#include "protocol/BootloaderFrames.h"
#include "protocol/FirmwareImage.h"
#include "serdev/SerDev.h"

#include <QFile>

#include <utility>

namespace fwupdate {

using namespace protocol;

namespace {

// The whole title of the file messages, not composed with the application's.
const QString kFileMessageTitle = QStringLiteral("Open Firware file...");

} // namespace

TFWUpdate::TFWUpdate(UploadView& view)
    : view_(view)
{
}

TFWUpdate::~TFWUpdate()
{
    // A program that ends during an upload leaves the port as every end does.
    if (Busy)
        Stop();
}

bool TFWUpdate::Start(serdev::TSerDev& device, const QByteArray& path, bool waitForPrompt)
{
    // Short-circuits, so the port is not touched when the image fails its checks.
    return LoadImage(path) && StartLoaded(device, waitForPrompt);
}

bool TFWUpdate::LoadImage(const QByteArray& path)
{
    FileName = path;
    imageLoaded_ = LoadFile(); // LoadFile says why not
    if (!imageLoaded_)
        return false;
    // The primary cut. Entering SendAltHeader later replaces PageData with the alternative cut.
    Header = primaryHeader(FileData);
    PageData = primaryPageData(FileData);
    return true;
}

bool TFWUpdate::AdoptImage(const TFWUpdate& loaded)
{
    if (!loaded.imageLoaded_)
        return false;
    FileName = loaded.FileName;
    FileData = loaded.FileData;
    Header = loaded.Header;
    PageData = loaded.PageData;
    imageLoaded_ = true;
    return true;
}

bool TFWUpdate::StartLoaded(serdev::TSerDev& device, bool waitForPrompt)
{
    // The flag is cleared here, so each loaded image serves one start. A second StartLoaded with
    // no new LoadImage or AdoptImage returns false.
    if (!std::exchange(imageLoaded_, false))
        return false;
    Device = &device;
    // The device's failures go to this upload's view while it holds the port.
    lentListener_ = Device->setErrorListener(
        [this](const serdev::DeviceError& error) { view_.showDeviceError(error); });
    Device->Open();
    Device->Configure(kBootloaderLineSettings);
    if (!Device->isOpen()) {
        // Busy is not yet set and Stop will not run, so the borrowed listener is given back here.
        Device->setErrorListener(std::move(lentListener_));
        return false; // the view has been told why
    }

    WaitForPrompt = waitForPrompt;
    Busy = true;
    endedWell_ = false;
    cancelled_ = false;
    // Drops a timer that an earlier Stop retired inside its own tick.
    retiredTimer_.reset();
    Timer = std::make_unique<platform::Timer>([this] { TimerTick(); });
    Device->watchArrivals([this] { bytesArrived(); });
    // Must come after the timer and the watch exist: entering Connect already sends the connect
    // byte.
    EnterState(WaitForPrompt ? UploadState::WaitPrompt : UploadState::Connect);
    FrameLength = -1;
    // The first tick comes after 100 ms; TimerTick then re-arms at kTickMs.
    Timer->setInterval(kFirstTickMs);
    return true;
}

bool TFWUpdate::LoadFile()
{
    const QString name = QFile::decodeName(FileName);
    platform::WholeFile file = platform::readWholeFile(name, kMaxImageBytes);
    switch (file.result) {
    case platform::FileRead::Unreadable:
        showFileError(platform::withSystemText(QStringLiteral("File \"") + name + QStringLiteral("\" is not found."),
                                               file.systemText));
        return false;
    case platform::FileRead::TooLarge:
        showFileError(QStringLiteral("Error! Firmware file \"") + name + QStringLiteral("\" is too large."));
        return false;
    case platform::FileRead::Read:
        break;
    }
    FileData = std::move(file.data);
    // An image shorter than the header has no header to send.
    if (FileData.size() < kHeaderSize) {
        showFileError(QStringLiteral("Error! Firmware file \"") + name + QStringLiteral("\" is short."));
        return false;
    }
    return true;
}

void TFWUpdate::showFileError(const QString& text)
{
    view_.showMessage(kFileMessageTitle, text, platform::kBoxIconError);
}

void TFWUpdate::EnterState(UploadState state)
{
    State = state;
    stateEnteredMs_ = platform::clock().nowMs();
    // The count restarts on every state entry, so the page rate counts only acknowledgements since
    // Pages began, timed from stateEnteredMs_.
    pagesTaken_ = 0;
    // Clears any note, such as the silent bootloader's, left from the previous state.
    view_.showUploadProgressText({});
    switch (state) {
    case UploadState::Idle:
        view_.showUploadStatus(QString());
        // Idle ends the upload through Stop. end() shows its status only after this.
        Stop();
        break;
    case UploadState::WaitPrompt:
        view_.showUploadStatus(QStringLiteral("Waiting Connection..."));
        break;
    case UploadState::Connect:
        view_.showUploadStatus(QStringLiteral("Connecting..."));
        RxBuffer.clear();
        SendPacket(QByteArray(1, kConnectByte), {});
        break;
    case UploadState::SendHeader:
        view_.showUploadStatus(QStringLiteral("Send Header..."));
        // TimerTick counts this down, one quiet tick at a time.
        HeaderWaitTicks = kHeaderWaitTicks;
        SendPacket(QByteArray(1, kHeaderLead), Header);
        break;
    case UploadState::SendAltHeader:
        // The status still reads "Send Header...": to the user it is the same step.
        AltHeader = alternativeHeaderBlock(FileData);
        PageData = alternativePageData(FileData);
        // Written raw, without a lead byte or SendPacket's framing.
        Device->Write(AltHeader);
        break;
    case UploadState::Pages:
        view_.showUploadStatus(QStringLiteral("Wait for page request..."));
        break;
    default:
        break;
    }
}

void TFWUpdate::TimerTick()
{
    // Stops the timer for the length of the tick. The tick re-arms it only when the upload goes
    // on.
    Timer->setInterval(0);
    if (answering_) {
        Timer->setInterval(kTickMs); // a box of the answer is open: its frames come first
        return;
    }
    ticking_ = true;
    if (!Device->isOpen()) {
        // Closed by someone else it stays busy, without ticks, until cancelled.
        endIfPortLost();
        ticking_ = false;
        return;
    }
    const Answered answered = answerFrames();
    bool goOn = answered != Answered::Ended;
    // Counts only ticks with no frame, and only once the output queue has drained. Five ticks of
    // 10 ms give about 50 ms of quiet before the alternative header goes out.
    if (answered == Answered::NoFrame && State == UploadState::SendHeader && Device->OutCount() == 0
        && --HeaderWaitTicks == 0)
        EnterState(UploadState::SendAltHeader);
    if (goOn && endIfPortLost())
        goOn = false;
    if (goOn)
        updateProgressText();
    ticking_ = false;
    // Timer is null when this tick ended the upload: Stop moved it to retiredTimer_.
    if (goOn && Timer)
        Timer->setInterval(kTickMs);
}

void TFWUpdate::bytesArrived()
{
    // While a tick or an earlier answer is under way, new bytes wait; the tick reads the port
    // itself.
    if (Busy && !answering_ && !ticking_)
        answerFrames();
}

TFWUpdate::Answered TFWUpdate::answerFrames()
{
    answering_ = true;
    ReadPort();
    Answered answered = Answered::NoFrame;
    // Stops at the frame that ended the upload, so any later frames stay in RxBuffer.
    while (answered != Answered::Ended && TakeFrame())
        answered = HandleReply() ? Answered::Frames : Answered::Ended;
    answering_ = false;
    return answered;
}

void TFWUpdate::updateProgressText()
{
    const std::int64_t inState = platform::clock().nowMs() - stateEnteredMs_;
    const bool waitingForTheBootloader = State == UploadState::WaitPrompt || State == UploadState::Connect;
    // The note appears after 10 s in WaitPrompt or Connect. Re-entering Connect restarts that
    // count.
    if (waitingForTheBootloader && inState >= kSilentBootloaderMs)
        view_.showUploadProgressText(silentBootloaderText());
    else if (State == UploadState::Pages)
        view_.showUploadProgressText(pageProgressText(pagesTaken_, PageCount, inState));
}

bool TFWUpdate::endIfPortLost()
{
    // Only a port that was both lost and is now closed ends the upload here.
    if (!Device->WasLost() || Device->isOpen())
        return false;
    end(stepErrorStatus()); // the device has shown why
    return true;
}

void TFWUpdate::ReadPort()
{
    const auto count = static_cast<int>(Device->InCount());
    if (count <= 0)
        return;
    QByteArray bytes;
    Device->Read(bytes, count);
    RxBuffer += bytes;
}

bool TFWUpdate::TakeFrame()
{
    return takeFrame(RxBuffer, FrameLength, Reply);
}

void TFWUpdate::SendPacket(const QByteArray& lead, const QByteArray& payload)
{
    // One write: a page never leaves in parts that another write could come between.
    Device->Write(packet(lead, payload));
}

std::uint16_t TFWUpdate::Checksum(const QByteArray& payload)
{
    return checksum(payload);
}

QByteArray TFWUpdate::WordToBytes(std::uint16_t value)
{
    return wordToBytes(value);
}

std::uint16_t TFWUpdate::BytesToWord(char low, char high)
{
    return bytesToWord(low, high);
}

void TFWUpdate::Stop()
{
    if (Timer)
        Timer->setInterval(0);
    view_.showUploadProgressText({});
    // RTS and DTR are raised in one configuration batch before the port closes.
    Device->BeginConfig();
    Device->SetRts(true);
    Device->SetDtr(true);
    Device->EndConfig();
    Device->Close();
    Device->setErrorListener(std::move(lentListener_));
    if (ticking_)
        retiredTimer_ = std::move(Timer);
    else
        Timer.reset();
    Busy = false;
}

void TFWUpdate::Cancel()
{
    // Does nothing when idle, so WasCancelled still describes the last upload.
    if (!Busy)
        return;
    cancelled_ = true;
    view_.showUploadStatus(QStringLiteral("Firmware Update canceled..."));
    Stop();
}

} // namespace fwupdate
