#pragma once

#include "platform/Timer.h"
#include "serdev/SerDev.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace fwupdate {

class UploadView;

// The states of an upload, by their numbers.
enum class UploadState : std::uint8_t {
    Idle = 0,
    WaitPrompt = 1,
    Connect = 2,
    SendHeader = 3,
    SendAltHeader = 4,
    Pages = 5,
};

// Uploads a firmware image through the adapter's bootloader, on a port that
// its caller owns, on the user-interface thread. The bootloader leads and the
// upload answers: once connected and given the header, the bootloader names
// its page size, then asks for pages by number and acknowledges each. Every
// page goes out exactly as it stands in the file. Each frame is answered as
// soon as it has arrived whole, so the bootloader never waits on the host;
// a timer of the upload's own keeps the time it must keep (the quiet spell
// after the header) and what it shows of its progress.
//
// An upload ends by itself on success or error, or when cancelled; every end
// closes the port with RTS and DTR raised. Besides the short wait for an
// answer to the header, no state has a time limit: the user cancels. What it
// does shows through its view.
class TFWUpdate {
public:
    static constexpr int kFirstTickMs = 100;
    static constexpr int kTickMs = 10;
    // Quiet ticks after the header packet has left before the alternative header is tried.
    static constexpr std::int32_t kHeaderWaitTicks = 5;
    // A prompt that comes this long after the connect byte did not cross it
    // on the line: the bootloader never took the connect byte. Far more than
    // a byte each way and an FTDI bridge's default latency.
    static constexpr int kConnectCrossingMs = 100;
    // Naks without an ack frame between them that end the upload.
    static constexpr std::int32_t kNakLimit = 4;
    // No bootloader takes more: page numbers are 16-bit, and pages at most 1 KiB.
    static constexpr qsizetype kMaxImageBytes = qsizetype{64} << 20;

    explicit TFWUpdate(UploadView& view);
    // Ends a running upload as Stop does; the device must outlive it.
    virtual ~TFWUpdate();
    TFWUpdate(const TFWUpdate&) = delete;
    TFWUpdate& operator=(const TFWUpdate&) = delete;

    // Reads the image at `path` and begins the upload on `device`; false when
    // it has not begun (a file message was shown, or the port did not open).
    bool Start(serdev::TSerDev& device, const QByteArray& path, bool waitForPrompt);
    // Start in two halves, so that the image is checked before anything is
    // sent to the adapter: reads the image at `path` and checks it, showing
    // the file message when it cannot be uploaded ...
    bool LoadImage(const QByteArray& path);
    // ... then begins the upload of the image just loaded on `device`; false
    // when the port did not open, or no image was loaded since the last start.
    bool StartLoaded(serdev::TSerDev& device, bool waitForPrompt);
    // Takes the image that `loaded` has read and checked, for the next
    // StartLoaded: one file read once serves the uploads to many adapters.
    // False when `loaded` holds none.
    bool AdoptImage(const TFWUpdate& loaded);
    // Whether an image has been loaded and checked since the last start.
    bool hasLoadedImage() const { return imageLoaded_; }
    // Ends a running upload with "Firmware Update canceled..."; nothing otherwise.
    void Cancel();
    bool IsBusy() const { return Busy; }
    // The last upload ended with the bootloader's acknowledgement, so the
    // adapter runs its firmware again; not after an error or Cancel.
    bool EndedWell() const { return endedWell_; }
    // The last upload ended by Cancel.
    bool WasCancelled() const { return cancelled_; }

    // Where the upload stands.
    UploadState state() const { return State; }
    std::int32_t pageSize() const { return PageSize; }
    std::int32_t pageCount() const { return PageCount; }
    // The page last asked for or acknowledged; kEndPage once the end packet has gone out.
    std::int32_t currentPage() const { return CurrentPage; }
    // The image as read, the alternative header once sent, and the page data being cut.
    const QByteArray& fileData() const { return FileData; }
    const QByteArray& altHeader() const { return AltHeader; }
    const QByteArray& pageData() const { return PageData; }
    // Bytes from the bootloader that no frame has been cut from yet.
    const QByteArray& unreadReplies() const { return RxBuffer; }

private:
    bool LoadFile();
    void EnterState(UploadState state);
    void TimerTick();
    // The device has bytes: every frame that is complete is answered now.
    void bytesArrived();
    enum class Answered { NoFrame, Frames, Ended };
    // Reads the port and handles every complete frame in order, until the upload ends.
    Answered answerFrames();
    void ReadPort();
    bool TakeFrame();
    // Acts on the frame in Reply; true while the upload goes on.
    bool HandleReply();
    void SendPacket(const QByteArray& lead, const QByteArray& payload);
    void Stop();
    static std::uint16_t Checksum(const QByteArray& payload);
    static QByteArray WordToBytes(std::uint16_t value);
    static std::uint16_t BytesToWord(char low, char high);

    // HandleReply, by state.
    void answerPrompt();
    void answerConnect();
    void answerHeader();
    void answerPage();
    void acknowledged();
    void rejected();
    void requested();
    // Ends the upload, then shows `status`.
    void end(const QString& status);
    void endWell(const QString& status);
    void showFileError(const QString& text);

    // The progress bar's text: none, the silent bootloader's, or the share
    // done and the time left.
    void updateProgressText();
    // Ends the upload with the error of its step when the port has vanished.
    bool endIfPortLost();
    QString stepErrorStatus() const;

    UploadView& view_;
    QByteArray FileName;
    bool Busy = false;
    bool WaitForPrompt = false;
    QByteArray FileData;
    QByteArray Header;
    QByteArray AltHeader;
    std::int32_t HeaderWaitTicks = 0;
    QByteArray PageData;
    std::unique_ptr<platform::Timer> Timer;
    serdev::TSerDev* Device = nullptr;
    // Whoever was told of the device's failures before the upload took the port.
    serdev::TSerDev::ErrorListener lentListener_;
    UploadState State = UploadState::Idle;
    std::int32_t PageSize = 0;
    std::int32_t PageCount = 0;
    std::int32_t CurrentPage = 0;
    std::int32_t NakCount = 0;
    QByteArray RxBuffer;
    std::int32_t FrameLength = -1;
    QByteArray Reply;

    // A timer is never destroyed inside its own tick: one stopped there waits here.
    std::unique_ptr<platform::Timer> retiredTimer_;
    bool ticking_ = false;
    // Frames are being answered; a box shown meanwhile runs the event loop,
    // which must not answer the next ones ahead of them.
    bool answering_ = false;
    bool imageLoaded_ = false; // by LoadImage, for the next StartLoaded
    bool endedWell_ = false;
    bool cancelled_ = false;
    std::int64_t stateEnteredMs_ = 0; // when the upload entered its state
    std::int32_t pagesTaken_ = 0;     // acknowledged since the page requests began
};

} // namespace fwupdate
