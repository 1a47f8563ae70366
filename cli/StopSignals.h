#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace cli {

// Ctrl-C (SIGINT) and SIGTERM, delivered on the event loop rather than in
// the signal handler, where nothing but a write is safe: the handler writes
// one byte into a pipe that the loop watches. Told the count of requests so
// far, so that a second one can be firmer than the first. From the third on
// the signals take their default action, ending the process outright.
class StopSignals {
public:
    explicit StopSignals(std::function<void(int requests)> requested);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void drain();

    std::function<void(int)> requested_;
    int requests_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace cli
