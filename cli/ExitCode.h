#pragma once

#include <QString>

#include <array>
#include <vector>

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
    TimedOut = 8,    // the bootloader did not answer within --timeout
    NotVerified = 9, // the upload ended well, and the adapter did not answer after it
    InternalError = 70,
};

struct ExitCodeMeaning {
    ExitCode code;
    const char* meaning;
    const char* result; // in a summary of several adapters
};

// Every exit status with what it means, as --help and the manual page list them.
inline constexpr std::array kExitCodeMeanings{
    ExitCodeMeaning{ExitCode::Done, "done", "done"},
    ExitCodeMeaning{ExitCode::Unable,
                    "the adapter cannot do what was asked (no such mode, no power switch, no self-test)", "unable"},
    ExitCodeMeaning{ExitCode::Usage, "usage error: a bad command, option or argument", "usage error"},
    ExitCodeMeaning{ExitCode::NotFound, "the adapter is not found: it did not answer on the port, or on any port tried",
                    "not found"},
    ExitCodeMeaning{ExitCode::PortError, "port error: the port does not open, is held by another program, or vanished",
                    "port error"},
    ExitCodeMeaning{ExitCode::BadFile, "bad file: missing, unreadable, too short, or a mode file not of 80 bytes",
                    "bad file"},
    ExitCodeMeaning{ExitCode::WorkFailed, "the upload or the repair ended in error, or the self-test did not end",
                    "failed"},
    ExitCodeMeaning{ExitCode::Cancelled, "cancelled by Ctrl-C (SIGINT) or SIGTERM", "cancelled"},
    ExitCodeMeaning{ExitCode::TimedOut, "the bootloader did not answer within --timeout, so the upload was cancelled",
                    "timed out"},
    ExitCodeMeaning{ExitCode::NotVerified,
                    "the upload ended well, but the adapter did not answer a search in the 10 s after it",
                    "not verified"},
    ExitCodeMeaning{ExitCode::InternalError, "internal error", "internal error"},
};

// The word a summary gives an adapter's result.
QString resultWord(ExitCode code);

// The status of several adapters' runs: 0 when every one ended well,
// otherwise the worst, the one that most needs a person's attention: an
// adapter left broken before one not found, and any failure before a
// cancellation that was asked for.
ExitCode worstOf(const std::vector<ExitCode>& codes);

inline int exitStatus(ExitCode code)
{
    return static_cast<int>(code);
}

} // namespace cli
