/*
 * Reads the program's identity strings from a version block bundled as a Qt resource, and builds
 * display texts and the exchange's identity from them. programVersionBlock loads that block,
 * giving nullopt when the resource cannot be opened or is empty. read then queries each string
 * under one fixed prefix, and with no block it returns a default identity whose fromVersionBlock
 * stays false.
 */
#include "ProgramIdentity.h"

#include "platform/VersionInfo.h"
#include "protocol/ExchangeTables.h"

#include <QFile>

namespace adapter {

namespace {

constexpr char kVersionInfoPrefix[] = "StringFileInfo\\040904E4\\";

} // namespace

std::optional<QByteArray> programVersionBlock()
{
    QFile resource(QStringLiteral(":/version/VersionInfo.json"));
    if (!resource.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray block = resource.readAll();
    if (block.isEmpty())
        return std::nullopt;
    return block;
}

ProgramIdentity ProgramIdentity::read(const std::optional<QByteArray>& versionBlock)
{
    ProgramIdentity identity;
    if (!versionBlock || versionBlock->isEmpty())
        return identity;
    const platform::VersionInfo info(*versionBlock);
    const auto value = [&info](const char* key) {
        return info.QueryVersionString(QByteArray(kVersionInfoPrefix) + key);
    };
    identity.fromVersionBlock = true;
    identity.productName = value("ProductName");
    identity.internalName = value("InternalName");
    identity.fileVersion = value("FileVersion");
    identity.legalCopyright = value("LegalCopyright");
    identity.companyName = value("CompanyName");
    identity.comments = value("Comments");
    identity.support = value("Support");
    return identity;
}

QString ProgramIdentity::name() const
{
    return QString::fromUtf8(productName) + QLatin1Char(' ') + QString::fromUtf8(internalName);
}

QString ProgramIdentity::version() const
{
    return QStringLiteral("Version ") + QString::fromUtf8(fileVersion);
}

QString ProgramIdentity::title() const
{
    return name() + QLatin1Char(' ') + version();
}

QByteArrayList ProgramIdentity::commandPrefixes() const
{
    return protocol::commandPrefixes(companyName);
}

ExchangeIdentity ProgramIdentity::exchangeIdentity() const
{
    // A search tries these prefixes in order, and the product name heads its not-found message, so
    // both follow from the strings read above.
    return {productName, commandPrefixes()};
}

} // namespace adapter
