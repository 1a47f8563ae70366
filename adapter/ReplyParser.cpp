#include "ReplyParser.h"

#include "protocol/ReplyLines.h"

namespace adapter {

using protocol::ReplyField;

namespace {

// The identity field a line gives, if it gives one.
std::optional<IdentityField> identityField(ReplyField field)
{
    switch (field) {
    case ReplyField::ProductLine:
        return IdentityField::ProductLine;
    case ReplyField::Serial:
        return IdentityField::Serial;
    case ReplyField::Signature:
        return IdentityField::Signature;
    case ReplyField::Firmware:
        return IdentityField::Firmware;
    case ReplyField::Hardware:
        return IdentityField::Hardware;
    case ReplyField::Bootloader:
        return IdentityField::Bootloader;
    case ReplyField::None:
    case ReplyField::Mode:
    case ReplyField::Power:
    case ReplyField::Voltage:
        break;
    }
    return std::nullopt;
}

} // namespace

TReplyParser::TReplyParser(AdapterModel& adapter, ExchangeView& view)
    : adapter_(adapter)
    , view_(view)
{
}

void TReplyParser::ApplyReplyLog(const QByteArrayList& log, FocusOnEnd focus)
{
    for (const QByteArray& line : log)
        ParseReplyLine(line);
    // The active mode is kept as the last match names it, once: a reply
    // that names it many times costs one settings write.
    std::optional<QByteArray> activeMode;
    for (const QByteArray& line : log) {
        if (std::optional<QByteArray> named = ApplySelectedModeLine(line, focus))
            activeMode = std::move(named);
    }
    if (activeMode)
        view_.activeModeNamed(*activeMode);
}

bool TReplyParser::ParseReplyLine(const QByteArray& line)
{
    const protocol::ReplyLine reply = protocol::classifyReplyLine(line);
    if (const std::optional<IdentityField> field = identityField(reply.field)) {
        adapter_.setIdentity(*field, reply.value);
        view_.showIdentity(*field, reply.value);
        return true;
    }
    switch (reply.field) {
    case ReplyField::Mode: {
        ModeIdLength = static_cast<int>(reply.value.size());
        // Rows are numbered from 00 in their order of arrival.
        const QByteArray number = QByteArray::number(modeCount_++).rightJustified(2, '0');
        adapter_.addMode(number, reply.value, reply.description);
        view_.addMode(number, reply.value, reply.description);
        return true;
    }
    case ReplyField::Power: {
        const bool on = protocol::powerLineTicks(line);
        adapter_.setPower(on);
        view_.showPower(on);
        return true;
    }
    case ReplyField::Voltage: {
        const QByteArray volts = protocol::supplyVoltageText(reply.value);
        adapter_.setVoltage(volts);
        view_.showVoltage(volts);
        return true;
    }
    default:
        return false; // a line that says nothing
    }
}

std::optional<QByteArray> TReplyParser::ApplySelectedModeLine(const QByteArray& line, FocusOnEnd focus)
{
    const std::optional<QByteArray> named = protocol::selectedModeText(line);
    if (!named)
        return std::nullopt;
    // Read with the length of the last mode line's ID, whatever the others' lengths.
    const QByteArray id = named->left(ModeIdLength);
    const bool matched = adapter_.markActiveMode(id);
    view_.markActiveMode(id, focus == FocusOnEnd::ModeList);
    return matched ? named : std::nullopt;
}

void TReplyParser::clearModes()
{
    modeCount_ = 0;
    adapter_.clearModes();
    view_.clearModes();
}

} // namespace adapter
