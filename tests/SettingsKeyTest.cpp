/*
 * Checks the JSON-backed settings key: integers and texts keep their kind across opens, and reads
 * of the wrong kind are refused with an error. A damaged or oversized file is set aside once and
 * replaced by an empty key, and writes are refused when the folder cannot be made. A read-only
 * peek changes nothing, and a key path is mapped to a file path. Each test works in its own
 * temporary folder, writing and reading the file directly to set up or inspect what SettingsKey
 * sees.
 */
#include "platform/SettingsKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

using platform::SettingsError;
using platform::SettingsKey;

namespace {

class SettingsKeyFile : public ::testing::Test {
protected:
    // A fixed file inside the per-test temporary folder, removed along with it.
    QString path() const { return home.path() + QStringLiteral("/SOFTWARE/Maker/settings.json"); }
    void writeFile(const QByteArray& content)
    {
        // Creates the folder first, since a test may start with none.
        QDir().mkpath(home.path() + QStringLiteral("/SOFTWARE/Maker"));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray fileContent() const
    {
        QFile file(path());
        // A missing file reads as empty content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home;
};

} // namespace

TEST_F(SettingsKeyFile, IntegersAndTextsKeepTheirKindAcrossOpens)
{
    {
        // Scoped so the key is destroyed before the reopen below, which must then find both values
        // in the file.
        SettingsKey key(path());
        EXPECT_FALSE(key.valueExists(QStringLiteral("SortCol")));
        key.writeInteger(QStringLiteral("SortCol"), -7);
        key.writeString(QStringLiteral("Port"), "/dev/ttyUSB0");
    }
    SettingsKey key(path());
    EXPECT_EQ(key.readInteger(QStringLiteral("SortCol")), -7);
    EXPECT_EQ(key.readString(QStringLiteral("Port")), "/dev/ttyUSB0");
    // The file keeps an integer as a JSON number and a text as a JSON string.
    EXPECT_TRUE(fileContent().contains("\"SortCol\": -7"));
    EXPECT_TRUE(fileContent().contains("\"Port\": \"/dev/ttyUSB0\""));
}

TEST_F(SettingsKeyFile, AValueOfTheOtherKindExistsButCannotBeRead)
{
    // Each value holds the wrong kind for its read: text for an integer, a number for a text, a
    // fraction, a number too large for 32 bits, and a boolean.
    writeFile(R"({"SortCol": "abc", "Port": 3, "Half": 1.5, "Huge": 4294967296, "Flag": true})");
    SettingsKey key(path());
    // Whether a value exists does not depend on its kind.
    for (const char* name : {"SortCol", "Port", "Half", "Huge", "Flag"})
        EXPECT_TRUE(key.valueExists(QString::fromLatin1(name))) << name;
    EXPECT_THROW(key.readInteger(QStringLiteral("SortCol")), SettingsError);
    EXPECT_THROW(key.readString(QStringLiteral("Port")), SettingsError);
    EXPECT_THROW(key.readInteger(QStringLiteral("Half")), SettingsError);
    EXPECT_THROW(key.readInteger(QStringLiteral("Huge")), SettingsError);
    EXPECT_THROW(key.readString(QStringLiteral("Flag")), SettingsError);
    try {
        key.readInteger(QStringLiteral("SortCol"));
    } catch (const SettingsError& error) {
        // The error names the key in quotes.
        EXPECT_STREQ(error.what(), "Invalid data type for 'SortCol'");
    }
}

// Reading and rewriting a file far larger than any the program writes would
// hold the window at every value it stores, so such a file counts as damaged too.
TEST_F(SettingsKeyFile, AnUnreadableOrFarTooLargeFileIsKeptAsideReportedOnceAndTheKeyStartsEmpty)
{
    struct Case {
        const char* name;
        QByteArray content;
        QString why;
    };
    // Valid JSON padded by kLargestSettingsFileBytes spaces, so only its size makes it damaged.
    const QByteArray tooLarge = "{\"SortCol\": 1" + QByteArray(platform::kLargestSettingsFileBytes, ' ') + "}";
    for (const Case& c : {
             Case{"not JSON", "{\"SortCol\": 1, garbage", "could not be read"},
             Case{"far too large", tooLarge, "is 0.1 MB, far larger than the program ever writes it"},
         }) {
        SCOPED_TRACE(c.name);
        // Removed first so the second case starts from its own content.
        QFile::remove(path());
        writeFile(c.content);
        std::vector<std::tuple<QString, QString, QString>> reports;
        auto report = [&](const QString& where, const QString& keptAs, const QString& why) {
            reports.emplace_back(where, keptAs, why);
        };

        {
            // A damaged file is reported when the key opens, and the key then holds no values.
            SettingsKey key(path(), report);
            EXPECT_FALSE(key.valueExists(QStringLiteral("SortCol")));
            key.writeInteger(QStringLiteral("SortCol"), 2);
        }
        // The second open sees the file the first key wrote and must not report again.
        SettingsKey again(path(), report);
        EXPECT_EQ(again.readInteger(QStringLiteral("SortCol")), 2);

        // One report across both opens, carrying the file's path, where the original was kept and
        // the reason.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(std::get<0>(reports[0]), path());
        EXPECT_EQ(std::get<2>(reports[0]), c.why);
        QFile kept(std::get<1>(reports[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The kept copy holds the damaged bytes unchanged.
        EXPECT_EQ(kept.readAll(), c.content);
    }
}

TEST_F(SettingsKeyFile, AKeyWhoseFolderCannotBeMadeHasNoValuesAndRefusesWrites)
{
    // A file named like the first folder makes creating the settings folder fail.
    QFile blocker(home.path() + QStringLiteral("/SOFTWARE"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs

    SettingsKey key(path());
    EXPECT_FALSE(key.valueExists(QStringLiteral("SortCol")));
    try {
        key.writeInteger(QStringLiteral("SortCol"), 0);
        ADD_FAILURE() << "the write should fail";
    } catch (const SettingsError& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'SortCol'");
    }
}

// A program that only reads the remembered port leaves the file, its folder
// and every other program's lock alone, whatever the file holds.
TEST_F(SettingsKeyFile, AStoredTextIsPeekedAtWithoutWritingAnything)
{
    const QString name = QStringLiteral("Port");
    // A missing file peeks as nothing, and the peek does not even create its folder.
    EXPECT_EQ(platform::peekStoredText(path(), name), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path()).absolutePath())); // not even the folder

    struct Case {
        QByteArray content;
        std::optional<QByteArray> peeked;
    };
    // Only a text value is returned. A number, a missing key, unparsable content or an oversized
    // file all give nothing, the last even though its JSON would parse.
    const Case cases[] = {
        {R"({"Port": "/dev/ttyUSB1", "SortCol": 2})", "/dev/ttyUSB1"},
        {R"({"Port": 3})", std::nullopt},
        {R"({"SortCol": 2})", std::nullopt},
        {"not a settings file", std::nullopt},
        {QByteArray(platform::kLargestSettingsFileBytes, ' ') + R"({"Port": "/dev/ttyUSB1"})", std::nullopt},
    };
    for (const Case& c : cases) {
        writeFile(c.content);
        EXPECT_EQ(platform::peekStoredText(path(), name), c.peeked) << c.content.left(40).toStdString();
        // The file is left byte for byte, and no kept copy or other file appears beside it.
        EXPECT_EQ(fileContent(), c.content);
        EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files), QStringList{"settings.json"});
    }
}

TEST(SettingsFilePath, FollowsTheKeyPathBelowTheConfigFolderAndNeverClimbsOut)
{
    // Backslashes split the key path into folders; a part with spaces, colons and a trailing dot
    // is kept whole.
    EXPECT_EQ(platform::settingsFilePath(QStringLiteral("/home/u/.config"), "SOFTWARE\\korvane.example Company ::."),
              QStringLiteral("/home/u/.config/SOFTWARE/korvane.example Company ::./settings.json"));
    // The parts are "..", "a/b", "", "." and "c". The dot parts and the empty one are dropped so
    // the path cannot climb out, and the slash inside "a/b" becomes an underscore, giving a_b/c.
    EXPECT_EQ(platform::settingsFilePath(QStringLiteral("/c"), "..\\a/b\\\\.\\c"),
              QStringLiteral("/c/a_b/c/settings.json"));
}
