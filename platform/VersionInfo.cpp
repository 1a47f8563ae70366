/*
 * Parses a version block as JSON and looks up text by paths of nested object keys separated by
 * backslashes.
 */
#include "VersionInfo.h"

#include <QJsonDocument>

namespace platform {

VersionInfo::VersionInfo(const QByteArray& block)
    : root_(QJsonDocument::fromJson(block).object())
{
}

QByteArray VersionInfo::QueryVersionString(const QByteArray& path) const
{
    QJsonValue node = root_;
    for (const QByteArray& part : path.split('\\')) {
        if (part.isEmpty())
            continue;
        // Empty parts are skipped, so a leading or doubled backslash changes nothing. A missing
        // key, or a value that is not an object, leaves an undefined node for the rest of the path
        // and so gives empty text.
        node = node.toObject().value(QString::fromUtf8(part));
    }
    return node.isString() ? node.toString().toUtf8() : QByteArray();
}

} // namespace platform
