// What the upload does with each frame from the bootloader, by state.

#include "Unitfwupdate.h"
#include "UploadView.h"
#include "platform/Clock.h"
#include "protocol/BootloaderFrames.h"
#include "protocol/FirmwareImage.h"

namespace fwupdate {

using namespace protocol;

namespace {

// Page numbers are 16 bits. Pages 0 to 65534 can be numbered, and the
// bootloader asks for the end by the number after the last page, 65535 at
// most, which the end packet answers with the end's own number: an image
// takes at most 65535 pages at the page size the bootloader names.
constexpr std::int32_t kMaxPageCount = kEndPage;

QString pageStatus(const char* format, std::int32_t page)
{
    return QString::asprintf(format, page);
}

} // namespace

bool TFWUpdate::HandleReply()
{
    switch (State) {
    case UploadState::WaitPrompt:
        answerPrompt();
        break;
    case UploadState::Connect:
        answerConnect();
        break;
    case UploadState::SendHeader:
    case UploadState::SendAltHeader:
        answerHeader();
        break;
    case UploadState::Pages:
        answerPage();
        break;
    case UploadState::Idle:
        break;
    }
    return State != UploadState::Idle;
}

void TFWUpdate::answerPrompt()
{
    // Until the bootloader prompts, whatever else arrives is left over from before.
    if (Reply == QByteArray(1, kPromptFrame))
        EnterState(UploadState::Connect);
}

void TFWUpdate::answerConnect()
{
    if (Reply[0] == kPromptFrame) {
        // A prompt that crossed the connect byte on the line is the
        // bootloader announcing itself once more: its answer is on its way.
        // One that comes later says that the bootloader never took the
        // connect byte (it was still in an upload broken off), and is
        // answered as any prompt is, with the connect byte.
        if (platform::clock().nowMs() - stateEnteredMs_ >= kConnectCrossingMs)
            EnterState(UploadState::Connect);
        return;
    }
    if (Reply[0] == kAckFrame)
        EnterState(UploadState::SendHeader);
    else
        end(QStringLiteral("Connecting: Error"));
}

void TFWUpdate::answerHeader()
{
    if (Reply[0] != kAckFrame) {
        end(QStringLiteral("Send Header: Error"));
        return;
    }
    if (PageData.isEmpty()) {
        endWell(QStringLiteral("System Updating : Ok"));
        return;
    }
    // A page size the frame does not carry, or 0, gives no pages to cut.
    const std::optional<std::uint16_t> pageSize = ackedNumber(Reply);
    if (!pageSize || *pageSize == 0) {
        end(QStringLiteral("Send Header: Error"));
        return;
    }
    PageSize = *pageSize;
    PageCount = protocol::pageCount(PageData, PageSize);
    if (PageCount > kMaxPageCount) {
        // Page numbers would wrap, and a page would go out numbered as the end.
        end(QStringLiteral("Send Header: Error: the image holds %1 pages of %2 bytes, more than the bootloader "
                           "can number (%3)")
                .arg(PageCount)
                .arg(PageSize)
                .arg(kMaxPageCount));
        return;
    }
    view_.setUploadProgressMaximum(PageCount);
    NakCount = 0;
    EnterState(UploadState::Pages);
}

void TFWUpdate::answerPage()
{
    switch (Reply[0]) {
    case kAckFrame:
        acknowledged();
        break;
    case kNakFrame:
        rejected();
        break;
    case kPageRequestFrame:
        requested();
        break;
    default:
        break; // a prompt means nothing here
    }
}

void TFWUpdate::acknowledged()
{
    NakCount = 0;
    const std::optional<std::uint16_t> page = ackedNumber(Reply);
    if (!page) {
        end(pageStatus("Writing Page #%d : Error", CurrentPage));
        return;
    }
    CurrentPage = *page;
    if (CurrentPage == kEndPage) {
        view_.setUploadProgress(PageCount);
        endWell(QStringLiteral("Updating firmware : Ok"));
        return;
    }
    view_.setUploadProgress(CurrentPage);
    ++pagesTaken_;
    view_.showPageStatus(pageStatus("Writing Page #%d : Ok", CurrentPage));
}

void TFWUpdate::rejected()
{
    if (CurrentPage == kEndPage) {
        end(QStringLiteral("Error updating firmware..."));
        return;
    }
    // The bootloader asks for the page again; nothing is sent until it does.
    if (++NakCount < kNakLimit)
        view_.showUploadStatus(QString::asprintf("Writing Page #%d : Retry %d", CurrentPage, NakCount));
    else
        end(pageStatus("Writing Page #%d : Error", CurrentPage));
}

void TFWUpdate::requested()
{
    CurrentPage = requestedPage(Reply);
    if (CurrentPage == PageCount) {
        view_.showUploadStatus(QStringLiteral("Updating firmware"));
        CurrentPage = kEndPage;
        SendPacket(QByteArray(1, kPageLead) + WordToBytes(kEndPage), {});
        return;
    }
    view_.showPageStatus(pageStatus("Writing Page #%d", CurrentPage));
    SendPacket(QByteArray(1, kPageLead) + WordToBytes(static_cast<std::uint16_t>(CurrentPage)),
               protocol::page(PageData, PageSize, CurrentPage));
}

QString TFWUpdate::stepErrorStatus() const
{
    switch (State) {
    case UploadState::WaitPrompt:
    case UploadState::Connect:
        return QStringLiteral("Connecting: Error");
    case UploadState::SendHeader:
    case UploadState::SendAltHeader:
        return QStringLiteral("Send Header: Error");
    case UploadState::Idle:
    case UploadState::Pages:
        break;
    }
    return CurrentPage == kEndPage ? QStringLiteral("Error updating firmware...")
                                   : pageStatus("Writing Page #%d : Error", CurrentPage);
}

void TFWUpdate::endWell(const QString& status)
{
    end(status);
    endedWell_ = true;
}

void TFWUpdate::end(const QString& status)
{
    EnterState(UploadState::Idle);
    view_.showUploadStatus(status);
}

} // namespace fwupdate
