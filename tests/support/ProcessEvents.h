#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// Processes events until `done` holds or the limit passes; true when it holds.
template <typename Condition> bool processEventsUntil(Condition done, int limitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
