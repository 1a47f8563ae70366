#pragma once

#include "AdapterModel.h"
#include "ExchangeState.h"
#include "ExchangeView.h"
#include "ReplyLog.h"
#include "ReplyParser.h"
#include "TestLog.h"
#include "platform/Timer.h"
#include "protocol/ExchangeTables.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace fwupdate {
class TFWUpdate;
}

namespace serdev {
class TSerDev;
}

namespace adapter {

// The port an exchange talks on: its name for the device, and how the user
// knows it (the port list's text), which the messages name.
struct PortChoice {
    QByteArray name;
    QString shownAs;
};

// What the exchange takes from the program's identity.
struct ExchangeIdentity {
    QByteArray productName;         // names the adapter in the not-found message
    QByteArrayList commandPrefixes; // tried in this order by a search
};

// How an upload begins: after the update command, which sends a found
// adapter into its bootloader, or at once, to an adapter that sits there.
enum class UploadStart { AfterUpdateCommand, AtOnce };

// How the last exchange ended, for a front end that reports more than what
// the view was shown: a command line's exit status.
enum class ExchangeOutcome {
    None,       // no exchange has ended yet
    Done,       // the exchange did what it was started for
    PortFailed, // the port did not open, or vanished under the exchange
    NotFound,   // the adapter did not answer
    UploadFailed,
    Unfinished, // the adapter answered, but its reply went on without end (a self-test that did not end)
    Cancelled,  // the upload was cancelled, or the exchange abandoned
    Failed,     // an error escaped a step
};

// One conversation with the adapter at a time, from the operation that
// starts it to FinishExchange, driven by a 10 ms tick on the user-interface
// thread. Each tick first takes in what the device has received, then runs
// one step. What it finds and does shows through its view.
//
// The exchanges: the search, the mode selection, switching the external
// power, the self-test, the firmware update (the update command, or none,
// then the upload, which reads the port on its own until it ends) and the
// mode-file repair. An operation that would start one while another runs is
// refused, so that the port is never reopened under a running one. Later
// exchanges use the line setting and command prefix that the last search found.
class TExchange {
public:
    static constexpr int kTickMs = 10;
    // Ticks without received bytes before an awaited reply is given up.
    static constexpr int kReplyTicks = 20;
    // How long a step waits for the transmit queue to drain before it goes on.
    static constexpr int kDrainLimitMs = 1000;
    // The position in RxText of the first byte of a block's first line.
    static constexpr std::int32_t kFirstLinePos = 3;
    // A port that keeps sending restarts the countdown with every byte, so a
    // reply is bounded apart from it: it may take this many bytes and this
    // long from its command on. Until a start marker shows, the bytes are not
    // the adapter's, and they may hold the wait for a shorter time. A wait
    // that goes past a bound counts as unanswered.
    static constexpr qsizetype kReplyByteLimit = 256 * 1024;
    static constexpr int kReplyTimeLimitMs = 30000;
    static constexpr int kMarkerTimeLimitMs = 2000;

    TExchange(serdev::TSerDev& device, fwupdate::TFWUpdate& upload, ExchangeView& view, ExchangeIdentity identity);
    ~TExchange();
    TExchange(const TExchange&) = delete;
    TExchange& operator=(const TExchange&) = delete;

    // Each operation starts its exchange on `port` unless one runs; true when
    // it runs (a port that does not open ends it at once, its failure shown by the view).
    //
    // Finds the adapter, trying each line setting with each command prefix,
    // then asks for its status.
    bool startSearch(const PortChoice& port);
    // Makes the mode with `modeId` (as the adapter spelled it) the active one.
    bool startSelection(const PortChoice& port, const QByteArray& modeId);
    // Switches the external power on or off.
    bool startPowerSwitch(const PortChoice& port, bool on);
    // Runs the self-test; its output shows as it arrives.
    bool startSelfTest(const PortChoice& port);
    // Uploads the image that the upload has loaded and checked (refused
    // without one, before anything is sent), waiting for the bootloader's
    // prompt first when `waitForPrompt`.
    bool startUpload(const PortChoice& port, UploadStart start, bool waitForPrompt);
    // Writes a mode file, `modeFile` being its contents.
    bool startRepair(const PortChoice& port, const QByteArray& modeFile);
    // Cancels a running upload; the exchange then ends. A repair runs to its end.
    void cancel();
    // Ends the running exchange at once, whatever it is doing: an upload is
    // cancelled, any other exchange stops between two steps. The port is
    // closed with its lines raised, as at every end. For a program that is
    // told to stop and must not leave the port held.
    void abandon();

    // From a successful start until FinishExchange.
    bool isRunning() const { return running_; }
    // How the last exchange ended.
    ExchangeOutcome outcome() const { return outcome_; }
    // Whether an update sent the adapter on `port` into its bootloader and no
    // upload has ended well there since: it waits there, answering no search.
    bool leftInBootloader(const QByteArray& port) const { return leftInBootloader_.contains(port); }

    // What the last search found, and what the exchange holds.
    std::int32_t baudIndex() const { return BaudIndex; }
    std::int32_t prefixIndex() const { return PrefixIndex; }
    const QByteArray& received() const { return RxText; }
    const ReplyLog& replyLog() const { return log_; }
    const TestLog& testLog() const { return testLog_; }
    TReplyParser& parser() { return parser_; }
    // The adapter as the last exchange left it.
    const AdapterModel& adapter() const { return adapter_; }

private:
    using State = adapter::ExchangeState;

    // Common to every operation: opens the port and begins ticking.
    bool StartExchange(const PortChoice& port, State first, FocusOnEnd focus);
    void tmrSearchTimer();
    // One step; true to go on ticking.
    bool StepExchange();
    // The steps of the current state, if it is one of theirs; true to go on ticking.
    std::optional<bool> sharedStep();
    std::optional<bool> searchStep();
    std::optional<bool> selectionStep();
    std::optional<bool> powerStep();
    std::optional<bool> selfTestStep();
    std::optional<bool> updateStep();
    std::optional<bool> repairStep();
    bool ReceiveAvailable(int count);
    bool FrameReply();
    void RestartReplyCountdown();
    bool ReplyCountdownExpired();
    // Shows the part of the test output received since the last call, once
    // the block's start marker has been seen (`inBlock`).
    void CopyTestOutput(bool inBlock);
    void FinishExchange();
    // Ends the exchange with `outcome`.
    void finish(ExchangeOutcome outcome);

    // Writes `bytes`, then waits in the drain and reply states.
    void send(const QByteArray& bytes, State next, State timeout);
    void sendCommand(char letter, State next, State timeout);
    bool prepare();
    bool drain();
    void awaitReply();
    // Whether the awaited reply has gone past its bounds in bytes or time.
    bool replyOverran() const;
    // Forgets what has been received, with the block and the test output in it.
    void dropReceived();
    bool notFound();
    // Adds the reply block to the log, applies the whole log and ends.
    bool applyReplyAndFinish();
    // The same for an answer that lists every mode anew: the old list and log go first.
    bool applyModeListAndFinish();
    // The reply log, kept and shown.
    void clearReplyLog();
    void logReply(const QByteArray& replyBlock);
    // The test log, kept and shown.
    void clearTestLog();
    void showTestOutput(const QByteArray& bytes);

    // The search.
    void clearIdentity();
    bool searchTry();
    // The self-test.
    bool finishSelfTest();
    // Whether the reply given up past its bounds was the self-test's report,
    // which the adapter had begun and never ended.
    bool selfTestDidNotEnd() const;
    bool reportSelfTestNotEnded();
    // The firmware update.
    bool handOverToUpload();
    bool waitForUpload();
    // How the upload that has just ended went.
    ExchangeOutcome uploadOutcome();

    // The second line of the not-found box: which reply was missing, or why
    // the adapter may not answer at all.
    QString notFoundGuidance() const;
    // The second line of the not-found box when some of the search's rates did not take.
    QString untakenRatesGuidance() const;
    // What a missing reply to the search's requests may mean.
    QString searchNotFoundGuidance() const;
    // What a missing end of the self-test's report means.
    QString selfTestNotFoundGuidance() const;

    serdev::TSerDev& device_;
    fwupdate::TFWUpdate& upload_;
    // Whoever was told of the device's failures before this exchange took the port.
    std::function<void(const serdev::DeviceError&)> lentListener_;
    ExchangeView& view_;
    const ExchangeIdentity identity_;
    ReplyLog log_;
    TestLog testLog_;
    AdapterModel adapter_;
    TReplyParser parser_;

    State ExchangeState = State::None;
    State NextState = State::None;
    State TimeoutState = State::None;
    std::int32_t BaudIndex = 0;
    std::int32_t PrefixIndex = 0;
    std::int32_t ReplyCountdown = 0;
    FocusOnEnd FocusControl = FocusOnEnd::None;
    QByteArray RxText;
    QByteArray ReplyBlock;
    bool InBlock = false;
    // How far the open block in RxText has been searched for its end.
    qsizetype EndScannedTo = 0;
    bool PollReceive = false;
    // Whether the test output is shown as it arrives: from the self-test's command on.
    bool showingTestOutput_ = false;
    // 1-based position in RxText of the next byte to show in the test log.
    std::int32_t TestLogPos = kFirstLinePos;
    std::unique_ptr<platform::Timer> tmrSearch;

    // The port of the running exchange, and what its operation sends in its data step.
    PortChoice port_;
    QByteArray modeId_;
    bool powerOn_ = false;
    QByteArray modeFile_;
    bool waitForPrompt_ = false;

    // When the last command or data step was sent (the drain and the reply
    // bounds count from then), and whether the wait for its reply was given
    // up because the port went on sending past the bounds.
    std::int64_t sentMs_ = 0;
    bool replyOverran_ = false;
    bool overranInBlock_ = false; // the reply had begun when it was given up
    bool running_ = false;
    ExchangeOutcome outcome_ = ExchangeOutcome::None;
    char lastCommand_ = 0;
    // The rates this search could not set the port to, in the order met; no
    // probe went out at them.
    QList<std::uint32_t> untakenRates_;
    // Ports whose adapter was sent into its bootloader by an upload that has
    // not ended well since: it answers no search until an upload does.
    QSet<QByteArray> leftInBootloader_;
};

} // namespace adapter
