#include "serdev/DeviceNodeWatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Where no udev daemon announces devices, a terminal's node appearing in or
// vanishing from /dev is what says that the port list may have changed.
TEST(DeviceNodeWatch, SeesTerminalsComeAndGoAndNothingElse)
{
    QTemporaryDir dev;
    serdev::DeviceNodeWatch watch(QFile::encodeName(dev.path()));
    ASSERT_TRUE(watch.watching());
    EXPECT_FALSE(watch.changed());

    const auto touch = [&](const QString& name) {
        QFile file(dev.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    touch("ttyUSB0");
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed()); // each notice counts once

    touch("shm-segment"); // no terminal
    QDir().mkdir(dev.filePath("bus"));
    EXPECT_FALSE(watch.changed());

    ASSERT_TRUE(QFile::rename(dev.filePath("ttyUSB0"), dev.filePath("ttyACM0")));
    EXPECT_TRUE(watch.changed());
    ASSERT_TRUE(QFile::remove(dev.filePath("ttyACM0")));
    touch("rfcomm0");
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed());
}

TEST(DeviceNodeWatch, AFolderThatCannotBeWatchedCountsAsAlwaysChanged)
{
    serdev::DeviceNodeWatch watch("/no/such/folder");
    EXPECT_FALSE(watch.watching());
    EXPECT_TRUE(watch.changed());
    EXPECT_TRUE(watch.changed());
}
