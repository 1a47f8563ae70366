#pragma once

#include "CommandLine.h"
#include "ConsoleView.h"
#include "ExitCode.h"
#include "PortOutput.h"
#include "adapter/Exchange.h"
#include "adapter/ProgramIdentity.h"
#include "fwupdate/Unitfwupdate.h"
#include "platform/Timer.h"
#include "serdev/SerDev.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace cli {

// The command on one port: its own serial device and exchange, as the
// window's, each exchange started when the one before has ended. Nothing
// waits: every step goes on from the event loop, so that many ports run
// side by side in one thread. Every command that talks to the adapter first
// searches for it, as the window's controls need a search first, so that
// later exchanges use the line setting and prefix it found.
class PortRun {
public:
    // How long the adapter is looked for after an upload that ended well,
    // while its new firmware starts: far beyond a start, a few searches.
    static constexpr int kVerifyWithinMs = 10000;

    PortRun(const Invocation& invocation, PortOutput& output, const adapter::ProgramIdentity& identity,
            adapter::PortChoice port);
    ~PortRun();
    PortRun(const PortRun&) = delete;
    PortRun& operator=(const PortRun&) = delete;

    const adapter::PortChoice& port() const { return port_; }
    // Looks for the adapter only, keeping back what a search that finds
    // nothing says; `searched` is told how it ended. A later start goes on
    // from the search instead of searching again.
    void probe(std::function<void(ExitCode)> searched);
    // What the command takes to the adapter, read and checked once for every port.
    struct Work {
        const fwupdate::TFWUpdate* image = nullptr; // upload: the image loaded
        QByteArray modeFile;                        // repair: its 80 bytes
    };
    // Carries out the command; `finished` is told the exit code once the port is closed.
    void start(const Work& work, std::function<void(ExitCode)> finished);
    // Ctrl-C or SIGTERM, the `requests`th time: the first cancels an upload
    // as Stop does, lets a repair finish, and stops anything else; the
    // second abandons whatever runs. The port is closed either way.
    void stop(int requests);

    // Why the last search found no adapter: the device's failure, or that nothing answered.
    QString whyNotFound() const;
    // The adapter's serial number, once a search has found it.
    QString serialNumber() const;
    // Since the first step.
    std::int64_t elapsedMs() const;

private:
    using Then = std::function<void(adapter::ExchangeOutcome)>;
    // Runs the exchange that `begin` starts; `then` goes on once it has
    // ended and its port is closed.
    void runExchange(const std::function<bool()>& begin, Then then);
    void exchangeEnded();
    // Searches for the adapter; `then` is told how the search ended.
    void findAdapter(Then then);
    // Finds the adapter unless a probe has; `then` goes on when it answered.
    void search(std::function<void()> then);
    void finish(ExitCode code);
    // Says why the command cannot be done on this adapter.
    void unable(const QString& why);
    // An update or a repair needs an adapter that gave its serial number.
    bool foundAdapterGaveItsSerialNumber();
    void printReport();

    void identify();
    void select();
    void power();
    void selfTest();
    void upload(const fwupdate::TFWUpdate& image);
    void uploadEnded(adapter::ExchangeOutcome outcome);
    // After an upload that ended well: the adapter looked for until it answers
    // from its new firmware, or kVerifyWithinMs has passed.
    void verifyFirmware(std::int64_t sinceMs);
    void sayFirmwareVersion();
    void repair(const QByteArray& contents);
    // At --timeout: cancels an upload whose bootloader has not answered yet; whether it did.
    bool giveUpWaitingForTheBootloader();
    // After an upload that did not end, with the adapter left in its
    // bootloader: the command line that finishes it.
    void sayHowToFinishTheUpload();

    const Invocation& invocation_;
    PortOutput& output_;
    ConsoleView view_;
    serdev::TSerDev device_;
    fwupdate::TFWUpdate upload_;
    adapter::TExchange exchange_;
    adapter::PortChoice port_;
    // Continuations are queued on this, so that none outlives the run.
    QObject context_;
    Then then_;
    std::function<void(ExitCode)> finished_;
    std::unique_ptr<platform::Timer> bootloaderWait_;
    std::int64_t startedMs_ = 0;
    bool searched_ = false;
    bool stopRequested_ = false;
    bool repairRunning_ = false;
    bool timedOut_ = false;
    QByteArray firmwareBefore_;
};

// What the exit status says of an exchange's end.
ExitCode exitCodeOf(adapter::ExchangeOutcome outcome);

} // namespace cli
