// velmora: the adapter from the command line, for unattended work and for
// a rack of adapters at once. It runs the window program's exchange on the
// same serial device, without a display.

#include "CommandLine.h"
#include "Console.h"
#include "ExitCode.h"
#include "Session.h"
#include "StopSignals.h"
#include "adapter/ProgramIdentity.h"
#include "platform/TimerResolution.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

void printText(std::FILE* to, const QString& text)
{
    std::fputs(text.toUtf8().constData(), to);
}

QString versionText(const adapter::ProgramIdentity& identity)
{
    return QStringLiteral("velmora %1\n%2\n%3\n%4\n")
        .arg(QString::fromUtf8(identity.fileVersion), identity.title(), QString::fromUtf8(identity.legalCopyright),
             QString::fromUtf8(identity.comments));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const adapter::ProgramIdentity identity = adapter::ProgramIdentity::read(adapter::programVersionBlock());
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const cli::ParsedCommandLine parsed = cli::parseCommandLine(arguments, qEnvironmentVariable("VELMORA_PORT"));
    switch (parsed.kind) {
    case cli::ParsedCommandLine::Kind::Help:
        printText(stdout, cli::helpText());
        return cli::exitStatus(cli::ExitCode::Done);
    case cli::ParsedCommandLine::Kind::Version:
        printText(stdout, versionText(identity));
        return cli::exitStatus(cli::ExitCode::Done);
    case cli::ParsedCommandLine::Kind::Usage:
        printText(stderr, QStringLiteral("velmora: %1\nTry 'velmora --help'.\n").arg(parsed.error));
        return cli::exitStatus(cli::ExitCode::Usage);
    case cli::ParsedCommandLine::Kind::Run:
        break;
    }

    // A reader that goes away (`velmora upload ... | head`) must not end an
    // upload half-way: output that cannot be written is dropped, and the work goes on.
    std::signal(SIGPIPE, SIG_IGN);
    cli::Console console(parsed.invocation.json ? cli::Console::Style::Json : cli::Console::Style::Text, stdout, stderr,
                         ::isatty(STDERR_FILENO) == 1, parsed.invocation.verbosity);
    // The exchange's timings are the window's: its ticks are not coalesced.
    platform::beginPreciseTimers();
    cli::ExitCode result = cli::ExitCode::InternalError;
    {
        cli::Session session(parsed.invocation, console, identity);
        const cli::StopSignals stop([&session](int requests) { session.stopRequested(requests); });
        result = session.run();
    }
    platform::endPreciseTimers();
    if (console.json())
        console.emitEvent(QJsonObject{{QStringLiteral("event"), QStringLiteral("exit")},
                                      {QStringLiteral("status"), cli::exitStatus(result)}});
    return cli::exitStatus(result);
}
