/*
 * Drives the adapter search through the main window against a simulated D2XX library and a virtual
 * clock. Each test sets up an adapter profile or scenario, starts a search, and checks the probe
 * bytes written, the identity and mode list shown, the message box raised and whether the port was
 * closed. Within each prefix the probes step through the line settings, five tries per prefix and
 * ten in all, before a search ends not found. Several tests bound how long a search takes and how
 * many received bytes are held while a port keeps sending.
 */
#include "support/PseudoTerminal.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"

#include "adapter/Exchange.h"
#include "sim/SampleFiles.h"

#include <QTemporaryDir>
#include <QTreeWidget>

using adapter::TExchange;
using simd2xx::Call;

namespace {

const QByteArray kFirst = sim::kFirstPrefix;
const QByteArray kSecond = sim::kSecondPrefix;
// The port as the combo box lists it; the not-found message quotes it too.
const QString kPortText = "USB:VM4A7C21 (Velmora VT-2)";

class Search : public WindowFixture {
protected:
    // Stops the test early if the profile's adapter is not the selected port, since every later
    // expectation depends on it.
    void startWith(const sim::AdapterProfile& profile)
    {
        startWithAdapter(profile);
        ASSERT_EQ(ui().cbCOM->currentText(), kPortText);
    }
    // After a failed search every identity box must be empty, the mode list cleared, and both the
    // Test tab and the power box hidden.
    void expectIdentityEmpty()
    {
        for (QLineEdit* box :
             {ui().edSerial, ui().edSignature, ui().edVersion, ui().edHardware, ui().edCopyRight, ui().edBootVer})
            EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
        EXPECT_EQ(ui().lvModes->topLevelItemCount(), 0);
        EXPECT_FALSE(ui().pcOptions->isTabVisible(ui().pcOptions->indexOf(ui().tsTest)));
        // isVisibleTo the window checks the box's own state, whether or not the window itself is
        // shown.
        EXPECT_FALSE(ui().cbPower->isVisibleTo(window.get()));
    }
    // The specified text, and the line of guidance that follows it, if any.
    void expectNotFoundBox(const QString& guidance = {})
    {
        ASSERT_EQ(boxes.count(), 1u);
        const QString notFound = "Velmora Adapter is not found on Communication Port " + kPortText;
        EXPECT_EQ(boxes.last().call.text, guidance.isEmpty() ? notFound : notFound + "\n" + guidance);
        EXPECT_EQ(boxes.last().call.title, "Velmora Configurator Version 1.7.0.8 - Error...");
        EXPECT_EQ(boxes.last().call.flags, platform::kBoxIconError);
    }
    static std::string probes(const QByteArray& prefix, int count, char letter = 'I')
    {
        std::string bytes;
        for (int i = 0; i < count; ++i)
            bytes += (prefix + letter).toStdString();
        return bytes;
    }
};

} // namespace

TEST_F(Search, AnAdapterAnsweringTheFirstProbeFillsTheIdentityAndTheModeList)
{
    startWith(sim::standardProfile());
    search();

    // One identity probe, answered at once, then one status request with the same prefix.
    EXPECT_EQ(written(), probes(kFirst, 1) + probes(kFirst, 1, 'S'));
    EXPECT_EQ(ui().edCopyRight->text(), "(c) 2026 Korvane, Velmora VT-2");
    EXPECT_EQ(ui().edSerial->text(), "20417");
    EXPECT_EQ(ui().edSignature->text(), "VT2-5F3A-91C0");
    EXPECT_EQ(ui().edVersion->text(), "2.14");
    EXPECT_EQ(ui().edHardware->text(), "3");
    EXPECT_EQ(ui().edBootVer->text(), "1.3");
    EXPECT_TRUE(ui().pcOptions->isTabVisible(ui().pcOptions->indexOf(ui().tsTest)));
    EXPECT_EQ(ui().edCopyRight->width(), 285); // narrowed for the power box, then by the bootloader line
    EXPECT_TRUE(ui().cbPower->isVisibleTo(window.get()));
    EXPECT_TRUE(ui().cbPower->isChecked());
    EXPECT_TRUE(ui().cbPower->isEnabled());
    EXPECT_EQ(ui().edPower->text(), "12.6");
    EXPECT_TRUE(ui().lbPower->isVisibleTo(window.get()));
    // Rows are numbered from 00 in order of arrival, whatever ids the adapter gives, such as A1 or
    // B7.
    EXPECT_EQ(modeRows(),
              (QStringList{"00|00|Stock", "01|A1|Economy", "02|01|Stage 1", "03|02|Stage 2", "04|B7|Valet"}));
    EXPECT_EQ(window->exchange().parser().modeIdLength(), 2);
    // The log holds the reply to "I", then the reply to "S".
    const QStringList log = ui().memLog->toPlainText().split('\n');
    EXPECT_EQ(log.first(), "CR:(c) 2026 Korvane, Velmora VT-2");
    // The status reply starts with the CR line again, right after the identity reply's six lines.
    EXPECT_EQ(log.value(6), "CR:(c) 2026 Korvane, Velmora VT-2");
    EXPECT_EQ(log.last(), "Selected Mode: 01 - Stage 1");

    EXPECT_EQ(boxes.count(), 0u);
    // The port is closed after the search, and the last line setting applied is the 115200 baud
    // the adapter answered at.
    EXPECT_FALSE(simd2xx::isOpen(kAdapterSerial));
    EXPECT_EQ(simd2xx::lastCommState(kAdapterSerial).BaudRate, 115200u);
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui().btSearch, ui().cbCOM, ui().btRefresh, ui().btCopy, ui().lvModes})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(window->focusWidget(), ui().lvModes);
}

TEST_F(Search, AnAdapterThatKnowsOnlyTheSecondPrefixIsFoundOnTheSixthTry)
{
    startWith(*sim::scenarioProfile("second-prefix"));
    search();
    // Five first-prefix probes go unanswered, then the first second-prefix probe is answered.
    // baudIndex 0 shows that the line settings start over for each prefix.
    EXPECT_EQ(written(), probes(kFirst, 5) + probes(kSecond, 1) + probes(kSecond, 1, 'S'));
    EXPECT_EQ(window->exchange().prefixIndex(), 1);
    EXPECT_EQ(window->exchange().baudIndex(), 0);
    EXPECT_EQ(ui().edSerial->text(), "20417");
}

TEST_F(Search, TheSearchTriesEachLineSettingAndKeepsTheOneThatAnswered)
{
    sim::AdapterProfile slow = sim::standardProfile();
    slow.line.baud = 9600;
    startWith(slow);
    search();
    // An adapter at 9600 answers the fourth probe, so 9600 is index 3 of the line settings, which
    // are tried before the prefix changes.
    EXPECT_EQ(written(), probes(kFirst, 4) + probes(kFirst, 1, 'S'));
    EXPECT_EQ(window->exchange().baudIndex(), 3);
    EXPECT_EQ(simd2xx::lastCommState(kAdapterSerial).BaudRate, 9600u);
    EXPECT_EQ(simd2xx::lastCommState(kAdapterSerial).ByteSize, 8);
}

TEST_F(Search, ASilentPortIsGivenUpAfterTenTriesOfAboutTwoHundredMilliseconds)
{
    startWith(*sim::scenarioProfile("silent"));
    // The click starts the search without waiting, so the clock can be advanced here; 2000 ms into
    // the ten tries, no box has appeared yet.
    ui().btSearch->click();
    const std::int64_t started = clock.nowMs();
    clock.advance(2000);
    EXPECT_EQ(boxes.count(), 0u);
    runExchange();
    const std::int64_t took = clock.nowMs() - started;
    // Ten tries of about 200 ms each, plus the closing steps, land between 2100 and 2300 ms.
    EXPECT_GE(took, 2100);
    EXPECT_LE(took, 2300);

    expectNotFoundBox();
    EXPECT_EQ(written(), probes(kFirst, 5) + probes(kSecond, 5));
    expectIdentityEmpty();
    EXPECT_TRUE(ui().memLog->toPlainText().isEmpty());
    EXPECT_FALSE(ui().btCopy->isEnabled());
    EXPECT_FALSE(simd2xx::isOpen(kAdapterSerial));
}

// The port is still open under the not-found box, which waits for its reader;
// what a device keeps sending meanwhile is kept no further than a reply's bound.
TEST_F(Search, WhatArrivesWhileTheNotFoundBoxIsOpenIsKeptNoFurtherThanAReplysBound)
{
    startWith(*sim::scenarioProfile("silent"));
    qsizetype fed = 0;
    qsizetype mostHeld = 0;
    // setWhileOpen runs while the message box is up, so the burst arrives with the port still
    // open.
    boxes.setWhileOpen([&] {
        // A minute under the box, at twenty times what 115200 baud carries.
        const std::string burst(2304, 'A');
        // 6000 ticks of 10 ms make the minute. At 2304 bytes a tick, fed ends at 13,824,000 bytes,
        // far past the 2,621,440 of ten bounds.
        for (int tick = 0; tick < 6000; ++tick) {
            simd2xx::receive(kAdapterSerial, burst);
            fed += static_cast<qsizetype>(burst.size());
            clock.advance(10);
            mostHeld = std::max(mostHeld, window->device().received().size());
        }
    });
    ui().btSearch->click();
    runExchange();
    boxes.setWhileOpen({});

    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_GT(fed, 10 * 256 * 1024);
    // At no tick does the device hold more than the 256 KiB bound.
    EXPECT_LE(mostHeld, 256 * 1024);
    EXPECT_TRUE(window->device().received().isEmpty()); // and none of it once the box is gone
}

TEST_F(Search, APortThatKeepsSendingIsGivenUpAtEachTryAndTheSearchEndsNotFound)
{
    const QString keptSending = "The port kept sending without a complete reply: another device may be connected "
                                "to it, or another program may be sending on it.";
    // Each case is traffic that never forms a complete reply, with the time and held-bytes
    // ceilings it must stay under.
    struct Case {
        const char* what;
        QByteArray first; // sent once, at the start of each try's wait
        QByteArray everyTick;
        std::int64_t triesWithinMs; // how long all ten tries may take at most
        qsizetype keptAtMost; // the most the exchange holds after a tick; a few ticks' worth pass while a probe leaves
    };
    // The fast block reaches 256 KiB in four 64 KiB ticks, so its ceiling is ten plain 200 ms
    // tries and one tick beyond the bound. The slow block grows only 40 bytes a tick, 120,000
    // bytes in 30 s, so it is given up by time and holds at most 120,040 bytes.
    const std::vector<Case> cases{
        {"a GPS receiver's sentences", "", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
         10 * (2000 + 100), 5 + 4 * 72},
        {"bytes without a line end", "", QByteArray(512, 'A'), 10 * (2000 + 100), 5 + 4 * 512},
        {"a block that grows fast and never ends", "\r\nCR:", QByteArray(64 * 1024, 'x'), 10 * 200,
         256 * 1024 + 64 * 1024},
        {"a block that grows slowly and never ends", "\r\nCR:", QByteArray(40, 'x'), 10 * (30000 + 100),
         40 * 30000 / 10 + 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh library and program, so its probe count and port state
        // begin at zero.
        resetD2xxLibrary();
        startWith(*sim::scenarioProfile("silent"));
        ui().btSearch->click();
        const std::int64_t started = clock.nowMs();
        std::size_t probesSeen = 0;
        qsizetype mostKept = 0;
        // The 400000 ms cap keeps the loop finite if the exchange never stops; the expectations
        // below then fail instead of hanging.
        while (window->exchange().isRunning() && clock.nowMs() - started < 400000) {
            // A new probe shows as the written bytes growing by one prefix plus its letter; first
            // is then sent once, at the start of that try's wait.
            if (const std::size_t sent = written().size() / (kFirst.size() + 1); sent != probesSeen) {
                probesSeen = sent;
                simd2xx::receive(kAdapterSerial, c.first.toStdString());
            }
            simd2xx::receive(kAdapterSerial, c.everyTick.toStdString());
            clock.advance(10);
            // Sampled after each tick, so mostKept is the most the exchange holds between reads.
            mostKept = std::max(mostKept, window->exchange().received().size());
        }
        EXPECT_FALSE(window->exchange().isRunning());
        EXPECT_LE(clock.nowMs() - started, c.triesWithinMs);
        EXPECT_LE(mostKept, c.keptAtMost);
        expectNotFoundBox(keptSending);
        // Even with the kept-sending message, all ten tries are made.
        EXPECT_EQ(written(), probes(kFirst, 5) + probes(kSecond, 5));
        EXPECT_FALSE(simd2xx::isOpen(kAdapterSerial));
        restartProgram();
        boxes.clear();
    }
}

TEST_F(Search, AnAdapterAnsweringTheProbeButNotTheStatusIsNotFound)
{
    startWith(*sim::scenarioProfile("no-status"));
    search();
    expectNotFoundBox("The adapter answered the identity request, but not the status request.");
    expectIdentityEmpty(); // the log is never parsed
    EXPECT_TRUE(ui().memLog->toPlainText().startsWith("CR:(c) 2026 Korvane"));
    EXPECT_TRUE(ui().btCopy->isEnabled());
}

TEST_F(Search, NoiseAndRepliesCutIntoPiecesStillGiveTheWholeIdentity)
{
    // One scenario adds bytes before the reply and the other splits it over reads; both must reach
    // the same identity.
    for (const char* scenario : {"noise", "pieces"}) {
        SCOPED_TRACE(scenario);
        resetD2xxLibrary();
        startWith(*sim::scenarioProfile(scenario));
        search();
        EXPECT_EQ(boxes.count(), 0u);
        EXPECT_EQ(ui().edSignature->text(), "VT2-5F3A-91C0");
        EXPECT_EQ(modeRows().size(), 5);
        restartProgram();
    }
}

TEST_F(Search, AQueueThatNeverDrainsDelaysTheSearchBySecondsNotForever)
{
    startWith(sim::standardProfile());
    ui().btSearch->click();
    // Set after the click because opening the port purges the output queue. A queue that never
    // drains must delay the search by at least two seconds, not stop it.
    simd2xx::setOutputQueue(kAdapterSerial, 3); // after the open, which purges the queue
    const std::int64_t started = clock.nowMs();
    runExchange();
    EXPECT_GE(clock.nowMs() - started, 2 * 1000);
    EXPECT_EQ(ui().edSerial->text(), "20417");
}

TEST_F(Search, APortThatDoesNotOpenEndsTheSearchWithTheDevicesOwnReport)
{
    startWith(sim::standardProfile());
    // With CreateFile failing, the open fails before any probe is written, and the box takes its
    // title from the device's report.
    simd2xx::failCalls(Call::CreateFile, 3);
    ui().btSearch->click();
    EXPECT_FALSE(window->exchange().isRunning());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().call.title, "Open Port(USB:VM4A7C21) Error...");
    EXPECT_TRUE(ui().btSearch->isEnabled());
    EXPECT_TRUE(written().empty());
}

TEST_F(Search, WithNoPortSelectedNothingStarts)
{
    startWindow();
    ASSERT_EQ(ui().cbCOM->count(), 0);
    // The button is enabled by hand so the click reaches the handler, which must start nothing
    // with an empty port list.
    ui().btSearch->setEnabled(true);
    ui().btSearch->click();
    EXPECT_FALSE(window->exchange().isRunning());
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(Search, ASearchReplacesWhatTheLastOneFound)
{
    startWith(sim::standardProfile());
    search();
    // The same serial now acts as a silent adapter, so the second search fails and must clear what
    // the first one showed.
    simd2xx::attachAdapter(kAdapterSerial, *sim::scenarioProfile("silent"));
    search();
    expectNotFoundBox();
    expectIdentityEmpty();
}

// Pulled out during a search, the port used to bring one box for each of
// the ten probes, then the not-found box.
TEST_F(Search, APortThatVanishesEndsTheSearchWithOneBox)
{
    // A real pseudo-terminal replaces the simulated library, so the port can vanish as an
    // unplugged device does.
    PseudoTerminal line;
    setComPorts(std::vector{serdev::SerialPort{line.path(), "Pseudo-terminal", {}}});
    QJsonObject settings;
    settings.insert("Port", QString::fromLatin1(line.path()));
    storeSettings(settings);
    startWindow();
    ASSERT_EQ(ui().cbCOM->currentText().toLatin1(), line.path() + " (Pseudo-terminal)");

    ui().btSearch->click();
    // Three 10 ms ticks let the first probe reach the line before the master side is closed.
    clock.advance(3 * 10);
    ASSERT_EQ(line.receive(12), kFirst + "I");
    line.closeMaster();
    runExchange();

    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().call.title, "Read Port(" + line.path() + ") Error...");
    EXPECT_TRUE(boxes.last().call.text.contains("plugged in"));
    EXPECT_FALSE(window->device().isOpen());
    EXPECT_TRUE(ui().btSearch->isEnabled());
    expectIdentityEmpty();
    // Five more seconds bring no second box.
    clock.advance(5000);
    EXPECT_EQ(boxes.count(), 1u);
}

// An upload that did not end well leaves the adapter in its bootloader, where
// it answers no search; the box says what brings it back, until an upload does.
TEST_F(Search, AfterAnUploadThatDidNotEndWellTheBoxSaysTheAdapterMayBeInItsBootloader)
{
    sim::AdapterProfile profile = sim::standardProfile();
    // The bootloader stays silent, so the upload started below never gets an answer and the second
    // click stops it.
    profile.bootloader.silent = true;
    startWith(profile);
    search();
    QTemporaryDir files;
    ui().edFW_File->setText(writeFile(files, "image.rfw", sim::sampleFirmwareImage(1024)));
    ui().btUpdateRun->click();
    clock.advance(5000);       // the bootloader never answers
    ui().btUpdateRun->click(); // Stop
    runExchange();
    // The boxes from the stopped upload are cleared, so the next search's box is the only one
    // counted.
    boxes.clear();

    search();
    expectNotFoundBox("An upload on this port was stopped or failed: the adapter may be waiting in its bootloader. "
                      "An upload with \"Do not Search\" ticked brings it back.");
}
