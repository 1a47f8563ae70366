#pragma once

#include <QString>

#include <functional>
#include <stop_token>

class QObject;

namespace platform {

// The style bits of a message box that the program uses, as the MessageBoxA
// flags word spells them.
inline constexpr unsigned kBoxOk = 0x00;
inline constexpr unsigned kBoxIconError = 0x10;
inline constexpr unsigned kBoxIconInformation = 0x40;
inline constexpr int kBoxResultOk = 1;

struct MessageBoxCall {
    QObject* parent = nullptr; // the window the box belongs to, if any
    QString title;
    QString text;
    unsigned flags = kBoxOk;
    bool fromBackgroundThread = false;
};

// Shows a box and returns the button pressed. What shows it is the
// presenter in force: the window program shows a modal window, a program
// without windows writes the box to standard error. Widgets live on the
// user-interface thread only, so a box asked for on another thread is queued
// for that thread and the caller waits until it is dismissed, or until `stop`
// is requested (the box is then dropped if it has not been shown yet).
int showMessageBox(QObject* parent, const QString& title, const QString& text, unsigned flags,
                   std::stop_token stop = {});

// Shows every box that another thread has queued; returns whether there was any.
// Runs on its own from the event loop; tests call it to deliver at a known point.
bool deliverQueuedMessageBoxes();

// Who shows boxes. An empty presenter restores the one that writes them to
// standard error; the window program installs one that shows windows, and
// tests one that records them.
using MessageBoxPresenter = std::function<int(const MessageBoxCall&)>;
void setMessageBoxPresenter(MessageBoxPresenter presenter);

// A box as a program without windows writes it: its title, then its text.
QString messageBoxAsText(const MessageBoxCall& call);

} // namespace platform
