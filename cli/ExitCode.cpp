/*
 * Gives each exit code its summary word, and picks the worst of several by its place in kSeverity,
 * not by its number.
 */
#include "ExitCode.h"

#include <algorithm>

namespace cli {

namespace {

// From the least to the most in need of a person's attention.
constexpr std::array kSeverity{
    ExitCode::Done,      ExitCode::Cancelled,   ExitCode::Usage,         ExitCode::BadFile,
    ExitCode::Unable,    ExitCode::NotVerified, ExitCode::TimedOut,      ExitCode::NotFound,
    ExitCode::PortError, ExitCode::WorkFailed,  ExitCode::InternalError,
};

std::ptrdiff_t severity(ExitCode code)
{
    // A code missing from kSeverity gets the list's size and outranks all others: {NotFound,
    // Cancelled} gives NotFound, place 7 over place 1.
    return std::find(kSeverity.begin(), kSeverity.end(), code) - kSeverity.begin();
}

} // namespace

QString resultWord(ExitCode code)
{
    for (const ExitCodeMeaning& entry : kExitCodeMeanings)
        if (entry.code == code)
            return QString::fromUtf8(entry.result);
    return QStringLiteral("status %1").arg(exitStatus(code));
}

ExitCode worstOf(const std::vector<ExitCode>& codes)
{
    // An empty list gives Done.
    ExitCode worst = ExitCode::Done;
    for (const ExitCode code : codes)
        if (severity(code) > severity(worst))
            worst = code;
    return worst;
}

} // namespace cli
