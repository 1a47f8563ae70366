#pragma once

#include "Console.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

enum class Command { Ports, Identify, Select, Power, SelfTest, Upload, Repair };

// What the user asked velmora to do.
struct Invocation {
    Command command = Command::Identify;
    QString modeId; // select
    bool powerOn = false;
    QString file;       // upload, repair
    bool search = true; // upload: find the adapter and send it into its bootloader first
    bool waitForPrompt = false;
    std::optional<int> timeoutSeconds; // upload: the longest wait for the bootloader to answer, at most a week
    bool verify = true;                // upload: the adapter looked for again once it has ended well
    // The ports named, in order; "auto" for those where the adapter answers.
    // None: the port the window last used, else "auto".
    QStringList ports;
    bool allPorts = false; // with auto: every port where the adapter answers, not the first
    bool json = false;
    Verbosity verbosity = Verbosity::Normal;
    bool trace = false; // every byte on the port, both ways, on standard error
};

// The command line read: something to do, a text to print and leave (help
// or version), or what is wrong with it.
struct ParsedCommandLine {
    enum class Kind { Run, Help, Version, Usage };
    Kind kind = Kind::Usage;
    Invocation invocation;
    QString error; // Usage: one line, without the program's name
};

inline constexpr int kLongestTimeoutSeconds = 7 * 24 * 3600;
// The port name that asks velmora to find the adapter's port itself.
inline constexpr char kAutoPort[] = "auto";

// Reads the arguments that follow the program's name. `environmentPort` is
// VELMORA_PORT: the port when no option names one.
ParsedCommandLine parseCommandLine(const QStringList& arguments, const QString& environmentPort = {});

// The text of --help: the commands, the options and the exit codes.
QString helpText();

} // namespace cli
