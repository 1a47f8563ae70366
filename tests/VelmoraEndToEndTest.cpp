// velmora as a script runs it: a process of its own on the system clock,
// against the simulator on a pseudo-terminal at the pace of its line.

#include "support/SimulatedAdapter.h"
#include "support/TestFiles.h"
#include "support/VelmoraProcess.h"
#include "support/VelmoraUploads.h"

#include "sim/AdapterProfile.h"
#include "sim/SampleFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>

TEST(Velmora, IdentifiesTheAdapterOnTheRememberedPortAsTextAndAsJson)
{
    SimulatedSetup setup({QStringLiteral("--baud"), QStringLiteral("19200")});
    ASSERT_TRUE(setup.path.startsWith("/dev/pts/")) << setup.path.toStdString();

    const VelmoraRun text = runVelmora({QStringLiteral("identify")});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains("Serial number:      20417\n")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("Firmware version:   2.14\n"));
    EXPECT_TRUE(text.out.contains("External power:     on\n"));
    EXPECT_TRUE(text.out.contains("Supply voltage:     12.6 V\n"));
    EXPECT_TRUE(text.out.contains("  * 02  01  Stage 1\n"));
    EXPECT_TRUE(text.out.contains("    04  B7  Valet\n"));
    EXPECT_TRUE(text.err.isEmpty()) << text.err.toStdString();

    const VelmoraRun json = runVelmora({QStringLiteral("identify"), QStringLiteral("--json"), QStringLiteral("--port"),
                                        QString::fromUtf8(setup.path)});
    EXPECT_EQ(json.exitCode, 0);
    const QList<QJsonObject> events = json.events();
    ASSERT_EQ(events.size(), 2);
    const QJsonObject adapter = events[0];
    EXPECT_EQ(adapter["event"], "adapter");
    EXPECT_EQ(adapter["serialNumber"], "20417");
    EXPECT_EQ(adapter["bootloaderVersion"], "1.3");
    EXPECT_EQ(adapter["externalPower"], true);
    EXPECT_EQ(adapter["supplyVoltage"], "12.6");
    const QJsonArray modes = adapter["modes"].toArray();
    ASSERT_EQ(modes.size(), 5);
    EXPECT_EQ(modes[2].toObject()["id"], "01");
    EXPECT_EQ(modes[2].toObject()["active"], true);
    EXPECT_EQ(events[1], (QJsonObject{{"event", "exit"}, {"status", 0}}));
}

// --timeout bounds the wait for a bootloader that never answers: the
// upload is cancelled as Stop does, and the status says why.
TEST(Velmora, ATimeoutCancelsAnUploadWhoseBootloaderDoesNotAnswer)
{
    QTemporaryDir files;
    const QString image = writeFile(files, QStringLiteral("image.rfw"), sim::sampleFirmwareImage(64 * 4));
    SimulatedSetup setup({QStringLiteral("--scenario"), QStringLiteral("bootloader-silent")});
    const VelmoraRun run = runVelmora(
        {QStringLiteral("upload"), image, QStringLiteral("--timeout"), QStringLiteral("1")});
    EXPECT_EQ(run.exitCode, 8) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Firmware Update canceled...")) << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith("velmora: the bootloader did not answer within 1 s, so the upload was cancelled\n"))
        << run.err.toStdString();
}

// --trace puts every byte of the exchange on standard error, both ways:
// what it shows going out is exactly what the adapter received.
TEST(Velmora, TraceShowsEveryByteOfASearchBothWays)
{
    QTemporaryDir folder;
    const QString received = folder.filePath(QStringLiteral("received"));
    SimulatedSetup setup(
        {QStringLiteral("--baud"), QStringLiteral("19200"), QStringLiteral("--keep-received"), received});
    const VelmoraRun run = runVelmora({QStringLiteral("identify"), QStringLiteral("--trace")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    setup.stop();

    QByteArray out;
    QByteArray in;
    QSet<QByteArray> settings;
    for (const QByteArray& line : run.err.split('\n')) {
        static const QRegularExpression traced(R"(^velmora: trace +\d+ ms ([<>]) (\d+,[NOEMS],\d)  ([0-9a-f ]+?) +\|)");
        const QRegularExpressionMatch match = traced.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        (match.captured(1) == ">" ? out : in) += QByteArray::fromHex(match.captured(3).toLatin1());
        settings.insert(match.captured(2).toLatin1());
    }
    QFile file(received);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.toHex(' ').toStdString(), file.readAll().toHex(' ').toStdString());
    EXPECT_TRUE(in.contains("Serial Number: 20417")) << in.toStdString();
    // The probes at the faster settings, then the rate the adapter answers at.
    EXPECT_EQ(settings, (QSet<QByteArray>{"115200,N,8", "38400,N,8", "19200,N,8"}));
}

// The adapter's bytes reach a terminal escaped: no field breaks its line or
// sends the terminal a control sequence. JSON carries them as they came.
TEST(Velmora, TextOutputShowsTheAdaptersControlBytesEscaped)
{
    SimulatedAdapter adapter({QStringLiteral("--scenario"), QStringLiteral("eight-bit")});
    const QString port = QString::fromUtf8(adapter.path);
    const VelmoraRun text = runVelmora({QStringLiteral("identify"), QStringLiteral("--port"), port});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QString out = QString::fromUtf8(text.out);
    const QString hazards = QStringLiteral("\\x11\\x13\\r\\x00\\n\u044f");
    EXPECT_TRUE(out.contains("Signature:          VT2-" + hazards + "-91C0\n")) << text.out.toStdString();
    EXPECT_TRUE(out.contains("C9  Eight-bit " + hazards + " mode\n")) << text.out.toStdString();
    for (const QChar c : out)
        EXPECT_TRUE(c == QLatin1Char('\n') || (c.unicode() >= 0x20 && c.unicode() != 0x7F)) << int(c.unicode());

    const VelmoraRun json = runVelmora(
        {QStringLiteral("identify"), QStringLiteral("--json"), QStringLiteral("--port"), port});
    ASSERT_FALSE(json.events().isEmpty());
    EXPECT_TRUE(json.events()[0]["signature"].toString().contains(QString::fromLatin1("\x11\x13\r", 3)));
}

TEST(Velmora, SelectsSwitchesThePowerRunsTheSelfTestAndRepairs)
{
    QTemporaryDir files;
    const QString keptModeFile = files.filePath(QStringLiteral("kept.rcm"));
    SimulatedSetup setup({QStringLiteral("--keep-mode-file"), keptModeFile});
    ASSERT_TRUE(setup.path.startsWith("/dev/pts/")) << setup.path.toStdString();
    const QByteArray settings = readFile(platform::programSettingsFile());
    ASSERT_FALSE(settings.isEmpty());

    const VelmoraRun selected = runVelmora({QStringLiteral("select"), QStringLiteral("B7")});
    EXPECT_EQ(selected.exitCode, 0) << selected.err.toStdString();
    EXPECT_EQ(selected.out, "Active mode: B7 - Valet\n");

    const VelmoraRun switched = runVelmora({QStringLiteral("power"), QStringLiteral("off")});
    EXPECT_EQ(switched.exitCode, 0) << switched.err.toStdString();
    EXPECT_EQ(switched.out, "External power: off\n");

    const VelmoraRun tested = runVelmora({QStringLiteral("selftest")});
    EXPECT_EQ(tested.exitCode, 0) << tested.err.toStdString();
    EXPECT_TRUE(tested.out.startsWith("CR:(c) 2026 Korvane, Velmora VT-2\nSelf-test started\n"))
        << tested.out.toStdString();
    EXPECT_TRUE(tested.out.endsWith("Ext. power switch: Ok\nSelf-test passed\n")) << tested.out.toStdString();

    const QByteArray modeFile = sim::modeFile("C3", "Track day");
    const VelmoraRun repaired = runVelmora(
        {QStringLiteral("repair"), writeFile(files, QStringLiteral("track.rcm"), modeFile)});
    EXPECT_EQ(repaired.exitCode, 0) << repaired.err.toStdString();
    EXPECT_TRUE(repaired.out.contains("    05  C3  Track day\n")) << repaired.out.toStdString();

    const QByteArray log = setup.stop();
    for (const char* event : {"active mode B7", "external power off", "command T", "command E"})
        EXPECT_TRUE(log.contains(event)) << event;
    EXPECT_EQ(readFile(keptModeFile), modeFile);
    // The window's settings are the window's: the active mode is not noted.
    EXPECT_EQ(readFile(platform::programSettingsFile()), settings);
}

// With a search the adapter is found and sent into its bootloader; without
// one it already waits there, and nothing but the upload goes out. Behind an
// FTDI bridge that holds the bootloader's short frames for its latency, and
// with its prompt crossing the connect byte, every byte still arrives.
// After the upload velmora looks for the adapter again, as its new firmware
// starts, and says the version it now reports.
TEST(Velmora, UploadsWithAndWithoutASearchAndTheBootloaderKeepsEveryByte)
{
    QTemporaryDir files;
    const QByteArray image = hazardousImage(40, 64);
    const QString imagePath = writeFile(files, QStringLiteral("image.rfw"), image);
    struct Case {
        const char* name;
        bool search;
        QStringList line;
    };
    for (const Case& c : {
             Case{"with a search", true, {}},
             Case{"without a search", false, {}},
             Case{"without a search, behind a bridge at its default latency",
                  false,
                  {QStringLiteral("--bridge-latency"), QStringLiteral("16")}},
         }) {
        SCOPED_TRACE(c.name);
        const QString kept = files.filePath(QStringLiteral("kept.rfw"));
        QFile::remove(kept);
        SimulatedAdapter adapter(
            QStringList{QStringLiteral("--page-size"), QStringLiteral("64"), QStringLiteral("--keep-upload"), kept,
                        QStringLiteral("--scenario"),
                        c.search ? QStringLiteral("new-firmware") : QStringLiteral("in-bootloader")}
            + c.line);
        QStringList arguments{QStringLiteral("upload"), imagePath, QStringLiteral("--port"),
                              QString::fromUtf8(adapter.path)};
        if (!c.search)
            arguments << QStringLiteral("--no-search");
        const VelmoraRun run = runVelmora(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // One line a page on a pipe, then the upload's last word.
        EXPECT_TRUE(run.err.contains("\n1/40 pages  2%  ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("\n40/40 pages  100%  ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith("\nUpdating firmware : Ok\n"
                                     "velmora: looking for the adapter as its new firmware starts\n"))
            << run.err.toStdString();
        // Without a search first, the version before is not known.
        EXPECT_EQ(run.out, c.search ? "Firmware version: 2.15 (was 2.14)\n" : "Firmware version: 2.14\n");
        const QByteArray log = adapter.stop();
        EXPECT_EQ(log.contains("command U"), c.search);
        EXPECT_TRUE(log.contains("upload complete: all 40 pages taken")) << log.toStdString();
        EXPECT_EQ(readFile(kept), image);
    }
}

// A script that stops reading (`velmora upload ... | head`) does not end the
// upload half-way: what cannot be written is dropped, and the work goes on.
TEST(Velmora, AnUploadGoesOnToItsEndWhenNoOneReadsItsOutputAnyMore)
{
    QTemporaryDir files;
    const QByteArray image = sim::sampleFirmwareImage(64 * 200);
    const QString imagePath = writeFile(files, QStringLiteral("image.rfw"), image);
    const QString kept = files.filePath(QStringLiteral("kept.rfw"));
    SimulatedAdapter adapter({QStringLiteral("--page-size"), QStringLiteral("64"), QStringLiteral("--scenario"),
                              QStringLiteral("in-bootloader"), QStringLiteral("--keep-upload"), kept});
    // The pipe as a shell makes it: velmora's status is the pipe's, and head
    // leaves after the first event.
    QProcess pipe;
    useDefaultSignalsInChild(pipe);
    pipe.start(QStringLiteral("bash"),
               {QStringLiteral("-c"),
                QStringLiteral("set -o pipefail; \"$0\" upload \"$1\" --no-search --json --port "
                               "\"$2\" 2>/dev/null | head -n 1"),
                QStringLiteral(VELMORA_PATH), imagePath, QString::fromUtf8(adapter.path)});
    const VelmoraRun run = finishVelmora(pipe);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "{\"event\":\"uploadStatus\",\"text\":\"Connecting...\"}\n");
    adapter.stop();
    EXPECT_EQ(readFile(kept), image);
}

// Each way a run can go wrong has its status and its message, and a file
// that fails its checks is refused before the port is touched.
TEST(Velmora, EndsWithTheStatusAndTheMessageOfWhatWentWrong)
{
    QTemporaryDir files;
    SimulatedSetup setup({});
    SimulatedAdapter silent({QStringLiteral("--scenario"), QStringLiteral("silent")});
    const QString port = QString::fromUtf8(setup.path);
    const QString missing = files.filePath(QStringLiteral("missing.rfw"));
    const QString shortImage = writeFile(files, QStringLiteral("short.rfw"), QByteArray(79, 'x'));
    const QString shortModeFile = writeFile(files, QStringLiteral("short.rcm"), QByteArray(79, 'x'));
    struct Case {
        QStringList arguments;
        int status;
        QString message;
    };
    const Case cases[] = {
        {{"frobnicate"}, 2, "velmora: unknown command \"frobnicate\"\nTry 'velmora --help'.\n"},
        {{"power", "dim"}, 2, "velmora: power takes on or off, not \"dim\"\nTry 'velmora --help'.\n"},
        {{"identify", "--port", QString::fromUtf8(silent.path)},
         3,
         "velmora: Velmora Adapter is not found on Communication Port " + QString::fromUtf8(silent.path) + "\n"},
        {{"identify", "--port", "/dev/velmora-no-such-port"},
         4,
         "velmora: /dev/velmora-no-such-port: cannot open: No such file or directory\n"},
        {{"upload", missing}, 5, "velmora: Open Firware file...: File \"" + missing + "\" is not found.\n"},
        {{"upload", shortImage},
         5,
         "velmora: Open Firware file...: Error! Firmware file \"" + shortImage + "\" is short.\n"},
        {{"repair", shortModeFile}, 5, "velmora: Change Mode file \"" + shortModeFile + "\"corrupted.\n"},
        {{"select", "ZZ"}, 1, "velmora: the adapter has no mode with the ID \"ZZ\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const VelmoraRun run = runVelmora(c.arguments);
        EXPECT_EQ(run.exitCode, c.status);
        EXPECT_EQ(QString::fromUtf8(run.err), c.message);
    }
    const QByteArray log = setup.stop();
    EXPECT_EQ(log.count("command I"), 1) << log.toStdString(); // the search of the select only
}

// Ctrl-C stops an upload as Stop does, and the port is free at once for the
// next program; a second Ctrl-C right after it changes nothing of that. It
// says the command that finishes the upload, and that command does.
TEST(Velmora, CtrlCMidUploadCancelsItReleasesThePortAndSaysHowToFinish)
{
    QTemporaryDir files;
    const QByteArray image = hazardousImage(200, 64);
    const QString imagePath = writeFile(files, QStringLiteral("image.rfw"), image);
    for (const int interrupts : {1, 2}) {
        SCOPED_TRACE(interrupts);
        const QString kept = files.filePath(QStringLiteral("kept-%1.rfw").arg(interrupts));
        SimulatedAdapter adapter(
            {QStringLiteral("--page-size"), QStringLiteral("64"), QStringLiteral("--keep-upload"), kept});
        const QString port = QString::fromUtf8(adapter.path);
        QProcess velmora;
        startVelmora(velmora, {QStringLiteral("upload"), imagePath, QStringLiteral("--port"), port});
        QByteArray err;
        ASSERT_TRUE(waitForError(velmora, "\n5/200 pages", err).contains("\n5/200 pages")) << err.toStdString();
        for (int i = 0; i < interrupts; ++i)
            ::kill(static_cast<pid_t>(velmora.processId()), SIGINT);
        const VelmoraRun run = finishVelmora(velmora);
        err += run.err;
        EXPECT_EQ(run.exitCode, 7);
        const QByteArray finish = "  " + QByteArray(VELMORA_PATH) + " upload " + imagePath.toUtf8()
                                  + " --no-search --port " + port.toUtf8() + "\n";
        EXPECT_TRUE(err.endsWith("\nFirmware Update canceled...\n"
                                 "velmora: the upload did not end, so the adapter waits in its bootloader. "
                                 "To finish it, run:\n"
                                 + finish + "If the adapter has been switched off and on since, add --wait.\n"))
            << err.right(400).toStdString();

        // The adapter waits in its bootloader, and the port is free: a search
        // opens it and finds no adapter, rather than a port held.
        const VelmoraRun after = runVelmora({QStringLiteral("identify"), QStringLiteral("--port"), port});
        EXPECT_EQ(after.exitCode, 3) << after.err.toStdString();

        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(finish.trimmed())});
        ASSERT_TRUE(shell.waitForFinished(60000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().right(400).toStdString();
        adapter.stop();
        EXPECT_EQ(readFile(kept), image);
    }
}

// One process per port, side by side, each holding its own port and reading
// the same image, as a loop over the ports of a workshop's rack starts them.
TEST(Velmora, TwoUploadsOfOneImageToTwoAdaptersAtOnceEachKeepEveryByte)
{
    QTemporaryDir files;
    const QByteArray image = hazardousImage(60, 64);
    const QString imagePath = writeFile(files, QStringLiteral("image.rfw"), image);
    struct Upload {
        QString kept;
        std::unique_ptr<SimulatedAdapter> adapter;
        QProcess velmora;
    };
    Upload uploads[2];
    for (int i = 0; i < 2; ++i) {
        Upload& upload = uploads[i];
        upload.kept = files.filePath(QStringLiteral("kept-%1.rfw").arg(i));
        upload.adapter = std::make_unique<SimulatedAdapter>(QStringList{
            QStringLiteral("--page-size"), QStringLiteral("64"), QStringLiteral("--keep-upload"), upload.kept});
    }
    for (Upload& upload : uploads)
        startVelmora(upload.velmora, {QStringLiteral("upload"), imagePath, QStringLiteral("--port"),
                                      QString::fromUtf8(upload.adapter->path)});
    for (Upload& upload : uploads) {
        const VelmoraRun run = finishVelmora(upload.velmora);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        upload.adapter->stop();
        EXPECT_EQ(readFile(upload.kept), image);
    }
}
