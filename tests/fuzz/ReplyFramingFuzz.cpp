// Replies in any bytes and any pieces: framing keeps only what may still be
// a reply, finds every block whole, and every line of a block reads as
// something or nothing.

#include "FuzzCheck.h"
#include "protocol/ReplyFraming.h"
#include "protocol/ReplyLines.h"
#include "protocol/Windows1251.h"

namespace {

void readLines(const QByteArray& block)
{
    for (const QByteArray& line : protocol::blockLines(block)) {
        FUZZ_CHECK(!line.contains("\r\n"));
        const protocol::ReplyLine reply = protocol::classifyReplyLine(line);
        if (reply.field == protocol::ReplyField::Mode) {
            FUZZ_CHECK(reply.value.size() >= 1 && reply.value.size() <= 3);
            FUZZ_CHECK(line == reply.value + " - " + reply.description);
        }
        if (reply.field == protocol::ReplyField::Voltage)
            FUZZ_CHECK(protocol::supplyVoltageText(reply.value).contains('.'));
        if (const std::optional<QByteArray> named = protocol::selectedModeText(line))
            FUZZ_CHECK(line.endsWith(*named));
        FUZZ_CHECK(protocol::fromWindows1251(line).size() == line.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadsOf reads(data, size);
    QByteArray received;
    bool inBlock = false;
    QByteArray block;
    qsizetype endScannedTo = 0;
    qsizetype blocks = 0;
    while (!reads.done()) {
        received += reads.next();
        while (protocol::FrameReply(received, inBlock, block, endScannedTo)) {
            ++blocks;
            FUZZ_CHECK(!block.contains("\r\n\r\n"));
            FUZZ_CHECK(block.startsWith("CR:") || block.startsWith("USB-"));
            readLines(block);
        }
        // Without a start marker, no more than what may still begin one is kept.
        if (!inBlock)
            FUZZ_CHECK(received.size() == protocol::markerTailLength(received) && received.size() < 6);
        FUZZ_CHECK(endScannedTo >= 0 && endScannedTo <= received.size());
    }
    // Each block cut out has its start marker and its end in what arrived.
    FUZZ_CHECK(blocks <= reads.all().count("\r\n\r\n"));
    return 0;
}
