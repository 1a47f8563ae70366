// The exchange with the adapter without a window: it runs on the serial
// device and the clock, and everything it finds reaches a recording view.

#include "support/DeviceFixture.h"
#include "support/RecordedExchangeView.h"
#include "support/TestFiles.h"

#include "adapter/Exchange.h"
#include "fwupdate/Unitfwupdate.h"
#include "protocol/ExchangeTables.h"
#include "sim/SampleFiles.h"

#include <functional>

using adapter::FocusOnEnd;
using adapter::IdentityField;

namespace {

// The serial the simulated D2XX library lists the adapter under; the port opened is "USB:"
// followed by it.
constexpr char kSerial[] = "VM4A7C21";
// Every command is written as this prefix followed by its letter and any data, so expected bytes
// are built from it.
const QByteArray kFirst = sim::kFirstPrefix;

// Members are built in declaration order and each needs an earlier one. The view needs `owner`,
// `upload` needs the view, and `exchange` needs the device, the upload and the view, so reordering
// them breaks construction.
class Exchange : public DeviceFixture {
protected:
    // Registers the device before every test; `attachAdapter` later gives it a profile that
    // answers, or stays silent.
    Exchange() { simd2xx::addDevice(kSerial, "Velmora VT-2"); }

    // Runs the exchange that has started until it ends (a minute at most).
    void run()
    {
        // Nothing in the exchange moves unless the fixture's clock does, so this steps it 10 ms at
        // a time. It stops when the exchange ends or after 6000 steps, leaving any hang to the
        // checks that follow.
        for (int waited = 0; exchange.isRunning() && waited < 60000; waited += 10)
            clock.advance(10);
    }
    // A failed ASSERT here ends only this helper, so callers go on to their own checks.
    void searchAdapter(const sim::AdapterProfile& profile = sim::standardProfile())
    {
        simd2xx::attachAdapter(kSerial, profile);
        ASSERT_TRUE(exchange.startSearch(port));
        run();
        ASSERT_EQ(boxes.count(), 0u);
    }
    // All bytes the simulated library has taken for this serial since it was registered, which is
    // why tests snapshot it and compare the growth.
    QByteArray written() { return QByteArray::fromStdString(simd2xx::written(kSerial)); }

    QObject owner;
    RecordedExchangeView view{owner};
    std::unique_ptr<serdev::TSerDev> device = makeDevice();
    // The upload machinery shares the view, so upload status and progress arrive at the same
    // recorder as the exchange's.
    fwupdate::TFWUpdate upload{view};
    // The exchange is given a display name and both prefixes built from a maker name; a search
    // tries them in that order.
    adapter::TExchange exchange{*device, upload, view, {"Velmora", protocol::commandPrefixes("Korvane")}};
    // The first part is the name actually opened; the second is the text the user chose, which the
    // not-found box quotes.
    const adapter::PortChoice port{QByteArray("USB:") + kSerial, QStringLiteral("USB:VM4A7C21 (Velmora VT-2)")};
};

} // namespace

TEST_F(Exchange, ASearchFindsTheAdapterAndShowsWhatItReports)
{
    searchAdapter();

    // Only the first prefix appears, because the adapter answered the identity probe "I" before
    // the second was needed, and "S" followed on the same prefix.
    EXPECT_EQ(written(), kFirst + "I" + kFirst + "S");
    EXPECT_EQ(view.identity.value(IdentityField::Serial), "20417");
    EXPECT_EQ(view.identity.value(IdentityField::Bootloader), "1.3");
    EXPECT_EQ(view.power, true);
    EXPECT_EQ(view.voltage, QByteArray("12.6"));
    EXPECT_EQ(view.modes.size(), 5u);
    EXPECT_EQ(view.activeIds(), QByteArrayList{"01"});
    EXPECT_EQ(view.activeModeTexts, std::vector<QByteArray>{"01 - Stage 1"});
    EXPECT_TRUE(view.replyLog.startsWith("CR:(c) 2026 Korvane, Velmora VT-2\n"));
    EXPECT_EQ(view.begun, 1);
    EXPECT_EQ(view.ended, std::vector<FocusOnEnd>{FocusOnEnd::ModeList});
    EXPECT_TRUE(view.replyLogged);
    // The standard profile answers at the first rate tried, so index 0 is kept.
    EXPECT_EQ(exchange.baudIndex(), 0);
    // The port is closed again once the exchange ends.
    EXPECT_FALSE(simd2xx::isOpen(kSerial));
}

TEST_F(Exchange, AnAdapterThatDoesNotAnswerIsNotFoundOnThePortAsTheUserKnowsIt)
{
    simd2xx::attachAdapter(kSerial, *sim::scenarioProfile("silent"));
    ASSERT_TRUE(exchange.startSearch(port));
    run();
    // The only box names the port by the user's text and is parented to the view's owner.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().call.text, "Velmora Adapter is not found on Communication Port USB:VM4A7C21 (Velmora VT-2)");
    EXPECT_EQ(boxes.last().call.parent, &owner);
    EXPECT_EQ(view.ended, std::vector<FocusOnEnd>{FocusOnEnd::None});
    EXPECT_TRUE(view.identity.isEmpty());
}

// A UART whose clock does not divide to 125000 keeps the rate it had: a
// probe then would reach the adapter at a rate nobody asked for.
TEST_F(Exchange, ARateThePortDoesNotTakeIsSkippedAndNamedInTheNotFoundBox)
{
    sim::AdapterProfile atTheUnreachableRate = sim::standardProfile();
    atTheUnreachableRate.line.baud = 125000;
    simd2xx::attachAdapter(kSerial, atTheUnreachableRate);
    // The port refuses any rate above 115200, so 125000 can never be set.
    simd2xx::setRateCeiling(kSerial, 115200);
    ASSERT_TRUE(exchange.startSearch(port));
    run();

    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().call.text, "Velmora Adapter is not found on Communication Port USB:VM4A7C21 (Velmora VT-2)\n"
                                      "This port cannot run at 125000 baud, so the adapter was not looked for at "
                                      "that rate.");
    // Four rates with each of the two prefixes: no probe at the fifth.
    const std::string probe = std::string(sim::kFirstPrefix) + 'I';
    const std::string secondProbe = std::string(sim::kSecondPrefix) + 'I';
    // The search sends one probe at each of the four rates the port takes, first with one prefix
    // and then with the other, and writes nothing at the refused rate.
    EXPECT_EQ(simd2xx::written(kSerial),
              probe + probe + probe + probe + secondProbe + secondProbe + secondProbe + secondProbe);
    EXPECT_TRUE(view.identity.isEmpty());
}

// After a search, each operation sends its command with the prefix that
// worked, then its data, and ends where its action does.
TEST_F(Exchange, EachOperationSendsItsCommandAndDataAndShowsTheAnswer)
{
    // Each case: a label, how to start the operation, the bytes it must add after the search, the
    // focus it ends on, and a check of the view.
    struct Case {
        const char* name;
        std::function<bool(adapter::TExchange&, const adapter::PortChoice&)> start;
        QByteArray sent;
        FocusOnEnd focus;
        std::function<bool(const RecordedExchangeView&)> shown;
    };
    const QByteArray modeFile = sim::modeFile("C3", "Track day");
    // Selection writes "M" and the mode id, power writes "P" and "0", self-test writes "T", and
    // repair writes "E" followed by the whole mode file.
    const std::vector<Case> cases{
        {"select", [](auto& e, auto& p) { return e.startSelection(p, "B7"); }, kFirst + "M" + "B7",
         FocusOnEnd::ModeList, [](auto& v) { return v.activeIds() == QByteArrayList{"B7"}; }},
        {"power off", [](auto& e, auto& p) { return e.startPowerSwitch(p, false); }, kFirst + "P" + "0",
         FocusOnEnd::PowerSwitch, [](auto& v) { return v.power == false && v.modes.size() == 5; }},
        {"self-test", [](auto& e, auto& p) { return e.startSelfTest(p); }, kFirst + "T", FocusOnEnd::SelfTestRun,
         [](auto& v) { return v.testLog.endsWith("Ext. power switch: Ok\nSelf-test passed"); }},
        {"repair", [&](auto& e, auto& p) { return e.startRepair(p, modeFile); }, kFirst + "E" + modeFile,
         FocusOnEnd::None, [](auto& v) { return v.modes.size() == 6 && v.modes.back().id == "C3"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The library is reset and the device re-added for each case, so written bytes, open state
        // and adapter state start fresh before the new search.
        resetD2xxLibrary();
        simd2xx::addDevice(kSerial, "Velmora VT-2");
        searchAdapter();
        const QByteArray searched = written();
        ASSERT_TRUE(c.start(exchange, port));
        run();
        // The operation adds only its command after the search bytes: no new probe, since the
        // working prefix is remembered.
        EXPECT_EQ(written(), searched + c.sent);
        EXPECT_EQ(view.ended.back(), c.focus);
        EXPECT_TRUE(c.shown(view));
        EXPECT_EQ(boxes.count(), 0u);
        EXPECT_FALSE(simd2xx::isOpen(kSerial));
    }
}

TEST_F(Exchange, AnOperationWhileAnotherRunsIsRefusedAndSendsNothing)
{
    simd2xx::attachAdapter(kSerial, sim::standardProfile());
    ASSERT_TRUE(exchange.startSearch(port));
    // One 10 ms step leaves the search mid-way, still running.
    clock.advance(10);
    EXPECT_FALSE(exchange.startPowerSwitch(port, false));
    EXPECT_FALSE(exchange.startSearch(port));
    run();
    // The refused starts added nothing, and only the one search began.
    EXPECT_EQ(written(), kFirst + "I" + kFirst + "S");
    EXPECT_EQ(view.begun, 1);
}

TEST_F(Exchange, AnUploadWithoutAnImageThatPassedItsChecksIsRefusedBeforeTheUpdateCommand)
{
    searchAdapter();
    const QByteArray searched = written();
    const std::size_t opened = simd2xx::namesOpened().size();
    // No image has been loaded, so the start fails before opening anything. The count of names
    // opened and the written bytes stay as they were, and the adapter never enters its bootloader.
    EXPECT_FALSE(exchange.startUpload(port, adapter::UploadStart::AfterUpdateCommand, false));
    EXPECT_EQ(written(), searched);
    EXPECT_EQ(simd2xx::namesOpened().size(), opened);
    EXPECT_FALSE(simd2xx::adapterInBootloader(kSerial));
}

TEST_F(Exchange, AnUploadGoesToTheBootloaderAndTheExchangeEndsWithIt)
{
    searchAdapter();
    QTemporaryDir files;
    const QString path = writeFile(files, "image.rfw", sim::sampleFirmwareImage(4096));
    // A 4096-byte sample image loaded through the upload's own file check, as the exchange
    // requires.
    ASSERT_TRUE(upload.LoadImage(QFile::encodeName(path)));
    ASSERT_TRUE(exchange.startUpload(port, adapter::UploadStart::AfterUpdateCommand, false));
    run();

    EXPECT_EQ(view.upload.status, "Updating firmware : Ok");
    EXPECT_EQ(view.uploadsBegun, 1);
    EXPECT_EQ(view.ended.back(), FocusOnEnd::UpdateRun);
    // The simulated bootloader took the whole image and the adapter left the bootloader
    // afterwards.
    EXPECT_TRUE(simd2xx::adapterUpload(kSerial)->complete);
    EXPECT_FALSE(simd2xx::adapterInBootloader(kSerial));
    EXPECT_FALSE(upload.hasLoadedImage()); // used by the upload it began
}

// What a front end that reports more than the view shows, a command line's
// exit status, learns of each ending.
TEST_F(Exchange, EveryEndingSaysHowTheExchangeWent)
{
    using adapter::ExchangeOutcome;
    // Before any exchange has run, the outcome is None.
    EXPECT_EQ(exchange.outcome(), ExchangeOutcome::None);
    searchAdapter();
    EXPECT_EQ(exchange.outcome(), ExchangeOutcome::Done);

    simd2xx::attachAdapter(kSerial, *sim::scenarioProfile("silent"));
    // The silent profile is attached after a good search, so the power switch starts, gets no
    // answer and ends NotFound.
    ASSERT_TRUE(exchange.startPowerSwitch(port, true));
    run();
    EXPECT_EQ(exchange.outcome(), ExchangeOutcome::NotFound);

    // An unknown serial makes the start itself fail, so PortFailed is set at once without running
    // the clock.
    EXPECT_FALSE(exchange.startSearch({"USB:NOSUCH01", QStringLiteral("USB:NOSUCH01")}));
    EXPECT_EQ(exchange.outcome(), ExchangeOutcome::PortFailed);
}

TEST_F(Exchange, AnAbandonedExchangeEndsAtOnceWithThePortClosedAndItsLinesRaised)
{
    simd2xx::attachAdapter(kSerial, *sim::scenarioProfile("silent"));
    ASSERT_TRUE(exchange.startSearch(port));
    // 50 ms into a search of a silent adapter the port is open and the exchange is waiting for an
    // answer.
    clock.advance(50);
    ASSERT_TRUE(simd2xx::isOpen(kSerial));
    // `abandon` ends everything synchronously: the port is closed and the RTS and DTR controls in
    // the last comm state set are non-zero.
    exchange.abandon();
    EXPECT_FALSE(exchange.isRunning());
    EXPECT_EQ(exchange.outcome(), adapter::ExchangeOutcome::Cancelled);
    EXPECT_FALSE(simd2xx::isOpen(kSerial));
    EXPECT_TRUE(simd2xx::lastCommState(kSerial).fRtsControl != 0);
    EXPECT_TRUE(simd2xx::lastCommState(kSerial).fDtrControl != 0);
    const QByteArray sent = written();
    // A further second on the clock shows that no pending timer step survives the abandon.
    clock.advance(1000);
    EXPECT_EQ(written(), sent); // no step runs after it
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(Exchange, AnUploadAbandonedMidwayIsCancelledAsStopCancelsIt)
{
    searchAdapter();
    QTemporaryDir files;
    // A 64 KiB image, so the upload is still busy when page 3 is reached.
    const QString path = writeFile(files, "image.rfw", sim::sampleFirmwareImage(64 * 1024));
    ASSERT_TRUE(upload.LoadImage(QFile::encodeName(path)));
    ASSERT_TRUE(exchange.startUpload(port, adapter::UploadStart::AfterUpdateCommand, false));
    for (int waited = 0; upload.currentPage() < 3 && waited < 60000; waited += 10)
        clock.advance(10);
    ASSERT_TRUE(upload.IsBusy());
    // Abandoning mid-upload gives the same status text as the upload's own stop.
    exchange.abandon();
    EXPECT_FALSE(exchange.isRunning());
    EXPECT_EQ(view.upload.status, "Firmware Update canceled...");
    EXPECT_EQ(exchange.outcome(), adapter::ExchangeOutcome::Cancelled);
    EXPECT_FALSE(simd2xx::isOpen(kSerial));
}
