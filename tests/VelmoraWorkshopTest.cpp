// velmora at a workshop's bench: finding the adapter's port by itself, and
// working on a rack of adapters in one command. Each adapter is a simulator
// on a pseudo-terminal of its own, at the kernel's defaults.

#include "support/SimulatedAdapter.h"
#include "support/TestFiles.h"
#include "support/VelmoraProcess.h"
#include "support/VelmoraUploads.h"

#include "sim/SampleFiles.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

namespace {

QStringList scenario(const char* name)
{
    return {QStringLiteral("--scenario"), QString::fromLatin1(name)};
}

// The summary's rows, as "port serial result", the time left out.
QStringList summaryRows(const QByteArray& out)
{
    QStringList rows;
    bool inTable = false;
    for (const QByteArray& line : out.split('\n')) {
        const QStringList cells = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (line.startsWith("PORT "))
            inTable = true;
        else if (inTable && cells.size() >= 4)
            rows.append(cells.mid(0, cells.size() - 2).join(QLatin1Char(' ')));
    }
    return rows;
}

} // namespace

// No port named and none remembered: velmora tries the USB bridges and the
// listed ports in turn, one at a time, and works on the first where the
// adapter answers. A port that another program holds is named and left alone.
TEST(VelmoraAuto, FindsTheAdapterOnTheFirstListedPortWhereItAnswers)
{
    QTemporaryDir folder;
    const QString heldReceived = folder.filePath(QStringLiteral("held-received"));
    SimulatedAdapter first(scenario("standard"));
    SimulatedAdapter silent(scenario("silent"));
    SimulatedAdapter alsoSilent(scenario("silent"));
    SimulatedAdapter held(scenario("standard") << QStringLiteral("--keep-received") << heldReceived);
    SimulatedAdapter last(scenario("standard"));
    QProcess holder; // a terminal program, say, with the port open
    holder.setStandardInputFile(QString::fromUtf8(held.path));
    holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());

    const QString silentPort = QString::fromUtf8(silent.path);
    const QString heldPort = QString::fromUtf8(held.path);
    struct Case {
        const char* what;
        QByteArrayList listed;
        int status;
        QString err;
    };
    const Case cases[] = {
        {"one port", {first.path}, 0, "velmora: the adapter answered on " + QString::fromUtf8(first.path) + "\n"},
        {"the second of two",
         {silent.path, last.path},
         0,
         "velmora: the adapter answered on " + QString::fromUtf8(last.path) + "\n"},
        {"a held port skipped",
         {held.path, last.path},
         0,
         "velmora: " + heldPort + " skipped: held by sleep, process " + QString::number(holder.processId())
             + "\nvelmora: the adapter answered on " + QString::fromUtf8(last.path) + "\n"},
        {"none answering",
         {silent.path, alsoSilent.path},
         3,
         "velmora: the adapter answered on none of the ports tried: " + silentPort + " (no answer), "
             + QString::fromUtf8(alsoSilent.path) + " (no answer)\n"},
        {"none at all",
         {},
         3,
         "velmora: no USB serial port to look for the adapter on: name its port with --port (velmora ports lists "
         "them)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ListedPorts ports(c.listed);
        const VelmoraRun run = runVelmora({QStringLiteral("identify")});
        EXPECT_EQ(run.exitCode, c.status) << run.err.toStdString();
        EXPECT_EQ(run.err.toStdString(), c.err.toStdString());
        EXPECT_EQ(run.out.contains("Serial number:      20417\n"), c.status == 0);
    }
    holder.kill();
    holder.waitForFinished();
    held.stop();
    EXPECT_TRUE(readFile(heldReceived).isEmpty()); // not a byte sent to the held port
}

// --all works on every listed port where the adapter answers, side by side;
// each JSON event names its port, and a summary ends the run.
TEST(VelmoraAuto, AllWorksOnEveryPortWhereTheAdapterAnswers)
{
    SimulatedAdapter first(scenario("standard"));
    SimulatedAdapter silent(scenario("silent"));
    SimulatedAdapter second(scenario("standard"));
    const ListedPorts ports({first.path, silent.path, second.path});
    const VelmoraRun run = runVelmora({QStringLiteral("identify"), QStringLiteral("--all"), QStringLiteral("-j")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("velmora: no adapter on " + silent.path + " (no answer)")) << run.err.toStdString();
    QStringList adapters;
    QJsonArray summary;
    for (const QJsonObject& event : run.events()) {
        if (event["event"] == "adapter")
            adapters.append(event["port"].toString() + " " + event["serialNumber"].toString());
        if (event["event"] == "summary")
            summary = event["adapters"].toArray();
    }
    adapters.sort();
    QStringList expected{QString::fromUtf8(first.path) + " 20417", QString::fromUtf8(second.path) + " 20417"};
    expected.sort();
    EXPECT_EQ(adapters, expected);
    ASSERT_EQ(summary.size(), 2);
    EXPECT_EQ(summary[0].toObject()["port"], QString::fromUtf8(first.path));
    EXPECT_EQ(summary[0].toObject()["result"], "done");
    EXPECT_EQ(summary[1].toObject()["status"], 0);
}

// One image, read once, to three adapters at once: the two that answer take
// in every byte, the silent one does not stop them, and the status is its.
TEST(VelmoraGang, UploadsToEveryAdapterAtOnceAndEndsWithTheWorstStatus)
{
    QTemporaryDir files;
    const QByteArray image = hazardousImage(60, 64);
    const QString imagePath = writeFile(files, QStringLiteral("image.rfw"), image);
    struct Adapter {
        QString kept;
        std::unique_ptr<SimulatedAdapter> simulator;
    };
    Adapter adapters[3];
    QStringList arguments{QStringLiteral("upload"), imagePath};
    for (int i = 0; i < 3; ++i) {
        adapters[i].kept = files.filePath(QStringLiteral("kept-%1.rfw").arg(i));
        adapters[i].simulator = std::make_unique<SimulatedAdapter>(
            QStringList{QStringLiteral("--page-size"), QStringLiteral("64"), QStringLiteral("--keep-upload"),
                        adapters[i].kept}
            + scenario(i == 1 ? "silent" : "new-firmware"));
        arguments << QStringLiteral("-p") << QString::fromUtf8(adapters[i].simulator->path);
    }
    const VelmoraRun run = runVelmora(arguments);
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    const QString ports[3] = {QString::fromUtf8(adapters[0].simulator->path),
                              QString::fromUtf8(adapters[1].simulator->path),
                              QString::fromUtf8(adapters[2].simulator->path)};
    for (const int i : {0, 2}) {
        SCOPED_TRACE(i);
        adapters[i].simulator->stop();
        EXPECT_EQ(readFile(adapters[i].kept), image);
        // On a pipe, one line per event, each tagged with its port.
        EXPECT_TRUE(run.err.contains((ports[i] + ": 60/60 pages  100%  ").toUtf8())) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains((ports[i] + ": Updating firmware : Ok\n").toUtf8()));
        EXPECT_TRUE(run.out.contains((ports[i] + ": Firmware version: 2.15 (was 2.14)\n").toUtf8()))
            << run.out.toStdString();
    }
    EXPECT_TRUE(run.err.contains(
        (ports[1] + ": velmora: Velmora Adapter is not found on Communication Port " + ports[1] + "\n").toUtf8()));
    EXPECT_EQ(summaryRows(run.out),
              (QStringList{ports[0] + " 20417 done", ports[1] + " - not found", ports[2] + " 20417 done"}));
}

// Every command works on a gang as on one adapter; the self-test's report
// arrives in pieces and still comes out in whole lines, each tagged.
TEST(VelmoraGang, EveryCommandWorksOnEachAdapterAndTagsItsLines)
{
    QTemporaryDir files;
    const QString modeFile = writeFile(files, QStringLiteral("track.rcm"), sim::modeFile("C3", "Track day"));
    SimulatedAdapter first(scenario("standard"));
    SimulatedAdapter second(scenario("pieces"));
    const QString ports[2] = {QString::fromUtf8(first.path), QString::fromUtf8(second.path)};
    struct Case {
        QStringList command;
        QString line; // on standard output, after the port
    };
    const Case cases[] = {
        {{"select", "B7"}, "Active mode: B7 - Valet"},
        {{"power", "off"}, "External power: off"},
        {{"selftest"}, "Self-test passed"},
        {{"repair", modeFile}, "    05  C3  Track day"},
        {{"identify"}, "Serial number:      20417"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.join(' ').toStdString());
        const VelmoraRun run = runVelmora(c.command + QStringList{"-p", ports[0], "-p", ports[1]});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        for (const QString& port : ports)
            EXPECT_TRUE(run.out.contains((port + ": " + c.line + "\n").toUtf8())) << run.out.toStdString();
        EXPECT_EQ(summaryRows(run.out), (QStringList{ports[0] + " 20417 done", ports[1] + " 20417 done"}));
    }
}

// An adapter whose line goes mid-upload ends with a port error; the others
// upload to their end.
TEST(VelmoraGang, AnAdapterThatVanishesMidUploadDoesNotStopTheOthers)
{
    QTemporaryDir files;
    const QByteArray image = hazardousImage(200, 64);
    const QString imagePath = writeFile(files, QStringLiteral("image.rfw"), image);
    const QString kept = files.filePath(QStringLiteral("kept.rfw"));
    SimulatedAdapter vanishing({QStringLiteral("--page-size"), QStringLiteral("64")});
    SimulatedAdapter staying(
        {QStringLiteral("--page-size"), QStringLiteral("64"), QStringLiteral("--keep-upload"), kept});
    const QString ports[2] = {QString::fromUtf8(vanishing.path), QString::fromUtf8(staying.path)};
    QProcess velmora;
    startVelmora(velmora,
                 {QStringLiteral("upload"), imagePath, QStringLiteral("-p"), ports[0], QStringLiteral("-p"), ports[1]});
    QByteArray err;
    const QByteArray paging = (ports[0] + ": 5/200 pages").toUtf8();
    ASSERT_TRUE(waitForError(velmora, paging, err).contains(paging)) << err.toStdString();
    vanishing.simulator.kill(); // the cable pulled
    const VelmoraRun run = finishVelmora(velmora);
    err += run.err;
    EXPECT_EQ(run.exitCode, 4) << err.toStdString();
    staying.stop();
    EXPECT_EQ(readFile(kept), image);
    EXPECT_EQ(summaryRows(run.out), (QStringList{ports[0] + " 20417 port error", ports[1] + " 20417 done"}));
}

// Ctrl-C cancels every upload of the gang as Stop does, and says for each
// adapter how to finish its upload.
TEST(VelmoraGang, CtrlCCancelsEveryUpload)
{
    QTemporaryDir files;
    const QString imagePath = writeFile(files, QStringLiteral("image.rfw"), hazardousImage(200, 64));
    SimulatedAdapter first({QStringLiteral("--page-size"), QStringLiteral("64")});
    SimulatedAdapter second({QStringLiteral("--page-size"), QStringLiteral("64")});
    const QString ports[2] = {QString::fromUtf8(first.path), QString::fromUtf8(second.path)};
    QProcess velmora;
    startVelmora(velmora,
                 {QStringLiteral("upload"), imagePath, QStringLiteral("-p"), ports[0], QStringLiteral("-p"), ports[1]});
    QByteArray err;
    for (const QString& port : ports) {
        const QByteArray paging = (port + ": 5/200 pages").toUtf8();
        ASSERT_TRUE(waitForError(velmora, paging, err).contains(paging)) << err.toStdString();
    }
    ::kill(static_cast<pid_t>(velmora.processId()), SIGINT);
    const VelmoraRun run = finishVelmora(velmora);
    err += run.err;
    EXPECT_EQ(run.exitCode, 7);
    for (const QString& port : ports) {
        EXPECT_TRUE(err.contains((port + ": Firmware Update canceled...\n").toUtf8())) << err.toStdString();
        EXPECT_TRUE(err.contains((" --no-search --port " + port + "\n").toUtf8()));
    }
    EXPECT_EQ(summaryRows(run.out), (QStringList{ports[0] + " 20417 cancelled", ports[1] + " 20417 cancelled"}));
}

// An upload that ends well is followed by a search for the adapter; one
// that does not come back is told apart from a failed upload.
TEST(VelmoraVerify, AnAdapterSilentAfterAGoodUploadHasAStatusOfItsOwn)
{
    QTemporaryDir files;
    const QString imagePath = writeFile(files, QStringLiteral("image.rfw"), hazardousImage(8, 64));
    SimulatedAdapter adapter(QStringList{QStringLiteral("--page-size"), QStringLiteral("64")}
                             + scenario("silent-after-upload"));
    const VelmoraRun run = runVelmora(
        {QStringLiteral("upload"), imagePath, QStringLiteral("-p"), QString::fromUtf8(adapter.path)});
    EXPECT_EQ(run.exitCode, 9) << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith("Updating firmware : Ok\n"
                                 "velmora: looking for the adapter as its new firmware starts\n"
                                 "velmora: the upload ended well, but the adapter did not answer within 10 s after "
                                 "it (no answer)\n"))
        << run.err.toStdString();
}

// -q leaves the results and the errors; -v adds each exchange's steps.
TEST(VelmoraVerbosity, QuietSaysOnlyTheResultAndVerboseEveryStep)
{
    QTemporaryDir files;
    const QString imagePath = writeFile(files, QStringLiteral("image.rfw"), hazardousImage(8, 64));
    SimulatedSetup setup(
        {QStringLiteral("--page-size"), QStringLiteral("64"), QStringLiteral("--baud"), QStringLiteral("19200")});
    const VelmoraRun quiet = runVelmora({QStringLiteral("upload"), imagePath, QStringLiteral("-q")});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
    EXPECT_EQ(quiet.err, "Updating firmware : Ok\n");
    EXPECT_EQ(quiet.out, "Firmware version: 2.14 (unchanged)\n");

    const VelmoraRun verbose = runVelmora({QStringLiteral("identify"), QStringLiteral("-v")});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err.toStdString();
    EXPECT_TRUE(verbose.err.startsWith("velmora: looking for the adapter on " + setup.path + "\n"))
        << verbose.err.toStdString();
    EXPECT_TRUE(verbose.err.contains("velmora: reply: Serial Number: 20417\n")) << verbose.err.toStdString();
    EXPECT_TRUE(verbose.err.contains("velmora: the adapter answered at 19200 baud\n"));
}

// velmora ports lists what the window lists, at once: the listed ports among them.
TEST(VelmoraPorts, ListsThePortsAsJson)
{
    SimulatedAdapter adapter(scenario("standard"));
    const ListedPorts ports({adapter.path});
    const VelmoraRun run = runVelmora({QStringLiteral("ports"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    bool listed = false;
    for (const QJsonObject& event : run.events())
        listed = listed
                 || (event["event"] == "port" && event["name"] == QString::fromUtf8(adapter.path)
                     && event["description"] == "listed in VELMORA_PORTS");
    EXPECT_TRUE(listed) << run.out.toStdString();
}
