/*
 * Simulates the command side of an adapter described by an AdapterProfile. Bytes come in through
 * receive, and replies are queued with the time they fall due; takeSent hands them out once due,
 * and nextSendMs tells when to call it next. awaiting_ decides whether input is searched for a
 * prefix and command letter or read as the data a command asked for, and obey acts on each letter.
 * While a bootloader exists it takes all traffic. Once it finishes, the core keeps its upload,
 * applies the profile's after-upload changes and answers commands again.
 */
#include "AdapterCore.h"

#include "SampleFiles.h"

#include <algorithm>

namespace sim {

namespace {

const QByteArray kLineEnd = "\r\n";

} // namespace

AdapterCore::AdapterCore(AdapterProfile profile)
    : profile_(std::move(profile))
{
    // A profile that starts in the bootloader creates it at time zero, so no command is answered
    // until an upload finishes.
    if (profile_.startsInBootloader)
        bootloader_.emplace(profile_.bootloader, std::int64_t{0});
}

QByteArray AdapterCore::receive(const QByteArray& bytes, const LineSetting& line, std::int64_t nowMs)
{
    if (bootloader_) {
        if (line == kBootloaderLine)
            bootloader_->receive(bytes, nowMs);
        return takeSent(nowMs);
    }
    // Bytes at another line setting cannot be commands. They and any partial input are dropped,
    // and a pending data request is abandoned.
    if (line != profile_.line) {
        pending_.clear();
        awaiting_ = Awaiting::Command;
        return takeSent(nowMs);
    }
    pending_ += bytes;
    // A handler returns false when it needs more bytes, which ends the loop. A handler that only
    // changes awaiting_ returns true, so the same bytes are tried again in the new state.
    for (bool progress = true; progress && !pending_.isEmpty();) {
        switch (awaiting_) {
        case Awaiting::Command:
            progress = takeCommand(nowMs);
            break;
        case Awaiting::ModeId:
            progress = takeModeId(nowMs);
            break;
        case Awaiting::PowerValue:
            progress = takePowerValue(nowMs);
            break;
        case Awaiting::ModeFile:
            progress = takeModeFile(nowMs);
            break;
        }
    }
    if (awaiting_ == Awaiting::Command) {
        // Keep only what could still grow into a command.
        const qsizetype keep = longestPrefix();
        // With a longest prefix of 3 bytes and 10 bytes left, the first 7 go, so a prefix split
        // across two calls still matches.
        if (pending_.size() > keep)
            pending_.remove(0, pending_.size() - keep);
    }
    return takeSent(nowMs);
}

QByteArray AdapterCore::takeSent(std::int64_t nowMs)
{
    // Endless self-test lines are queued first, so those due by nowMs leave in this same call.
    continueEndlessSelfTest(nowMs);
    QByteArray sent;
    while (!outbox_.empty() && outbox_.front().atMs <= nowMs) {
        sent += outbox_.front().bytes;
        outbox_.pop_front();
    }
    if (bootloader_) {
        sent += bootloader_->takeSent(nowMs);
        if (bootloader_->finished()) {
            // The new firmware starts and answers commands again.
            lastUpload_ = bootloader_->received();
            bootloader_.reset();
            runNewFirmware();
            pending_.clear();
            awaiting_ = Awaiting::Command;
        }
    }
    return sent;
}

void AdapterCore::runNewFirmware()
{
    // With no prefixes nothing is recognised any more, and since longestPrefix then returns 0,
    // receive drops every byte.
    if (profile_.silentAfterUpload)
        profile_.prefixes.clear();
    if (profile_.versionAfterUpload.isEmpty())
        return;
    for (QByteArray& line : profile_.identityLines)
        if (line.startsWith("Version "))
            line = "Version " + profile_.versionAfterUpload;
}

std::optional<std::int64_t> AdapterCore::nextSendMs() const
{
    std::optional<std::int64_t> next;
    if (!outbox_.empty())
        next = outbox_.front().atMs;
    if (bootloader_)
        if (const std::optional<std::int64_t> own = bootloader_->nextSendMs(); own && (!next || *own < *next))
            next = own;
    return next;
}

std::optional<ReceivedUpload> AdapterCore::upload() const
{
    if (bootloader_)
        return bootloader_->received();
    return lastUpload_;
}

bool AdapterCore::takeCommand(std::int64_t nowMs)
{
    // The earliest complete command wins; a prefix needs its letter to count.
    qsizetype commandAt = -1;
    qsizetype letterAt = -1;
    for (const QByteArray& prefix : profile_.prefixes) {
        const qsizetype at = pending_.indexOf(prefix);
        // A prefix counts only when a byte follows it. A two-byte prefix at index 3 of six pending
        // bytes takes index 5 as its letter; at index 4 it would wait for more input.
        if (at >= 0 && at + prefix.size() < pending_.size() && (commandAt < 0 || at < commandAt)) {
            commandAt = at;
            letterAt = at + prefix.size();
        }
    }
    if (commandAt < 0)
        return false;
    const char letter = pending_[letterAt];
    // Noise before the prefix is dropped along with it. The letter is recorded in heard_ even when
    // obey ignores it.
    pending_.remove(0, letterAt + 1);
    heard_ += letter;
    obey(letter, nowMs);
    return true;
}

bool AdapterCore::takeModeId(std::int64_t nowMs)
{
    for (const Mode& mode : profile_.modes) {
        if (pending_.startsWith(mode.id)) {
            pending_.remove(0, mode.id.size());
            profile_.activeMode = mode.id;
            awaiting_ = Awaiting::Command;
            send(statusLines(), nowMs);
            return true;
        }
    }
    // Bytes that are still the start of some mode ID wait for more. Only when no ID can match does
    // the state fall back to commands, with the bytes left in place.
    const bool couldStillMatch = std::any_of(profile_.modes.begin(), profile_.modes.end(),
                                             [this](const Mode& mode) { return mode.id.startsWith(pending_); });
    if (couldStillMatch)
        return false;
    awaiting_ = Awaiting::Command; // no mode of ours: the bytes are taken as commands
    return true;
}

bool AdapterCore::takePowerValue(std::int64_t nowMs)
{
    const char value = pending_[0];
    awaiting_ = Awaiting::Command;
    if (value != '1' && value != '0')
        return true; // not a power value: the bytes are taken as commands
    pending_.remove(0, 1);
    // When the profile's power does not switch, the value is still consumed and the unchanged
    // power lines are sent.
    if (profile_.powerSwitches)
        profile_.externalPower = value == '1';
    send(powerLines(), nowMs);
    return true;
}

bool AdapterCore::takeModeFile(std::int64_t nowMs)
{
    if (pending_.size() < kModeFileSize)
        return false;
    modeFile_ = pending_.left(kModeFileSize);
    pending_.remove(0, kModeFileSize);
    awaiting_ = Awaiting::Command;
    // A mode the file describes is added, or replaces the one with its ID.
    if (const std::optional<Mode> mode = modeOfFile(modeFile_)) {
        const auto same = std::find_if(profile_.modes.begin(), profile_.modes.end(),
                                       [&](const Mode& known) { return known.id == mode->id; });
        if (same != profile_.modes.end())
            *same = *mode;
        else
            profile_.modes.append(*mode);
    }
    send(statusLines(), nowMs);
    return true;
}

void AdapterCore::obey(char letter, std::int64_t nowMs)
{
    endlessLineDueMs_.reset(); // a new command ends a test that would not end by itself
    switch (letter) {
    case 'I':
        send(QByteArrayList{profile_.productLine} + profile_.identityLines, nowMs);
        break;
    case 'S':
        if (profile_.answersStatus)
            send(statusLines(), nowMs);
        break;
    case 'M':
        if (!profile_.modes.isEmpty())
            awaitData(Awaiting::ModeId, "Mode?", nowMs);
        break;
    case 'P':
        if (profile_.externalPower)
            awaitData(Awaiting::PowerValue, "Power?", nowMs);
        break;
    case 'T':
        startSelfTest(nowMs);
        break;
    case 'E':
        awaitData(Awaiting::ModeFile, "Mode file?", nowMs);
        break;
    case 'U':
        send({profile_.productLine, "Update: starting the bootloader"}, nowMs);
        // Clearing the input means nothing after 'U' is read as a command.
        bootloader_.emplace(profile_.bootloader, nowMs);
        pending_.clear();
        break;
    default:
        break;
    }
}

void AdapterCore::awaitData(Awaiting data, const QByteArray& prompt, std::int64_t nowMs)
{
    awaiting_ = data;
    if (profile_.promptsForData)
        send({profile_.productLine, prompt}, nowMs);
}

void AdapterCore::startSelfTest(std::int64_t nowMs)
{
    const QByteArrayList& lines = profile_.selfTestLines;
    if (lines.isEmpty())
        return;
    // The block opens at once; the test then reports one line at a time.
    outbox_.push_back({nowMs, profile_.noiseBeforeBlock + kLineEnd + profile_.productLine + kLineEnd});
    // A negative stop count means all lines. Only the last line of the full list carries the
    // closing empty line, so a test cut short never closes its block.
    const qsizetype sent = profile_.selfTestStopsAfter < 0
                               ? lines.size()
                               : std::min<qsizetype>(profile_.selfTestStopsAfter, lines.size());
    // An endless test queues nothing here; continueEndlessSelfTest emits its lines as time passes,
    // cycling through the list.
    if (profile_.selfTestEndless) {
        endlessLineDueMs_ = nowMs + profile_.selfTestLineGapMs;
        endlessLine_ = 0;
        return;
    }
    std::int64_t at = nowMs;
    for (qsizetype i = 0; i < sent; ++i) {
        // With a gap of 100 and nowMs 1000, the lines fall due at 1100, 1200 and so on.
        at += profile_.selfTestLineGapMs;
        const bool last = i + 1 == lines.size();
        outbox_.push_back({at, lines[i] + kLineEnd + (last ? kLineEnd : QByteArray())});
    }
}

void AdapterCore::continueEndlessSelfTest(std::int64_t nowMs)
{
    // A few lines a call at most: the line carries them slower than they come.
    constexpr int kLinesPerCall = 64;
    const QByteArrayList& lines = profile_.selfTestLines;
    for (int made = 0; endlessLineDueMs_ && *endlessLineDueMs_ <= nowMs && made < kLinesPerCall; ++made) {
        // The block's closing empty line never comes.
        outbox_.push_back({*endlessLineDueMs_, lines[endlessLine_ % lines.size()] + kLineEnd});
        ++endlessLine_;
        *endlessLineDueMs_ += std::max(profile_.selfTestLineGapMs, 1);
    }
}

void AdapterCore::send(const QByteArrayList& lines, std::int64_t atMs)
{
    // Replies leave in order: one sent now still follows what is scheduled before it.
    const std::int64_t at = outbox_.empty() ? atMs : std::max(atMs, outbox_.back().atMs);
    outbox_.push_back({at, profile_.noiseBeforeBlock + kLineEnd + lines.join(kLineEnd) + kLineEnd + kLineEnd});
}

QByteArrayList AdapterCore::statusLines() const
{
    QByteArrayList lines = powerLines();
    QByteArray activeDescription;
    for (const Mode& mode : profile_.modes) {
        lines += mode.id + " - " + mode.description;
        if (mode.id == profile_.activeMode)
            activeDescription = " - " + mode.description;
    }
    if (!profile_.activeMode.isEmpty())
        lines += "Selected Mode: " + profile_.activeMode + activeDescription;
    return lines;
}

QByteArrayList AdapterCore::powerLines() const
{
    QByteArrayList lines{profile_.productLine};
    // A PW line appears only when the profile has an external power state at all.
    if (profile_.externalPower)
        lines += *profile_.externalPower ? QByteArray("PW:On") : QByteArray("PW:Off");
    if (!profile_.supplyReading.isEmpty())
        lines += "UP:" + profile_.supplyReading;
    return lines;
}

qsizetype AdapterCore::longestPrefix() const
{
    qsizetype longest = 0;
    for (const QByteArray& prefix : profile_.prefixes)
        longest = std::max(longest, prefix.size());
    return longest;
}

} // namespace sim
