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

} // namespace adapter
