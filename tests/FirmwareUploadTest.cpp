/*
 * Drives the upload class from start to end through a simulated serial adapter and a manual clock,
 * against a simulated bootloader or against frames the test feeds itself, and in one fixture
 * through a pseudo-terminal. A test writes an image file, starts the upload, feeds frames and
 * moves the clock. It then checks the bytes written to the port, the status lines, the progress
 * bar and any message box. The expected exchange is: optional prompt '>', connect byte '<', an
 * empty ack, the header packet '#' with 80 bytes, an ack carrying the page size, then page
 * requests answered with '@' packets up to the end number. A bootloader silent to the header gets
 * the 184-byte alternative block sent raw.
 */
#include "support/ProcessEvents.h"
#include "support/PseudoTerminal.h"
#include "support/UnreadableFile.h"
#include "support/UploadFixture.h"

#include "fwupdate/ProgressText.h"
#include "platform/WholeFile.h"
#include "protocol/BootloaderFrames.h"

#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace fwupdate;
using namespace protocol;

namespace {

// An ack with a zero length byte; this is how the connect byte and the header are answered.
const QByteArray kConnectAck("+\x00", 2);

// An ack with two payload bytes, low first: ackWith(64) is + 02 40 00. After the header it gives
// the page size; in the page phase it gives the acked page number.
QByteArray ackWith(std::uint16_t number)
{
    return QByteArray("+\x02", 2) + wordToBytes(number);
}

QByteArray request(std::uint16_t page)
{
    return "." + wordToBytes(page);
}

// The packet expected for request k: '@', k low first, then the page's checksum and bytes. A page
// past the data is empty, so only the three header bytes go out.
QByteArray pagePacket(const QByteArray& pageData, int pageSize, std::uint16_t k)
{
    return packet("@" + wordToBytes(k), page(pageData, pageSize, k));
}

class Upload : public UploadFixture {
protected:
    // Starts without waiting for the prompt, and lets the first tick come.
    void startPlayed(const QByteArray& image)
    {
        ASSERT_TRUE(start(writeFile(image), false));
        clock.advance(TFWUpdate::kFirstTickMs);
    }
    // Connected, and the header answered with `pageSize`.
    void startInPagePhase(const QByteArray& image, std::uint16_t pageSize)
    {
        startPlayed(image);
        answer(kConnectAck);
        answer(ackWith(pageSize));
        // A page size of 0 or an ack too short for one would have ended the upload instead, as the
        // cases further down show.
        ASSERT_EQ(upload->state(), UploadState::Pages);
    }
    bool lineRaisedAndClosed()
    {
        // Counts as success only when the port is closed and the last state set on it left both
        // RTS and DTR control at 1.
        const serdev::DCB state = simd2xx::lastCommState(kSerial);
        return !simd2xx::isOpen(kSerial) && state.fRtsControl == 1 && state.fDtrControl == 1;
    }
};

struct WholeUploadCase {
    bool waitForPrompt;
    std::uint16_t pageSize;
};

class WholeUpload : public Upload, public ::testing::WithParamInterface<WholeUploadCase> {};

} // namespace

TEST_P(WholeUpload, EveryPageArrivesAsItStandsInTheFile)
{
    const auto [waitForPrompt, pageSize] = GetParam();
    sim::BootloaderProfile bootloader;
    bootloader.pageSize = pageSize;
    attachBootloader(bootloader);
    // The argument is the page data size, and the file gets an 80-byte header in front. So 4136
    // bytes of data give 16 pages of 256, 64 of 64 or 4 of 1024, with 40 left over.
    const QByteArray image = sim::sampleFirmwareImage(4096 + 40); // 40 bytes beyond the last whole page

    ASSERT_TRUE(start(writeFile(image), waitForPrompt));
    // Without waiting, the connect byte is on the wire before Start returns.
    EXPECT_EQ(written(), waitForPrompt ? QByteArray() : QByteArray("<"));
    runToEnd();

    EXPECT_EQ(view.status, "Updating firmware : Ok");
    const std::optional<sim::ReceivedUpload> received = this->received();
    ASSERT_TRUE(received);
    EXPECT_TRUE(received->complete);
    EXPECT_EQ(received->naksSent, 0);
    EXPECT_EQ(received->header, image.left(80));
    // Only whole pages reach the bootloader, never the 40 trailing bytes.
    EXPECT_EQ(received->pageData(), wholePages(primaryPageData(image), pageSize));
    EXPECT_EQ(upload->pageCount(), 4136 / pageSize);
    EXPECT_EQ(progress.maximum(), upload->pageCount());
    EXPECT_EQ(progress.value(), progress.maximum());
    EXPECT_EQ(simd2xx::lastCommState(kSerial).BaudRate, 115200u);
    EXPECT_TRUE(lineRaisedAndClosed());
    EXPECT_FALSE(upload->IsBusy());
    EXPECT_EQ(boxes.count(), 0u);

    // Each page shows its number, then Ok once acked. Only the opening steps are compared, since
    // the page count depends on the page size.
    const QStringList steps = {"Connecting...",   "Send Header...",       "Wait for page request...",
                               "Writing Page #0", "Writing Page #0 : Ok", "Writing Page #1"};
    const QStringList expected = waitForPrompt ? QStringList{"Waiting Connection..."} + steps : steps;
    EXPECT_EQ(statuses.mid(0, expected.size()), expected);
    const QString lastPage = QString::number(upload->pageCount() - 1);
    // The run ends with the last page's Ok, then the end step, an empty status, and the end step's
    // Ok.
    EXPECT_EQ(statuses.mid(statuses.size() - 4),
              (QStringList{"Writing Page #" + lastPage + " : Ok", "Updating firmware", "", "Updating firmware : Ok"}));
}

INSTANTIATE_TEST_SUITE_P(PromptAndPageSize, WholeUpload,
                         ::testing::Values(WholeUploadCase{true, 256}, WholeUploadCase{false, 256},
                                           WholeUploadCase{true, 64}, WholeUploadCase{false, 1024}),
                         [](const ::testing::TestParamInfo<WholeUploadCase>& info) {
                             return std::string(info.param.waitForPrompt ? "WaitingForThePrompt" : "NotWaiting")
                                    + "Pages" + std::to_string(info.param.pageSize);
                         });

TEST_F(Upload, ABootloaderSilentToTheHeaderGetsTheAlternativeLayout)
{
    sim::BootloaderProfile older;
    older.answersHeaderPacket = false;
    const QByteArray image = sim::sampleFirmwareImage(4096);
    // This bootloader never acks the header packet, so the upload falls back to the alternative
    // block and takes pages from offset 264.
    const std::optional<sim::ReceivedUpload> received = uploadTo(older, image, false);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->altHeader, image.mid(80, 184));
    EXPECT_EQ(received->pageData(), wholePages(alternativePageData(image), 256));
    // 1 + 83 + 184 counts the connect byte, the header packet ('#', two checksum bytes, 80 header
    // bytes) and the raw block.
    EXPECT_EQ(upload->altHeader(), image.mid(80, 184));
    // The header packet, then the block raw: no lead byte, no checksum.
    EXPECT_EQ(written().mid(0, 1 + 83 + 184), "<" + packet("#", image.left(80)) + image.mid(80, 184));
    // To the user it is one step.
    const qsizetype header = statuses.indexOf("Send Header...");
    ASSERT_GE(header, 0);
    EXPECT_EQ(statuses.value(header + 1), "Wait for page request...");
}

TEST_F(Upload, RequestsOutOfOrderRepeatedOrBeyondTheImageAndRetriedPagesStillGiveTheImage)
{
    sim::BootloaderProfile outOfOrder, beyond, naks;
    outOfOrder.requestsOutOfOrder = true;
    beyond.requestsBeyondEnd = true;
    // With these naks, page 1 shows one retry and page 3 shows three but never a fourth, as the
    // checks after the loop require.
    naks.naks = {{1, 1}, {3, 3}};
    for (const auto& [name, bootloader] : {std::pair{"out of order and repeated", outOfOrder},
                                           std::pair{"beyond the last page", beyond}, std::pair{"naks", naks}}) {
        SCOPED_TRACE(name);
        const QByteArray image = sim::sampleFirmwareImage(2048);
        const std::optional<sim::ReceivedUpload> received = uploadTo(bootloader, image, true);
        ASSERT_TRUE(received);
        // Whatever the order or number of requests, the pages received must equal the primary page
        // data.
        EXPECT_EQ(received->pageData(), primaryPageData(image));
    }
    EXPECT_TRUE(statuses.contains("Writing Page #1 : Retry 1"));
    EXPECT_TRUE(statuses.contains("Writing Page #3 : Retry 3"));
    EXPECT_FALSE(statuses.contains("Writing Page #3 : Retry 4"));
}

TEST_F(Upload, ThreeNaksAreRetriesAndTheFourthSinceTheLastAckEndsTheUpload)
{
    const QByteArray image = sim::sampleFirmwareImage(64 * 10);
    startInPagePhase(image, 64);
    EXPECT_EQ(progress.maximum(), 10);

    answer(request(5));
    // A request shows its page number at once and puts that page's packet on the wire.
    EXPECT_EQ(view.status, "Writing Page #5");
    EXPECT_TRUE(written().endsWith(pagePacket(primaryPageData(image), 64, 5)));
    const qsizetype sent = written().size();
    // Each nak only shows its retry count; no packet is resent.
    for (int retry = 1; retry <= 3; ++retry) {
        answer("-");
        EXPECT_EQ(view.status, QString("Writing Page #5 : Retry %1").arg(retry));
    }
    EXPECT_EQ(written().size(), sent); // the bootloader asks again; nothing goes out before it does

    answer(ackWith(5));
    EXPECT_EQ(view.status, "Writing Page #5 : Ok");
    // The ack of page 5 sets progress to 5, the number the ack carries.
    EXPECT_EQ(progress.value(), 5);
    // The nak count restarts at an ack, so three more naks are retries again. A fourth, even after
    // a request, is the error.
    for (int retry = 1; retry <= 3; ++retry)
        answer("-");
    answer(request(5)); // a request between naks does not reset their count
    EXPECT_EQ(view.status, "Writing Page #5");
    answer("-");

    EXPECT_EQ(view.status, "Writing Page #5 : Error");
    EXPECT_FALSE(upload->IsBusy());
    EXPECT_TRUE(lineRaisedAndClosed());
}

TEST_F(Upload, EachWayAnUploadEndsShowsItsStatus)
{
    // An empty entry is not sent: it moves the clock 100 ms, long enough for the quiet ticks after
    // which the alternative block goes out.
    const QByteArray pause; // five quiet ticks and more
    struct Case {
        const char* name;
        qsizetype fileSize;
        QList<QByteArray> answers;
        QString status;
    };
    // The 80-byte file has no page data, and the 264-byte one has only the alternative block, so
    // both end right after the header with the system-update Ok. With 80 + 64 bytes there is one
    // page, so request 1 is already the end and its nak is the end's error. 80 + 64 * 65536 bytes
    // would need page number 65535, which is the end number.
    const QList<Case> cases = {
        {"nak to the connect byte", 1000, {"-"}, "Connecting: Error"},
        {"request to the connect byte", 1000, {request(0)}, "Connecting: Error"},
        {"nak to the header", 1000, {kConnectAck, "-"}, "Send Header: Error"},
        {"page size 0", 1000, {kConnectAck, ackWith(0)}, "Send Header: Error"},
        {"ack too short for a page size", 1000, {kConnectAck, QByteArray("+\x01\x40", 3)}, "Send Header: Error"},
        {"80-byte file", 80, {kConnectAck, ackWith(256)}, "System Updating : Ok"},
        {"264-byte file in the alternative layout", 264, {kConnectAck, pause, ackWith(256)}, "System Updating : Ok"},
        {"ack too short for a page number",
         1000,
         {kConnectAck, ackWith(64), request(3), kConnectAck},
         "Writing Page #3 : Error"},
        {"nak after the end packet",
         80 + 64,
         {kConnectAck, ackWith(64), request(1), "-"},
         "Error updating firmware..."},
        {"ack of the end without an end packet",
         1000,
         {kConnectAck, ackWith(64), ackWith(kEndPage)},
         "Updating firmware : Ok"},
        // Page 65535 would go out numbered as the end, and the end's ack would pass for success.
        {"65536 pages, more than 16-bit numbers can take",
         80 + 64 * 65536,
         {kConnectAck, ackWith(64)},
         "Send Header: Error: the image holds 65536 pages of 64 bytes, more than the bootloader can number (65535)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar is reset for each case, so the untouched check below sees this range rather than
        // one left by the case before.
        progress.setRange(0, 100);
        progress.setValue(0);
        // The 80 header bytes are subtracted so that the file has exactly fileSize bytes.
        startPlayed(sim::sampleFirmwareImage(c.fileSize - 80));
        for (const QByteArray& bytes : c.answers) {
            if (bytes.isEmpty())
                clock.advance(100);
            else
                answer(bytes);
        }
        EXPECT_EQ(view.status, c.status);
        EXPECT_FALSE(upload->IsBusy());
        EXPECT_EQ(upload->state(), UploadState::Idle);
        EXPECT_TRUE(lineRaisedAndClosed());
        if (c.status == "System Updating : Ok") {
            EXPECT_EQ(progress.maximum(), 100); // the progress bar is not touched
        }
    }
}

TEST_F(Upload, PagePacketsCarryExactlyThePageAskedForAndNothingBeyondTheLastWholePage)
{
    const QByteArray image = sim::sampleFirmwareImage(64 * 3 + 8);
    const QByteArray data = primaryPageData(image);
    startInPagePhase(image, 64);
    // The data is 200 bytes, so only pages 0 to 2 exist. Repeats are resent, 7 gets a bare header
    // numbered 7, and 3, equal to the page count, gets the end packet FF FF; after it the current
    // page is the end number.
    for (const std::uint16_t page : {2, 2, 0, 7, 3})
        answer(request(page));

    EXPECT_EQ(written(), "<" + packet("#", image.left(80)) + pagePacket(data, 64, 2) + pagePacket(data, 64, 2)
                             + pagePacket(data, 64, 0) + QByteArray("@\x07\x00", 3) + QByteArray("@\xff\xff", 3));
    EXPECT_EQ(view.status, "Updating firmware");
    EXPECT_EQ(upload->currentPage(), kEndPage);
}

TEST_F(Upload, PageDataShorterThanAPageIsAnsweredWithTheEndAtOnce)
{
    startInPagePhase(sim::sampleFirmwareImage(200), 1024);
    // 200 bytes hold no 1024-byte page, so the count and the bar maximum are 0, and the first
    // request is answered with the end.
    EXPECT_EQ(upload->pageCount(), 0);
    EXPECT_EQ(progress.maximum(), 0);
    answer(request(0));
    EXPECT_TRUE(written().endsWith(QByteArray("@\xff\xff", 3)));
    answer(ackWith(kEndPage));
    EXPECT_EQ(view.status, "Updating firmware : Ok");
}

TEST_F(Upload, TheAlternativeHeaderFollowsFiveQuietTicksAfterTheHeaderHasLeft)
{
    const QByteArray image = sim::sampleFirmwareImage(1000);
    startPlayed(image);
    // While output is queued, the header counts as still leaving and the block is held back. 1 +
    // 83 is the connect byte plus the header packet.
    simd2xx::setOutputQueue(kSerial, 10); // the header packet will wait to leave
    answer(kConnectAck);
    clock.advance(500);
    EXPECT_EQ(written().size(), 1 + 83);

    simd2xx::setOutputQueue(kSerial, 0);
    int quietTicks = 0;
    // Moves the clock in 10 ms steps until the block appears, capped at 20 steps so a failing
    // upload cannot hang the test; five steps are expected.
    while (written().size() == 1 + 83 && quietTicks < 20) {
        clock.advance(10);
        ++quietTicks;
    }
    EXPECT_EQ(quietTicks, 5);
    EXPECT_EQ(written().mid(84), image.mid(80, 184));
    EXPECT_EQ(view.status, "Send Header...");
    // From here the page data is taken after the 184-byte block, at offset 264.
    EXPECT_EQ(upload->pageData(), image.mid(264));

    clock.advance(60000); // the alternative header has no time limit
    EXPECT_TRUE(upload->IsBusy());
    EXPECT_EQ(written().size(), 1 + 83 + 184);
}

TEST_F(Upload, OnlyThePromptIsAnsweredWhileWaitingForIt)
{
    ASSERT_TRUE(start(writeFile(sim::sampleFirmwareImage(1000)), true));
    EXPECT_EQ(view.status, "Waiting Connection...");
    // Frames that arrive before the prompt are ignored, however many ticks pass.
    answer(QByteArray("+\x00-.\x00\x00", 6));
    clock.advance(200);
    EXPECT_EQ(view.status, "Waiting Connection...");
    EXPECT_TRUE(written().isEmpty()); // what came before the prompt is left over from before

    // The ack in the same read as the prompt is dropped with it. The status stays at Connecting
    // and nothing is left unread, so a second ack is needed.
    answer(">" + kConnectAck);
    EXPECT_EQ(view.status, "Connecting...");
    EXPECT_EQ(written(), "<");
    EXPECT_TRUE(upload->unreadReplies().isEmpty()); // entering the connect step forgets what was received
    answer(kConnectAck);
    EXPECT_EQ(view.status, "Send Header...");
}

// The bootloader prompts until it hears the connect byte, so a prompt that
// crossed the connect byte on the line comes before its answer.
TEST_F(Upload, APromptInAnswerToTheConnectByteIsTheBootloaderAnnouncingItselfAgain)
{
    // In both orders of arrival, the connect byte must go out once and the header must follow the
    // ack.
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "prompt and ack in one read" : "prompt first");
        ASSERT_TRUE(start(writeFile(sim::sampleFirmwareImage(1000)), false));
        const qsizetype sent = written().size();
        if (!together) {
            simd2xx::receive(kSerial, ">");
            clock.advance(serdev::TSerDev::kArrivalPollMs);
            EXPECT_EQ(view.status, "Connecting...");
            EXPECT_TRUE(upload->IsBusy());
            EXPECT_EQ(written().size(), sent); // the connect byte is not sent again
        }
        answer(together ? ">" + kConnectAck : kConnectAck);
        EXPECT_EQ(view.status, "Send Header...");
        EXPECT_EQ(written().mid(sent), packet("#", upload->fileData().left(80)));
        // Cancelled so the next pass starts a new upload.
        upload->Cancel();
    }
}

// A bootloader still in an upload broken off takes no connect byte; once it
// gives that up it prompts again, and the prompt is answered as a prompt is.
TEST_F(Upload, ALaterPromptSaysTheConnectByteWasNotTakenAndIsAnsweredWithAnother)
{
    ASSERT_TRUE(start(writeFile(sim::sampleFirmwareImage(1000)), false));
    ASSERT_EQ(written(), "<");
    // Past the crossing window, a prompt means the connect byte was not taken, so another one goes
    // out. A prompt right after that one does not send a third.
    clock.advance(TFWUpdate::kConnectCrossingMs);
    simd2xx::receive(kSerial, ">");
    clock.advance(serdev::TSerDev::kArrivalPollMs);
    EXPECT_EQ(written(), "<<");
    EXPECT_EQ(view.status, "Connecting...");
    simd2xx::receive(kSerial, ">"); // crossed the second one
    clock.advance(serdev::TSerDev::kArrivalPollMs);
    EXPECT_EQ(written(), "<<");
    answer(kConnectAck);
    EXPECT_EQ(view.status, "Send Header...");
}

// The bootloader leads, so the host answers each frame the moment it is
// whole: the first tick, 100 ms after Start, is no reason to wait, and
// neither is any tick after it.
TEST_F(Upload, EachFrameIsAnsweredAsSoonAsItHasArrivedNotOnTheNextTick)
{
    const QByteArray image = sim::sampleFirmwareImage(64 * 4);
    ASSERT_TRUE(start(writeFile(image), false));
    const qsizetype header = 1 + 83;

    simd2xx::receive(kSerial, kConnectAck.toStdString());
    clock.advance(serdev::TSerDev::kArrivalPollMs);
    // The ack is answered with the header packet after one arrival poll, without waiting for a
    // tick.
    EXPECT_EQ(written().size(), header);

    clock.advance(3); // between ticks
    // Half a request arrives behind the page-size ack. The ack is acted on, and the request waits
    // for its second byte.
    simd2xx::receive(kSerial, (ackWith(64) + "." + wordToBytes(0).left(1)).toStdString());
    clock.advance(serdev::TSerDev::kArrivalPollMs);
    EXPECT_EQ(view.status, "Wait for page request...");
    EXPECT_EQ(written().size(), header); // the request is not whole yet
    simd2xx::receive(kSerial, std::string(1, '\0'));
    clock.advance(serdev::TSerDev::kArrivalPollMs);
    EXPECT_EQ(written().mid(header), pagePacket(primaryPageData(image), 64, 0));
    // All of this happens before the first tick.
    EXPECT_LT(clock.nowMs(), TFWUpdate::kFirstTickMs);
}

TEST_F(Upload, FramesBehindTheOneThatEndsTheUploadStayUnread)
{
    startInPagePhase(sim::sampleFirmwareImage(1000), 64);
    // The end's ack ends the upload, and the request and nak behind it stay in the buffer.
    answer(ackWith(kEndPage) + request(1) + "-");
    EXPECT_EQ(view.status, "Updating firmware : Ok");
    EXPECT_EQ(upload->unreadReplies(), request(1) + "-");
}

// Uploads of one image to many adapters at once each read it while the others do.
TEST_F(Upload, AnImageThatAnotherUploadIsReadingIsReadAlongside)
{
    const QString image = writeFile(sim::sampleFirmwareImage(1000), "shared.rfw");
    const int reader = ::open(QFile::encodeName(image).constData(), O_RDONLY);
    // A shared lock, as another reader would hold, must not stop this upload from reading.
    ASSERT_EQ(::flock(reader, LOCK_SH), 0);
    EXPECT_TRUE(start(image, false));
    EXPECT_EQ(boxes.count(), 0u);
    ::close(reader);
}

TEST_F(Upload, AFileTooShortOrUnreadableIsReportedAndNothingIsSent)
{
    const QString locked = writeFile(QByteArray(1000, 'x'), "locked.rfw");
    const int holder = ::open(QFile::encodeName(locked).constData(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0); // another program has it open for itself
    const QString huge = files.filePath("huge.rfw");
    QFile hugeFile(huge);
    // One byte over the size limit, made by resizing rather than writing.
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly) && hugeFile.resize(TFWUpdate::kMaxImageBytes + 1));
    hugeFile.close();

    struct Case {
        QString path;
        QString text;
    };
    // Under 80 bytes is short; a missing, locked or directory path is not found; the oversized
    // file is too large. Each gives one error box and no start.
    for (const Case& c : {
             Case{writeFile(QByteArray(79, 'x'), "79.rfw"), "Error! Firmware file \"%1\" is short."},
             Case{writeFile({}, "empty.rfw"), "Error! Firmware file \"%1\" is short."},
             Case{files.filePath("missing.rfw"), "File \"%1\" is not found."},
             Case{locked, "File \"%1\" is not found."},
             Case{files.path(), "File \"%1\" is not found."},
             Case{huge, "Error! Firmware file \"%1\" is too large."},
         }) {
        SCOPED_TRACE(c.path.toStdString());
        boxes.clear();
        EXPECT_FALSE(start(c.path, false));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().call.title, "Open Firware file...");
        EXPECT_EQ(boxes.last().call.text, c.text.arg(c.path));
        EXPECT_EQ(boxes.last().call.flags, platform::kBoxIconError);
        EXPECT_EQ(boxes.last().call.parent, &owner);
        EXPECT_FALSE(upload->IsBusy());
    }
    EXPECT_TRUE(simd2xx::namesOpened().empty()); // the port was never touched
    EXPECT_TRUE(written().isEmpty());
    ::close(holder);
}

TEST_F(Upload, AFileThatIsThereButCannotBeReadSaysWhyOnASecondLine)
{
    const QString path = unreadableFile(files.path());
    // Where this process may read every file, no such file exists and the test is skipped.
    if (path.isEmpty())
        GTEST_SKIP() << "no file this process may not read";
    EXPECT_FALSE(start(path, false));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().call.text, "File \"" + path + "\" is not found.\nPermission denied");
    EXPECT_TRUE(written().isEmpty());
}

namespace {
// Fails the way flock reports failure: sets errno and returns -1.
int lockFailsWith(int error)
{
    errno = error;
    return -1;
}
} // namespace

TEST_F(Upload, WhereTheFileSystemHasNoLocksTheImageIsReadWithoutOne)
{
    const QString path = writeFile(sim::sampleFirmwareImage(4 * 256), "nfs.rfw");
    // NFS answers an exclusive lock of a file opened for reading so.
    for (const platform::FileLockCall refusal :
         {+[](int, int) { return lockFailsWith(ENOLCK); }, +[](int, int) { return lockFailsWith(EBADF); }}) {
        platform::setFileLockCall(refusal);
        boxes.clear();
        const bool started = start(path, false);
        // Restored before the checks, so a failed expectation cannot leave the replaced lock call
        // in place for later tests.
        platform::setFileLockCall(nullptr);
        EXPECT_TRUE(started);
        EXPECT_EQ(boxes.count(), 0u);
        upload->Cancel();
    }
    // A lock that another program holds still keeps the file from being read half-written.
    platform::setFileLockCall(+[](int, int) { return lockFailsWith(EWOULDBLOCK); });
    EXPECT_FALSE(start(path, false));
    platform::setFileLockCall(nullptr);
    EXPECT_EQ(boxes.last().call.text, "File \"" + path + "\" is not found.");
}

TEST_F(Upload, CancelEndsARunningUploadAndNothingFollows)
{
    upload->Cancel(); // none runs: nothing happens
    EXPECT_TRUE(statuses.isEmpty());

    attachBootloader();
    ASSERT_TRUE(start(writeFile(sim::sampleFirmwareImage(64 * 1024)), true));
    // Lets the simulated bootloader run until page 10 is current, with a one-minute cap.
    for (int waited = 0; upload->IsBusy() && upload->currentPage() < 10 && waited < 60000; waited += 10)
        clock.advance(10);
    upload->Cancel();

    EXPECT_EQ(view.status, "Firmware Update canceled...");
    EXPECT_FALSE(upload->IsBusy());
    EXPECT_EQ(upload->state(), UploadState::Pages); // cancelled, not ended
    EXPECT_TRUE(lineRaisedAndClosed());
    const QByteArray sent = written();
    const qsizetype shown = statuses.size();
    // A later tick or a second Cancel adds no bytes and no status.
    clock.advance(5000);
    upload->Cancel();
    EXPECT_EQ(written(), sent);
    EXPECT_EQ(statuses.size(), shown);
}

TEST_F(Upload, AnUploadEndedWithTheProgramLeavesThePortClosedWithItsLinesRaised)
{
    startPlayed(sim::sampleFirmwareImage(1000));
    ASSERT_TRUE(simd2xx::isOpen(kSerial));
    // Destroying a running upload must close the port the same way an ended upload does.
    upload.reset();
    EXPECT_TRUE(lineRaisedAndClosed());
}

TEST_F(Upload, TheFileIsReadAnewAtEveryStart)
{
    const QByteArray first = sim::sampleFirmwareImage(500);
    QByteArray second = first;
    // Byte 5 lies inside the 80-byte header, so the header packet shows which file was read.
    second[5] = 'X';
    startPlayed(first);
    upload->Cancel();
    writeFile(second);
    startPlayed(second);
    answer(kConnectAck);
    EXPECT_TRUE(written().endsWith(packet("#", second.left(80))));
    EXPECT_EQ(upload->fileData(), second);
}

TEST_F(Upload, APortFoundClosedStopsTheTicksUntilTheUserCancels)
{
    startPlayed(sim::sampleFirmwareImage(1000));
    // With the port shut under the upload, ticks stop and the upload stays busy on its last
    // status. Only Cancel ends it.
    device->Close();
    clock.advance(1000);
    EXPECT_TRUE(upload->IsBusy());
    EXPECT_EQ(view.status, "Connecting...");
    upload->Cancel();
    EXPECT_FALSE(upload->IsBusy());
    EXPECT_EQ(view.status, "Firmware Update canceled...");
}

TEST_F(Upload, ABootloaderThatNeverAnswersLeavesTheLastStatusUntilTheUserCancels)
{
    sim::BootloaderProfile silent;
    silent.silent = true;
    attachBootloader(silent);
    for (const auto& [wait, shown] : {std::pair{true, "Waiting Connection..."}, std::pair{false, "Connecting..."}}) {
        ASSERT_TRUE(start(writeFile(sim::sampleFirmwareImage(1000)), wait));
        // Ten minutes of silence bring no timeout.
        clock.advance(10 * 60 * 1000);
        EXPECT_TRUE(upload->IsBusy());
        EXPECT_EQ(view.status, shown);
        upload->Cancel();
        EXPECT_EQ(view.status, "Firmware Update canceled...");
        EXPECT_TRUE(lineRaisedAndClosed());
    }
}

TEST_F(Upload, AnImageOfMorePagesThanPageNumbersCanTakeEndsBeforeAnyPageIsWritten)
{
    // 65535 pages are numbered 0 to 65534, below the end number, while 65536 would need 65535. The
    // larger image is refused once the page size is known, before the first request is answered.
    for (const auto& [pages, goesOn] : {std::pair{65536, false}, std::pair{65535, true}}) {
        SCOPED_TRACE(pages);
        const qsizetype before = written().size();
        startPlayed(sim::sampleFirmwareImage(qsizetype{64} * pages));
        answer(kConnectAck);
        answer(ackWith(64));
        answer(request(0));
        EXPECT_EQ(upload->IsBusy(), goesOn);
        // 5 + 64 is one page packet: '@', two number bytes, two checksum bytes and 64 bytes of
        // data.
        EXPECT_EQ(written().size() - before, goesOn ? 1 + 83 + 5 + 64 : 1 + 83); // a page, or none
        upload->Cancel();
    }
}

// The last page of the largest image is numbered 65534; the bootloader asks
// for the end as 65535, which the end packet answers.
TEST_F(Upload, TheLargestImageNumbersItsLastPageApartFromTheEnd)
{
    const QByteArray image = sim::sampleFirmwareImage(qsizetype{64} * 65535);
    startInPagePhase(image, 64);
    const qsizetype before = written().size();
    answer(request(65534));
    EXPECT_EQ(written().mid(before), pagePacket(primaryPageData(image), 64, 65534));
    answer(ackWith(65534));
    EXPECT_EQ(view.status, "Writing Page #65534 : Ok");
    answer(request(kEndPage));
    EXPECT_TRUE(written().endsWith(QByteArray("@\xff\xff", 3)));
    answer(ackWith(kEndPage));
    EXPECT_EQ(view.status, "Updating firmware : Ok");
}

namespace {

// An upload through a real terminal whose far end the test plays, so that the
// port can vanish as it does when the cable is pulled.
class UploadOnAVanishingPort : public DeviceFixture {
protected:
    void start()
    {
        image = sim::sampleFirmwareImage(64 * 8);
        const QString path = files.filePath(QStringLiteral("image.rfw"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
        file.close();
        device->setPortName(line->path());
        ASSERT_TRUE(upload.Start(*device, QFile::encodeName(path), false));
        // Without waiting for the prompt, the connect byte is already on the line when Start
        // returns.
        ASSERT_EQ(line->receive(1), "<");
    }
    // The far end sends `bytes`; the upload answers on its next ticks with `answerSize` bytes.
    void play(const QByteArray& bytes, qsizetype answerSize)
    {
        line->send(bytes);
        clock.advance(TFWUpdate::kFirstTickMs);
        ASSERT_EQ(line->receive(answerSize).size(), answerSize);
    }

    std::unique_ptr<PseudoTerminal> line;
    std::unique_ptr<serdev::TSerDev> device = makeDevice();
    QObject owner;
    RecordedUploadView view{owner};
    // Declared after view, which it is given, so view is constructed first and destroyed after it.
    TFWUpdate upload{view};
    QTemporaryDir files;
    QByteArray image;
};

} // namespace

TEST_F(UploadOnAVanishingPort, EndsWithTheErrorOfTheStepItWasIn)
{
    struct Case {
        const char* step;
        QList<std::pair<QByteArray, qsizetype>> played; // what the far end sent, and the size of the answer
        QString status;
    };
    for (const Case& c : {
             Case{"connecting", {}, "Connecting: Error"},
             Case{"sending the header", {{kConnectAck, 83}}, "Send Header: Error"},
             Case{"writing page 3", {{kConnectAck, 83}, {ackWith(64) + request(3), 5 + 64}}, "Writing Page #3 : Error"},
         }) {
        SCOPED_TRACE(c.step);
        // A fresh terminal for each case, since the previous case closed its master end.
        line = std::make_unique<PseudoTerminal>();
        boxes.clear();
        start();
        for (const auto& [bytes, answerSize] : c.played)
            play(bytes, answerSize);

        // Closing the far end makes reads on the port fail. This ends the upload with its step's
        // error and one read-error box.
        line->closeMaster();
        clock.advance(TFWUpdate::kFirstTickMs);
        EXPECT_EQ(view.status, c.status);
        EXPECT_FALSE(upload.IsBusy());
        EXPECT_FALSE(device->isOpen());
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().call.title, "Read Port(" + line->path() + ") Error...");
        // Later ticks raise no second box.
        clock.advance(1000);
        EXPECT_EQ(boxes.count(), 1u);
    }
}

// On a COM port the event loop watches the port's descriptor: the upload
// answers while no tick of any timer has come.
TEST_F(UploadOnAVanishingPort, OnAComPortTheEventLoopWakesTheUploadWhenAFrameArrives)
{
    line = std::make_unique<PseudoTerminal>();
    start();
    line->send(kConnectAck);
    const QByteArray header = packet("#", image.left(80));
    QByteArray arrived;
    processEventsUntil(
        [&] {
            // Reads without waiting while events are processed, so only the port's descriptor can
            // wake the upload.
            arrived += line->receive(header.size() - arrived.size(), 0);
            return arrived.size() >= header.size();
        },
        10000);
    EXPECT_EQ(arrived, header);
    EXPECT_EQ(view.status, "Send Header...");
    EXPECT_EQ(clock.nowMs(), 0); // the manual clock never moved
    upload.Cancel();
}

TEST(UploadProgressText, GivesTheShareAndTheTimeLeftAtTheRateSoFar)
{
    // With nothing done there is no rate, and with everything done nothing is left; both show only
    // the percentage.
    EXPECT_EQ(pageProgressText(0, 10, 0), "%p%");
    // 5 pages in 5000 ms is 1000 ms a page, and 5 left make 5 s. 1 page in 1000 ms leaves 99
    // pages, 99 s, shown as 1 min 39 s. 3 pages in 100 ms leave one page of about 33 ms, rounded
    // up to 1 s.
    EXPECT_EQ(pageProgressText(5, 10, 5000), "%p% \u2013 about 5 s left");
    EXPECT_EQ(pageProgressText(1, 100, 1000), "%p% \u2013 about 1 min 39 s left");
    EXPECT_EQ(pageProgressText(3, 4, 100), "%p% \u2013 about 1 s left"); // rounded up
    EXPECT_EQ(pageProgressText(4, 4, 100), "%p%");
}

// Waiting for the prompt, or for the answer to the connect byte, while the
// bootloader stays silent or only prompts without taking the connect byte.
TEST_F(Upload, TheProgressBarSaysWhenTheBootloaderHasNotAnsweredForTenSeconds)
{
    sim::BootloaderProfile silent;
    silent.silent = true;
    attachBootloader(silent);
    for (const auto& [wait, status] : {std::pair{true, "Waiting Connection..."}, std::pair{false, "Connecting..."}}) {
        SCOPED_TRACE(status);
        progress.setValue(0); // as Run sets it
        ASSERT_TRUE(start(writeFile(sim::sampleFirmwareImage(1000)), wait));
        if (!wait)
            simd2xx::receive(kSerial, ">"); // a prompt is no answer to the connect byte
        // The notice must appear between 20 ms before and 20 ms after the silence limit.
        clock.advance(kSilentBootloaderMs - 20);
        EXPECT_FALSE(progress.isTextVisible());
        clock.advance(40);
        EXPECT_TRUE(progress.isTextVisible());
        EXPECT_EQ(progress.text(), "The bootloader has not answered: Stop ends the wait");
        EXPECT_EQ(view.status, status); // the status line says what it always said
        upload->Cancel();
        EXPECT_FALSE(progress.isTextVisible());
    }
}

TEST_F(Upload, WhilePagesGoOutTheProgressBarShowsTheShareDoneAndTheTimeLeft)
{
    attachBootloader();
    ASSERT_TRUE(start(writeFile(sim::sampleFirmwareImage(256 * 16)), false));
    for (int waited = 0; upload->IsBusy() && upload->currentPage() < 8 && waited < 60000; waited += 10)
        clock.advance(10);
    clock.advance(10);
    ASSERT_TRUE(progress.isTextVisible());
    const QRegularExpression shareAndTime(QStringLiteral("^(\\d+)% \u2013 about (\\d+) s left$"));
    const QRegularExpressionMatch match = shareAndTime.match(progress.text());
    ASSERT_TRUE(match.hasMatch()) << progress.text().toStdString();
    // The share shown is the integer percentage of the bar's value over its maximum.
    EXPECT_EQ(match.captured(1).toInt(), 100 * progress.value() / progress.maximum());
    EXPECT_GT(match.captured(2).toInt(), 0);
    runToEnd();
    EXPECT_EQ(view.status, "Updating firmware : Ok");
    // Once the upload is done, the text is hidden again.
    EXPECT_FALSE(progress.isTextVisible());
}
