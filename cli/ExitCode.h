#pragma once

#include <array>

namespace cli {

// What velmora's exit status says, for the scripts that run it.
enum class ExitCode : int {
    Done = 0,
    Unable = 1, // the adapter answered, but cannot do what was asked
    Usage = 2,
    NotFound = 3,
    PortError = 4,
    BadFile = 5,
    WorkFailed = 6,
    Cancelled = 7,
    TimedOut = 8, // the bootloader did not answer within --timeout
    InternalError = 70,
};

struct ExitCodeMeaning {
    ExitCode code;
    const char* meaning;
};

// Every exit status with what it means, as --help and the manual page list them.
inline constexpr std::array kExitCodeMeanings{
    ExitCodeMeaning{ExitCode::Done, "done"},
    ExitCodeMeaning{ExitCode::Unable, "the adapter cannot do what was asked (no such mode, no power switch, no "
                                      "self-test)"},
    ExitCodeMeaning{ExitCode::Usage, "usage error: a bad command, option or argument, or no port to use"},
    ExitCodeMeaning{ExitCode::NotFound, "the adapter is not found on the port: it did not answer"},
    ExitCodeMeaning{ExitCode::PortError, "port error: the port does not open, is held by another program, or vanished"},
    ExitCodeMeaning{ExitCode::BadFile, "bad file: missing, unreadable, too short, or a mode file not of 80 bytes"},
    ExitCodeMeaning{ExitCode::WorkFailed, "the upload or the repair ended in error, or the self-test did not end"},
    ExitCodeMeaning{ExitCode::Cancelled, "cancelled by Ctrl-C (SIGINT) or SIGTERM"},
    ExitCodeMeaning{ExitCode::TimedOut, "the bootloader did not answer within --timeout, so the upload was cancelled"},
    ExitCodeMeaning{ExitCode::InternalError, "internal error"},
};

inline int exitStatus(ExitCode code)
{
    return static_cast<int>(code);
}

} // namespace cli
