/*
 * Holds adapter bytes as the bridge chip would: they leave at once in whole 62-byte packets, or
 * when the free-running latency timer next runs out after the oldest held byte.
 */
#include "BridgeBuffer.h"

#include <cmath>
#include <utility>

namespace sim {

QByteArray BridgeBuffer::pass(const QByteArray& arrived, double nowMs)
{
    QByteArray released;
    if (!held_.isEmpty() && tickAfter(heldSinceMs_) <= nowMs)
        released = std::exchange(held_, {});
    // The timer is measured from the first byte to enter an empty buffer.
    if (held_.isEmpty() && !arrived.isEmpty())
        heldSinceMs_ = nowMs;
    held_ += arrived;
    if (latencyMs_ <= 0)
        return released + std::exchange(held_, {});
    const qsizetype packets = held_.size() / kPacketBytes * kPacketBytes;
    released += held_.left(packets);
    held_.remove(0, packets);
    return released;
}

std::optional<double> BridgeBuffer::nextReleaseMs() const
{
    if (held_.isEmpty())
        return std::nullopt;
    return tickAfter(heldSinceMs_);
}

double BridgeBuffer::tickAfter(double ms) const
{
    if (latencyMs_ <= 0)
        return ms; // a UART holds nothing
    const double period = latencyMs_;
    // With latency 16 and ms 20: floor(1.25) + 1 = 2, so 32.
    return (std::floor(ms / period) + 1) * period;
}

} // namespace sim
