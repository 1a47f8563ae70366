#pragma once

#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <mutex>
#include <vector>

// Records every message box instead of showing it, with the thread it was shown on.
class RecordedBoxes {
public:
    struct Box {
        platform::MessageBoxCall call;
        bool shownOnUserInterfaceThread;
    };

    RecordedBoxes()
    {
        platform::setMessageBoxPresenter([this](const platform::MessageBoxCall& call) {
            std::function<void()> whileOpen;
            {
                std::lock_guard guard(mutex_);
                boxes_.push_back({call, QThread::currentThread() == qApp->thread()});
                whileOpen = whileOpen_;
            }
            if (whileOpen)
                whileOpen();
            return platform::kBoxResultOk;
        });
    }
    ~RecordedBoxes() { platform::setMessageBoxPresenter({}); }

    std::vector<Box> all() const
    {
        std::lock_guard guard(mutex_);
        return boxes_;
    }
    std::size_t count() const { return all().size(); }
    Box last() const { return all().back(); }
    // What happens while a box is open, before its reader dismisses it: a
    // modal box runs the event loop, so timers go on ticking meanwhile.
    void setWhileOpen(std::function<void()> whileOpen)
    {
        std::lock_guard guard(mutex_);
        whileOpen_ = std::move(whileOpen);
    }
    void clear()
    {
        std::lock_guard guard(mutex_);
        boxes_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Box> boxes_;
    std::function<void()> whileOpen_;
};
