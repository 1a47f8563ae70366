#include "ModeFile.h"

#include "platform/WholeFile.h"
#include "protocol/ExchangeTables.h"

namespace adapter {

namespace {

// Far beyond a mode file: what is longer is not read into memory to be refused.
constexpr qsizetype kModeFileReadLimit = qsizetype{1} << 20;

} // namespace

ModeFileRead readModeFile(const QString& path)
{
    const platform::WholeFile file = platform::readWholeFile(path, kModeFileReadLimit);
    if (file.result == platform::FileRead::Unreadable)
        return {std::nullopt, platform::withSystemText(QStringLiteral("Change Mode file \"") + path
                                                           + QStringLiteral("\" is not found."),
                                                       file.systemText)};
    if (file.result == platform::FileRead::Read && file.data.size() == protocol::kModeFileSize)
        return {file.data, {}};
    return {std::nullopt, QStringLiteral("Change Mode file \"") + path + QStringLiteral("\"corrupted.")};
}

} // namespace adapter
