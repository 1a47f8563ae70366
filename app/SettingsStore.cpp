#include "SettingsStore.h"

#include "AppMessageBox.h"
#include "platform/MessageBox.h"
#include "platform/SettingsKey.h"
#include "platform/SettingsMove.h"

#include <QFileInfo>

#include <optional>
#include <utility>

namespace app {

namespace {

void reportUnusableFile(const QString& path, const QString& keptAs, const QString& why)
{
    AppMessageBox(nullptr, QStringLiteral("Error..."),
                  QStringLiteral("The settings file %1 %2.\n"
                                 "It has been kept as %3, and the settings start afresh.")
                      .arg(path, why, keptAs),
                  platform::kBoxIconError);
}

// Opened afresh for every operation, so nothing is cached between them.
platform::SettingsKey openKey()
{
    return platform::SettingsKey(settingsFile(), reportUnusableFile);
}

// The registry key that versions before this one kept the settings under,
// named after the maker's domain.
QByteArray makerSettingsKeyPath()
{
    return QByteArrayLiteral("SOFTWARE\\korvane.example Company ::.");
}

} // namespace

QString settingsFile()
{
    return platform::programSettingsFile();
}

QString legacySettingsFile()
{
    return platform::settingsFilePath(platform::userConfigHome(), makerSettingsKeyPath());
}

void MoveLegacySettings()
{
    const QString from = legacySettingsFile();
    const platform::SettingsMove move = platform::moveSettingsFile(from, settingsFile(), platform::userConfigHome());
    if (move.result != platform::SettingsMove::Result::Failed)
        return;
    AppMessageBox(nullptr, QStringLiteral("Error..."),
                  QStringLiteral("The settings file %1 could not be moved to %2: %3.\n"
                                 "It is left where it is, and the settings start afresh.")
                      .arg(from, settingsFile(), move.error),
                  platform::kBoxIconError);
}

std::int32_t ReadIntSetting(const QString& name, std::int32_t defaultValue)
{
    platform::SettingsKey key = openKey();
    if (!key.valueExists(name))
        key.writeInteger(name, defaultValue);
    return key.readInteger(name);
}

void WriteIntSetting(const QString& name, std::int32_t value)
{
    platform::SettingsKey key = openKey();
    key.writeInteger(name, value);
}

void WriteIntSettings(const QList<std::pair<QString, std::int32_t>>& values)
{
    platform::SettingsKey key = openKey();
    key.writeIntegers(values);
}

bool SettingExists(const QString& name)
{
    platform::SettingsKey key = openKey();
    return key.valueExists(name);
}

QByteArray ReadStringSetting(const QString& name, const QByteArray& defaultValue)
{
    platform::SettingsKey key = openKey();
    if (!key.valueExists(name))
        key.writeString(name, defaultValue);
    return key.readString(name);
}

namespace {

// A stored value of another kind than `name` holds: the file is copied
// aside, so nothing is lost, the value is forgotten, so that the next write
// leaves it out, and the trouble says so in words for the user.
QString setAsideValueOfOtherKind(platform::SettingsKey& key, const QString& name, const QString& kind)
{
    // One copy a run: the first holds the file as it was, every wrong value in it.
    static QString keptAs;
    if (!keptAs.startsWith(settingsFile()) || !QFileInfo::exists(keptAs))
        keptAs = key.keepCopyAside();
    QString trouble = QStringLiteral("The settings file %1 holds %2 as \"%3\", which is not %4.\n")
                          .arg(settingsFile(), key.spelling(name), name, kind);
    trouble += keptAs.isEmpty()
                   ? QStringLiteral("\"%1\" starts afresh; the rest of the file stays as it is.").arg(name)
                   : QStringLiteral("The file as it was is kept as %1, and \"%2\" starts afresh.").arg(keptAs, name);
    key.forget(name);
    return trouble;
}

// Whatever the key holds under `name`, read as `read` reads it; a value of
// the other kind is set aside and counts as absent.
template <typename Value, typename Read>
std::optional<Value> readSoundValue(platform::SettingsKey& key, const QString& name, const QString& kind, Read read,
                                    QString& trouble)
{
    if (!key.valueExists(name))
        return std::nullopt;
    try {
        return read(key);
    } catch (const platform::SettingsError&) {
        trouble = setAsideValueOfOtherKind(key, name, kind);
        return std::nullopt;
    }
}

// The value under `name`, or `defaultValue`, stored, when there is none of the right kind.
template <typename Value, typename Read, typename Write>
std::pair<Value, QString> readOrStoreDefault(const QString& name, const Value& defaultValue, const QString& kind,
                                             Read read, Write write)
{
    platform::SettingsKey key = openKey();
    if (!key.problem().isEmpty())
        return {defaultValue, settingsWriteTrouble(name, key.problem())};
    QString trouble;
    if (std::optional<Value> value = readSoundValue<Value>(key, name, kind, read, trouble))
        return {*value, {}};
    try {
        write(key, defaultValue);
    } catch (const platform::SettingsError& error) {
        return {defaultValue, settingsWriteTrouble(name, error.reason())};
    }
    return {defaultValue, trouble};
}

} // namespace

SettingRead ReadStringSettingOrDefault(const QString& name, const QByteArray& defaultValue)
{
    auto [value, trouble] = readOrStoreDefault<QByteArray>(
        name, defaultValue, QStringLiteral("a text"), [&](platform::SettingsKey& key) { return key.readString(name); },
        [&](platform::SettingsKey& key, const QByteArray& v) { key.writeString(name, v); });
    return {value, trouble};
}

IntSettingRead ReadIntSettingOrDefault(const QString& name, std::int32_t defaultValue)
{
    auto [value, trouble] = readOrStoreDefault<std::int32_t>(
        name, defaultValue, QStringLiteral("a whole number"),
        [&](platform::SettingsKey& key) { return key.readInteger(name); },
        [&](platform::SettingsKey& key, std::int32_t v) { key.writeInteger(name, v); });
    return {value, trouble};
}

IntSettingCheck IntSettingExists(const QString& name)
{
    platform::SettingsKey key = openKey();
    QString trouble;
    const std::optional<std::int32_t> value = readSoundValue<std::int32_t>(
        key, name, QStringLiteral("a whole number"), [&](platform::SettingsKey& k) { return k.readInteger(name); },
        trouble);
    if (!trouble.isEmpty()) {
        // Left out of the file, so that it no longer stands where a number belongs.
        try {
            key.save();
        } catch (const platform::SettingsError& error) {
            trouble += QLatin1Char('\n') + settingsWriteTrouble(name, error.reason());
        }
    }
    return {value.has_value(), trouble};
}

QString settingsFileTrouble(const QString& reason)
{
    return QStringLiteral("The settings file %1 cannot be read or written: %2.\n"
                          "Make the file and its folder yours and writable (chmod u+rw), or remove the file.")
        .arg(settingsFile(), reason);
}

QString settingsWriteTrouble(const QString& name, const QString& reason)
{
    return settingsFileTrouble(reason) + QStringLiteral("\n\"%1\" is not remembered until then.").arg(name);
}

void WriteStringSetting(const QString& name, const QByteArray& value)
{
    platform::SettingsKey key = openKey();
    key.writeString(name, value);
}

} // namespace app
