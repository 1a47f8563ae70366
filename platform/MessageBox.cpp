/*
 * Shows message boxes through a presenter that can be replaced, falling back to standard error. On
 * the user-interface thread, or when there is no application object, the presenter is called at
 * once. Other threads queue a shared QueuedBox, post deliverQueuedMessageBoxes to the event loop,
 * and wait under boxMutex on the box's Condition until it is marked done or stop is requested.
 */
#include "MessageBox.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// Shared by the waiting thread and the deliverer, so a box whose waiter gave up on stop stays
// alive while it is being shown.
struct QueuedBox {
    explicit QueuedBox(MessageBoxCall c)
        : call(std::move(c))
    {
    }
    MessageBoxCall call;
    bool done = false;
    int result = 0;
    Condition dismissed;
};

std::mutex boxMutex;
std::deque<std::shared_ptr<QueuedBox>> queuedBoxes;
MessageBoxPresenter presenter;

int writeToStandardError(const MessageBoxCall& call)
{
    std::fprintf(stderr, "%s\n", messageBoxAsText(call).toLocal8Bit().constData());
    return kBoxResultOk;
}

int present(const MessageBoxCall& call)
{
    MessageBoxPresenter current;
    {
        std::lock_guard guard(boxMutex);
        // Copied under the lock and called outside it, so a presenter that blocks in a modal
        // window does not hold boxMutex.
        current = presenter;
    }
    return current ? current(call) : writeToStandardError(call);
}

bool onUserInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // With no application object, every thread counts as the user-interface thread.
    return app == nullptr || QThread::currentThread() == app->thread();
}

} // namespace

QString messageBoxAsText(const MessageBoxCall& call)
{
    return call.title.isEmpty() ? call.text : call.title + QStringLiteral(": ") + call.text;
}

void setMessageBoxPresenter(MessageBoxPresenter replacement)
{
    std::lock_guard guard(boxMutex);
    presenter = std::move(replacement);
}

int showMessageBox(QObject* parent, const QString& title, const QString& text, unsigned flags, std::stop_token stop)
{
    MessageBoxCall call{parent, title, text, flags, false};
    if (onUserInterfaceThread())
        return present(call);

    call.fromBackgroundThread = true;
    auto box = std::make_shared<QueuedBox>(std::move(call));
    // The box is queued and delivery posted while boxMutex is held; the wait then releases it.
    std::unique_lock lock(boxMutex);
    queuedBoxes.push_back(box);
    const auto deliver = [] { deliverQueuedMessageBoxes(); };
    QMetaObject::invokeMethod(QCoreApplication::instance(), deliver, Qt::QueuedConnection);
    const auto dismissed = [&] { return box->done; };
    if (!box->dismissed.wait(lock, dismissed, stop)) {
        // This removes a box that has not been shown. One already taken off the queue is still
        // shown, and 0 is returned without its result.
        std::erase(queuedBoxes, box);
        return 0;
    }
    return box->result;
}

bool deliverQueuedMessageBoxes()
{
    bool delivered = false;
    std::unique_lock lock(boxMutex);
    while (!queuedBoxes.empty()) {
        auto box = queuedBoxes.front();
        queuedBoxes.pop_front();
        // Unlocked while the box is up, so other threads can queue more; this same loop shows
        // them.
        lock.unlock();
        const int result = present(box->call);
        delivered = true;
        lock.lock();
        box->result = result;
        box->done = true;
        box->dismissed.notifyAll();
    }
    return delivered;
}

} // namespace platform
