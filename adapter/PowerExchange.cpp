// Switching the external power: the power command, then "1" or "0"; the
// answer's "PW:" line says what the adapter's switch now is.

#include "Exchange.h"

namespace adapter {

bool TExchange::startPowerSwitch(const PortChoice& port, bool on)
{
    if (isRunning())
        return false;
    powerOn_ = on;
    return StartExchange(port, State::PowerRequest, FocusOnEnd::PowerSwitch);
}

std::optional<bool> TExchange::powerStep()
{
    switch (ExchangeState) {
    case State::PowerRequest:
        sendCommand(protocol::command::Power, State::PowerValue, State::PowerValue);
        return true;
    case State::PowerValue:
        send(powerOn_ ? protocol::kPowerOn : protocol::kPowerOff, State::PowerDone, State::NotFound);
        return true;
    case State::PowerDone:
        return applyReplyAndFinish(); // the mode list stays: the reply carries only the power
    default:
        return std::nullopt;
    }
}

} // namespace adapter
