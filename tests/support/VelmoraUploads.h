#pragma once

#include "ProcessEvents.h"

#include "sim/AdapterProfile.h"
#include "sim/SampleFiles.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An image whose header and pages hold every byte a terminal left at its
// defaults would swallow or translate.
inline QByteArray hazardousImage(qsizetype pages, qsizetype pageSize)
{
    QByteArray image = sim::sampleFirmwareImage(pages * pageSize);
    image.replace(40, sim::kLineHazards.size(), sim::kLineHazards);
    image.replace(80 + pageSize * (pages / 2) + 9, sim::kLineHazards.size(), sim::kLineHazards);
    return image;
}

// Waits until `process` has written `text` to standard error; all it wrote so far.
inline QByteArray waitForError(QProcess& process, const QByteArray& text, QByteArray& err)
{
    processEventsUntil(
        [&] {
            process.waitForReadyRead(20);
            err += process.readAllStandardError();
            return err.contains(text) || process.state() == QProcess::NotRunning;
        },
        30000);
    return err;
}
