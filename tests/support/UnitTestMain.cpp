#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // No display and no widgets: the protocol core, the exchange and the upload run on Qt Core alone.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
