#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace adapter {

// A mode file read for a repair: its 80 bytes, or the message that says why
// it cannot be written, about `path` as the user named it. No byte of it is
// interpreted.
struct ModeFileRead {
    std::optional<QByteArray> contents;
    QString problem;
};

ModeFileRead readModeFile(const QString& path);

} // namespace adapter
