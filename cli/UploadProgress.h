#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace cli {

// Where an upload stands, as the command line reports it: pages the
// bootloader has taken out of all, at what rate, and how long the rest may take.
struct UploadProgress {
    std::int32_t pagesDone = 0;
    std::int32_t pageCount = 0;
    std::int32_t pageSize = 0;
    std::int64_t elapsedMs = 0; // since the bootloader began asking for pages

    std::int32_t percent() const;
    // Nothing until a page has been taken and time has passed.
    std::optional<std::int64_t> bytesPerSecond() const;
    std::optional<std::int64_t> secondsLeft() const;
};

// "12/512 pages  2%  1450 B/s  about 5 min 37 s left"
QString progressLine(const UploadProgress& progress);

} // namespace cli
