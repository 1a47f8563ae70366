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
    return StartExchange(port, State::ClearIdentity, FocusOnEnd::ModeList);
}

void TExchange::clearIdentity()
{
    parser_.clearModes();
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
    device_.Configure(protocol::kSearchLineSettings.value(BaudIndex));
    sendCommand(protocol::command::Identify, State::ProbeAnswered, State::SearchTry);
    return true;
}

} // namespace adapter
