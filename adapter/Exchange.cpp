#include "Exchange.h"

#include "fwupdate/Unitfwupdate.h"
#include "platform/FreedMemory.h"
#include "protocol/ReplyFraming.h"
#include "serdev/SerDev.h"

#include <utility>

namespace adapter {

TExchange::TExchange(serdev::TSerDev& device, fwupdate::TFWUpdate& upload, ExchangeView& view,
                     ExchangeIdentity identity)
    : device_(device)
    , upload_(upload)
    , view_(view)
    , identity_(std::move(identity))
    , parser_(adapter_, view)
    , tmrSearch(std::make_unique<platform::Timer>([this] { tmrSearchTimer(); }))
{
}

TExchange::~TExchange() = default;

bool TExchange::StartExchange(const PortChoice& port, State first, FocusOnEnd focus)
{
    PollReceive = true;
    lastCommand_ = 0;
    port_ = port;
    NextState = first;
    FocusControl = focus;
    device_.setPortName(port.name);
    running_ = true;
    // The device's failures reach this exchange's view while it holds the port.
    lentListener_ = device_.setErrorListener(
        [this](const serdev::DeviceError& error) { view_.showDeviceError(error); });
    if (!device_.Open()) {
        finish(ExchangeOutcome::PortFailed); // the view has been told why
        return false;
    }
    device_.SetRts(false);
    device_.SetDtr(true);
    ExchangeState = State::Prepare;
    tmrSearch->setInterval(kTickMs);
    return true;
}

void TExchange::cancel()
{
    upload_.Cancel();
}

void TExchange::abandon()
{
    if (!running_)
        return;
    upload_.Cancel();
    tmrSearch->setInterval(0);
    finish(ExchangeOutcome::Cancelled);
}

void TExchange::tmrSearchTimer()
{
    tmrSearch->setInterval(0);
    try {
        if (PollReceive && device_.isOpen())
            ReceiveAvailable(static_cast<int>(device_.InCount()));
        // A port that vanished has been closed and reported by the device:
        // the exchange ends at once instead of trying on without it. An
        // upload ends by itself, and the exchange waits for that.
        if (device_.WasLost() && ExchangeState != State::UploadRunning) {
            finish(ExchangeOutcome::PortFailed);
            return;
        }
        if (StepExchange())
            tmrSearch->setInterval(kTickMs);
    } catch (...) {
        // An error inside a step ends the exchange: the port is closed and the
        // controls come back, instead of a port held open under a stopped tick.
        if (running_)
            finish(ExchangeOutcome::Failed);
        view_.showEscapedError(std::current_exception());
    }
}

bool TExchange::ReceiveAvailable(int count)
{
    if (count <= 0)
        return false;
    QByteArray bytes;
    device_.Read(bytes, count);
    RxText += bytes;
    RestartReplyCountdown();
    return true;
}

bool TExchange::FrameReply()
{
    return protocol::FrameReply(RxText, InBlock, ReplyBlock, EndScannedTo);
}

void TExchange::RestartReplyCountdown()
{
    ReplyCountdown = kReplyTicks;
}

bool TExchange::ReplyCountdownExpired()
{
    return --ReplyCountdown == 0;
}

bool TExchange::StepExchange()
{
    // The steps every exchange shares, then each capability's own, which
    // live in its file.
    for (const auto step :
         {&TExchange::sharedStep, &TExchange::searchStep, &TExchange::selectionStep, &TExchange::powerStep,
          &TExchange::selfTestStep, &TExchange::updateStep, &TExchange::repairStep})
        if (const std::optional<bool> goOn = (this->*step)())
            return *goOn;
    // No step belongs to this state: end cleanly rather than tick forever.
    finish(ExchangeOutcome::Failed);
    return false;
}

std::optional<bool> TExchange::sharedStep()
{
    switch (ExchangeState) {
    case State::Prepare:
        return prepare();
    case State::Drain:
        return drain();
    case State::AwaitReply:
        awaitReply();
        return true;
    case State::NotFound:
        return notFound();
    default:
        return std::nullopt;
    }
}

bool TExchange::prepare()
{
    view_.exchangeBegun();
    clearReplyLog();
    dropReceived();
    replyOverran_ = false;
    if (device_.isOpen()) {
        ExchangeState = NextState;
        return true;
    }
    view_.showError(QStringLiteral("Cannot open Communication Port ") + port_.shownAs);
    finish(ExchangeOutcome::PortFailed);
    return false;
}

bool TExchange::drain()
{
    const bool draining = device_.OutCount() > 0;
    if (draining && platform::clock().nowMs() - sentMs_ < kDrainLimitMs)
        return true;
    RestartReplyCountdown();
    ExchangeState = State::AwaitReply;
    awaitReply();
    return true;
}

void TExchange::awaitReply()
{
    if (FrameReply()) {
        ExchangeState = NextState;
        return;
    }
    if (showingTestOutput_)
        CopyTestOutput(InBlock);
    if (replyOverran()) {
        // What came is not a reply: it is dropped, and the next step starts clean.
        replyOverran_ = true;
        overranInBlock_ = InBlock;
        dropReceived();
        ExchangeState = TimeoutState;
        return;
    }
    if (ReplyCountdownExpired())
        ExchangeState = TimeoutState;
}

void TExchange::dropReceived()
{
    RxText.clear();
    InBlock = false;
    EndScannedTo = 0;
    TestLogPos = kFirstLinePos;
}

bool TExchange::replyOverran() const
{
    const std::int64_t waitedMs = platform::clock().nowMs() - sentMs_;
    return RxText.size() > kReplyByteLimit || waitedMs > (InBlock ? kReplyTimeLimitMs : kMarkerTimeLimitMs);
}

bool TExchange::notFound()
{
    if (selfTestDidNotEnd())
        return reportSelfTestNotEnded();
    QString text = QString::fromUtf8(identity_.productName)
                   + QStringLiteral(" Adapter is not found on Communication Port ") + port_.shownAs;
    for (const QString& guidance : {untakenRatesGuidance(), notFoundGuidance()})
        if (!guidance.isEmpty())
            text += QLatin1Char('\n') + guidance;
    view_.showError(text);
    FocusControl = FocusOnEnd::None;
    finish(ExchangeOutcome::NotFound);
    return false;
}

bool TExchange::applyReplyAndFinish()
{
    logReply(ReplyBlock);
    parser_.ApplyReplyLog(log_.lines(), FocusControl);
    finish(ExchangeOutcome::Done);
    return false;
}

bool TExchange::applyModeListAndFinish()
{
    parser_.clearModes();
    clearReplyLog();
    return applyReplyAndFinish();
}

void TExchange::clearReplyLog()
{
    log_.clear();
    view_.clearReplyLog();
}

void TExchange::logReply(const QByteArray& replyBlock)
{
    if (const QStringList shown = log_.addBlock(replyBlock); !shown.isEmpty())
        view_.appendReplyLog(shown.join(QLatin1Char('\n')));
}

void TExchange::clearTestLog()
{
    testLog_.clear();
    view_.clearTestLog();
}

void TExchange::showTestOutput(const QByteArray& bytes)
{
    if (const QString text = testLog_.append(bytes); !text.isEmpty())
        view_.appendTestLog(text);
}

void TExchange::send(const QByteArray& bytes, State next, State timeout)
{
    device_.Write(bytes);
    sentMs_ = platform::clock().nowMs();
    replyOverran_ = false;
    NextState = next;
    TimeoutState = timeout;
    ExchangeState = State::Drain;
}

void TExchange::sendCommand(char letter, State next, State timeout)
{
    lastCommand_ = letter;
    send(identity_.commandPrefixes.value(PrefixIndex) + letter, next, timeout);
}

QString TExchange::notFoundGuidance() const
{
    if (replyOverran_)
        return QStringLiteral("The port kept sending without a complete reply: another device may be connected "
                              "to it, or another program may be sending on it.");
    // Each capability knows what its own missing reply may mean.
    if (lastCommand_ == protocol::command::SelfTest)
        return selfTestNotFoundGuidance();
    return searchNotFoundGuidance();
}

void TExchange::finish(ExchangeOutcome outcome)
{
    outcome_ = outcome;
    FinishExchange();
}

void TExchange::FinishExchange()
{
    device_.BeginConfig();
    device_.SetRts(true);
    device_.SetDtr(true);
    device_.EndConfig();
    device_.Close();
    device_.setErrorListener(std::move(lentListener_));

    RxText.clear();
    const FocusOnEnd focus = std::exchange(FocusControl, FocusOnEnd::None);
    showingTestOutput_ = false;
    TestLogPos = kFirstLinePos;
    running_ = false;
    view_.exchangeEnded(focus, !log_.isEmpty());
    // What a long reply or a port that kept sending took is not held on to.
    platform::returnFreedMemory();
}

} // namespace adapter
