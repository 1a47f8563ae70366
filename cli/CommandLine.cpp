/*
 * Reads the arguments after the program's name into a ParsedCommandLine. Options are recognised in
 * one pass wherever they stand, and every other word is collected. The first collected word then
 * names the command, and the rest are checked against that command's operand count in commands().
 * Any problem returns at once as Kind::Usage with one error line. Help and version also return at
 * once. Only a line that passes every check gets Kind::Run. helpText builds the --help text and
 * ends it with the exit codes from kExitCodeMeanings.
 */
#include "CommandLine.h"

#include "VisibleText.h"

#include "ExitCode.h"

#include <map>

namespace cli {

namespace {

// A command's enum value and the exact number of operands it takes, either 0 or 1.
struct CommandShape {
    Command command;
    int operands;
};

// Built once, on the first call, and shared by parsing and lookup.
const std::map<QString, CommandShape>& commands()
{
    static const std::map<QString, CommandShape> table{
        {QStringLiteral("ports"), {Command::Ports, 0}},       {QStringLiteral("identify"), {Command::Identify, 0}},
        {QStringLiteral("select"), {Command::Select, 1}},     {QStringLiteral("power"), {Command::Power, 1}},
        {QStringLiteral("selftest"), {Command::SelfTest, 0}}, {QStringLiteral("upload"), {Command::Upload, 1}},
        {QStringLiteral("repair"), {Command::Repair, 1}},
    };
    return table;
}

// Leaves kind at its default, Usage, so the caller only sees the error.
ParsedCommandLine usage(const QString& error)
{
    ParsedCommandLine parsed;
    parsed.error = error;
    return parsed;
}

// Fills in the command's operands; the error when they do not fit it.
QString takeOperands(const QString& name, const QStringList& operands, Invocation& invocation)
{
    // parseCommandLine has already checked that the name is in the table, so at() finds it.
    const CommandShape shape = commands().at(name);
    // Only select, power, upload and repair take an operand, so the last choice, "a file", covers
    // upload and repair.
    if (operands.size() < shape.operands)
        return QStringLiteral("%1 needs %2")
            .arg(name, shape.command == Command::Select  ? QStringLiteral("a mode ID")
                       : shape.command == Command::Power ? QStringLiteral("on or off")
                                                         : QStringLiteral("a file"));
    // Names the first extra word. For example, "identify foo" gives: identify takes no argument
    // "foo". With "power on off", the extra word is "off".
    if (operands.size() > shape.operands)
        return QStringLiteral("%1 takes no argument \"%2\"").arg(name, visibleLine(operands.value(shape.operands)));
    // Set before the operand checks. An error that follows still discards it, because usage()
    // returns a fresh result.
    invocation.command = shape.command;
    switch (shape.command) {
    case Command::Select:
        // An empty operand such as "" passes the count check, so it is refused here.
        if (operands[0].isEmpty())
            return QStringLiteral("select needs a mode ID");
        invocation.modeId = operands[0];
        break;
    case Command::Power:
        // The match is exact and lowercase, so "ON" is refused.
        if (operands[0] != QLatin1String("on") && operands[0] != QLatin1String("off"))
            return QStringLiteral("power takes on or off, not \"%1\"").arg(visibleLine(operands[0]));
        invocation.powerOn = operands[0] == QLatin1String("on");
        break;
    case Command::Upload:
    case Command::Repair:
        if (operands[0].isEmpty())
            return QStringLiteral("%1 needs a file").arg(name);
        invocation.file = operands[0];
        break;
    case Command::Ports:
    case Command::Identify:
    case Command::SelfTest:
        break;
    }
    return {};
}

} // namespace

ParsedCommandLine parseCommandLine(const QStringList& arguments, const QString& environmentPort)
{
    ParsedCommandLine parsed;
    Invocation& invocation = parsed.invocation;
    QStringList words;
    bool uploadOptions = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Words are whatever follows "--", whatever does not start with '-', and a lone "-".
        // Because they are gathered across the whole loop, options may come before or after the
        // command.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            words.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // Returns before later arguments are read, so an unknown option after --help goes
            // unreported.
            parsed.kind = ParsedCommandLine::Kind::Help;
            return parsed;
        } else if (argument == QLatin1String("--version")) {
            parsed.kind = ParsedCommandLine::Kind::Version;
            return parsed;
        } else if (argument == QLatin1String("--json") || argument == QLatin1String("-j")) {
            invocation.json = true;
        } else if (argument == QLatin1String("--quiet") || argument == QLatin1String("-q")) {
            invocation.verbosity = Verbosity::Quiet;
        } else if (argument == QLatin1String("--verbose") || argument == QLatin1String("-v")) {
            invocation.verbosity = Verbosity::Verbose;
        } else if (argument == QLatin1String("--all")) {
            invocation.allPorts = true;
        } else if (argument == QLatin1String("--no-verify")) {
            invocation.verify = false;
            // Upload-only options are only noted here. They are checked once the command is known.
            uploadOptions = true;
        } else if (argument == QLatin1String("--timeout")) {
            bool ok = false;
            // With no following argument, ok stays false. "5s" fails toInt, and "0" parses but is
            // refused by the check below.
            const int seconds = i + 1 < arguments.size() ? arguments[++i].toInt(&ok) : 0;
            if (!ok || seconds <= 0)
                return usage(QStringLiteral("--timeout needs a number of seconds above 0"));
            // The wait runs on a timer counted in milliseconds: a week is far beyond any bootloader.
            if (seconds > kLongestTimeoutSeconds)
                return usage(QStringLiteral("--timeout takes at most %1 seconds (a week)").arg(kLongestTimeoutSeconds));
            invocation.timeoutSeconds = seconds;
            uploadOptions = true;
        } else if (argument == QLatin1String("--trace")) {
            invocation.trace = true;
        } else if (argument == QLatin1String("--no-search")) {
            invocation.search = false;
            uploadOptions = true;
        } else if (argument == QLatin1String("--wait")) {
            invocation.waitForPrompt = true;
            uploadOptions = true;
        } else if (argument == QLatin1String("--port") || argument == QLatin1String("-p")
                   || argument.startsWith(QLatin1String("--port="))) {
            // Seven characters is the length of "--port=", so "--port=/dev/ttyS0" gives
            // "/dev/ttyS0". For -p and --port, this value is replaced by the next argument.
            QString port = argument.mid(7);
            if (!argument.startsWith(QLatin1String("--port="))) {
                if (i + 1 == arguments.size())
                    return usage(QStringLiteral("%1 needs a port, such as /dev/ttyUSB0").arg(argument));
                // The next argument is taken as the port even when it starts with '-'.
                port = arguments[++i];
            }
            // Catches "--port=" with nothing after it, and an empty next argument.
            if (port.isEmpty())
                return usage(QStringLiteral("--port needs a port, such as /dev/ttyUSB0"));
            // The comparison is exact, so "auto" named twice is also refused here.
            if (invocation.ports.contains(port))
                return usage(QStringLiteral("the port %1 is named twice").arg(visibleLine(port)));
            invocation.ports.append(port);
        } else {
            return usage(QStringLiteral("unknown option \"%1\"").arg(visibleLine(argument)));
        }
    }
    // VELMORA_PORT is used only when no option names a port. The auto and --all checks below apply
    // to it as well.
    if (invocation.ports.isEmpty() && !environmentPort.isEmpty())
        invocation.ports.append(environmentPort);
    const bool automatic = invocation.ports.contains(QLatin1String(kAutoPort));
    if (automatic && invocation.ports.size() > 1)
        return usage(QStringLiteral("--port auto finds the ports itself: name no other"));
    // --all with no port named passes here.
    if (invocation.allPorts && !invocation.ports.isEmpty() && !automatic)
        return usage(QStringLiteral("--all goes with --port auto: every port where the adapter answers"));
    if (words.isEmpty())
        return usage(QStringLiteral("no command given"));
    // For example, "velmora -j upload fw.rfw" collects [upload, fw.rfw]: upload is the command and
    // fw.rfw is its one operand.
    const QString name = words.takeFirst();
    if (commands().count(name) == 0)
        return usage(QStringLiteral("unknown command \"%1\"").arg(visibleLine(name)));
    if (const QString error = takeOperands(name, words, invocation); !error.isEmpty())
        return usage(error);
    // Checked after takeOperands, which has set the command.
    if (uploadOptions && invocation.command != Command::Upload)
        return usage(QStringLiteral("--no-search, --wait, --timeout and --no-verify belong to upload"));
    // search is false only after --no-search, which the check above has already tied to upload.
    if (!invocation.search && (automatic || invocation.allPorts))
        return usage(QStringLiteral("upload --no-search needs the port named: an adapter in its bootloader does "
                                    "not answer a search"));
    parsed.kind = ParsedCommandLine::Kind::Run;
    return parsed;
}

QString helpText()
{
    QString text = QStringLiteral(
        "Usage: velmora COMMAND [OPTIONS]\n"
        "Finds, configures and updates Velmora adapters on serial ports, without a window.\n"
        "\n"
        "Commands:\n"
        "  ports                  list the serial ports as the window lists them\n"
        "  identify               find the adapter and print its identity and its modes\n"
        "  select ID              make the mode with this ID the active one\n"
        "  power on|off           switch the adapter's external power\n"
        "  selftest               run the adapter's self-test; its report is printed as it arrives\n"
        "  upload FILE            upload new firmware through the adapter's bootloader, then look\n"
        "                         for the adapter again and print its firmware version\n"
        "    --no-search          do not look for the adapter first: it already waits in its bootloader\n"
        "    --wait               wait for the bootloader's prompt before connecting\n"
        "    --timeout SECONDS    cancel the upload, as Stop does, when the bootloader has not\n"
        "                         answered within SECONDS\n"
        "    --no-verify          do not look for the adapter after the upload\n"
        "  repair FILE            write an 80-byte mode file to the adapter\n"
        "\n"
        "Options:\n"
        "  -p, --port PATH        the port, such as /dev/ttyUSB0; again for more adapters at once.\n"
        "                         Default: VELMORA_PORT, else the port the window last used, else auto\n"
        "  -p auto                look for the adapter on the USB serial bridges and VELMORA_PORTS,\n"
        "                         one at a time, and use the first where it answers\n"
        "  --all                  with auto: every port where the adapter answers, at once\n"
        "  -j, --json             print one JSON object per event on standard output\n"
        "  -q, --quiet            print only the results and the errors\n"
        "  -v, --verbose          also print each exchange's steps and the adapter's replies\n"
        "  --trace                write every byte on the port to standard error, both ways, with its\n"
        "                         time, direction and line setting, in hex and as text\n"
        "  -h, --help             print this help\n"
        "  --version              print the program's version\n"
        "\n"
        "Every command but ports and upload --no-search finds the adapter first. Progress and\n"
        "messages go to standard error. Ctrl-C cancels an upload as Stop does in the window.\n"
        "With several adapters, every line names its port, and a summary ends the run.\n"
        "\n"
        "Examples:\n"
        "  velmora upload fw.rfw                      the adapter wherever it is plugged in\n"
        "  velmora upload fw.rfw -p auto --all        every adapter of a rack, at once\n"
        "  velmora identify -j -p /dev/ttyUSB0        for a script\n"
        "\n"
        "Exit status (of several adapters, the worst):\n");
    // Each code is right-aligned in two columns and followed by its meaning.
    for (const ExitCodeMeaning& entry : kExitCodeMeanings)
        text += QStringLiteral("  %1  %2\n").arg(exitStatus(entry.code), 2).arg(QString::fromUtf8(entry.meaning));
    return text;
}

} // namespace cli
