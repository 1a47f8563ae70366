#pragma once

#include <QtGlobal>

#include <cstdint>

namespace sim {

// A serial line's pace: ten bit times a byte (start bit, eight data bits,
// stop bit). Every byte has a slot on the line one character time long,
// right after the previous byte's slot and never before the byte was handed
// to the line, and it has crossed only when its slot is over: the first byte
// after a quiet spell too. Time the line spent idle is not saved up, so
// nothing ever crosses it in a burst faster than the wire carries it. Times
// are in milliseconds on whatever clock the caller lives by.
class LinePace {
public:
    // The rate of a line whose rate is not set.
    static constexpr std::uint32_t kDefaultBaud = 9600;

    static double characterMs(std::uint32_t baud);

    // Bytes are handed to an idle line at `nowMs`: the next slot is no earlier.
    void wake(double nowMs);
    // How many bytes have crossed by `nowMs` at `baud`: their slots are over.
    qsizetype due(double nowMs, std::uint32_t baud) const;
    // When the next `bytes` bytes will all have crossed at `baud`.
    double dueMs(qsizetype bytes, std::uint32_t baud) const;
    // `bytes` crossed the line in their slots.
    void spend(qsizetype bytes, std::uint32_t baud);

private:
    double nextSlotMs_ = 0;
};

} // namespace sim
