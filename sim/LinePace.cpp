/*
 * Turns baud rates into character times and keeps one next-slot time: wake pulls it up to now,
 * spend pushes it on, and due and dueMs count slots from it.
 */
#include "LinePace.h"

#include <algorithm>
#include <cmath>

namespace sim {

double LinePace::characterMs(std::uint32_t baud)
{
    constexpr double kBitsPerByte = 10;
    // At 9600 baud, 10 × 1000 / 9600 ≈ 1.04 ms a byte; a rate of 0 falls back to kDefaultBaud.
    return kBitsPerByte * 1000 / (baud != 0 ? baud : kDefaultBaud);
}

void LinePace::wake(double nowMs)
{
    nextSlotMs_ = std::max(nextSlotMs_, nowMs);
}

qsizetype LinePace::due(double nowMs, std::uint32_t baud) const
{
    const double waitedMs = nowMs - nextSlotMs_;
    if (waitedMs < 0)
        return 0;
    // A hair of tolerance, so that the time dueMs names counts as due despite rounding.
    constexpr double kRounding = 1e-9;
    return static_cast<qsizetype>(std::floor(waitedMs / characterMs(baud) + kRounding));
}

double LinePace::dueMs(qsizetype bytes, std::uint32_t baud) const
{
    return nextSlotMs_ + static_cast<double>(bytes) * characterMs(baud);
}

void LinePace::spend(qsizetype bytes, std::uint32_t baud)
{
    nextSlotMs_ += static_cast<double>(bytes) * characterMs(baud);
}

} // namespace sim
