#pragma once

#include "AdapterCore.h"
#include "BridgeBuffer.h"
#include "PacedLine.h"

#include <QByteArray>

// The line between the host and the simulated adapter, as the simulator
// program carries it on a pseudo-terminal or a serial device: what the host
// writes reaches the adapter byte by byte at the rate the host set; what the
// adapter sends crosses at the adapter's own rate and, behind an FTDI bridge,
// waits in the bridge's buffer before the host sees it. Nothing arrives
// sooner than the wire and the bridge allow. Times are milliseconds on the
// steady clock.
class SimulatedLine {
public:
    SimulatedLine(const sim::AdapterProfile& profile, int bridgeLatencyMs);

    // What the host has written, as it comes.
    void fromHost(const QByteArray& bytes, double nowMs);
    // Moves the line on to `nowMs`: the host's bytes whose slots are over
    // reach the adapter, and the adapter's answers start on their way; what
    // has reached the host's end is written to `fd`. False when the line is gone.
    bool advance(int fd, sim::AdapterCore& adapter, const sim::LineSetting& hostLine, double nowMs);
    // When something next happens on the line: a byte crossing, the bridge
    // releasing, the adapter sending of its own accord.
    double nextEventMs(const sim::AdapterCore& adapter, const sim::LineSetting& hostLine, double nowMs) const;

private:
    PacedReceiver toAdapter_;
    PacedSender fromAdapter_;
    sim::BridgeBuffer bridge_;
    QByteArray toHost_; // released to the host, not yet taken by its end of the line
    std::uint32_t adapterBaud_;
};
