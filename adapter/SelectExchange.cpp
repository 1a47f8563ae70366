// The mode selection: the select command, then the chosen mode's ID as it
// came from the adapter; the answer lists the modes anew, the new active
// mode marked.

#include "Exchange.h"

namespace adapter {

bool TExchange::startSelection(const PortChoice& port, const QByteArray& modeId)
{
    if (isRunning())
        return false;
    modeId_ = modeId;
    return StartExchange(port, State::SelectRequest, FocusOnEnd::ModeList);
}

std::optional<bool> TExchange::selectionStep()
{
    switch (ExchangeState) {
    case State::SelectRequest:
        sendCommand(protocol::command::SelectMode, State::ModeId, State::ModeId);
        return true;
    case State::ModeId:
        // The ID goes back as the adapter spelled it.
        send(modeId_, State::SelectionDone, State::NotFound);
        return true;
    case State::SelectionDone:
        return applyModeListAndFinish();
    default:
        return std::nullopt;
    }
}

} // namespace adapter
