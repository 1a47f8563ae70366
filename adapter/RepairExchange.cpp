// The mode-file repair: the mode-file command, then the 80 bytes of the mode
// file as they are; the answer lists every mode anew.

#include "Exchange.h"

namespace adapter {

bool TExchange::startRepair(const PortChoice& port, const QByteArray& modeFile)
{
    if (isRunning())
        return false;
    modeFile_ = modeFile;
    return StartExchange(port, State::RepairRequest, FocusOnEnd::None);
}

std::optional<bool> TExchange::repairStep()
{
    switch (ExchangeState) {
    case State::RepairRequest:
        sendCommand(protocol::command::ModeFile, State::ModeFile, State::ModeFile);
        return true;
    case State::ModeFile:
        send(modeFile_, State::RepairDone, State::NotFound);
        return true;
    case State::RepairDone:
        return applyModeListAndFinish();
    default:
        return std::nullopt;
    }
}

} // namespace adapter
