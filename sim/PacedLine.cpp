#include "PacedLine.h"

#include <algorithm>
#include <chrono>

namespace {

// A piece of a cut reply is followed by this pause, longer than the configurator's 10 ms tick.
constexpr double kPieceGapMs = 15;

} // namespace

double steadyNowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void PacedBytes::queue(const QByteArray& bytes, double nowMs)
{
    if (bytes.isEmpty())
        return;
    if (pending_.isEmpty())
        pace_.wake(nowMs);
    pending_ += bytes;
}

QByteArray PacedSender::take(double nowMs)
{
    qsizetype count = std::min(pace_.due(nowMs, baud_), pending_.size());
    if (pieceSize_ > 0)
        count = std::min<qsizetype>(count, pieceSize_ - sentOfPiece_);
    if (count <= 0)
        return {};
    const QByteArray taken = pending_.left(count);
    pending_.remove(0, count);
    pace_.spend(count, baud_);
    if (pieceSize_ > 0 && (sentOfPiece_ += static_cast<int>(count)) >= pieceSize_) {
        sentOfPiece_ = 0;
        // The pause is line time like any other: the next piece's slot follows it.
        pace_.wake(nowMs + kPieceGapMs);
    }
    return taken;
}

QByteArray PacedReceiver::take(std::uint32_t baud, double nowMs)
{
    const qsizetype count = std::min(pace_.due(nowMs, baud), pending_.size());
    if (count <= 0)
        return {};
    const QByteArray taken = pending_.left(count);
    pending_.remove(0, count);
    pace_.spend(count, baud);
    return taken;
}
