#include "Session.h"

#include "AdapterReport.h"
#include "TraceLines.h"
#include "VisibleText.h"

#include "adapter/ModeFile.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/SettingsKey.h"
#include "platform/Timer.h"
#include "protocol/Windows1251.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>

namespace cli {

using adapter::ExchangeOutcome;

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

Session::Session(Invocation invocation, Console& console, const adapter::ProgramIdentity& identity)
    : invocation_(std::move(invocation))
    , console_(console)
    , view_(console)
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
{
    view_.setOnExchangeEnded([this] { loop_.quit(); });
    if (invocation_.trace) {
        const std::int64_t startedMs = platform::clock().nowMs();
        device_.setTraceListener([this, startedMs](serdev::TSerDev::Direction direction, const QByteArray& bytes,
                                                   const QByteArray& lineSetting) {
            for (const QString& line : traceLines(platform::clock().nowMs() - startedMs, direction, bytes, lineSetting))
                console_.printError(line);
        });
    }
    view_.setPageSize([this] { return upload_.pageSize(); });
    // What the window shows in a box goes to standard error with the same text.
    platform::setMessageBoxPresenter([this](const platform::MessageBoxCall& call) {
        view_.showBox(call.title, call.text);
        return platform::kBoxResultOk;
    });
}

Session::~Session()
{
    exchange_.abandon();
    platform::setMessageBoxPresenter({});
}

ExitCode Session::run()
{
    if (invocation_.command == Command::Ports)
        return listPorts(); // the one command without a port
    const std::optional<QByteArray> remembered = invocation_.port
                                                     ? QFile::encodeName(*invocation_.port)
                                                     : platform::peekStoredText(platform::programSettingsFile(),
                                                                                QStringLiteral("Port"));
    if (!remembered || remembered->isEmpty()) {
        console_.printError(QStringLiteral("velmora: no port given, and the window has remembered none: "
                                           "give --port PATH (velmora ports lists them)"));
        return ExitCode::Usage;
    }
    port_ = {*remembered, QFile::decodeName(*remembered)};
    switch (invocation_.command) {
    case Command::Ports:
        return listPorts();
    case Command::Identify:
        return identify();
    case Command::Select:
        return select();
    case Command::Power:
        return power();
    case Command::SelfTest:
        return selfTest();
    case Command::Upload:
        return upload();
    case Command::Repair:
        return repair();
    }
    return ExitCode::InternalError;
}

void Session::stopRequested(int requests)
{
    stopRequested_ = true;
    if (!exchange_.isRunning()) {
        loop_.quit();
        return;
    }
    if (requests == 1 && repairRunning_) {
        console_.printError(QStringLiteral("velmora: the mode file is being written and ends in a moment; "
                                           "a second Ctrl-C abandons it"));
        return;
    }
    if (requests == 1 && upload_.IsBusy()) {
        exchange_.cancel(); // as Stop: the exchange ends with the upload
        return;
    }
    exchange_.abandon();
}

ExchangeOutcome Session::runExchange(const std::function<bool()>& start)
{
    if (stopRequested_)
        return ExchangeOutcome::Cancelled;
    if (!start())
        return exchange_.outcome(); // a start that fails has ended its exchange, saying how
    while (exchange_.isRunning())
        loop_.exec();
    return exchange_.outcome();
}

ExitCode Session::search()
{
    return exitCodeOf(runExchange([this] { return exchange_.startSearch(port_); }));
}

ExitCode Session::unable(const QString& why)
{
    console_.printError(QStringLiteral("velmora: ") + why);
    return ExitCode::Unable;
}

ExitCode Session::requireFoundAdapter()
{
    if (exchange_.adapter().found())
        return ExitCode::Done;
    return unable(QStringLiteral("the adapter answered without its serial number, so it cannot be updated or "
                                 "repaired: it may be another device"));
}

void Session::printReport()
{
    if (console_.json()) {
        QJsonObject event = reportJson(exchange_.adapter());
        event.insert(QStringLiteral("event"), QStringLiteral("adapter"));
        console_.emitEvent(event);
        return;
    }
    console_.print(identityText(exchange_.adapter()) + modeListText(exchange_.adapter()));
}

ExitCode Session::listPorts()
{
    device_.RescanUsb(); // as the window starts: the USB devices enumerated once
    QByteArrayList names;
    QByteArrayList descriptions;
    QByteArrayList deviceIds;
    device_.CollectPorts(names, descriptions, deviceIds);
    if (names.isEmpty())
        console_.printError(QStringLiteral("velmora: no serial port found"));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = QString::fromUtf8(names[i]);
        const QString description = QString::fromUtf8(descriptions.value(i));
        const QString deviceId = QString::fromUtf8(deviceIds.value(i));
        if (console_.json()) {
            console_.emitEvent(QJsonObject{{QStringLiteral("event"), QStringLiteral("port")},
                                           {QStringLiteral("name"), name},
                                           {QStringLiteral("description"), description},
                                           {QStringLiteral("deviceId"), deviceId}});
            continue;
        }
        // The window's entry text, then the device id when there is one; a
        // device's own texts, as udev has them, escaped as the adapter's are.
        QString line = visibleLine(name) + QStringLiteral(" (") + visibleLine(description) + QLatin1Char(')');
        if (!deviceId.isEmpty())
            line += QStringLiteral("  ") + visibleLine(deviceId);
        console_.print(line + QLatin1Char('\n'));
    }
    return stopRequested_ ? ExitCode::Cancelled : ExitCode::Done;
}

ExitCode Session::identify()
{
    const ExitCode searched = search();
    if (searched == ExitCode::Done)
        printReport();
    return searched;
}

ExitCode Session::select()
{
    if (const ExitCode searched = search(); searched != ExitCode::Done)
        return searched;
    const std::vector<const adapter::ModeRow*> rows = modesWithId(exchange_.adapter(), invocation_.modeId);
    if (rows.empty())
        return unable(QStringLiteral("the adapter has no mode with the ID \"%1\"").arg(invocation_.modeId));
    const QByteArray id = rows.back()->id; // as the adapter spells it
    if (!rows.back()->active) {
        const ExchangeOutcome selected = runExchange([&] { return exchange_.startSelection(port_, id); });
        if (selected != ExchangeOutcome::Done)
            return exitCodeOf(selected);
    }
    const std::vector<const adapter::ModeRow*> now = modesWithId(exchange_.adapter(), invocation_.modeId);
    if (now.empty() || !now.back()->active)
        return unable(QStringLiteral("the adapter did not make the mode \"%1\" active").arg(invocation_.modeId));
    if (console_.json())
        printReport();
    else
        console_.print(
            QStringLiteral("Active mode: %1\n").arg(visibleLine(protocol::fromWindows1251(view_.activeModeText()))));
    return ExitCode::Done;
}

ExitCode Session::power()
{
    if (const ExitCode searched = search(); searched != ExitCode::Done)
        return searched;
    if (!exchange_.adapter().powerSwitchable())
        return unable(QStringLiteral("the adapter does not report an external power switch"));
    const bool on = invocation_.powerOn;
    const ExchangeOutcome switched = runExchange([&] { return exchange_.startPowerSwitch(port_, on); });
    if (switched != ExchangeOutcome::Done)
        return exitCodeOf(switched);
    if (console_.json())
        printReport();
    else if (const std::optional<bool> now = exchange_.adapter().power())
        console_.print(QStringLiteral("External power: %1\n").arg(*now ? "on" : "off"));
    if (exchange_.adapter().power() != on)
        return unable(QStringLiteral("the adapter kept its external power %1").arg(on ? "off" : "on"));
    return ExitCode::Done;
}

ExitCode Session::selfTest()
{
    if (const ExitCode searched = search(); searched != ExitCode::Done)
        return searched;
    if (!exchange_.adapter().offersSelfTest())
        return unable(QStringLiteral("the adapter reports no bootloader version, and so has no self-test"));
    return exitCodeOf(runExchange([this] { return exchange_.startSelfTest(port_); }));
}

ExitCode Session::upload()
{
    // Nothing reaches the adapter before the image has passed its checks.
    if (!upload_.LoadImage(QFile::encodeName(invocation_.file)))
        return ExitCode::BadFile;
    adapter::UploadStart start = adapter::UploadStart::AtOnce;
    if (invocation_.search) {
        if (const ExitCode searched = search(); searched != ExitCode::Done)
            return searched;
        if (const ExitCode found = requireFoundAdapter(); found != ExitCode::Done)
            return found;
        start = adapter::UploadStart::AfterUpdateCommand;
    }
    const bool wait = invocation_.waitForPrompt;
    bool timedOut = false;
    platform::Timer bootloaderWait([&] { timedOut = timedOut || giveUpWaitingForTheBootloader(); });
    if (invocation_.timeoutSeconds)
        bootloaderWait.setInterval(*invocation_.timeoutSeconds * 1000);
    const ExchangeOutcome uploaded = runExchange([&] { return exchange_.startUpload(port_, start, wait); });
    bootloaderWait.setInterval(0);
    if (uploaded != ExchangeOutcome::Done && exchange_.leftInBootloader(port_.name))
        sayHowToFinishTheUpload();
    if (timedOut && uploaded == ExchangeOutcome::Cancelled) {
        console_.printError(QStringLiteral("velmora: the bootloader did not answer within %1 s, so the upload was "
                                           "cancelled")
                                .arg(*invocation_.timeoutSeconds));
        return ExitCode::TimedOut;
    }
    return exitCodeOf(uploaded);
}

bool Session::giveUpWaitingForTheBootloader()
{
    // Once the bootloader has taken the connect byte and answered, the
    // upload runs to its end whatever the time.
    const fwupdate::UploadState state = upload_.state();
    if (upload_.IsBusy() && state != fwupdate::UploadState::WaitPrompt && state != fwupdate::UploadState::Connect)
        return false;
    if (upload_.IsBusy())
        exchange_.cancel(); // as Stop
    else
        exchange_.abandon(); // still before the hand-over
    return true;
}

void Session::sayHowToFinishTheUpload()
{
    const QString program = QCoreApplication::arguments().value(0, QStringLiteral("velmora"));
    const QString command = shellCommand({program, QStringLiteral("upload"), invocation_.file,
                                          QStringLiteral("--no-search"), QStringLiteral("--port"), port_.shownAs});
    const QString text = QStringLiteral("the upload did not end, so the adapter waits in its bootloader. "
                                        "To finish it, run:\n  %1\n"
                                        "If the adapter has been switched off and on since, add --wait.")
                             .arg(command);
    if (!console_.json()) {
        console_.printError(QStringLiteral("velmora: ") + text);
        return;
    }
    console_.emitEvent(QJsonObject{{QStringLiteral("event"), QStringLiteral("note")},
                                   {QStringLiteral("text"), text},
                                   {QStringLiteral("command"), command}});
}

ExitCode Session::repair()
{
    const adapter::ModeFileRead modeFile = adapter::readModeFile(invocation_.file);
    if (!modeFile.contents) {
        view_.showError(modeFile.problem);
        return ExitCode::BadFile;
    }
    if (const ExitCode searched = search(); searched != ExitCode::Done)
        return searched;
    if (const ExitCode found = requireFoundAdapter(); found != ExitCode::Done)
        return found;
    repairRunning_ = true;
    const ExchangeOutcome repaired = runExchange([&] { return exchange_.startRepair(port_, *modeFile.contents); });
    repairRunning_ = false;
    if (repaired == ExchangeOutcome::NotFound)
        return ExitCode::WorkFailed; // the adapter took the command, and did not answer the file
    if (repaired == ExchangeOutcome::Done)
        printReport();
    return exitCodeOf(repaired);
}

} // namespace cli
