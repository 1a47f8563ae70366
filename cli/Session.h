#pragma once

#include "CommandLine.h"
#include "ConsoleView.h"
#include "ExitCode.h"
#include "adapter/Exchange.h"
#include "adapter/ProgramIdentity.h"
#include "fwupdate/Unitfwupdate.h"
#include "serdev/SerDev.h"

#include <QEventLoop>

#include <functional>

namespace cli {

// One run of velmora: the command the user gave, carried out on the same
// serial device and exchange as the window's, one exchange after another,
// each driven by the event loop until it ends. Every command that talks to
// the adapter first searches for it, as the window's controls need a search
// first, so that later commands use the line setting and prefix it found.
class Session {
public:
    Session(Invocation invocation, Console& console, const adapter::ProgramIdentity& identity);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ExitCode run();
    // Ctrl-C or SIGTERM, the `requests`th time: the first cancels an upload
    // as Stop does, lets a repair finish, and stops anything else; the
    // second abandons whatever runs. The port is closed either way.
    void stopRequested(int requests);

private:
    ExitCode listPorts();
    ExitCode identify();
    ExitCode select();
    ExitCode power();
    ExitCode selfTest();
    ExitCode upload();
    ExitCode repair();

    // Runs the exchange that `start` begins until it has ended.
    adapter::ExchangeOutcome runExchange(const std::function<bool()>& start);
    // Finds the adapter; Done when it answered.
    ExitCode search();
    // An update or a repair needs an adapter that gave its serial number.
    ExitCode requireFoundAdapter();
    // After an upload that did not end, with the adapter left in its
    // bootloader: the command line that finishes it.
    void sayHowToFinishTheUpload();
    // At --timeout: cancels an upload whose bootloader has not answered yet; whether it did.
    bool giveUpWaitingForTheBootloader();
    // Says why a command cannot be done on this adapter.
    ExitCode unable(const QString& why);
    void printReport();

    Invocation invocation_;
    Console& console_;
    ConsoleView view_;
    serdev::TSerDev device_;
    fwupdate::TFWUpdate upload_;
    adapter::TExchange exchange_;
    adapter::PortChoice port_;
    QEventLoop loop_;
    bool stopRequested_ = false;
    bool repairRunning_ = false;
};

// What the exit status says of an exchange's end.
ExitCode exitCodeOf(adapter::ExchangeOutcome outcome);

} // namespace cli
