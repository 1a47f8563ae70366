// The search: the identity cleared, then the probe tried at each line
// setting with each command prefix until the adapter answers; its status is
// asked for with the setting and prefix that worked.

#include "Exchange.h"

#include "serdev/SerDev.h"

namespace adapter {

bool TExchange::startSearch(const PortChoice& port)
{
    if (isRunning())
        return false;
    BaudIndex = -1;
    PrefixIndex = 0;
    untakenRates_.clear();
    return StartExchange(port, State::ClearIdentity, FocusOnEnd::ModeList);
}

std::optional<bool> TExchange::searchStep()
{
    switch (ExchangeState) {
    case State::ClearIdentity:
        clearIdentity();
        return true;
    case State::SearchTry:
        return searchTry();
    case State::ProbeAnswered:
        logReply(ReplyBlock);
        [[fallthrough]];
    case State::StatusRequest:
        sendCommand(protocol::command::Status, State::SearchDone, State::NotFound);
        return true;
    case State::SearchDone:
        return applyReplyAndFinish();
    default:
        return std::nullopt;
    }
}

void TExchange::clearIdentity()
{
    parser_.clearModes();
    adapter_.clearIdentity();
    view_.clearIdentity();
    clearTestLog();
    ExchangeState = State::SearchTry;
}

bool TExchange::searchTry()
{
    if (++BaudIndex == protocol::kSearchLineSettings.size()) {
        BaudIndex = 0;
        if (++PrefixIndex == identity_.commandPrefixes.size()) {
            ExchangeState = State::NotFound; // the message comes on the next tick
            return true;
        }
    }
    const QByteArray setting = protocol::kSearchLineSettings.value(BaudIndex);
    if (!device_.Configure(setting)) {
        // The port runs at some other rate: a probe sent now would reach the
        // adapter at a rate nobody asked for. The try is skipped.
        const std::uint32_t rate = setting.left(setting.indexOf(',')).toUInt();
        if (!untakenRates_.contains(rate))
            untakenRates_.append(rate);
        return true;
    }
    sendCommand(protocol::command::Identify, State::ProbeAnswered, State::SearchTry);
    return true;
}

QString TExchange::searchNotFoundGuidance() const
{
    switch (lastCommand_) {
    case protocol::command::Identify:
        if (leftInBootloader_.contains(device_.portName()))
            return QStringLiteral("An upload on this port was stopped or failed: the adapter may be waiting in its "
                                  "bootloader. An upload with \"Do not Search\" ticked brings it back.");
        return {};
    case protocol::command::Status:
        return QStringLiteral("The adapter answered the identity request, but not the status request.");
    default:
        return {};
    }
}

QString TExchange::untakenRatesGuidance() const
{
    if (untakenRates_.isEmpty())
        return {};
    QStringList rates;
    for (const std::uint32_t rate : untakenRates_)
        rates.append(QString::number(rate));
    return QStringLiteral("This port cannot run at %1 baud, so the adapter was not looked for at %2.")
        .arg(rates.join(QStringLiteral(" or ")),
             rates.size() == 1 ? QStringLiteral("that rate") : QStringLiteral("those rates"));
}

} // namespace adapter
