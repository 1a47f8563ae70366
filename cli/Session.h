#pragma once

#include "CommandLine.h"
#include "ConsoleView.h"
#include "ExitCode.h"
#include "PortOutput.h"
#include "PortRun.h"
#include "adapter/Exchange.h"
#include "adapter/ProgramIdentity.h"
#include "fwupdate/Unitfwupdate.h"

#include <QEventLoop>

#include <memory>
#include <optional>
#include <vector>

namespace cli {

// One run of velmora: the command the user gave, on the port named, the
// port the window last used, or the ports where the adapter answers; on
// several at once when several are named (a gang), each port in a run of
// its own, side by side in one event loop, with a summary at the end.
class Session {
public:
    Session(Invocation invocation, Console& console, const adapter::ProgramIdentity& identity);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ExitCode run();
    // Ctrl-C or SIGTERM, the `requests`th time, for every port's run.
    void stopRequested(int requests);

private:
    // One port's run and what it writes through.
    struct Lane {
        std::unique_ptr<PortOutput> output;
        std::unique_ptr<PortRun> run;
        std::optional<ExitCode> result;
        bool inGang = true; // false for a port tried where no adapter answered
        QString serialNumber;
        std::int64_t elapsedMs = 0;
    };

    ExitCode listPorts();
    // Reads and checks what the command takes to every adapter, once.
    bool readWork();
    // The command on the ports named; tagged by port when there are several.
    ExitCode runOn(const QStringList& ports);
    // The command where the adapter answers, among the ports it may be on.
    ExitCode runOnFoundPorts();
    // The candidates in turn, until the adapter answers on one; the command there.
    ExitCode runOnFirstAnswering(const QStringList& candidates);
    // Every candidate at once; the command on each where the adapter answers.
    ExitCode runOnEveryAnswering(const QStringList& candidates);
    // The candidates no other program holds; those held are named.
    QStringList freeCandidates();
    Lane& addLane(const QString& port, bool tagged);
    void startLane(Lane& lane);
    void laneEnded(Lane& lane, ExitCode code);
    // Runs the event loop until `done` holds.
    void runUntil(const std::function<bool()>& done);
    ExitCode resultOfLanes() const;
    void printSummary() const;
    // The ports tried and why each was no good, after a search that found no adapter.
    void sayNotFound(const QStringList& tried) const;
    // "PORT (why), PORT (why)", for each port where no adapter was found.
    QString portsTried() const;

    Invocation invocation_;
    Console& console_;
    const adapter::ProgramIdentity& identity_;
    // What belongs to no port: the image's and the mode file's messages.
    PortOutput sessionOutput_;
    ConsoleView sessionView_;
    fwupdate::TFWUpdate image_;
    PortRun::Work work_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    // Why each port tried found no adapter.
    std::vector<std::pair<QString, QString>> notFound_;
    QEventLoop loop_;
    int stopRequests_ = 0;
};

} // namespace cli
