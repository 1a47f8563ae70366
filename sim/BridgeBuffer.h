#pragma once

#include <QByteArray>

#include <optional>

namespace sim {

// What an FTDI USB bridge does with the bytes the adapter sends before the
// host sees any of them. The chip keeps them in its buffer and passes them on
// in one USB packet as soon as 62 are waiting (a packet's 64 bytes less two of
// status), or else when its latency timer runs out. The timer runs freely,
// one period after another, whether or not bytes wait: bytes that come just
// after it ran out wait almost a whole period. A latency of 0 is a plain UART,
// which holds nothing. Times are in milliseconds on the caller's clock.
class BridgeBuffer {
public:
    static constexpr qsizetype kPacketBytes = 62;
    // An FTDI chip's latency timer until the host sets another.
    static constexpr int kDefaultLatencyMs = 16;

    explicit BridgeBuffer(int latencyMs = 0)
        : latencyMs_(latencyMs)
    {
    }

    int latencyMs() const { return latencyMs_; }
    void setLatencyMs(int ms) { latencyMs_ = ms; }

    // `arrived` crossed the wire into the chip by `nowMs`; returns what reaches
    // the host by then: what the timer released, and every full packet.
    QByteArray pass(const QByteArray& arrived, double nowMs);
    // When the timer releases what the chip holds, if it holds anything.
    std::optional<double> nextReleaseMs() const;
    // How many more bytes make a full packet, which leaves at once.
    qsizetype untilPacket() const { return kPacketBytes - held_.size(); }
    bool holds() const { return !held_.isEmpty(); }

private:
    // The first time the free-running timer runs out after `ms`.
    double tickAfter(double ms) const;

    int latencyMs_;
    QByteArray held_;
    double heldSinceMs_ = 0;
};

} // namespace sim
