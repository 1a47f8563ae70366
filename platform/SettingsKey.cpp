/*
 * Keeps a per-user set of named integers and texts in a file that holds one JSON object. A key
 * takes a lock file and reads the file once into values_. Each write changes values_ and then
 * rewrites the whole file through QSaveFile, so a reader sees either the old file or the new one.
 * A file that is too large or is not a JSON object is renamed aside under a time-stamped name and
 * reported, and the key starts empty. A folder that cannot be created or a file that cannot be
 * read leaves the key unusable: reads find nothing and writes throw with problem_ as the reason.
 */
#include "SettingsKey.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace platform {

namespace {

// Another instance holds the key only for the length of one operation.
constexpr int kLockWaitMs = 1000;

// Set by setSettingsSaveObserver; called after each save that succeeded, with the values written.
SettingsSaveObserver saveObserver;

[[noreturn]] void failInvalidKind(const QString& name)
{
    throw SettingsError(QStringLiteral("Invalid data type for '%1'").arg(name).toStdString());
}

QString keptAsideName(const QString& path)
{
    // The name is the path, ".unreadable-" and the local time as yyyyMMdd-hhmmss. When that name
    // is taken, "-2", "-3" and so on are added until one is free, so two set-asides in the same
    // second do not collide.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString candidate = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    return candidate;
}

} // namespace

SettingsKey::SettingsKey(const QString& filePath, const SettingsRecoveryReporter& reportRecovery)
    : path_(filePath)
{
    load(reportRecovery);
}

SettingsKey::~SettingsKey() = default;

void SettingsKey::load(const SettingsRecoveryReporter& reportRecovery)
{
    const QFileInfo info(path_);
    // mkpath also succeeds when the folder already exists. A failure leaves usable_ false.
    if (!QDir().mkpath(info.absolutePath())) {
        problem_ = QStringLiteral("its folder %1 cannot be created").arg(info.absolutePath());
        return;
    }
    usable_ = true;

    // Held as a member, so the lock lasts until the key is destroyed.
    lock_ = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
    // If the lock cannot be had (a hung instance), go on without it: the
    // atomic replace still keeps the file whole.
    lock_->tryLock(kLockWaitMs);

    QFile file(path_);
    // A missing file is a new key: usable and empty, and written by the first save.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        usable_ = false; // a file we may not read is not ours to replace
        problem_ = file.errorString();
        return;
    }
    // Checked before any read, so an oversized file is never loaded. A file of 3145728 bytes is
    // described as 3.0 MB.
    if (file.size() > kLargestSettingsFileBytes) {
        setAside(QStringLiteral("is %1 MB, far larger than the program ever writes it")
                     .arg(static_cast<double>(file.size()) / (1024 * 1024), 0, 'f', 1),
                 reportRecovery);
        return;
    }
    const QByteArray content = file.readAll();
    file.close();

    if (std::optional<QJsonObject> values = parseSettings(content)) {
        values_ = std::move(*values);
        return;
    }
    setAside(QStringLiteral("could not be read"), reportRecovery);
}

void SettingsKey::setAside(const QString& why, const SettingsRecoveryReporter& reportRecovery)
{
    const QString keptAs = keptAsideName(path_);
    // No report is made then.
    if (!QFile::rename(path_, keptAs))
        return; // left where it is; the first write replaces it
    if (reportRecovery)
        reportRecovery(path_, keptAs, why);
}

bool SettingsKey::valueExists(const QString& name) const
{
    // An unusable key reports every value as missing, even one that a failed write has just put
    // into values_.
    return usable_ && values_.contains(name);
}

std::int32_t SettingsKey::readInteger(const QString& name) const
{
    if (!valueExists(name))
        throw SettingsError(QStringLiteral("Failed to get data for '%1'").arg(name).toStdString());
    // Fractions, numbers beyond 32 bits and values that are not numbers are all refused as the
    // wrong kind.
    const std::optional<std::int32_t> value = storedInteger(values_.value(name));
    if (!value)
        failInvalidKind(name);
    return *value;
}

QByteArray SettingsKey::readString(const QString& name) const
{
    if (!valueExists(name))
        throw SettingsError(QStringLiteral("Failed to get data for '%1'").arg(name).toStdString());
    const QJsonValue value = values_.value(name);
    if (!value.isString())
        failInvalidKind(name);
    return value.toString().toUtf8();
}

void SettingsKey::writeInteger(const QString& name, std::int32_t value)
{
    // JSON numbers are doubles, and every int32 fits in one exactly, so storedInteger reads it
    // back unchanged. values_ keeps the new value even if the save throws.
    values_.insert(name, static_cast<double>(value));
    save(name);
}

void SettingsKey::writeIntegers(const QList<std::pair<QString, std::int32_t>>& values)
{
    for (const auto& [name, value] : values)
        values_.insert(name, static_cast<double>(value));
    // An empty list still rewrites the file; an error then names an empty string.
    save(values.isEmpty() ? QString() : values.first().first);
}

void SettingsKey::writeString(const QString& name, const QByteArray& value)
{
    values_.insert(name, QString::fromUtf8(value));
    save(name);
}

void SettingsKey::save()
{
    save(QStringLiteral("the settings"));
}

void SettingsKey::save(const QString& name)
{
    QSaveFile file(path_);
    // Because of the order of the checks, an unusable key never opens the file, and problem_ is
    // reported instead of the file's error. commit() puts the new file in place only when every
    // write succeeded; otherwise the old file stays.
    const bool saved = usable_ && file.open(QIODevice::WriteOnly)
                       && file.write(QJsonDocument(values_).toJson(QJsonDocument::Indented)) >= 0 && file.commit();
    if (!saved)
        throw SettingsError(QStringLiteral("Failed to set data for '%1'").arg(name).toStdString(),
                            usable_ ? file.errorString() : problem_);
    if (saveObserver)
        saveObserver(values_);
}

QString SettingsKey::spelling(const QString& name) const
{
    // Spelled as JSON, inside an array so that any kind of value can be written.
    const QByteArray json = QJsonDocument(QJsonArray{values_.value(name)}).toJson(QJsonDocument::Compact);
    // The one-element array comes out as [42] or ["abc"]; dropping its first and last bytes leaves
    // 42 or "abc".
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString SettingsKey::keepCopyAside() const
{
    const QString keptAs = keptAsideName(path_);
    // keptAsideName picks a name that does not exist yet, so the copy does not have to overwrite
    // anything.
    return QFile::copy(path_, keptAs) ? keptAs : QString();
}

void SettingsKey::forget(const QString& name)
{
    // Only values_ changes; the file keeps the value until the next save.
    values_.remove(name);
}

void setSettingsSaveObserver(SettingsSaveObserver observer)
{
    saveObserver = std::move(observer);
}

std::optional<QJsonObject> parseSettings(const QByteArray& content)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    // Valid JSON that is an array or a single value is refused, as a parse error is.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<std::int32_t> storedInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 3.0 gives 3; 2.5 and 3e10 give nothing. The range test comes before the cast because casting
    // an out-of-range double is undefined.
    if (std::floor(number) != number || number < std::numeric_limits<std::int32_t>::min()
        || number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

QString settingsFilePath(const QString& configHome, const QByteArray& keyPath)
{
    QString path = configHome;
    // Key path A\B/C\.. under /h gives /h/A/B_C/settings.json: a slash inside a part becomes an
    // underscore, so a part cannot add folders, and empty, "." and ".." parts are skipped.
    for (const QByteArray& part : keyPath.split('\\')) {
        const QString folder = QString::fromUtf8(part).replace(QLatin1Char('/'), QLatin1Char('_'));
        if (folder.isEmpty() || folder == QLatin1String(".") || folder == QLatin1String(".."))
            continue;
        path += QLatin1Char('/') + folder;
    }
    return path + QStringLiteral("/settings.json");
}

QString programSettingsFile()
{
    return userConfigHome() + QStringLiteral("/velmora-configurator/settings.json");
}

std::optional<QByteArray> peekStoredText(const QString& filePath, const QString& name)
{
    QFile file(filePath);
    // The same size limit as for a key applies, so a peek never reads an oversized file.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestSettingsFileBytes)
        return std::nullopt;
    const std::optional<QJsonObject> values = parseSettings(file.readAll());
    if (!values || !values->value(name).isString())
        return std::nullopt;
    return values->value(name).toString().toUtf8();
}

QString userConfigHome()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is ignored, as the XDG base-directory rules require.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace platform
