// The firmware update: after the update command, or at once when the
// adapter already sits in its bootloader, the port goes to the upload, which
// reads it alone until it ends; the exchange only waits for that.

#include "Exchange.h"

#include "fwupdate/Unitfwupdate.h"
#include "serdev/SerDev.h"

namespace adapter {

bool TExchange::startUpload(const PortChoice& port, UploadStart start, bool waitForPrompt)
{
    // Without an image that has passed its checks, nothing may reach the
    // adapter: the update command alone would leave it in its bootloader.
    if (isRunning() || !upload_.hasLoadedImage())
        return false;
    waitForPrompt_ = waitForPrompt;
    const State first = start == UploadStart::AtOnce ? State::HandOverAtOnce : State::UpdateRequest;
    return StartExchange(port, first, FocusOnEnd::UpdateRun);
}

std::optional<bool> TExchange::updateStep()
{
    switch (ExchangeState) {
    case State::UpdateRequest:
        leftInBootloader_.insert(device_.portName()); // from the moment it may have heard "U"
        sendCommand(protocol::command::Update, State::HandOver, State::NotFound);
        return true;
    case State::HandOver:
    case State::HandOverAtOnce:
        return handOverToUpload();
    case State::UploadRunning:
        return waitForUpload();
    default:
        return std::nullopt;
    }
}

bool TExchange::handOverToUpload()
{
    // After the update command, or without it to an adapter thought to be
    // there, the adapter is in its bootloader until an upload ends well.
    leftInBootloader_.insert(device_.portName());
    clearReplyLog();
    // Without the update command this is the last block of an earlier exchange.
    if (!ReplyBlock.isEmpty())
        logReply(ReplyBlock);
    PollReceive = false;
    if (!upload_.StartLoaded(device_, waitForPrompt_)) {
        finish(ExchangeOutcome::PortFailed); // the view has been told why
        return false;
    }
    view_.uploadBegun();
    ExchangeState = State::UploadRunning;
    return true;
}

bool TExchange::waitForUpload()
{
    if (upload_.IsBusy())
        return true;
    finish(uploadOutcome());
    return false;
}

ExchangeOutcome TExchange::uploadOutcome()
{
    if (upload_.EndedWell()) {
        leftInBootloader_.remove(device_.portName());
        return ExchangeOutcome::Done;
    }
    if (upload_.WasCancelled())
        return ExchangeOutcome::Cancelled;
    return device_.WasLost() ? ExchangeOutcome::PortFailed : ExchangeOutcome::UploadFailed;
}

} // namespace adapter
