#pragma once

#include "AdapterModel.h"
#include "ExchangeView.h"

#include <QByteArrayList>

#include <optional>

namespace adapter {

// Puts what the adapter's reply lines say into the adapter's model and
// before the view: the identity, the power switch and the voltage, and the
// mode list, whose active mode it marks. It numbers the mode rows in their
// order of arrival.
class TReplyParser {
public:
    TReplyParser(AdapterModel& adapter, ExchangeView& view);

    // Parses every line of the log, first to last; then marks the active
    // mode, so that it is matched against the complete list. A marked row is
    // focused when the exchange ends on the mode list.
    void ApplyReplyLog(const QByteArrayList& log, FocusOnEnd focus);
    // Applies one line; true when the line was recognised.
    bool ParseReplyLine(const QByteArray& line);
    // Marks the row that a "Selected Mode: " line names, clearing every other
    // mark. The text that names the active mode, when a row matched it.
    std::optional<QByteArray> ApplySelectedModeLine(const QByteArray& line, FocusOnEnd focus);

    // Empties the mode list; the next row is numbered "00" again.
    void clearModes();
    // The ID length of the last mode line parsed.
    int modeIdLength() const { return ModeIdLength; }

private:
    AdapterModel& adapter_;
    ExchangeView& view_;
    int ModeIdLength = 0;
    int modeCount_ = 0; // rows added since the list was emptied
};

} // namespace adapter
