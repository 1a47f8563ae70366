/*
 * These tests drive the Update tab of the real window. The fixture replaces the platform open-file
 * dialog with a lambda that records each request and answers with `dialogAnswer`. A test picks an
 * image or mode file through `choose` and presses Run. It then moves the exchange on with
 * `runExchange` or the test clock, and checks the bytes written to the simulated device, the
 * upload the simulator recorded, the status text, the message boxes and which controls are
 * enabled. The presenter is installed in the constructor and removed in the destructor, so
 * `dialogs` and `dialogAnswer` hold only the current test's requests and answer.
 */
#include "support/UnreadableFile.h"
#include "support/UploadFixture.h"
#include "support/WindowFixture.h"

#include "platform/desktop/FileDialog.h"

#include <array>

namespace {

// The Update tab of the real window, with the file dialog answered by the test.
class UpdateTab : public WindowFixture {
protected:
    UpdateTab()
    {
        // The presenter reads `dialogAnswer` when the dialog opens, so an empty optional at that
        // moment acts as a cancelled dialog.
        platform::setOpenFilePresenter([this](const platform::OpenFileRequest& request) {
            dialogs.push_back(request);
            return dialogAnswer;
        });
    }
    // An empty function restores the default presenter, so no lambda holding `this` outlives the
    // fixture.
    ~UpdateTab() override { platform::setOpenFilePresenter({}); }

    // Truncate lets a second call with the same name replace a file that was already chosen. A
    // failed open is only recorded as a test failure; the path is still returned.
    QString writeFile(const QByteArray& bytes, const QString& name)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // Picks `path` through the "..." button.
    void choose(const QString& path)
    {
        // The answer has to be set before the click, because the presenter reads it during the
        // click.
        dialogAnswer = path;
        ui().btFW_File->click();
    }
    void chooseRepair() { ui().rbAddMode->click(); }
    // What the user chooses a job with: its kind, its check boxes and its file.
    std::array<QWidget*, 5> choices()
    {
        // These five widgets must be disabled while an upload runs and enabled again once it ends.
        return {ui().rbUploadFW, ui().rbAddMode, ui().ckbNotSearch, ui().ckbWait, ui().btFW_File};
    }
    // Presses Run and lets the exchange it starts run to its end.
    void run()
    {
        ui().btUpdateRun->click();
        // The click only starts the exchange; `runExchange` carries it through to its end.
        runExchange();
    }
    // This holds every byte written so far. Tests note its size before a click and compare the
    // part after it.
    QByteArray sent() { return QByteArray::fromStdString(written()); }
    std::optional<sim::ReceivedUpload> received() { return simd2xx::adapterUpload(kAdapterSerial); }
    // The adapter, sitting in its bootloader as after an upload that did not end well.
    sim::AdapterProfile inBootloader()
    {
        sim::AdapterProfile profile = sim::standardProfile();
        // The simulator starts in the bootloader, so a search finds no adapter and only an upload
        // that skips the search can run.
        profile.startsInBootloader = true;
        return profile;
    }

    // The adapter in its bootloader; the image chosen for an upload without the update command.
    void startWithoutSearchChosen()
    {
        startWithAdapter(inBootloader());
        // Choosing Repair first makes the click on Upload a real change, and only such a click
        // enables the check boxes.
        ui().rbAddMode->click();
        ui().rbUploadFW->click(); // a click that changes the choice makes the boxes usable
        ui().ckbNotSearch->click();
        choose(writeFile(image, "new.rfw"));
    }

    QTemporaryDir files;
    std::vector<platform::OpenFileRequest> dialogs;
    std::optional<QString> dialogAnswer;
    // A 4096-byte sample image is shared by the tests that upload.
    const QByteArray image = sim::sampleFirmwareImage(4096);
};

} // namespace

TEST_F(UpdateTab, AtStartUploadIsChosenButItsBoxesWaitForAClickOnAChoice)
{
    // No search and no file at start, so Run must stay disabled.
    startWindow();
    EXPECT_TRUE(ui().rbUploadFW->isChecked());
    EXPECT_FALSE(ui().ckbNotSearch->isEnabled());
    EXPECT_FALSE(ui().ckbWait->isEnabled());
    EXPECT_TRUE(ui().ckbWait->isChecked());
    EXPECT_FALSE(ui().btUpdateRun->isEnabled());
    EXPECT_EQ(ui().btUpdateRun->text(), "Run");

    ui().rbUploadFW->click(); // already chosen: no change, no handler
    EXPECT_FALSE(ui().ckbNotSearch->isEnabled());
    chooseRepair();
    EXPECT_TRUE(ui().rbAddMode->isChecked()); // Repair stays chosen
    EXPECT_FALSE(ui().ckbNotSearch->isEnabled());
    EXPECT_FALSE(ui().ckbWait->isEnabled()); // not touched by Repair
    ui().rbUploadFW->click();
    EXPECT_TRUE(ui().ckbNotSearch->isEnabled());
    EXPECT_TRUE(ui().ckbWait->isEnabled());
}

TEST_F(UpdateTab, RunNeedsAFileAndAFoundAdapterUnlessTheUploadSkipsTheSearch)
{
    // One search first; each case below attaches its own adapter and searches again.
    searchAdapter();
    // An adapter is found when its search gave a serial number.
    sim::AdapterProfile withoutSerial = sim::standardProfile();
    // Dropping the first identity line leaves the search without a serial number, as the ASSERT in
    // the loop confirms.
    withoutSerial.identityLines.removeFirst();
    struct Case {
        bool repair, notSearch, adapterFound, fileChosen, enabled;
    };
    // The fields are repair, notSearch, adapterFound, fileChosen, enabled. For example,
    // {false,true,false,true,true} shows an upload that skips the search needs no adapter, while
    // {true,true,false,true,false} shows Repair ignores notSearch and still needs one.
    for (const Case& c : {Case{false, false, true, true, true}, Case{false, false, false, true, false},
                          Case{false, false, true, false, false}, Case{false, true, false, true, true},
                          Case{false, true, false, false, false}, Case{true, true, false, true, false},
                          Case{true, false, true, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.repair << c.notSearch << c.adapterFound << c.fileChosen);
        simd2xx::attachAdapter(kAdapterSerial, c.adapterFound ? sim::standardProfile() : withoutSerial);
        search();
        ASSERT_EQ(ui().edSerial->text().isEmpty(), !c.adapterFound);
        (c.repair ? ui().rbAddMode : ui().rbUploadFW)->setChecked(true);
        // `setChecked` is not a click, so the rule is applied only by the text changes below.
        ui().ckbNotSearch->setChecked(c.notSearch);
        // The last change of the file's text applies the rule.
        ui().edFW_File->setText("/some/file");
        ui().edFW_File->setText(c.fileChosen ? "/any/file" : "");
        EXPECT_EQ(ui().btUpdateRun->isEnabled(), c.enabled);
    }
}

TEST_F(UpdateTab, TheFileDialogOffersTheChoicesFileKindAndACancelChangesNothing)
{
    searchAdapter();
    const QString firmware = writeFile(image, "new.rfw");
    // This is the first dialog, opened in upload mode with an empty edit.
    choose(firmware);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Open");
    EXPECT_EQ(dialogs[0].fileName, "");
    EXPECT_EQ(dialogs[0].defaultExtension, "RFW");
    EXPECT_EQ(dialogs[0].filter, "RFW-files|*.rfw|All files|*.*");
    EXPECT_EQ(dialogs[0].parent, window.get());
    EXPECT_EQ(ui().edFW_File->text(), firmware);
    EXPECT_TRUE(ui().btUpdateRun->isEnabled());

    // In Repair mode the dialog asks for RCM files; the cancel below must leave the edit and the
    // message boxes untouched.
    chooseRepair();
    dialogAnswer.reset(); // cancelled
    ui().btFW_File->click();
    EXPECT_EQ(dialogs.back().defaultExtension, "RCM");
    EXPECT_EQ(dialogs.back().filter, "RCM-files|*.rcm|All files|*.*");
    EXPECT_EQ(dialogs.back().fileName, firmware); // the dialog starts at the file shown
    EXPECT_EQ(ui().edFW_File->text(), firmware);
    EXPECT_EQ(boxes.count(), 0u);

    // The file was never written, so the dialog's answer is refused with an error box and the edit
    // keeps the earlier file.
    const QString gone = files.filePath("gone.rcm");
    choose(gone);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().call.text, "Firware file \"" + gone + "\" is not found.");
    EXPECT_EQ(boxes.last().call.flags, platform::kBoxIconError);
    EXPECT_EQ(ui().edFW_File->text(), firmware);
}

TEST_F(UpdateTab, RunSendsTheUpdateCommandThenUploadsTheImageAndStopBecomesRunAgain)
{
    searchAdapter();
    choose(writeFile(image, "new.rfw"));
    // A non-zero value lets the test see that Run resets the bar.
    ui().pbUpdateProgress->setValue(40);
    const qsizetype before = sent().size();
    ui().btUpdateRun->click();
    EXPECT_EQ(ui().pbUpdateProgress->value(), 0); // back to 0 before any byte is sent
    EXPECT_EQ(ui().btUpdateRun->text(), "Stop");
    runExchange();

    // With a search, the update command goes out first: the first prefix followed by "U".
    EXPECT_TRUE(sent().mid(before).startsWith(sim::kFirstPrefix + QByteArray("U")));
    EXPECT_EQ(ui().edUpdateSatus->text(), "Updating firmware : Ok");
    const std::optional<sim::ReceivedUpload> received = this->received();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->pageData(), wholePages(protocol::primaryPageData(image), 256));
    EXPECT_EQ(ui().btUpdateRun->text(), "Run");
    EXPECT_TRUE(ui().btUpdateRun->isEnabled());
    EXPECT_EQ(window->focusWidget(), ui().btUpdateRun);
    // The log holds only the adapter's banner line and the bootloader start line.
    EXPECT_EQ(ui().memLog->toPlainText(), "CR:(c) 2026 Korvane, Velmora VT-2\nUpdate: starting the bootloader");
    EXPECT_TRUE(ui().btSearch->isEnabled());
    EXPECT_FALSE(simd2xx::isOpen(kAdapterSerial));
    // After a complete upload the adapter leaves the bootloader.
    EXPECT_FALSE(simd2xx::adapterInBootloader(kAdapterSerial)); // the new firmware runs
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(UpdateTab, WithoutTheSearchNothingGoesOutBeforeTheBootloaderIsConnected)
{
    startWithoutSearchChosen();
    ASSERT_TRUE(ui().btUpdateRun->isEnabled()); // no adapter found, none needed
    run();

    // With no search, no command prefix goes out; the first byte sent is the connect byte.
    EXPECT_TRUE(sent().startsWith("<")); // after the bootloader's prompt, the connect byte first
    EXPECT_EQ(ui().edUpdateSatus->text(), "Updating firmware : Ok");
    ASSERT_TRUE(received());
    EXPECT_TRUE(received()->complete);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(UpdateTab, StopCancelsTheUploadAndTheExchangeEnds)
{
    searchAdapter();
    // A 64 KiB image keeps the upload running long enough to stop it part-way.
    choose(writeFile(sim::sampleFirmwareImage(64 * 1024), "big.rfw"));
    ui().btUpdateRun->click();
    // The clock moves in 10 ms steps until page 20 or 60 s of test time, whichever comes first.
    for (int waited = 0; window->firmwareUpdate().currentPage() < 20 && waited < 60000; waited += 10)
        clock.advance(10);
    ASSERT_TRUE(ui().btUpdateRun->isEnabled());
    ASSERT_EQ(ui().btUpdateRun->text(), "Stop");
    ui().btUpdateRun->click();
    EXPECT_EQ(ui().btUpdateRun->text(), "Run");
    // 20 ms lets the cancellation reach the exchange before the checks.
    clock.advance(20);

    EXPECT_FALSE(window->exchange().isRunning());
    EXPECT_EQ(ui().edUpdateSatus->text(), "Firmware Update canceled...");
    EXPECT_FALSE(simd2xx::isOpen(kAdapterSerial));
    EXPECT_TRUE(ui().btSearch->isEnabled());
    // The simulator recorded the pages it took, but the upload is not complete.
    EXPECT_FALSE(received()->complete);
}

TEST_F(UpdateTab, APortThatDoesNotOpenLeavesRunAsItWas)
{
    startWithoutSearchChosen();
    // Opening the port fails with device-not-found, so the exchange never starts.
    simd2xx::failCalls(simd2xx::Call::CreateFile, simd2xx::kDeviceNotFound);
    run();
    EXPECT_EQ(ui().btUpdateRun->text(), "Run");
    EXPECT_EQ(boxes.count(), 1u); // the device's own report
    EXPECT_FALSE(window->exchange().isRunning());
}

TEST_F(UpdateTab, RepairWritesAnEightyByteModeFileAndTheAdapterAnswersWithItsModes)
{
    searchAdapter();
    chooseRepair();
    // A mode file built by the simulator for mode C3, named "Track day".
    const QByteArray modeFile = sim::modeFile("C3", "Track day");
    choose(writeFile(modeFile, "track.rcm"));
    const qsizetype before = sent().size();
    ui().btUpdateRun->click();
    EXPECT_EQ(ui().btUpdateRun->text(), "Stop");
    ui().btUpdateRun->click(); // a repair runs to its end: only the caption goes back
    EXPECT_EQ(ui().btUpdateRun->text(), "Run");
    runExchange();

    // Exactly the prefix, "E" and the file's bytes go out, with nothing after them.
    EXPECT_EQ(sent().mid(before), sim::kFirstPrefix + QByteArray("E") + modeFile);
    EXPECT_EQ(simd2xx::adapterModeFile(kAdapterSerial), modeFile);
    EXPECT_TRUE(modeRows().contains("05|C3|Track day")); // the mode the file installs
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(UpdateTab, AModeFileOfAnotherLengthOrNoneIsReportedAndNothingIsSent)
{
    searchAdapter();
    chooseRepair();
    // 79 and 81 lie on either side of the accepted length. -1 stands for a file that is removed
    // after it was chosen. Each ending starts with the closing quote of the path.
    for (const auto& [size, ending] :
         {std::pair{79, "\"corrupted."}, std::pair{81, "\"corrupted."}, std::pair{-1, "\" is not found."}}) {
        SCOPED_TRACE(size);
        // `std::max` turns -1 into an empty file, which is written so `choose` accepts it. The
        // names come out as "mode79.rcm", "mode81.rcm" and "mode-1.rcm".
        const QString path = writeFile(QByteArray(std::max(size, 0), 'm'), QString("mode%1.rcm").arg(size));
        choose(path);
        // The removal has to come after `choose`, because the dialog refuses a path that does not
        // exist.
        if (size < 0)
            QFile::remove(path);
        // Boxes are cleared after the choice, so only Run's report is counted.
        boxes.clear();
        const qsizetype before = sent().size();
        run();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().call.text, "Change Mode file \"" + path + ending);
        EXPECT_EQ(sent().size(), before);
        EXPECT_EQ(ui().btUpdateRun->text(), "Run");
    }
}

TEST_F(UpdateTab, AModeFileThatIsThereButCannotBeReadSaysWhyOnASecondLine)
{
    searchAdapter();
    chooseRepair();
    // The helper looks in the folder of a freshly written file and returns an empty path when it
    // finds nothing.
    const QString path = unreadableFile(QFileInfo(writeFile("x", "any.rcm")).path());
    if (path.isEmpty())
        GTEST_SKIP() << "no file this process may not read";
    // The path goes straight into the edit, without the dialog.
    ui().edFW_File->setText(path);
    boxes.clear();
    const qsizetype before = sent().size();
    run();
    ASSERT_EQ(boxes.count(), 1u);
    // The system's reason follows the usual message on a second line.
    EXPECT_EQ(boxes.last().call.text, "Change Mode file \"" + path + "\" is not found.\nPermission denied");
    EXPECT_EQ(sent().size(), before);
}

TEST_F(UpdateTab, AnImageThatCannotBeUploadedIsReportedBeforeAnyByteReachesTheAdapter)
{
    searchAdapter();
    // Each case is notSearch, the size the file is changed to (-1 means removed) and the expected
    // text with %1 for the path.
    for (const auto& [notSearch, size, text] : {std::tuple{false, 79, "Error! Firmware file \"%1\" is short."},
                                                std::tuple{false, -1, "File \"%1\" is not found."},
                                                std::tuple{true, 0, "Error! Firmware file \"%1\" is short."}}) {
        SCOPED_TRACE(testing::Message() << notSearch << " " << size);
        // Repair then Upload is a change of choice that re-enables the boxes. notSearch is clicked
        // only when it differs, because a click flips it.
        ui().rbAddMode->click();
        ui().rbUploadFW->click();
        if (ui().ckbNotSearch->isChecked() != notSearch)
            ui().ckbNotSearch->click();
        // The full image is written first so `choose` accepts it; it is then shrunk or removed.
        const QString path = writeFile(image, QString("image%1.rfw").arg(size));
        choose(path);
        // Changed or gone after it was chosen.
        if (size < 0)
            QFile::remove(path);
        else
            writeFile(QByteArray(size, 'x'), QString("image%1.rfw").arg(size));
        boxes.clear();
        // The count of names opened shows whether Run tried the port at all.
        const std::size_t opened = simd2xx::namesOpened().size();
        const qsizetype before = sent().size();
        run();

        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().call.title, "Open Firware file...");
        EXPECT_EQ(boxes.last().call.text, QString(text).arg(path));
        EXPECT_EQ(sent().size(), before);
        EXPECT_EQ(simd2xx::namesOpened().size(), opened); // the port is not even opened
        EXPECT_FALSE(simd2xx::adapterInBootloader(kAdapterSerial));
        EXPECT_EQ(ui().btUpdateRun->text(), "Run");
        EXPECT_FALSE(window->exchange().isRunning());
    }
}

// Clicks on the choices during an upload once turned Stop into a mere caption
// change (Repair's branch), or disabled it (the rule without a found adapter),
// leaving the adapter in its bootloader and every other exchange refused.
TEST_F(UpdateTab, WhileAnUploadRunsItsChoicesHoldAndStopAlwaysCancelsIt)
{
    sim::AdapterProfile silentBootloader = inBootloader();
    // A silent bootloader keeps the upload waiting for a connection, so the test can act on the
    // tab while the upload is still running.
    silentBootloader.bootloader.silent = true;
    startWithAdapter(silentBootloader);
    ui().rbAddMode->click();
    ui().rbUploadFW->click();
    ui().ckbNotSearch->click();
    choose(writeFile(image, "new.rfw"));
    ui().btUpdateRun->click();
    clock.advance(60 * 1000); // the bootloader never answers
    ASSERT_EQ(ui().edUpdateSatus->text(), "Waiting Connection...");

    for (QWidget* choice : choices())
        EXPECT_FALSE(choice->isEnabled()) << choice->objectName().toStdString();
    // These clicks land on disabled widgets, so the choices must stay as they were.
    ui().rbAddMode->click();
    ui().ckbNotSearch->click();
    EXPECT_TRUE(ui().rbUploadFW->isChecked());
    EXPECT_TRUE(ui().ckbNotSearch->isChecked());
    ui().edFW_File->setText(ui().edFW_File->text() + "x"); // any event that applies the rule
    // Even after the rule is applied again, Stop stays usable.
    ASSERT_TRUE(ui().btUpdateRun->isEnabled());

    ui().btUpdateRun->click();
    // 20 ms lets the cancel reach the exchange before the checks.
    clock.advance(20);
    EXPECT_EQ(ui().edUpdateSatus->text(), "Firmware Update canceled...");
    EXPECT_FALSE(window->exchange().isRunning());
    EXPECT_FALSE(simd2xx::isOpen(kAdapterSerial));
    for (QWidget* choice : choices())
        EXPECT_TRUE(choice->isEnabled()) << choice->objectName().toStdString();

    // After the cancel a new exchange is accepted; it is run to its end before the test finishes.
    ui().btSearch->click(); // no longer refused
    EXPECT_TRUE(window->exchange().isRunning());
    runExchange();
}
