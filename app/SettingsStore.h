#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <utility>

namespace app {

// The five operations on the program's settings key. Each opens the key,
// does its one thing and releases it, so every read sees the file as it is.
// A value of the other kind, or a write that fails, raises
// platform::SettingsError.

// When the value is missing, writes `defaultValue` first; then reads it.
std::int32_t ReadIntSetting(const QString& name, std::int32_t defaultValue);
void WriteIntSetting(const QString& name, std::int32_t value);
// Writes several values together, in one locked write: another instance
// closing at the same moment never leaves half of its values among ours.
void WriteIntSettings(const QList<std::pair<QString, std::int32_t>>& values);
// Whether a value of that name exists, of either kind.
bool SettingExists(const QString& name);
QByteArray ReadStringSetting(const QString& name, const QByteArray& defaultValue);
void WriteStringSetting(const QString& name, const QByteArray& value);

// A value read for something the program must go on without, such as the
// remembered port: `value` is always usable, and `trouble` says, in words
// for the user, what went wrong with the settings file, if anything did.
struct SettingRead {
    QByteArray value;
    QString trouble;
};

// As ReadStringSetting, but never fails. A stored value of the other kind is
// taken as absent: the file is first copied aside, so nothing is lost, and
// the default replaces the value. A file that cannot be read or written
// gives the default, and the value is not stored.
SettingRead ReadStringSettingOrDefault(const QString& name, const QByteArray& defaultValue);
// As ReadIntSetting, but never fails, in the same way: for the sort order
// and the window position, which the program can go on without.
struct IntSettingRead {
    std::int32_t value = 0;
    QString trouble;
};
IntSettingRead ReadIntSettingOrDefault(const QString& name, std::int32_t defaultValue);
// Whether a whole number of that name is stored, without storing one. A
// value of the other kind counts as absent: it is taken out of the file,
// which is first copied aside, and `trouble` says so.
struct IntSettingCheck {
    bool exists = false;
    QString trouble;
};
IntSettingCheck IntSettingExists(const QString& name);

// Says which settings file cannot be used, why, and what to do about it.
QString settingsFileTrouble(const QString& reason);
// The same, for the failed write of one value, which is then not remembered.
QString settingsWriteTrouble(const QString& name, const QString& reason);

// The file that holds the key's values: velmora-configurator/settings.json
// in the user's configuration folder.
QString settingsFile();
// Where versions before it kept them: a folder for each part of the key path.
QString legacySettingsFile();
// Moves the settings from where earlier versions kept them, once, and says
// so when that fails; the old file is then left as it was.
void MoveLegacySettings();

} // namespace app
