// The bootloader's frames in any bytes and any pieces: cutting moves on
// through every byte, a frame is whole and of its kind's length, and the
// numbers it carries read back as they travel.

#include "FuzzCheck.h"
#include "protocol/BootloaderFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadsOf reads(data, size);
    QByteArray buffer;
    std::int32_t frameLength = -1;
    QByteArray frame;
    qsizetype taken = 0;
    while (!reads.done()) {
        buffer += reads.next();
        for (qsizetype before = buffer.size(); protocol::takeFrame(buffer, frameLength, frame);
             before = buffer.size()) {
            FUZZ_CHECK(frameLength == -1);
            FUZZ_CHECK(buffer.size() < before); // every frame moves the cut on
            taken += frame.size();
            switch (frame[0]) {
            case protocol::kAckFrame: {
                FUZZ_CHECK(frame.size() == static_cast<std::uint8_t>(frame[1]) + 2);
                const std::optional<std::uint16_t> number = protocol::ackedNumber(frame);
                FUZZ_CHECK(number.has_value() == (frame.size() >= 4));
                if (number)
                    FUZZ_CHECK(protocol::wordToBytes(*number) == frame.mid(2, 2));
                break;
            }
            case protocol::kNakFrame:
            case protocol::kPromptFrame:
                FUZZ_CHECK(frame.size() == 1);
                break;
            case protocol::kPageRequestFrame:
                FUZZ_CHECK(frame.size() == 3);
                FUZZ_CHECK(protocol::wordToBytes(protocol::requestedPage(frame)) == frame.mid(1, 2));
                break;
            default:
                FUZZ_CHECK(!"a frame of no known kind");
            }
        }
        // What stays is at most one frame in the making, which begins with its lead byte.
        FUZZ_CHECK(buffer.isEmpty() || QByteArray("+-.>").contains(buffer[0]));
        FUZZ_CHECK(buffer.size() <= 256 + 1);
    }
    FUZZ_CHECK(taken <= reads.all().size());
    // A packet carries its payload's checksum, low byte first.
    const QByteArray payload = reads.all().left(1024);
    const QByteArray sent = protocol::packet("@", payload);
    if (!payload.isEmpty())
        FUZZ_CHECK(protocol::bytesToWord(sent[1], sent[2]) == protocol::checksum(payload) && sent.mid(3) == payload);
    return 0;
}
