#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QLockFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace platform {

// A settings read or write that failed: a value of the other kind, or a file
// that could not be written.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const std::string& what, QString reason = {})
        : std::runtime_error(what)
        , reason_(std::move(reason))
    {
    }
    // The system's words for why the file could not be written; empty for a value of the other kind.
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// Told when a settings file could not be used as one: where it was, the
// name it is now kept under, and why, in words that follow "The settings file
// PATH ...".
using SettingsRecoveryReporter = std::function<void(const QString& path, const QString& keptAs, const QString& why)>;

// Far beyond any settings file the program writes: a larger one was not
// written by it, and reading and rewriting it for every value would hold the
// window, so it is taken as damaged.
inline constexpr qint64 kLargestSettingsFileBytes = 64 * 1024;

// One per-user key of typed values, open for the length of one operation.
// The values live in a JSON file: integers as numbers, texts as strings.
// Opening takes a lock file, so that two instances of the program take turns,
// and loads the file; every write replaces the whole file atomically. A file
// that is not a JSON object, or is far larger than any the program writes,
// is moved aside, reported once, and the key starts empty, so nothing the
// user had is lost and the program can go on.
class SettingsKey {
public:
    explicit SettingsKey(const QString& filePath, const SettingsRecoveryReporter& reportRecovery = {});
    ~SettingsKey();
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;

    // False also when the key's folder cannot be created: then writes fail.
    bool valueExists(const QString& name) const;
    // Why the file cannot be used, in the system's words; empty when it can.
    const QString& problem() const { return problem_; }
    // The stored value as the file spells it, for telling the user about it.
    QString spelling(const QString& name) const;
    // Copies the file aside under a name of its own, as an unreadable one is
    // kept; returns that name, or nothing when the copy failed.
    QString keepCopyAside() const;
    // Forgets a value; the next write leaves it out of the file.
    void forget(const QString& name);
    std::int32_t readInteger(const QString& name) const;
    QByteArray readString(const QString& name) const;
    void writeInteger(const QString& name, std::int32_t value);
    // Several values in one replace of the file, so that no other instance's
    // write comes between them.
    void writeIntegers(const QList<std::pair<QString, std::int32_t>>& values);
    void writeString(const QString& name, const QByteArray& value);
    // Replaces the file with the values as they stand, values forgotten left out.
    void save();

private:
    void load(const SettingsRecoveryReporter& reportRecovery);
    // Moves the file aside under a name of its own and says `why`.
    void setAside(const QString& why, const SettingsRecoveryReporter& reportRecovery);
    void save(const QString& name);

    QString path_;
    std::unique_ptr<QLockFile> lock_;
    QJsonObject values_;
    bool usable_ = false;
    QString problem_;
};

// Tests watch the file being replaced: told of every save, with the values written.
using SettingsSaveObserver = std::function<void(const QJsonObject& written)>;
void setSettingsSaveObserver(SettingsSaveObserver observer);

// The values of a settings file's contents; nothing when they are not a JSON object.
std::optional<QJsonObject> parseSettings(const QByteArray& content);
// A stored value as the integer it holds; nothing for a value of another
// kind, a fraction, or a number beyond 32 bits.
std::optional<std::int32_t> storedInteger(const QJsonValue& value);

// Where a key path such as "SOFTWARE\\Maker" keeps its values below the
// per-user configuration folder: one folder per part of the path, and in the
// last one "settings.json". Parts that would climb out of the folder are dropped.
QString settingsFilePath(const QString& configHome, const QByteArray& keyPath);

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute.
QString userConfigHome();

// The file that holds the program's settings: velmora-configurator/settings.json
// in the user's configuration folder. Both front ends share it.
QString programSettingsFile();

// A text value as the settings file holds it, read without opening a key:
// no lock is taken and nothing is written or moved, so a program that only
// looks never changes the file another one keeps. Each write replaces the
// whole file at once, so the read never sees half of one. Nothing when the
// file cannot be read, is not a settings file, or holds no text of that name.
std::optional<QByteArray> peekStoredText(const QString& filePath, const QString& name);

} // namespace platform
