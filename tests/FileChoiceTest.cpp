/*
 * Tests file choosing and reading. `nameFilters` turns "label|patterns" pairs into Qt name
 * filters: it adds each extension in capitals, splits patterns on ";", maps "*.*" to "*", and
 * turns an empty string into an empty list. `readWholeFile` reports a FIFO as unreadable without
 * blocking, and a file larger than the limit as too large.
 */
#include "platform/WholeFile.h"
#include "platform/desktop/FileDialog.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(FileChoice, FiltersBecomeNameFiltersThatMatchInAnyCase)
{
    struct Case {
        QString filter;
        QStringList nameFilters;
    };
    for (const Case& c : {
             Case{"RFW-files|*.rfw|All files|*.*", {"RFW-files (*.rfw *.RFW)", "All files (*)"}},
             Case{"RCM-files|*.rcm", {"RCM-files (*.rcm *.RCM)"}},
             Case{"Images|*.rfw;*.bin", {"Images (*.rfw *.RFW *.bin *.BIN)"}},
             Case{"", {}},
         }) {
        EXPECT_EQ(platform::nameFilters(c.filter), c.nameFilters) << c.filter.toStdString();
    }
}

TEST(FileChoice, ANamedPipeIsUnreadableWithoutWaitingForAWriter)
{
    QTemporaryDir directory;
    const QString pipe = directory.filePath("pipe.rfw");
    // A FIFO with no writer would block an ordinary open, so this checks that the read gives up at
    // once.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(platform::readWholeFile(pipe, 1024).result, platform::FileRead::Unreadable);
}

TEST(FileChoice, AFileIsReadWholeUpToTheLimit)
{
    QTemporaryDir directory;
    const QString path = directory.filePath("mode.rcm");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(80, '\x07'));
    file.close();
    // The limit includes its own size: an 80-byte file is read whole with a limit of 80 but is too
    // large at 79.
    EXPECT_EQ(platform::readWholeFile(path, 80).data, QByteArray(80, '\x07'));
    EXPECT_EQ(platform::readWholeFile(path, 79).result, platform::FileRead::TooLarge);
}
