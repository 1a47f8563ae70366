#pragma once

#include "LinePace.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// The simulator's two directions of a pseudo-terminal or serial device, which
// would move bytes at once: each byte crosses no faster than its LinePace slot.
// Times are milliseconds on the steady clock.

// Bytes waiting for their slots on one direction of the line.
class PacedBytes {
public:
    void queue(const QByteArray& bytes, double nowMs);
    bool idle() const { return pending_.isEmpty(); }
    qsizetype pending() const { return pending_.size(); }

protected:
    sim::LinePace pace_;
    QByteArray pending_;
};

// Carries the adapter's replies onto the line at the adapter's baud rate,
// optionally in pieces with pauses between them.
class PacedSender : public PacedBytes {
public:
    PacedSender(std::uint32_t baud, int pieceSize)
        : baud_(baud)
        , pieceSize_(pieceSize)
    {
    }

    // The adapter talks at another rate from now on (its bootloader's).
    void setBaud(std::uint32_t baud) { baud_ = baud; }
    // What has crossed the line by `nowMs`.
    QByteArray take(double nowMs);
    // When the next `count` waiting bytes will have crossed, pauses aside.
    double dueMs(qsizetype count) const { return pace_.dueMs(count, baud_); }

private:
    std::uint32_t baud_;
    int pieceSize_;
    int sentOfPiece_ = 0;
};

// Hands what the host wrote to the adapter at the pace of the host's line rate.
class PacedReceiver : public PacedBytes {
public:
    QByteArray take(std::uint32_t baud, double nowMs);
    // When everything waiting will have crossed at `baud`.
    double allDueMs(std::uint32_t baud) const { return pace_.dueMs(pending_.size(), baud); }
};

// The steady clock the simulator program lives by, in milliseconds.
double steadyNowMs();
