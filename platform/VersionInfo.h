#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace platform {

// A version block: string tables keyed by language and code page, as
// "StringFileInfo\\040904E4\\ProductName" addresses them.
class VersionInfo {
public:
    explicit VersionInfo(const QByteArray& block);

    // The text at `path` (parts separated by backslashes), or empty text.
    QByteArray QueryVersionString(const QByteArray& path) const;

private:
    QJsonObject root_;
};

} // namespace platform
