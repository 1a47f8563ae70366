/*
 * Builds the host's packets for the bootloader and cuts the bootloader's replies into frames. A
 * packet carries a 16-bit byte sum ahead of its payload, and every word on the wire is written low
 * byte first. takeFrame keeps its partial state between calls in the caller's buffer and
 * frameLength. ackedNumber and requestedPage read words out of the frames it has cut.
 */
#include "BootloaderFrames.h"

namespace protocol {

namespace {

std::uint8_t byteAt(const QByteArray& bytes, qsizetype index)
{
    return static_cast<std::uint8_t>(bytes[index]);
}

} // namespace

std::uint16_t checksum(const QByteArray& payload)
{
    std::uint32_t sum = 0;
    for (const char byte : payload)
        sum += static_cast<std::uint8_t>(byte);
    // Bytes count as 0 to 255, so a char above 127 never subtracts. Example: payload 0xFF 0x02
    // sums to 0x101, which is sent as 0x01 0x01.
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

QByteArray wordToBytes(std::uint16_t value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(value & 0xFF);
    bytes[1] = static_cast<char>(value >> 8);
    return bytes;
}

std::uint16_t bytesToWord(char low, char high)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(low) | static_cast<std::uint8_t>(high) << 8);
}

QByteArray packet(const QByteArray& lead, const QByteArray& payload)
{
    // A lead with no payload goes alone, without a checksum.
    if (payload.isEmpty())
        return lead;
    return lead + wordToBytes(checksum(payload)) + payload;
}

bool takeFrame(QByteArray& buffer, std::int32_t& frameLength, QByteArray& frame)
{
    while (frameLength < 0) {
        // Running out of bytes returns false with frameLength still -1, so the next call measures
        // the frame again from its lead byte.
        if (buffer.isEmpty())
            return false;
        switch (buffer[0]) {
        case kAckFrame:
            // The length byte is read as 0 to 255, so every value moves the cut on.
            if (buffer.size() < 2 || byteAt(buffer, 1) + 2 > buffer.size())
                return false;
            // An ack is its lead, a length byte, then that many bytes: a length byte of 2 makes a
            // four-byte frame.
            frameLength = byteAt(buffer, 1) + 2;
            break;
        case kNakFrame:
        case kPromptFrame:
            frameLength = 1;
            break;
        case kPageRequestFrame:
            if (buffer.size() < 3)
                return false;
            frameLength = 3;
            break;
        default:
            // A byte that cannot start a frame is dropped, and the loop tries the byte now at the
            // front.
            buffer.remove(0, 1);
            break;
        }
    }
    frame = buffer.left(frameLength);
    buffer.remove(0, frameLength);
    frameLength = -1;
    return true;
}

std::optional<std::uint16_t> ackedNumber(const QByteArray& frame)
{
    if (frame.size() < 4)
        return std::nullopt;
    return bytesToWord(frame[2], frame[3]);
}

std::uint16_t requestedPage(const QByteArray& frame)
{
    // There is no length check here: the frame must be a page request as cut by takeFrame, which
    // makes it exactly three bytes.
    return bytesToWord(frame[1], frame[2]);
}

} // namespace protocol
