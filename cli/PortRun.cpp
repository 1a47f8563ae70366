/*
 * Runs one command on one port, owning the device, upload, view and exchange it needs and chaining
 * exchanges through continuations. runExchange starts an exchange and keeps its continuation in
 * then_; when the view reports the exchange's end, exchangeEnded queues a call on the event loop
 * that hands over the outcome. start picks the command. Most commands first search for the
 * adapter, which searched_ remembers so that a probe's search is not repeated, and then start
 * their own exchange. Each command ends through finish, which passes the exit code to the
 * session's callback from the event loop, while stop turns Ctrl-C into a cancel, a warning or an
 * abandonment, depending on what runs.
 */
#include "PortRun.h"

#include "AdapterReport.h"
#include "TraceLines.h"
#include "VisibleText.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "protocol/Windows1251.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QMetaObject>

namespace cli {

using adapter::ExchangeOutcome;

// Every outcome but None and Failed has its own code; those two, like any value outside the
// switch, give InternalError.
ExitCode exitCodeOf(ExchangeOutcome outcome)
{
    switch (outcome) {
    case ExchangeOutcome::Done:
        return ExitCode::Done;
    case ExchangeOutcome::PortFailed:
        return ExitCode::PortError;
    case ExchangeOutcome::NotFound:
        return ExitCode::NotFound;
    case ExchangeOutcome::UploadFailed:
    case ExchangeOutcome::Unfinished:
        return ExitCode::WorkFailed;
    case ExchangeOutcome::Cancelled:
        return ExitCode::Cancelled;
    case ExchangeOutcome::None:
    case ExchangeOutcome::Failed:
        break;
    }
    return ExitCode::InternalError;
}

PortRun::PortRun(const Invocation& invocation, PortOutput& output, const adapter::ProgramIdentity& identity,
                 adapter::PortChoice port)
    : invocation_(invocation)
    , output_(output)
    , view_(output)
    // A failed pass over the COM ports is written as the window's box is
    // shown, on the main thread; the enumeration thread waits for it.
    , device_(nullptr, serdev::watchedSystemSerialPorts(),
              [](std::stop_token stop) {
                  platform::showMessageBox(nullptr, QStringLiteral("Error..."),
                                           QStringLiteral("Error reading COM-List"), platform::kBoxIconInformation,
                                           stop);
              })
    , upload_(view_)
    , exchange_(device_, upload_, view_, identity.exchangeIdentity())
    , port_(std::move(port))
    , startedMs_(platform::clock().nowMs())
{
    // The view's end-of-exchange hook is what moves then_ along.
    view_.setOnExchangeEnded([this] { exchangeEnded(); });
    // With tracing asked for, the bytes in each direction become lines on standard error, timed
    // from the run's start.
    if (invocation_.trace) {
        device_.setTraceListener(
            [this](serdev::TSerDev::Direction direction, const QByteArray& bytes, const QByteArray& lineSetting) {
                for (const QString& line :
                     traceLines(platform::clock().nowMs() - startedMs_, direction, bytes, lineSetting))
                    output_.printError(line);
            });
    }
    view_.setPageSize([this] { return upload_.pageSize(); });
}

PortRun::~PortRun()
{
    // Abandons the exchange before the run's members are destroyed, which happens after this body.
    exchange_.abandon();
}

std::int64_t PortRun::elapsedMs() const
{
    return platform::clock().nowMs() - startedMs_;
}

QString PortRun::serialNumber() const
{
    return protocol::fromWindows1251(exchange_.adapter().field(adapter::IdentityField::Serial));
}

QString PortRun::whyNotFound() const
{
    // The device's last failure, flattened to one line, or else "no answer"; it ends the
    // not-verified message.
    if (const std::optional<serdev::DeviceError>& failure = device_.lastFailure())
        return QString(failure->reason).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("no answer");
}

void PortRun::runExchange(const std::function<bool()>& begin, Then then)
{
    // After a stop request no exchange starts: the continuation gets Cancelled at once.
    if (stopRequested_) {
        then(ExchangeOutcome::Cancelled);
        return;
    }
    if (!begin()) {
        then(exchange_.outcome()); // a start that fails has ended its exchange, saying how
        return;
    }
    // Kept only for an exchange that started; exchangeEnded hands it the outcome.
    then_ = std::move(then);
}

void PortRun::exchangeEnded()
{
    // The exchange is still unwinding from its last step: the next one
    // starts from the event loop, once it has.
    QMetaObject::invokeMethod(
        &context_,
        [this] {
            // Nothing is done if an exchange is running again by then or if no continuation waits.
            if (exchange_.isRunning() || !then_)
                return;
            // then_ is emptied before the call, so a continuation that starts another exchange can
            // store its own.
            std::exchange(then_, {})(exchange_.outcome());
        },
        Qt::QueuedConnection);
}

void PortRun::finish(ExitCode code)
{
    // Without a callback, before start or after it has been called, nothing is reported.
    if (!finished_)
        return;
    // Told from the event loop, so that the session may end this run at once.
    QMetaObject::invokeMethod(
        &context_, [this, code] { std::exchange(finished_, {})(code); }, Qt::QueuedConnection);
}

void PortRun::stop(int requests)
{
    // Kept even when nothing runs, so that the next runExchange answers Cancelled.
    stopRequested_ = true;
    if (!exchange_.isRunning())
        return; // the next step sees the request
    // A first request during a repair only warns; a second goes on to abandon it.
    if (requests == 1 && repairRunning_) {
        output_.printError(QStringLiteral("velmora: the mode file is being written and ends in a moment; "
                                          "a second Ctrl-C abandons it"));
        return;
    }
    // A first request during an upload cancels it, so the upload ends its own way; anything else,
    // or a second request, abandons the exchange.
    if (requests == 1 && upload_.IsBusy()) {
        exchange_.cancel(); // as Stop: the exchange ends with the upload
        return;
    }
    exchange_.abandon();
}

void PortRun::findAdapter(Then then)
{
    output_.printStep(QStringLiteral("velmora: looking for the adapter on %1").arg(visibleLine(port_.shownAs)));
    runExchange([this] { return exchange_.startSearch(port_); },
                [this, then = std::move(then)](ExchangeOutcome outcome) {
                    // Only a Done search counts; after any other outcome a later search tries
                    // again.
                    searched_ = outcome == ExchangeOutcome::Done;
                    if (searched_)
                        output_.printStep(
                            QStringLiteral("velmora: the adapter answered at %1 baud").arg(device_.GetBaudRate()));
                    then(outcome);
                });
}

void PortRun::probe(std::function<void(ExitCode)> searched)
{
    // Messages are held while the port is tried and are dropped unless the adapter answered, so
    // ports without one stay silent; the caller gets the code, not finish.
    view_.holdMessages();
    findAdapter([this, searched = std::move(searched)](ExchangeOutcome outcome) {
        if (searched_)
            view_.releaseMessages();
        else
            view_.dropMessages();
        searched(exitCodeOf(outcome));
    });
}

void PortRun::search(std::function<void()> then)
{
    // A probe that already found the adapter spares a second search.
    if (searched_) {
        then();
        return;
    }
    findAdapter([this, then = std::move(then)](ExchangeOutcome outcome) {
        // A failed search ends the run with its mapped code.
        if (outcome != ExchangeOutcome::Done)
            return finish(exitCodeOf(outcome));
        then();
    });
}

void PortRun::start(const Work& work, std::function<void(ExitCode)> finished)
{
    // Stored first, so that even the InternalError path below reports.
    finished_ = std::move(finished);
    switch (invocation_.command) {
    case Command::Identify:
        return identify();
    case Command::Select:
        return select();
    case Command::Power:
        return power();
    case Command::SelfTest:
        return selfTest();
    case Command::Upload:
        return upload(*work.image);
    case Command::Repair:
        return repair(work.modeFile);
    // Listing ports is no work on one port, so it ends here as InternalError.
    case Command::Ports:
        break;
    }
    finish(ExitCode::InternalError);
}

void PortRun::unable(const QString& why)
{
    output_.printError(QStringLiteral("velmora: ") + why);
    finish(ExitCode::Unable);
}

bool PortRun::foundAdapterGaveItsSerialNumber()
{
    // Goes by adapter().found(); when that is false, the run ends as Unable.
    if (exchange_.adapter().found())
        return true;
    unable(QStringLiteral("the adapter answered without its serial number, so it cannot be updated or "
                          "repaired: it may be another device"));
    return false;
}

void PortRun::printReport()
{
    // JSON gets the whole report as one "adapter" event; text gets the identity and the mode list
    // on standard output.
    if (output_.json()) {
        QJsonObject event = reportJson(exchange_.adapter());
        event.insert(QStringLiteral("event"), QStringLiteral("adapter"));
        output_.emitEvent(event);
        return;
    }
    output_.print(identityText(exchange_.adapter()) + modeListText(exchange_.adapter()));
}

void PortRun::identify()
{
    search([this] {
        printReport();
        finish(ExitCode::Done);
    });
}

void PortRun::select()
{
    search([this] {
        // Several modes may share the ID; the last of them is the one selected and checked.
        const std::vector<const adapter::ModeRow*> rows = modesWithId(exchange_.adapter(), invocation_.modeId);
        if (rows.empty())
            return unable(QStringLiteral("the adapter has no mode with the ID \"%1\"").arg(invocation_.modeId));
        const auto selected = [this](ExchangeOutcome outcome) {
            if (outcome != ExchangeOutcome::Done)
                return finish(exitCodeOf(outcome));
            const std::vector<const adapter::ModeRow*> now = modesWithId(exchange_.adapter(), invocation_.modeId);
            // Checked again after the exchange, on the adapter's new mode list: the last mode with
            // the ID must now be active.
            if (now.empty() || !now.back()->active)
                return unable(
                    QStringLiteral("the adapter did not make the mode \"%1\" active").arg(invocation_.modeId));
            if (output_.json())
                printReport();
            else
                output_.print(QStringLiteral("Active mode: %1\n")
                                  .arg(visibleLine(protocol::fromWindows1251(view_.activeModeText()))));
            finish(ExitCode::Done);
        };
        // A mode that is already active needs no exchange and is reported at once.
        if (rows.back()->active)
            return selected(ExchangeOutcome::Done);
        const QByteArray id = rows.back()->id; // as the adapter spells it
        runExchange([this, id] { return exchange_.startSelection(port_, id); }, selected);
    });
}

void PortRun::power()
{
    search([this] {
        // The switch is tried only on an adapter that reports one.
        if (!exchange_.adapter().powerSwitchable())
            return unable(QStringLiteral("the adapter does not report an external power switch"));
        const bool on = invocation_.powerOn;
        runExchange([this, on] { return exchange_.startPowerSwitch(port_, on); },
                    [this, on](ExchangeOutcome switched) {
                        if (switched != ExchangeOutcome::Done)
                            return finish(exitCodeOf(switched));
                        // JSON gets the whole report; text states the power only when the adapter
                        // reports it.
                        if (output_.json())
                            printReport();
                        else if (const std::optional<bool> now = exchange_.adapter().power())
                            output_.print(QStringLiteral("External power: %1\n").arg(*now ? "on" : "off"));
                        // An unknown power compares unequal to either wish, so it too ends as
                        // Unable.
                        if (exchange_.adapter().power() != on)
                            return unable(
                                QStringLiteral("the adapter kept its external power %1").arg(on ? "off" : "on"));
                        finish(ExitCode::Done);
                    });
    });
}

void PortRun::selfTest()
{
    search([this] {
        if (!exchange_.adapter().offersSelfTest())
            return unable(QStringLiteral("the adapter reports no bootloader version, and so has no self-test"));
        runExchange([this] { return exchange_.startSelfTest(port_); },
                    [this](ExchangeOutcome outcome) { finish(exitCodeOf(outcome)); });
    });
}

void PortRun::upload(const fwupdate::TFWUpdate& image)
{
    // The image is captured by reference and may be used only after a search, so it must outlive
    // that search.
    const auto begin = [this, &image](adapter::UploadStart start) {
        // The firmware before the upload, for sayFirmwareVersion's comparison; when it is empty,
        // only the new version is said.
        firmwareBefore_ = exchange_.adapter().field(adapter::IdentityField::Firmware);
        upload_.AdoptImage(image); // read and checked once, for every port
        // The timer's callback sets timedOut_ when it gives up; once it is set, later firings do
        // not call giveUpWaitingForTheBootloader again.
        bootloaderWait_ = std::make_unique<platform::Timer>(
            [this] { timedOut_ = timedOut_ || giveUpWaitingForTheBootloader(); });
        // The interval is --timeout in milliseconds: 30 gives 30000.
        if (invocation_.timeoutSeconds)
            bootloaderWait_->setInterval(*invocation_.timeoutSeconds * 1000);
        const bool wait = invocation_.waitForPrompt;
        runExchange([this, start, wait] { return exchange_.startUpload(port_, start, wait); },
                    [this](ExchangeOutcome outcome) { uploadEnded(outcome); });
    };
    // With --no-search the upload starts at once, with the adapter taken to be in its bootloader;
    // otherwise it starts after a search, by the update command.
    if (!invocation_.search)
        return begin(adapter::UploadStart::AtOnce);
    search([this, begin] {
        if (foundAdapterGaveItsSerialNumber())
            begin(adapter::UploadStart::AfterUpdateCommand);
    });
}

void PortRun::uploadEnded(ExchangeOutcome outcome)
{
    // The timer goes first, so it cannot fire once the upload has ended.
    bootloaderWait_.reset();
    // An upload that did not end well and left the adapter in its bootloader gets the command that
    // finishes it.
    if (outcome != ExchangeOutcome::Done && exchange_.leftInBootloader(port_.name))
        sayHowToFinishTheUpload();
    // A cancel that the timer caused is reported as TimedOut; one from Ctrl-C alone stays
    // Cancelled.
    if (timedOut_ && outcome == ExchangeOutcome::Cancelled) {
        output_.printError(QStringLiteral("velmora: the bootloader did not answer within %1 s, so the upload was "
                                          "cancelled")
                               .arg(*invocation_.timeoutSeconds));
        return finish(ExitCode::TimedOut);
    }
    // Verification follows only a Done upload, and only when it is asked for.
    if (outcome != ExchangeOutcome::Done || !invocation_.verify)
        return finish(exitCodeOf(outcome));
    output_.printNote(QStringLiteral("velmora: looking for the adapter as its new firmware starts"));
    // The verification window is measured from here.
    verifyFirmware(platform::clock().nowMs());
}

void PortRun::verifyFirmware(std::int64_t sinceMs)
{
    view_.holdMessages(); // a try that finds nothing yet is no news
    runExchange([this] { return exchange_.startSearch(port_); },
                [this, sinceMs](ExchangeOutcome outcome) {
                    if (outcome == ExchangeOutcome::Done) {
                        view_.releaseMessages();
                        return sayFirmwareVersion();
                    }
                    view_.dropMessages();
                    // NotFound is retried within kVerifyWithinMs of the upload's end, holding
                    // messages again each time; any outcome other than Cancelled, or a NotFound
                    // after the window, ends as NotVerified.
                    if (outcome == ExchangeOutcome::NotFound && platform::clock().nowMs() - sinceMs < kVerifyWithinMs)
                        return verifyFirmware(sinceMs);
                    if (outcome == ExchangeOutcome::Cancelled)
                        return finish(ExitCode::Cancelled);
                    output_.printError(QStringLiteral("velmora: the upload ended well, but the adapter did not "
                                                      "answer within %1 s after it (%2)")
                                           .arg(kVerifyWithinMs / 1000)
                                           .arg(whyNotFound()));
                    finish(ExitCode::NotVerified);
                });
}

void PortRun::sayFirmwareVersion()
{
    const QByteArray now = exchange_.adapter().field(adapter::IdentityField::Firmware);
    const QString version = visibleLine(protocol::fromWindows1251(now));
    const QString before = visibleLine(protocol::fromWindows1251(firmwareBefore_));
    // JSON adds the previous version and whether it changed only when the previous one was known;
    // text picks one of three lines.
    if (output_.json()) {
        QJsonObject event{{QStringLiteral("event"), QStringLiteral("firmware")},
                          {QStringLiteral("firmwareVersion"), protocol::fromWindows1251(now)}};
        if (!firmwareBefore_.isEmpty()) {
            event.insert(QStringLiteral("previousFirmwareVersion"), protocol::fromWindows1251(firmwareBefore_));
            event.insert(QStringLiteral("changed"), now != firmwareBefore_);
        }
        output_.emitEvent(event);
    } else if (firmwareBefore_.isEmpty()) {
        output_.print(QStringLiteral("Firmware version: %1\n").arg(version));
    } else if (now == firmwareBefore_) {
        output_.print(QStringLiteral("Firmware version: %1 (unchanged)\n").arg(version));
    } else {
        output_.print(QStringLiteral("Firmware version: %1 (was %2)\n").arg(version, before));
    }
    finish(ExitCode::Done);
}

bool PortRun::giveUpWaitingForTheBootloader()
{
    // Once the bootloader has taken the connect byte and answered, the
    // upload runs to its end whatever the time.
    const fwupdate::UploadState state = upload_.state();
    // When the upload is busy past WaitPrompt and Connect, false is returned, so timedOut_ stays
    // false and the upload goes on.
    if (upload_.IsBusy() && state != fwupdate::UploadState::WaitPrompt && state != fwupdate::UploadState::Connect)
        return false;
    // If it is busy while waiting to connect, the upload is cancelled as Stop; if it is not busy
    // yet, the exchange is abandoned.
    if (upload_.IsBusy())
        exchange_.cancel(); // as Stop
    else
        exchange_.abandon(); // still before the hand-over
    return true;
}

void PortRun::sayHowToFinishTheUpload()
{
    // The program as it was started, falling back to "velmora".
    const QString program = QCoreApplication::arguments().value(0, QStringLiteral("velmora"));
    // --no-search makes the repeated run go straight to the upload on the same port.
    const QString command = shellCommand({program, QStringLiteral("upload"), invocation_.file,
                                          QStringLiteral("--no-search"), QStringLiteral("--port"), port_.shownAs});
    const QString text = QStringLiteral("the upload did not end, so the adapter waits in its bootloader. "
                                        "To finish it, run:\n  %1\n"
                                        "If the adapter has been switched off and on since, add --wait.")
                             .arg(command);
    // Text goes to standard error; JSON gets a note event with the command in a field of its own.
    if (!output_.json()) {
        output_.printError(QStringLiteral("velmora: ") + text);
        return;
    }
    output_.emitEvent(QJsonObject{{QStringLiteral("event"), QStringLiteral("note")},
                                  {QStringLiteral("text"), text},
                                  {QStringLiteral("command"), command}});
}

void PortRun::repair(const QByteArray& contents)
{
    search([this, contents] {
        if (!foundAdapterGaveItsSerialNumber())
            return;
        // Lets stop warn at a first Ctrl-C instead of abandoning the write.
        repairRunning_ = true;
        runExchange([this, contents] { return exchange_.startRepair(port_, contents); },
                    [this](ExchangeOutcome repaired) {
                        repairRunning_ = false;
                        if (repaired == ExchangeOutcome::NotFound)
                            return finish(ExitCode::WorkFailed); // it took the command, and did not answer the file
                        if (repaired == ExchangeOutcome::Done)
                            printReport();
                        finish(exitCodeOf(repaired));
                    });
    });
}

} // namespace cli
