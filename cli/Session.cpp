/*
 * Runs one velmora command on one or more ports. run() either lists ports, or reads the upload
 * image or repair mode file once into work_ and then chooses ports from the command line, the
 * stored "Port" setting, or a search. Each port gets a Lane that owns its PortOutput and PortRun,
 * and all lanes run side by side on the single QEventLoop. Every callback that can change what a
 * wait is looking for calls loop_.quit(), so runUntil checks its condition again. Ports where no
 * adapter answered collect in notFound_ for the closing message, and a gang ends with a summary
 * table; the exit code is worstOf over the lanes' results.
 */
#include "Session.h"

#include "VisibleText.h"

#include "adapter/ModeFile.h"
#include "platform/MessageBox.h"
#include "platform/SettingsKey.h"
#include "serdev/PortHolders.h"
#include "serdev/PortsNow.h"
#include "serdev/SerialPortEnumeration.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace cli {

namespace {

// Milliseconds as seconds with one decimal: 1234 gives "1.2 s" and 0 gives "0.0 s".
QString secondsText(std::int64_t ms)
{
    return QStringLiteral("%1 s").arg(static_cast<double>(ms) / 1000.0, 0, 'f', 1);
}

} // namespace

// Members are initialized in header order, and each of sessionOutput_, sessionView_ and image_ is
// built from the one declared before it, so that order must stay.
Session::Session(Invocation invocation, Console& console, const adapter::ProgramIdentity& identity)
    : invocation_(std::move(invocation))
    , console_(console)
    , identity_(identity)
    , sessionOutput_(console)
    , sessionView_(sessionOutput_)
    , image_(sessionView_)
{
    // What the window shows in a box goes to standard error with the same text.
    platform::setMessageBoxPresenter([this](const platform::MessageBoxCall& call) {
        sessionView_.showBox(call.title, call.text);
        // The box always answers Ok, so code that waits on a choice takes the Ok path without a
        // prompt.
        return platform::kBoxResultOk;
    });
}

Session::~Session()
{
    lanes_.clear(); // every port closed before the presenter goes
    platform::setMessageBoxPresenter({});
}

ExitCode Session::run()
{
    if (invocation_.command == Command::Ports)
        return listPorts(); // the one command without a port
    if (!readWork())
        return ExitCode::BadFile; // nothing reaches any adapter before its file has passed its checks
    QStringList ports = invocation_.ports;
    if (ports.isEmpty()) {
        // The stored setting is read only when no port was named, and it is ignored when empty or
        // when every port was asked for.
        const std::optional<QByteArray> remembered = platform::peekStoredText(platform::programSettingsFile(),
                                                                              QStringLiteral("Port"));
        if (remembered && !remembered->isEmpty() && !invocation_.allPorts)
            ports.append(QFile::decodeName(*remembered));
    }
    // A list holding kAutoPort goes to the search even when it names other ports too, and those
    // named ports are then not used.
    if (ports.isEmpty() || ports.contains(QLatin1String(kAutoPort)))
        return runOnFoundPorts();
    return runOn(ports);
}

void Session::stopRequested(int requests)
{
    // Kept so that loops that start later, such as the next probe in runOnFirstAnswering, also see
    // the request; lanes that already have a result are not told.
    stopRequests_ = requests;
    for (const std::unique_ptr<Lane>& lane : lanes_)
        if (!lane->result)
            lane->run->stop(requests);
    loop_.quit(); // whatever waits looks again
}

bool Session::readWork()
{
    if (invocation_.command == Command::Upload) {
        // Loading and checking happen once, and every lane then points at this one image_, which
        // lives as long as the Session.
        if (!image_.LoadImage(QFile::encodeName(invocation_.file)))
            return false;
        work_.image = &image_;
    }
    if (invocation_.command == Command::Repair) {
        // For commands other than upload and repair, work_ stays empty.
        const adapter::ModeFileRead modeFile = adapter::readModeFile(invocation_.file);
        if (!modeFile.contents) {
            sessionView_.showError(modeFile.problem);
            return false;
        }
        work_.modeFile = *modeFile.contents;
    }
    return true;
}

ExitCode Session::listPorts()
{
    const std::optional<std::vector<serdev::SerialPort>> ports = serdev::enumeratePortsNow();
    // No list at all means the enumeration failed, which is reported as a port error; an empty
    // list is not an error and still ends with Done.
    if (!ports) {
        sessionView_.showBox(QStringLiteral("Error..."), QStringLiteral("Error reading COM-List"));
        return ExitCode::PortError;
    }
    if (ports->empty())
        sessionOutput_.printNote(QStringLiteral("velmora: no serial port found"));
    for (const serdev::SerialPort& port : *ports) {
        const QString name = QString::fromUtf8(port.name);
        const QString description = QString::fromUtf8(port.description);
        const QString deviceId = QString::fromUtf8(port.deviceId);
        // In JSON mode each port is one event and the text line is skipped.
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
    return ExitCode::Done;
}

Session::Lane& Session::addLane(const QString& port, bool tagged)
{
    auto lane = std::make_unique<Lane>();
    // A gang's lanes each have a progress line of their own; a port tried alone writes as the only one.
    const int index = tagged ? static_cast<int>(lanes_.size()) : 0;
    lane->output = std::make_unique<PortOutput>(console_, tagged ? port : QString(), index);
    lane->run = std::make_unique<PortRun>(invocation_, *lane->output, identity_,
                                          adapter::PortChoice{QFile::encodeName(port), port});
    // Each Lane lives on the heap, so references and pointers to it held by callbacks stay valid
    // when lanes_ grows.
    lanes_.push_back(std::move(lane));
    return *lanes_.back();
}

void Session::startLane(Lane& lane)
{
    // The callback holds the lane by reference; that is valid because of the heap-owned Lane.
    lane.run->start(work_, [this, &lane](ExitCode code) { laneEnded(lane, code); });
}

void Session::laneEnded(Lane& lane, ExitCode code)
{
    lane.result = code;
    // Serial number and time are copied when the lane ends, and the summary reads them from here.
    lane.serialNumber = lane.run->serialNumber();
    lane.elapsedMs = lane.run->elapsedMs();
    loop_.quit();
}

void Session::runUntil(const std::function<bool()>& done)
{
    // The condition is checked before each wait, so one already true returns at once; exec returns
    // only when something calls loop_.quit(), so anything that can make `done` true must quit the
    // loop or this waits forever.
    while (!done())
        loop_.exec();
}

ExitCode Session::runOn(const QStringList& ports)
{
    // More than one port makes a gang, which gives tagged output and a summary; a single port
    // writes untagged and returns its own result.
    const bool gang = ports.size() > 1;
    console_.setLanes(static_cast<int>(ports.size()));
    for (const QString& port : ports)
        startLane(addLane(port, gang));
    runUntil([this] {
        return std::all_of(lanes_.begin(), lanes_.end(), [](const auto& lane) { return lane->result.has_value(); });
    });
    if (gang)
        printSummary();
    return resultOfLanes();
}

QStringList Session::freeCandidates()
{
    // A failed udev listing counts as no ports; the paths that splitPortPaths takes from
    // VELMORA_PORTS go to adapterCandidates together with that listing.
    std::vector<serdev::ListedTty> ttys = serdev::udevSerialPorts().value_or(std::vector<serdev::ListedTty>{});
    QStringList free;
    for (const serdev::SerialPort& candidate :
         serdev::adapterCandidates(std::move(ttys), serdev::splitPortPaths(qgetenv("VELMORA_PORTS")))) {
        const QString port = QFile::decodeName(candidate.name);
        // Opening a port another program holds would take its replies, and
        // closing it would drop the lines it set: such a port is left alone.
        if (const std::optional<serdev::PortHolder> holder = serdev::otherPortHolder(candidate.name)) {
            const QString why =
                QStringLiteral("held by %1, process %2").arg(QString::fromLocal8Bit(holder->program)).arg(holder->pid);
            sessionOutput_.printNote(QStringLiteral("velmora: %1 skipped: %2").arg(visibleLine(port), why));
            // A skipped port is recorded, so the not-found message names it and it also rules out
            // the --no-search shortcut.
            notFound_.emplace_back(port, why);
            continue;
        }
        free.append(port);
    }
    return free;
}

ExitCode Session::runOnFoundPorts()
{
    const QStringList candidates = freeCandidates();
    if (!invocation_.search) {
        // An adapter in its bootloader does not answer a search: only a port
        // that can be no other is taken without one.
        if (candidates.size() == 1 && notFound_.empty())
            return runOn(candidates);
        console_.printError(QStringLiteral("velmora: upload --no-search needs --port: the adapter waits in its "
                                           "bootloader and answers no search (velmora ports lists the ports)"));
        return ExitCode::Usage;
    }
    if (invocation_.allPorts)
        return runOnEveryAnswering(candidates);
    return runOnFirstAnswering(candidates);
}

ExitCode Session::runOnFirstAnswering(const QStringList& candidates)
{
    Lane* chosen = nullptr;
    // Ports are probed one after another, each in an untagged lane; lanes that found nothing stay
    // in lanes_, but only the chosen lane's result is returned.
    for (const QString& port : candidates) {
        if (stopRequests_ > 0)
            return ExitCode::Cancelled;
        Lane& lane = addLane(port, false);
        std::optional<ExitCode> searched;
        lane.run->probe([this, &searched](ExitCode code) {
            searched = code;
            loop_.quit();
        });
        runUntil([&] { return searched.has_value(); });
        // Done means the adapter answered, and Cancelled stops the whole search; any other code
        // records why and moves on to the next port.
        if (*searched == ExitCode::Done) {
            chosen = &lane;
            break;
        }
        if (*searched == ExitCode::Cancelled)
            return ExitCode::Cancelled;
        notFound_.emplace_back(port, lane.run->whyNotFound());
    }
    if (!chosen) {
        sayNotFound(candidates);
        return ExitCode::NotFound;
    }
    sessionOutput_.printNote(
        QStringLiteral("velmora: the adapter answered on %1").arg(visibleLine(chosen->run->port().shownAs)));
    startLane(*chosen);
    runUntil([chosen] { return chosen->result.has_value(); });
    return *chosen->result;
}

ExitCode Session::runOnEveryAnswering(const QStringList& candidates)
{
    console_.setLanes(static_cast<int>(candidates.size()));
    std::vector<Lane*> probing;
    // Every candidate is probed at once, each in a tagged lane of its own.
    for (const QString& port : candidates)
        probing.push_back(&addLane(port, true));
    int answered = 0;
    int searching = static_cast<int>(probing.size());
    for (Lane* lane : probing) {
        lane->run->probe([this, lane, &answered, &searching](ExitCode code) {
            --searching;
            // A lane that answered starts its command straight from the probe callback without
            // waiting for the others. No quit is needed here, because the wait cannot end until
            // this lane has a result, and laneEnded quits.
            if (code == ExitCode::Done) {
                ++answered;
                startLane(*lane);
                return;
            }
            notFound_.emplace_back(lane->run->port().shownAs, lane->run->whyNotFound());
            // The probe's code becomes the lane's result, so the wait below does not hang on a
            // port with no adapter.
            lane->result = code;
            lane->inGang = false;
            loop_.quit();
        });
    }
    runUntil([&] {
        return searching == 0
               && std::all_of(lanes_.begin(), lanes_.end(), [](const auto& lane) { return lane->result.has_value(); });
    });
    // If some adapters answered before a stop, their results stand rather than Cancelled.
    if (stopRequests_ > 0 && answered == 0)
        return ExitCode::Cancelled;
    if (answered == 0) {
        sayNotFound(candidates);
        return ExitCode::NotFound;
    }
    // Only the adapters found are the gang's.
    std::erase_if(lanes_, [](const std::unique_ptr<Lane>& lane) { return !lane->inGang; });
    if (!notFound_.empty())
        sessionOutput_.printNote(QStringLiteral("velmora: no adapter on %1").arg(portsTried()));
    printSummary();
    return resultOfLanes();
}

QString Session::portsTried() const
{
    QStringList ports;
    for (const auto& [port, why] : notFound_)
        ports.append(QStringLiteral("%1 (%2)").arg(visibleLine(port), why));
    return ports.join(QStringLiteral(", "));
}

void Session::sayNotFound(const QStringList& tried) const
{
    // No candidate and nothing skipped means there was no port to try, which gets its own message.
    if (tried.isEmpty() && notFound_.empty()) {
        console_.printError(QStringLiteral("velmora: no USB serial port to look for the adapter on: name its port "
                                           "with --port (velmora ports lists them)"));
        return;
    }
    console_.printError(
        QStringLiteral("velmora: the adapter answered on none of the ports tried: %1").arg(portsTried()));
    if (console_.json()) {
        QJsonArray triedJson;
        for (const auto& [port, why] : notFound_)
            triedJson.append(QJsonObject{{QStringLiteral("port"), port}, {QStringLiteral("reason"), why}});
        console_.emitEvent(
            QJsonObject{{QStringLiteral("event"), QStringLiteral("notFound")}, {QStringLiteral("tried"), triedJson}});
    }
}

ExitCode Session::resultOfLanes() const
{
    std::vector<ExitCode> results;
    for (const std::unique_ptr<Lane>& lane : lanes_)
        results.push_back(lane->result.value_or(ExitCode::InternalError));
    return worstOf(results);
}

void Session::printSummary() const
{
    // Progress lines are finished first, so the table does not mix with them.
    console_.finishAllProgress();
    if (console_.json()) {
        QJsonArray adapters;
        for (const std::unique_ptr<Lane>& lane : lanes_) {
            const ExitCode code = lane->result.value_or(ExitCode::InternalError);
            adapters.append(QJsonObject{{QStringLiteral("port"), lane->run->port().shownAs},
                                        {QStringLiteral("serialNumber"), lane->serialNumber},
                                        {QStringLiteral("status"), exitStatus(code)},
                                        {QStringLiteral("result"), resultWord(code)},
                                        {QStringLiteral("seconds"), static_cast<double>(lane->elapsedMs) / 1000.0}});
        }
        console_.emitEvent(
            QJsonObject{{QStringLiteral("event"), QStringLiteral("summary")}, {QStringLiteral("adapters"), adapters}});
        return;
    }
    // A flat list holding four cells per row, with the header first.
    QStringList rows{QStringLiteral("PORT"), QStringLiteral("SERIAL"), QStringLiteral("RESULT"),
                     QStringLiteral("TIME")};
    for (const std::unique_ptr<Lane>& lane : lanes_)
        rows << visibleLine(lane->run->port().shownAs)
             << (lane->serialNumber.isEmpty() ? QStringLiteral("-") : visibleLine(lane->serialNumber))
             << resultWord(lane->result.value_or(ExitCode::InternalError)) << secondsText(lane->elapsedMs);
    // Only the first three columns get widths; for example, "/dev/ttyUSB0" (12 characters) against
    // "PORT" makes that column 12 wide plus 2 spaces, and TIME is left unpadded.
    qsizetype widths[3] = {0, 0, 0};
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (i % 4 < 3)
            widths[i % 4] = std::max(widths[i % 4], rows[i].size());
    QString table;
    for (qsizetype i = 0; i < rows.size(); i += 4)
        table += rows[i].leftJustified(widths[0] + 2) + rows[i + 1].leftJustified(widths[1] + 2)
                 + rows[i + 2].leftJustified(widths[2] + 2) + rows[i + 3] + QLatin1Char('\n');
    console_.print(table);
}

} // namespace cli
