/*
 * Turns an exchange's view calls into command-line output through a PortOutput, as text, as JSON
 * events, or both. Boxes and device errors pass through a hold: while holding_ is set they queue
 * as closures, which releaseMessages later runs in order and dropMessages discards. From
 * setUploadProgressMaximum on, page reports update an UploadProgress that is shown as a progress
 * line or as uploadProgress events. exchangeEnded closes that course before it calls the ended
 * callback.
 */
#include "ConsoleView.h"

#include "VisibleText.h"

#include "platform/Clock.h"

#include <QJsonValue>

#include <utility>

namespace cli {

namespace {

QJsonObject event(const char* name)
{
    return QJsonObject{{QStringLiteral("event"), QString::fromLatin1(name)}};
}

QJsonValue orNull(const std::optional<std::int64_t>& value)
{
    // An unknown value is written as null rather than left out, so every uploadProgress event has
    // both fields.
    return value ? QJsonValue(static_cast<double>(*value)) : QJsonValue(QJsonValue::Null);
}

} // namespace

QString boxLine(const QString& title, const QString& text)
{
    const QString prefix = QStringLiteral("velmora: ");
    // For example ("Error...", "no answer") gives "velmora: no answer", and ("Upload", "done")
    // gives "velmora: Upload: done".
    if (title.isEmpty() || title == QLatin1String("Error..."))
        return prefix + text;
    return prefix + title + QStringLiteral(": ") + text;
}

ConsoleView::ConsoleView(PortOutput& output)
    : console_(output)
{
}

QString deviceErrorLine(const serdev::DeviceError& error)
{
    QString what;
    switch (error.operation) {
    case serdev::DeviceOperation::Open:
        what = QStringLiteral("cannot open");
        break;
    case serdev::DeviceOperation::Write:
        what = QStringLiteral("cannot write");
        break;
    case serdev::DeviceOperation::Read:
        what = QStringLiteral("cannot read");
        break;
    }
    // A lost port overrides the operation's word, whichever of the three failed.
    if (error.portLost)
        what = QStringLiteral("the port is gone");
    QString why = error.reason;
    // Newlines in the reason become spaces, which keeps the message on one line.
    why.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The driver's status is added only for a USB port with a nonzero code: code 4 gives " (D2XX
    // status 4)".
    if (error.portKind == serdev::kKindUsb && error.code != 0)
        why += QStringLiteral(" (D2XX status %1)").arg(static_cast<int>(error.code));
    if (error.holder)
        why += QStringLiteral(" (held by %1, process %2)")
                   .arg(QString::fromLocal8Bit(error.holder->program))
                   .arg(error.holder->pid);
    return QStringLiteral("velmora: %1: %2: %3")
        .arg(visibleLine(QString::fromLocal8Bit(error.port)), what, visibleLine(why));
}

void ConsoleView::releaseMessages()
{
    holding_ = false;
    // holding_ is cleared and the queue is taken out before any closure runs, so the messages come
    // out in the order shown and held_ ends empty.
    for (const std::function<void()>& write : std::exchange(held_, {}))
        write();
}

void ConsoleView::dropMessages()
{
    holding_ = false;
    held_.clear();
}

void ConsoleView::showDeviceError(const serdev::DeviceError& error)
{
    if (holding_) {
        // The closure copies the error but captures this, so the view must outlive a hold it has
        // not ended.
        held_.push_back([this, error] { writeDeviceError(error); });
        return;
    }
    writeDeviceError(error);
}

void ConsoleView::writeDeviceError(const serdev::DeviceError& error)
{
    console_.printError(deviceErrorLine(error));
    // The text line goes to standard error in both styles; JSON adds an event with the raw reason,
    // and with the code whatever the port's kind.
    if (!console_.json())
        return;
    QJsonObject failure = event("deviceError");
    failure.insert(QStringLiteral("port"), QString::fromLocal8Bit(error.port));
    failure.insert(QStringLiteral("code"), static_cast<double>(error.code));
    failure.insert(QStringLiteral("reason"), error.reason);
    failure.insert(QStringLiteral("portLost"), error.portLost);
    if (error.holder)
        failure.insert(QStringLiteral("heldBy"),
                       QJsonObject{{QStringLiteral("program"), QString::fromLocal8Bit(error.holder->program)},
                                   {QStringLiteral("pid"), static_cast<double>(error.holder->pid)}});
    console_.emitEvent(failure);
}

void ConsoleView::showBox(const QString& title, const QString& text)
{
    if (holding_) {
        held_.push_back([this, title, text] { writeBox(title, text); });
        return;
    }
    writeBox(title, text);
}

void ConsoleView::writeBox(const QString& title, const QString& text)
{
    console_.printError(boxLine(title, text));
    if (console_.json())
        console_.emitEvent(QJsonObject{
            {QStringLiteral("event"), QStringLiteral("message")},
            {QStringLiteral("title"), title},
            {QStringLiteral("text"), text},
        });
}

void ConsoleView::exchangeEnded(adapter::FocusOnEnd, bool)
{
    // The upload's progress line is left standing first, so that what follows on standard error
    // starts on a line of its own.
    console_.finishProgress();
    // Under -q the last non-empty upload status is said here once and then emptied, so a later
    // exchange does not repeat it.
    if (!lastUploadStatus_.isEmpty() && !console_.json())
        console_.printError(std::exchange(lastUploadStatus_, {}));
    progress_.reset();
    // Test output that stopped mid-line is ended with a newline, so that later results start on
    // their own line.
    if (!testOutputEndsLine_ && !console_.json()) {
        console_.print(QStringLiteral("\n"));
        testOutputEndsLine_ = true;
    }
    if (onExchangeEnded_)
        onExchangeEnded_();
}

void ConsoleView::clearModes()
{
    activeModeText_.clear();
}

void ConsoleView::activeModeNamed(const QByteArray& text)
{
    activeModeText_ = text;
}

void ConsoleView::appendTestLog(const QString& text)
{
    if (text.isEmpty())
        return;
    if (console_.json()) {
        console_.emitEvent(
            QJsonObject{{QStringLiteral("event"), QStringLiteral("testOutput")}, {QStringLiteral("text"), text}});
        return;
    }
    console_.print(visibleLines(text));
    testOutputEndsLine_ = text.endsWith(QLatin1Char('\n'));
}

void ConsoleView::showError(const QString& text)
{
    showBox(QStringLiteral("Error..."), text);
}

void ConsoleView::showEscapedError(std::exception_ptr error)
{
    QString what = QStringLiteral("an unknown error");
    try {
        // The error is rethrown only to read it: a std::exception gives its what(), and anything
        // else keeps the default words.
        std::rethrow_exception(error);
    } catch (const std::exception& escaped) {
        what = QString::fromUtf8(escaped.what());
    } catch (...) {
    }
    // For example, a std::runtime_error("x") is written "velmora: Internal error: x".
    showBox(QStringLiteral("Error..."), QStringLiteral("Internal error: %1").arg(what));
}

void ConsoleView::emitStatus(const QString& status)
{
    QJsonObject statusEvent = event("uploadStatus");
    statusEvent.insert(QStringLiteral("text"), status);
    console_.emitEvent(statusEvent);
}

void ConsoleView::showUploadStatus(const QString& status)
{
    if (status.isEmpty())
        return; // the status line emptied as the upload ends, before its last word
    // In JSON each status becomes an event; -q keeps only the latest, for exchangeEnded; otherwise
    // each is a line of standard error.
    if (console_.json())
        emitStatus(status);
    else if (console_.quiet())
        lastUploadStatus_ = status; // said as the upload ends: its last word is its result
    else
        console_.printError(status);
}

void ConsoleView::appendReplyLog(const QString& lines)
{
    for (const QString& line : lines.split(QLatin1Char('\n')))
        console_.printStep(QStringLiteral("velmora: reply: ") + visibleLine(line));
}

void ConsoleView::showPageStatus(const QString& status)
{
    // The progress line says as much for a person.
    if (console_.json())
        emitStatus(status);
}

void ConsoleView::setUploadProgressMaximum(std::int32_t pages)
{
    // The clock starts once the page count is known. The page size for the rate comes from the
    // setPageSize callback, or is 0 without one.
    pagesStartedMs_ = platform::clock().nowMs();
    progress_ = UploadProgress{0, pages, pageSize_ ? pageSize_() : 0, 0};
}

void ConsoleView::setUploadProgress(std::int32_t page)
{
    // Pages reported before a maximum is set, or after an exchange has ended, are ignored.
    if (!progress_)
        return;
    // The number of the page last taken, or the count once the end is taken.
    const std::int32_t done = std::min(page + 1, progress_->pageCount);
    // Repeats of a count are skipped except 0, which is shown each time: with 10 pages, page -1
    // gives 0, page 3 gives 4, and pages 9, 10 and later all give 10, said once.
    if (done == progress_->pagesDone && done > 0)
        return;
    progress_->pagesDone = done;
    progress_->elapsedMs = platform::clock().nowMs() - pagesStartedMs_;
    if (!console_.json()) {
        console_.showProgress(progressLine(*progress_));
        return;
    }
    QJsonObject progressEvent = event("uploadProgress");
    progressEvent.insert(QStringLiteral("pagesDone"), progress_->pagesDone);
    progressEvent.insert(QStringLiteral("pageCount"), progress_->pageCount);
    progressEvent.insert(QStringLiteral("percent"), progress_->percent());
    progressEvent.insert(QStringLiteral("bytesPerSecond"), orNull(progress_->bytesPerSecond()));
    progressEvent.insert(QStringLiteral("secondsLeft"), orNull(progress_->secondsLeft()));
    console_.emitEvent(progressEvent);
}

void ConsoleView::showUploadProgressText(const QString& format)
{
    // The share and the time left are the progress line's; a note is said once.
    if (format.isEmpty() || format.contains(QLatin1String("%p")) || format == lastNote_)
        return;
    // Only the latest note is remembered: the notes A, B, A are all said, while A, A says A once.
    lastNote_ = format;
    if (!console_.json()) {
        console_.printNote(QStringLiteral("velmora: ") + format);
        return;
    }
    QJsonObject note = event("note");
    note.insert(QStringLiteral("text"), format);
    console_.emitEvent(note);
}

void ConsoleView::showMessage(const QString& title, const QString& text, unsigned)
{
    showBox(title, text);
}

} // namespace cli
