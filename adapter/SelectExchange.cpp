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

} // namespace adapter
