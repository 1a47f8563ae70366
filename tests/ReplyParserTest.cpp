/*
 * Applies reply logs to a started window through its exchange's parser, then reads back what the
 * window's widgets show. Each case starts from the same wide, hidden, empty window, so widths and
 * visibility compare against fixed numbers. Further tests check that a power line does not count
 * as a user click, and that text is decoded while mode ids keep their bytes.
 */
#include "support/WindowFixture.h"

#include <QTreeWidget>

namespace {

// What the window shows after a reply log has been applied to it.
struct Shown {
    bool powerVisible = false;
    bool powerTicked = false;
    int copyRightWidth = 527;
    bool testTab = false;
    QString serial = {};
    QString voltage = {};
    QStringList modeNumbers = {};
};

struct LogCase {
    const char* name;
    QByteArrayList log;
    Shown shown;
};

class ReplyParsing : public WindowFixture {
protected:
    ReplyParsing() { startWindow(); } // as a search leaves it before parsing: wide, hidden, empty

    Shown apply(const QByteArrayList& log)
    {
        window->exchange().parser().ApplyReplyLog(log, adapter::FocusOnEnd::None);
        Shown shown;
        shown.powerVisible = !ui().cbPower->isHidden();
        shown.powerTicked = ui().cbPower->isChecked();
        shown.copyRightWidth = ui().edCopyRight->width();
        shown.testTab = ui().pcOptions->isTabVisible(ui().pcOptions->indexOf(ui().tsTest));
        shown.serial = ui().edSerial->text();
        // A hidden voltage box counts as empty, so logs without a UP line expect no voltage
        // whatever the box holds.
        shown.voltage = ui().edPower->isHidden() ? QString() : ui().edPower->text();
        for (int i = 0; i < ui().lvModes->topLevelItemCount(); ++i)
            shown.modeNumbers << ui().lvModes->topLevelItem(i)->text(0);
        return shown;
    }
};

} // namespace

TEST_F(ReplyParsing, EachLogShowsWhatItsLinesSay)
{
    const std::vector<LogCase> cases{
        {"power off", {"PW:Off"}, {.powerVisible = true, .powerTicked = false, .copyRightWidth = 395}},
        {"power on", {"PW:On"}, {.powerVisible = true, .powerTicked = true, .copyRightWidth = 395}},
        {"power, no state", {"PW:"}, {.powerVisible = true, .powerTicked = true, .copyRightWidth = 395}},
        {"power, then bootloader",
         {"PW:On", "BW:1.3"},
         {.powerVisible = true, .powerTicked = true, .copyRightWidth = 285, .testTab = true}},
        {"bootloader, then power",
         {"BW:1.3", "PW:On"},
         {.powerVisible = true, .powerTicked = true, .copyRightWidth = 285, .testTab = true}},
        {"voltage", {"UP: 55"}, {.voltage = "11.9"}},
        {"later value wins", {"SN:12345", "Serial Number: 777"}, {.serial = "777"}},
        {"short form in lower case", {"sn:12345"}, {}},
        {"modes numbered from 00", {"01 - Stage 1", "OK", "ABC - x", "0 - "}, {.modeNumbers = {"00", "01", "02"}}},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Shown shown = apply(c.log);
        EXPECT_EQ(shown.powerVisible, c.shown.powerVisible);
        EXPECT_EQ(shown.powerTicked, c.shown.powerTicked);
        EXPECT_EQ(shown.copyRightWidth, c.shown.copyRightWidth);
        EXPECT_EQ(shown.testTab, c.shown.testTab);
        EXPECT_EQ(shown.serial, c.shown.serial);
        EXPECT_EQ(shown.voltage, c.shown.voltage);
        EXPECT_EQ(shown.modeNumbers, c.shown.modeNumbers);
        // Restarting before each case keeps one case's fields, widths and modes from leaking into
        // the next.
        restartProgram();
        startWindow();
    }
}

TEST_F(ReplyParsing, APowerLineSetsTheBoxWithoutCountingAsAClick)
{
    int clicks = 0;
    QObject::connect(ui().cbPower, &QCheckBox::clicked, [&] { ++clicks; });
    apply({"PW:On", "PW:Off"});
    // The box is set from the reply without emitting clicked, stays enabled, and no exchange is
    // started.
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(ui().cbPower->isEnabled());
    EXPECT_FALSE(window->exchange().isRunning());
}

TEST_F(ReplyParsing, ReplyTextIsShownDecodedAndModeIdsKeepTheirBytes)
{
    apply({"CR:\xc0\xe4\xe0\xef\xf2\xe5\xf0", "7 - \xd0\xe5\xe6\xe8\xec"});
    // Displayed text goes through Windows-1251 decoding, while idOf returns the row's id as raw
    // bytes.
    EXPECT_EQ(ui().edCopyRight->text(), QStringLiteral(u"Адаптер"));
    const QTreeWidgetItem* row = ui().lvModes->topLevelItem(0);
    EXPECT_EQ(row->text(2), QStringLiteral(u"Режим"));
    EXPECT_EQ(app::ModeList::idOf(*row), "7");
}
