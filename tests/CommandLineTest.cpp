// velmora's command line read, its progress line and its documented exit
// statuses, without running it.

#include "cli/CommandLine.h"
#include "cli/ExitCode.h"
#include "cli/TraceLines.h"
#include "cli/UploadProgress.h"
#include "cli/VisibleText.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using cli::Command;
using cli::ParsedCommandLine;

// Each case pairs an argument list with a predicate over the Invocation it parses to, so each case
// checks only the fields it concerns.
TEST(CommandLine, ReadsEachCommandWithItsOperandsAndOptionsInAnyOrder)
{
    struct Case {
        QStringList arguments;
        std::function<bool(const cli::Invocation&)> holds;
    };
    // Options may come before the command or after its operands, in long, short and --name=value
    // forms, and after -- an argument starting with a dash is taken as the file.
    const Case cases[] = {
        {{"ports"}, [](auto& i) { return i.command == Command::Ports && i.ports.isEmpty() && !i.json; }},
        {{"identify", "--port", "/dev/ttyUSB3", "--json"},
         [](auto& i) { return i.command == Command::Identify && i.ports == QStringList{"/dev/ttyUSB3"} && i.json; }},
        {{"--port=/dev/ttyS0", "select", "B7"},
         [](auto& i) {
             // The option before the command still applies, and B7 is taken as the mode ID.
             return i.command == Command::Select && i.modeId == "B7" && i.ports == QStringList{"/dev/ttyS0"};
         }},
        {{"power", "on"}, [](auto& i) { return i.command == Command::Power && i.powerOn; }},
        {{"power", "off"}, [](auto& i) { return i.command == Command::Power && !i.powerOn; }},
        {{"selftest"}, [](auto& i) { return i.command == Command::SelfTest; }},
        {{"upload", "fw.rfw"},
         [](auto& i) {
             // With no options, upload searches for the adapter, does not wait for the prompt, and
             // verifies.
             return i.command == Command::Upload && i.file == "fw.rfw" && i.search && !i.waitForPrompt && i.verify;
         }},
        {{"upload", "fw.rfw", "--no-verify", "-p", "/dev/ttyUSB0", "-p", "/dev/ttyUSB1"},
         [](auto& i) {
             // -p may repeat; the ports keep their order.
             return !i.verify && i.ports == QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"};
         }},
        {{"identify", "--port", "auto", "--all", "-q"},
         [](auto& i) { return i.ports == QStringList{"auto"} && i.allPorts && i.verbosity == cli::Verbosity::Quiet; }},
        {{"identify", "--all", "--verbose"},
         [](auto& i) { return i.ports.isEmpty() && i.allPorts && i.verbosity == cli::Verbosity::Verbose; }},
        {{"upload", "--no-search", "--wait", "fw.rfw"}, [](auto& i) { return !i.search && i.waitForPrompt; }},
        {{"repair", "--", "-odd.rcm"}, [](auto& i) { return i.command == Command::Repair && i.file == "-odd.rcm"; }},
        {{"identify", "--trace"}, [](auto& i) { return i.trace && !i.json; }},
        {{"identify", "-p", "/dev/ttyUSB1", "-j", "-v"},
         [](auto& i) {
             // Short -j and -v work like --json and --verbose.
             return i.command == Command::Identify && i.ports == QStringList{"/dev/ttyUSB1"} && i.json
                    && i.verbosity == cli::Verbosity::Verbose;
         }},
    };
    for (const Case& c : cases) {
        // Each parse must give kind Run; a failure message shows the arguments joined by spaces.
        const ParsedCommandLine parsed = cli::parseCommandLine(c.arguments);
        EXPECT_EQ(parsed.kind, ParsedCommandLine::Kind::Run) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(c.holds(parsed.invocation)) << c.arguments.join(' ').toStdString();
    }
    // --help after a command and --version alone parse to their own kinds instead of Run.
    EXPECT_EQ(cli::parseCommandLine({"upload", "--help"}).kind, ParsedCommandLine::Kind::Help);
    EXPECT_EQ(cli::parseCommandLine({"--version"}).kind, ParsedCommandLine::Kind::Version);
}

// VELMORA_PORT names the port as --port does; an option on the command line wins.
TEST(CommandLine, TakesThePortFromTheEnvironmentUnlessAnOptionNamesOne)
{
    // A path of /dev/serial/by-path holds colons: the variable names one port.
    const QString byPath = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0";
    // The second argument is the environment value; the whole by-path name, colons included, is
    // one port.
    EXPECT_EQ(cli::parseCommandLine({"identify"}, byPath).invocation.ports, QStringList{byPath});
    EXPECT_EQ(cli::parseCommandLine({"identify", "-p", "/dev/ttyS1"}, byPath).invocation.ports,
              QStringList{"/dev/ttyS1"});
    // An empty value names no port.
    EXPECT_TRUE(cli::parseCommandLine({"identify"}, "").invocation.ports.isEmpty());
}

TEST(CommandLine, SaysInOneLineWhatIsWrongWithABadOne)
{
    // Each bad list gives kind Usage and exactly this error; the last two show a newline and an
    // escape byte written out as \n and \e, so the message stays on one line.
    const std::pair<QStringList, QString> cases[] = {
        {{}, "no command given"},
        {{"flash"}, "unknown command \"flash\""},
        {{"select"}, "select needs a mode ID"},
        {{"power", "maybe"}, "power takes on or off, not \"maybe\""},
        {{"upload"}, "upload needs a file"},
        {{"identify", "extra"}, "identify takes no argument \"extra\""},
        {{"identify", "--port"}, "--port needs a port, such as /dev/ttyUSB0"},
        {{"identify", "-p"}, "-p needs a port, such as /dev/ttyUSB0"},
        {{"identify", "--loud"}, "unknown option \"--loud\""},
        {{"repair", "m.rcm", "--wait"}, "--no-search, --wait, --timeout and --no-verify belong to upload"},
        {{"identify", "-p", "/dev/ttyUSB0", "-p", "/dev/ttyUSB0"}, "the port /dev/ttyUSB0 is named twice"},
        {{"identify", "-p", "auto", "-p", "/dev/ttyUSB0"}, "--port auto finds the ports itself: name no other"},
        {{"identify", "-p", "/dev/ttyUSB0", "--all"},
         "--all goes with --port auto: every port where the adapter answers"},
        {{"upload", "fw.rfw", "--no-search", "--all"},
         "upload --no-search needs the port named: an adapter in its bootloader does not answer a search"},
        {{"upload", "f.rfw", "--timeout", "0"}, "--timeout needs a number of seconds above 0"},
        {{"upload", "f.rfw", "--timeout", "3000000"}, "--timeout takes at most 604800 seconds (a week)"},
        {{"flash\nrm -rf"}, "unknown command \"flash\\nrm -rf\""}, // one line, whatever an argument holds
        {{"power", "\x1b[2J"}, "power takes on or off, not \"\\e[2J\""},
    };
    for (const auto& [arguments, error] : cases) {
        const ParsedCommandLine parsed = cli::parseCommandLine(arguments);
        EXPECT_EQ(parsed.kind, ParsedCommandLine::Kind::Usage) << arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.error, error);
    }
}

// What came from outside shows on a terminal as one line of visible text,
// which no control byte can rewrite.
TEST(VisibleText, EscapesEveryControlCharacterAndTheBackslash)
{
    // Newline, carriage return, escape and tab get letter escapes; other control characters, DEL
    // and 0x9B get a two-digit lowercase \x form; the backslash is doubled; and the last pair,
    // non-ASCII text, must pass unchanged.
    const std::pair<QString, QString> lines[] = {
        {"20417\nX", "20417\\nX"},
        {"2.14\rEVIL", "2.14\\rEVIL"},
        {"Stage \x1b[31m1", "Stage \\e[31m1"},
        {QString("a\tb") + QChar(0) + QChar(0x7F) + QChar(0x9B), "a\\tb\\x00\\x7f\\x9b"},
        {"C:\\modes", "C:\\\\modes"},
        {QString::fromUtf8("\xd0\xa1\xd1\x82\xd0\xb5\xd0\xbd\xd0\xb4 \xc2\xa0ok"),
         QString::fromUtf8("\xd0\xa1\xd1\x82\xd0\xb5\xd0\xbd\xd0\xb4 \xc2\xa0ok")},
    };
    for (const auto& [raw, shown] : lines)
        EXPECT_EQ(cli::visibleLine(raw), shown) << raw.toStdString();
    // visibleLines keeps each \n as a line break but escapes a carriage return or escape inside a
    // line.
    EXPECT_EQ(cli::visibleLines("line one\nline\r two\x1b\n"), "line one\nline\\r two\\e\n");
}

TEST(VisibleText, QuotesForTheShellOnlyWhatItWouldTakeApart)
{
    // Plain paths and options go unquoted and are joined by single spaces.
    EXPECT_EQ(cli::shellCommand({"velmora", "upload", "/srv/fw-2.14.rfw", "--port", "/dev/ttyUSB0"}),
              "velmora upload /srv/fw-2.14.rfw --port /dev/ttyUSB0");
    EXPECT_EQ(cli::shellQuoted("my firmware.rfw"), "'my firmware.rfw'");
    // Inside single quotes a quote cannot be escaped, so it closes the quoting, adds \' and opens
    // the quoting again.
    EXPECT_EQ(cli::shellQuoted("it's.rfw"), "'it'\\''s.rfw'");
    EXPECT_EQ(cli::shellQuoted("$HOME;rm"), "'$HOME;rm'");
    // An empty argument still needs a pair of quotes to reach the program as an argument.
    EXPECT_EQ(cli::shellQuoted(""), "''");
}

TEST(UploadProgress, SaysPagesPercentRateAndTimeLeftOnceAPageIsTaken)
{
    // Read as pages done, page count, page size and milliseconds: 12 pages of 256 bytes in 3 s is
    // 1024 B/s, the other 500 pages (128000 bytes) take 125 s, about 2 min 5 s, and 12 of 512 is
    // 2.3%, shown as 2%.
    const std::pair<cli::UploadProgress, QString> cases[] = {
        {{0, 512, 256, 0}, "0/512 pages  0%"},
        {{12, 512, 256, 3000}, "12/512 pages  2%  1024 B/s  about 2 min 5 s left"},
        {{400, 512, 256, 50000}, "400/512 pages  78%  2048 B/s  about 14 s left"},
        {{512, 512, 256, 64000}, "512/512 pages  100%  2048 B/s"},
        {{0, 0, 256, 10}, "0/0 pages  100%"},
    };
    // With no page taken there is no rate or time, at the end there is no time left, and 0 of 0
    // pages counts as 100%.
    for (const auto& [progress, line] : cases)
        EXPECT_EQ(cli::progressLine(progress), line);
}

// A script's author reads the statuses in --help or in the manual page: both
// say the same of each.
TEST(ExitCodes, TheHelpAndTheManualPageListEveryStatusWithItsMeaning)
{
    // The manual page's path comes from a macro.
    QFile manualPage(QStringLiteral(VELMORA_MANUAL_PAGE));
    ASSERT_TRUE(manualPage.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(manualPage.readAll());
    const QString help = cli::helpText();
    for (const cli::ExitCodeMeaning& entry : cli::kExitCodeMeanings) {
        const QString status = QString::number(cli::exitStatus(entry.code));
        const QString meaning = QString::fromUtf8(entry.meaning);
        // In --help an entry is two spaces, the status padded to two characters, two spaces and
        // the meaning; in the manual page it is a .B line with the status, then the meaning on its
        // own line.
        EXPECT_TRUE(help.contains(QStringLiteral("  %1  %2\n").arg(status, 2).arg(meaning))) << entry.meaning;
        EXPECT_TRUE(manual.contains(QStringLiteral(".B %1\n%2\n").arg(status, meaning))) << entry.meaning;
    }
}

// Several adapters end with the status of the one that most needs a person.
TEST(ExitCodes, AGangEndsWithTheWorstStatusOfItsAdapters)
{
    using cli::ExitCode;
    // Read from the cases: NotFound outranks Done, WorkFailed outranks Cancelled, PortError
    // outranks NotVerified, and Cancelled outranks Done.
    const std::pair<std::vector<ExitCode>, ExitCode> cases[] = {
        {{ExitCode::Done, ExitCode::Done}, ExitCode::Done},
        {{ExitCode::Done, ExitCode::NotFound, ExitCode::Done}, ExitCode::NotFound},
        {{ExitCode::Cancelled, ExitCode::WorkFailed, ExitCode::Cancelled}, ExitCode::WorkFailed},
        {{ExitCode::NotVerified, ExitCode::PortError}, ExitCode::PortError},
        {{ExitCode::Done, ExitCode::Cancelled}, ExitCode::Cancelled},
    };
    for (const auto& [codes, worst] : cases)
        EXPECT_EQ(cli::worstOf(codes), worst);
    // resultWord gives the wording shown for a code.
    EXPECT_EQ(cli::resultWord(ExitCode::NotVerified), "not verified");
}

// A line for each 16 bytes: the time, the direction, the line setting, hex and text.
TEST(CommandLine, TraceLinesShowEachByteWithItsTimeDirectionAndLineSetting)
{
    using Direction = serdev::TSerDev::Direction;
    // Bytes sent to the device are marked >; these 12 fill less than a line, so the hex column is
    // padded with spaces until the text column starts where a full line's would.
    EXPECT_EQ(cli::traceLines(152, Direction::ToDevice, "!zatTPN_UD_I", "115200,N,8"),
              QStringList{"velmora: trace    152 ms > 115200,N,8  21 7a 61 74 54 50 4e 5f 55 44 5f 49              "
                          "|!zatTPN_UD_I|"});
    // The length 26 keeps the NUL and 0xff bytes; 26 bytes make a full line of 16 and one of 10,
    // and both carry the same time, direction < and line setting.
    const QStringList reply = cli::traceLines(7, Direction::FromDevice,
                                              QByteArray("\r\nSerial Number: 20417\r\n\x00\xff", 26), "9600,E,7");
    ASSERT_EQ(reply.size(), 2);
    EXPECT_EQ(reply[0], "velmora: trace      7 ms < 9600,E,7  0d 0a 53 65 72 69 61 6c 20 4e 75 6d 62 65 72 3a  "
                        "|..Serial Number:|");
    // Bytes outside printable ASCII (CR, LF, NUL, 0xff) show as dots in the text column, and the
    // time is right-aligned so 7 ends where 152 did.
    EXPECT_EQ(reply[1], "velmora: trace      7 ms < 9600,E,7  20 32 30 34 31 37 0d 0a 00 ff                    "
                        "| 20417....|");
}
