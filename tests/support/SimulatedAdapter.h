#pragma once

#include "ProcessEvents.h"
#include "platform/SettingsKey.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// velmora-adapter-sim answering on a new pseudo-terminal of its own, whose
// program side starts at the kernel's defaults for a new terminal.
class SimulatedAdapter {
public:
    explicit SimulatedAdapter(const QStringList& simulatorArguments)
    {
        simulator.start(QStringLiteral(ADAPTER_SIM_PATH), simulatorArguments);
        if (simulator.waitForReadyRead(10000))
            path = simulator.readLine().trimmed();
    }
    ~SimulatedAdapter()
    {
        simulator.terminate();
        simulator.waitForFinished(5000);
    }
    // Ends the simulator; returns what it logged.
    QByteArray stop()
    {
        simulator.terminate();
        EXPECT_TRUE(simulator.waitForFinished(5000));
        EXPECT_EQ(simulator.exitCode(), 0);
        return simulator.readAllStandardError();
    }

    QProcess simulator;
    QByteArray path;
};

// One simulated adapter, with its path remembered as the program's port and
// listed through VELMORA_PORTS, and settings of its own.
class SimulatedSetup : public SimulatedAdapter {
public:
    explicit SimulatedSetup(const QStringList& simulatorArguments)
        : SimulatedAdapter(simulatorArguments)
        , previousHome_(qgetenv("XDG_CONFIG_HOME"))
        , previousPorts_(qgetenv("VELMORA_PORTS"))
    {
        qputenv("XDG_CONFIG_HOME", configHome_.path().toUtf8());
        qputenv("VELMORA_PORTS", path);
        platform::SettingsKey(platform::programSettingsFile()).writeString(QStringLiteral("Port"), path);
    }
    ~SimulatedSetup()
    {
        qputenv("XDG_CONFIG_HOME", previousHome_);
        qputenv("VELMORA_PORTS", previousPorts_);
    }

private:
    QTemporaryDir configHome_;
    QByteArray previousHome_;
    QByteArray previousPorts_;
};

// Settings of their own that remember no port, and `paths` listed through
// VELMORA_PORTS, in order: where velmora looks for the adapter unasked.
class ListedPorts {
public:
    explicit ListedPorts(const QByteArrayList& paths)
        : previousHome_(qgetenv("XDG_CONFIG_HOME"))
        , previousPorts_(qgetenv("VELMORA_PORTS"))
    {
        qputenv("XDG_CONFIG_HOME", configHome_.path().toUtf8());
        qputenv("VELMORA_PORTS", paths.join(':'));
    }
    ~ListedPorts()
    {
        qputenv("XDG_CONFIG_HOME", previousHome_);
        qputenv("VELMORA_PORTS", previousPorts_);
    }
    ListedPorts(const ListedPorts&) = delete;
    ListedPorts& operator=(const ListedPorts&) = delete;

private:
    QTemporaryDir configHome_;
    QByteArray previousHome_;
    QByteArray previousPorts_;
};
