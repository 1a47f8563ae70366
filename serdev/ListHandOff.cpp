/*
 * Lets the USB thread replace the port lists while other threads copy them, with the mutex held
 * only to flip flags, never during the copy or the rebuild itself.
 */
#include "ListHandOff.h"

namespace serdev {

bool ListHandOff::beginReplace(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    const auto noReader = [this] { return !readerActive_; };
    // A stop requested while a copy is running gives up the replacement and leaves the lists
    // untouched.
    if (!changed_.wait(lock, noReader, stop))
        return false;
    listReady_ = false;
    return true;
}

void ListHandOff::endReplace()
{
    std::lock_guard lock(mutex_);
    listReady_ = true;
    changed_.notifyAll();
}

int ListHandOff::copyTo(QByteArrayList& names, QByteArrayList& descriptions, QByteArrayList& deviceIds)
{
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return listReady_; });
        readerActive_ = true;
    }
    // Copied outside the lock: readerActive_ keeps beginReplace waiting until this returns.
    const int count = lists_.appendTo(names, descriptions, deviceIds);
    std::lock_guard lock(mutex_);
    readerActive_ = false;
    changed_.notifyAll();
    return count;
}

} // namespace serdev
