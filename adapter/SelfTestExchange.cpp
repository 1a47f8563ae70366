// The self-test: its output is shown in the test log as it arrives, from the
// first line of its block on; the block is neither logged nor parsed.

#include "Exchange.h"

namespace adapter {

bool TExchange::startSelfTest(const PortChoice& port)
{
    if (isRunning())
        return false;
    clearTestLog();
    return StartExchange(port, State::TestRequest, FocusOnEnd::SelfTestRun);
}

std::optional<bool> TExchange::selfTestStep()
{
    switch (ExchangeState) {
    case State::TestRequest:
        sendCommand(protocol::command::SelfTest, State::TestDone, State::NotFound);
        showingTestOutput_ = true;
        return true;
    case State::TestDone:
        return finishSelfTest();
    default:
        return std::nullopt;
    }
}

void TExchange::CopyTestOutput(bool inBlock)
{
    if (!inBlock)
        return; // bytes before the block's start marker are never shown
    const qsizetype count = RxText.size() - TestLogPos + 1;
    if (count <= 0)
        return;
    showTestOutput(RxText.mid(TestLogPos - 1, count));
    TestLogPos += static_cast<std::int32_t>(count);
}

bool TExchange::finishSelfTest()
{
    // ReplyBlock holds the block from RxText position 3 on; what streamed in
    // before the block was complete is already shown, the empty line that
    // ends it never is.
    const qsizetype shown = TestLogPos - kFirstLinePos;
    if (shown < ReplyBlock.size())
        showTestOutput(ReplyBlock.mid(shown));
    finish(ExchangeOutcome::Done);
    return false;
}

QString TExchange::selfTestNotFoundGuidance() const
{
    return InBlock ? QStringLiteral("The self-test's report broke off before its end.") : QString();
}

bool TExchange::selfTestDidNotEnd() const
{
    return lastCommand_ == protocol::command::SelfTest && replyOverran_ && overranInBlock_;
}

bool TExchange::reportSelfTestNotEnded()
{
    // The adapter was found and is testing: the box says that, not that it is missing.
    view_.showError(QStringLiteral("The self-test of the %1 Adapter on Communication Port %2 did not end: its report "
                                   "went on past %3 KiB or %4 s, and was given up there.\n"
                                   "The adapter may still be testing; switch it off and on if it does not stop.")
                        .arg(QString::fromUtf8(identity_.productName), port_.shownAs)
                        .arg(kReplyByteLimit / 1024)
                        .arg(kReplyTimeLimitMs / 1000));
    FocusControl = FocusOnEnd::None;
    finish(ExchangeOutcome::Unfinished);
    return false;
}

} // namespace adapter
