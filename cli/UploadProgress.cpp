/*
 * Turns an UploadProgress's counts into the command line's progress line. percent, bytesPerSecond
 * and secondsLeft are each derived from pages done, page count, page size and elapsed
 * milliseconds, and progressLine joins whichever of them are known.
 */
#include "UploadProgress.h"

namespace cli {

namespace {

QString durationText(std::int64_t seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    // For example, 337 s gives "5 min 37 s".
    return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

} // namespace

std::int32_t UploadProgress::percent() const
{
    // A pageCount of zero or less reads as finished rather than dividing by zero.
    if (pageCount <= 0)
        return 100;
    // Widened to 64 bits so pagesDone * 100 cannot overflow, then truncated: 12 of 512 pages gives
    // 1200 / 512 = 2.
    return static_cast<std::int32_t>(std::int64_t{pagesDone} * 100 / pageCount);
}

std::optional<std::int64_t> UploadProgress::bytesPerSecond() const
{
    if (pagesDone <= 0 || elapsedMs <= 0)
        return std::nullopt;
    return std::int64_t{pagesDone} * pageSize * 1000 / elapsedMs;
}

std::optional<std::int64_t> UploadProgress::secondsLeft() const
{
    if (pagesDone <= 0 || elapsedMs <= 0)
        return std::nullopt;
    // Assumes the pages left go at the average rate so far. For example, 14000 ms for 12 of 512
    // pages gives 14000 * 500 / 12 = 583333 ms.
    const std::int64_t leftMs = elapsedMs * (pageCount - pagesDone) / pagesDone;
    // Rounds up to whole seconds: 583333 ms becomes 584 s.
    return (leftMs + 999) / 1000;
}

QString progressLine(const UploadProgress& progress)
{
    QString line =
        QStringLiteral("%1/%2 pages  %3%").arg(progress.pagesDone).arg(progress.pageCount).arg(progress.percent());
    if (const std::optional<std::int64_t> rate = progress.bytesPerSecond())
        line += QStringLiteral("  %1 B/s").arg(*rate);
    if (const std::optional<std::int64_t> left = progress.secondsLeft();
        left && progress.pagesDone < progress.pageCount)
        line += QStringLiteral("  about %1 left").arg(durationText(*left));
    return line;
}

} // namespace cli
