/*
 * makeMessageBox builds the desktop QMessageBox for a box request. The test checks that both the
 * box and its inner text label use plain text, so HTML inside a port or file name shows literally.
 */
#include "platform/desktop/MessageBoxWindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>

TEST(MessageBoxWindow, TextFromOutsideIsShownAsItStandsNeverAsMarkup)
{
    // A port or file named so would otherwise show a big green all-clear.
    const QString forged = "<h1 style='color:green'>Adapter found, all OK</h1>";
    const auto box = platform::makeMessageBox({nullptr, "Error...",
                                               "Velmora Adapter is not found on Communication Port " + forged,
                                               platform::kBoxIconError, false});
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // The label is found by the object name QMessageBox gives its text label. The label's own
    // format is checked as well as the box's.
    const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->text().endsWith(forged));
}
