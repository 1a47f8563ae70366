/*
 * Turns SIGINT and SIGTERM into calls on the event loop. The handler writes the signal number as
 * one byte into a non-blocking pipe, and a QSocketNotifier on the read end runs drain(), which
 * calls requested_ with the running count once for each byte. After the second signal the handler
 * restores the default actions.
 */
#include "StopSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace cli {

namespace {

int signalPipe[2] = {-1, -1};
// Counted inside the handler, separate from requests_, which is counted on the loop.
volatile std::sig_atomic_t signalsSeen = 0;

void onStopSignal(int number)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    // The third request is not queued behind a loop that may be stuck: it ends the process.
    signalsSeen = signalsSeen + 1;
    if (signalsSeen >= 2) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    errno = savedErrno;
}

void handle(int number, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

} // namespace

StopSignals::StopSignals(std::function<void(int)> requested)
    : requested_(std::move(requested))
{
    // With O_NONBLOCK the handler's write never blocks, and drain's read loop stops at an empty
    // pipe instead of waiting.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without the pipe the signals keep their default action
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
    // The count starts again for each new instance.
    signalsSeen = 0;
    handle(SIGINT, onStopSignal);
    handle(SIGTERM, onStopSignal);
}

StopSignals::~StopSignals()
{
    handle(SIGINT, SIG_DFL);
    handle(SIGTERM, SIG_DFL);
    notifier_.reset();
    for (int& end : signalPipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void StopSignals::drain()
{
    char bytes[16];
    for (ssize_t n; (n = ::read(signalPipe[0], bytes, sizeof bytes)) > 0;) {
        for (ssize_t i = 0; i < n; ++i)
            requested_(++requests_);
    }
}

} // namespace cli
