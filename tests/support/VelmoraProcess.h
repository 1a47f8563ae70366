#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>

// How a run of velmora ended, and what it wrote.
struct VelmoraRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // Standard output read as one JSON object per line; a line that is not
    // one fails the test.
    QList<QJsonObject> events() const
    {
        QList<QJsonObject> objects;
        for (const QByteArray& line : out.split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonDocument document = QJsonDocument::fromJson(line);
            EXPECT_TRUE(document.isObject()) << line.toStdString();
            objects.append(document.object());
        }
        return objects;
    }
};

// Has `process` start its program with every signal at its default action,
// as a shell starts it: the test's own process may ignore SIGPIPE, and a
// child would inherit that.
inline void useDefaultSignalsInChild(QProcess& process)
{
    process.setChildProcessModifier([] {
        for (const int number : {SIGPIPE, SIGINT, SIGTERM})
            ::signal(number, SIG_DFL);
    });
}

// Starts velmora with `arguments`, in the environment of the test.
inline void startVelmora(QProcess& process, const QStringList& arguments)
{
    useDefaultSignalsInChild(process);
    process.start(QStringLiteral(VELMORA_PATH), arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
}

// Waits for a started velmora to end (a minute at most).
inline VelmoraRun finishVelmora(QProcess& process)
{
    EXPECT_TRUE(process.waitForFinished(60000)) << "velmora did not end";
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

inline VelmoraRun runVelmora(const QStringList& arguments)
{
    QProcess process;
    startVelmora(process, arguments);
    return finishVelmora(process);
}
