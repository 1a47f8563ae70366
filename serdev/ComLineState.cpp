/*
 * Translates between the DCB line settings that the port operations pass and the kernel's terminal
 * line state held in a KernelLine. applyDcb checks the DCB, makes the line raw through makeRaw,
 * then rebuilds the character size, parity, stop bit and flow control flags from it. readDcb goes
 * the other way, and takes the RTS and DTR levels from its caller, because those are modem lines
 * and not termios flags.
 */
#include "ComLineState.h"

#include <termios.h>

namespace serdev {

namespace {

// Any count outside 5 to 7 becomes CS8. applyDcb has already refused counts below 5 and above 8,
// so from there only 8 reaches the default.
std::uint32_t characterSize(std::uint8_t bits)
{
    switch (bits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

std::uint8_t bitsOf(std::uint32_t cflag)
{
    switch (cflag & CSIZE) {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    default:
        return 8;
    }
}

// Mark and space both set PARENB and CMSPAR and differ only in PARODD. For example, PARENB|CMSPAR
// without PARODD reads back as kSpaceParity.
std::uint8_t parityOf(std::uint32_t cflag)
{
    if (!(cflag & PARENB))
        return kNoParity;
    if (cflag & CMSPAR)
        return (cflag & PARODD) ? kMarkParity : kSpaceParity;
    return (cflag & PARODD) ? kOddParity : kEvenParity;
}

std::uint32_t parityFlags(std::uint8_t parity)
{
    switch (parity) {
    case kOddParity:
        return PARENB | PARODD;
    case kEvenParity:
        return PARENB;
    case kMarkParity:
        return PARENB | CMSPAR | PARODD;
    case kSpaceParity:
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

} // namespace

// VMIN and VTIME of zero make a read return at once with whatever is queued, even nothing. CLOCAL
// makes the line ignore modem status, and CREAD turns the receiver on.
void makeRaw(KernelLine& line)
{
    // IXON is what a new terminal starts with: left on, it would swallow
    // every 0x11 and 0x13 that arrives, and those are ordinary data here.
    line.iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | INPCK | IXON | IXOFF | IXANY);
    line.oflag &= ~OPOST;
    line.lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    line.cflag &= ~CRTSCTS;
    line.cflag |= CLOCAL | CREAD;
    line.cc[VMIN] = 0;
    line.cc[VTIME] = 0;
}

// On a ByteSize outside 5 to 8, or a Parity above kSpaceParity, this returns false and leaves line
// untouched. The caller reports that as EINVAL.
bool applyDcb(const DCB& dcb, KernelLine& line)
{
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > kSpaceParity)
        return false;
    makeRaw(line);
    line.baud = dcb.BaudRate;
    // Every field the DCB decides is cleared before it is set again. Without this, changing from
    // odd to even parity would keep PARODD.
    line.cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    line.cflag |= characterSize(dcb.ByteSize) | parityFlags(dcb.Parity);
    if (dcb.StopBits != kOneStopBit)
        line.cflag |= CSTOPB; // no 1.5 stop bits here: two is the nearest
    if (dcb.fOutxCtsFlow)
        line.cflag |= CRTSCTS;
    line.iflag &= ~(IXON | IXOFF);
    if (dcb.fOutX)
        line.iflag |= IXON;
    if (dcb.fInX)
        line.iflag |= IXOFF;
    // The XON and XOFF characters are stored even when both software flow directions are off.
    line.cc[VSTART] = static_cast<std::uint8_t>(dcb.XonChar);
    line.cc[VSTOP] = static_cast<std::uint8_t>(dcb.XoffChar);
    return true;
}

// Fills only the fields named here; the rest of dcb keeps what the caller put there. Stop bits
// come back as one or two only. RTS reads as handshake whenever CRTSCTS is set, whatever its
// level, and DTR never does.
void readDcb(const KernelLine& line, bool rtsRaised, bool dtrRaised, DCB& dcb)
{
    dcb.BaudRate = line.baud;
    dcb.fBinary = 1;
    dcb.ByteSize = bitsOf(line.cflag);
    dcb.Parity = parityOf(line.cflag);
    dcb.fParity = (line.cflag & PARENB) ? 1 : 0;
    dcb.StopBits = (line.cflag & CSTOPB) ? kTwoStopBits : kOneStopBit;
    dcb.fOutxCtsFlow = (line.cflag & CRTSCTS) ? 1 : 0;
    dcb.fOutX = (line.iflag & IXON) ? 1 : 0;
    dcb.fInX = (line.iflag & IXOFF) ? 1 : 0;
    dcb.XonChar = static_cast<char>(line.cc[VSTART]);
    dcb.XoffChar = static_cast<char>(line.cc[VSTOP]);
    if (line.cflag & CRTSCTS)
        dcb.fRtsControl = kLineControlHandshake;
    else
        dcb.fRtsControl = rtsRaised ? kLineControlEnable : kLineControlDisable;
    dcb.fDtrControl = dtrRaised ? kLineControlEnable : kLineControlDisable;
}

} // namespace serdev
