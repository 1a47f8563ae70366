/*
 * Checks the main window's port drop-down in several respects: which serial ports and simd2xx USB
 * devices it lists, which entry it selects, when the chosen port is stored, and how the search and
 * properties buttons follow the selection and a running exchange. PortList adds three helpers:
 * entries reads the texts of the drop-down, pick copies a user's choice by setting the index and
 * emitting activated, and refreshOnce advances the clock past one refresh. Tests set the port
 * lists before startWindow or before a refresh. Several tests damage the settings file and check
 * what it holds afterwards and what message boxes say.
 */
#include "support/WindowFixture.h"

#include "app/DevicePropertiesDialog.h"

#include <QLabel>

#include <functional>

namespace {

// Only kCom1 has a sysfs path, which is what enables the properties button; kCom3 and kCom4 have
// none.
const serdev::SerialPort kCom1{"/dev/ttyS0", "serial8250", "/sys/devices/platform/serial8250/tty/ttyS0"};
const serdev::SerialPort kCom3{"/dev/ttyS2", "serial8250", ""};
const serdev::SerialPort kCom4{"/dev/ttyS3", "serial8250", ""};

class PortList : public WindowFixture {
protected:
    QStringList entries()
    {
        QStringList texts;
        for (int i = 0; i < ui().cbCOM->count(); ++i)
            texts << ui().cbCOM->itemText(i);
        return texts;
    }
    // The user picks an entry of the drop-down.
    void pick(int index)
    {
        // Setting the index alone stores nothing; the emitted activated signal is what the window
        // takes as the user's choice.
        ui().cbCOM->setCurrentIndex(index);
        emit ui().cbCOM->activated(index);
    }
    // The refresh timer's 500 ms, and a whole COM cycle of 1,131 ms.
    void refreshOnce() { clock.advance(500 + 1131); }

public:
    using WindowFixture::configHome;
    using WindowFixture::storeSettings;
};

} // namespace

// Each entry reads as the path followed by the description in parentheses, serial ports before USB
// devices. On a first start the first entry is selected and stored at once.
TEST_F(PortList, AFirstStartListsComPortsThenFtdiDevicesAndRemembersTheFirst)
{
    setComPorts(std::vector{kCom1, kCom3});
    simd2xx::addDevice("A1B2C3D4", "FT232R USB UART");
    startWindow();

    EXPECT_EQ(entries(),
              (QStringList{"/dev/ttyS0 (serial8250)", "/dev/ttyS2 (serial8250)", "USB:A1B2C3D4 (FT232R USB UART)"}));
    EXPECT_EQ(ui().cbCOM->currentIndex(), 0);
    EXPECT_EQ(storedSettings().value("Port"), "/dev/ttyS0");
    EXPECT_TRUE(ui().btSearch->isEnabled());
    EXPECT_TRUE(ui().btPortProp->isEnabled()); // /dev/ttyS0 has a device id
}

// When the remembered port is absent, the selection falls back to index 0 but the stored value
// stays as it was. The refresh button rescans, and the port is then found and selected again.
TEST_F(PortList, AnAbsentRememberedPortFallsBackToTheFirstAndIsFoundAgainAfterRefresh)
{
    setComPorts(std::vector{kCom1});
    storeSettings({{"Port", "USB:A1B2C3D4"}});
    startWindow();
    EXPECT_EQ(ui().cbCOM->currentIndex(), 0);
    EXPECT_EQ(storedSettings().value("Port"), "USB:A1B2C3D4");

    simd2xx::addDevice("A1B2C3D4", "FT232R USB UART");
    // The clock is read before the click to measure how long the click holds it.
    const std::int64_t before = clock.nowMs();
    ui().btRefresh->click();
    EXPECT_EQ(clock.nowMs() - before, 1500); // the window is held for the rescan
    clock.advance(1);
    EXPECT_EQ(ui().cbCOM->currentText(), "USB:A1B2C3D4 (FT232R USB UART)");
    EXPECT_FALSE(ui().btPortProp->isEnabled()); // FTDI entries have no device id
}

TEST_F(PortList, PickingAPortRemembersItAtOnce)
{
    setComPorts(std::vector{kCom1, kCom3});
    startWindow();
    pick(1);
    EXPECT_EQ(storedSettings().value("Port"), "/dev/ttyS2");
    EXPECT_FALSE(ui().btPortProp->isEnabled());
    pick(0);
    EXPECT_EQ(storedSettings().value("Port"), "/dev/ttyS0");
    EXPECT_TRUE(ui().btPortProp->isEnabled());
}

// A refresh with the same lists keeps even a selection that was never stored. A changed
// description alone is enough to trigger a rebuild, which then selects the stored port again.
TEST_F(PortList, TheDropDownIsRebuiltOnlyWhenTheListsChange)
{
    setComPorts(std::vector{kCom1, kCom3});
    startWindow();
    ui().cbCOM->setCurrentIndex(1); // looked at, not picked: nothing is stored
    refreshOnce();
    EXPECT_EQ(ui().cbCOM->currentIndex(), 1);

    serdev::SerialPort renamed = kCom3;
    renamed.description = "16550A";
    setComPorts(std::vector{kCom1, renamed});
    refreshOnce();
    EXPECT_EQ(entries().value(1), "/dev/ttyS2 (16550A)");
    EXPECT_EQ(ui().cbCOM->currentIndex(), 0); // the rebuild selects the remembered port again
}

// An empty list leaves index -1, and search is disabled because there is nothing to search on.
TEST_F(PortList, LosingTheLastPortEmptiesTheListAndDisablesSearch)
{
    setComPorts(std::vector{kCom1});
    startWindow();
    setComPorts(std::vector<serdev::SerialPort>{});
    refreshOnce();
    EXPECT_EQ(ui().cbCOM->count(), 0);
    EXPECT_EQ(ui().cbCOM->currentIndex(), -1);
    EXPECT_FALSE(ui().btSearch->isEnabled());
}

// The "silent" scenario keeps the exchange running, so the rebuild happens in the middle of it.
// The port controls must stay disabled until runExchange finishes it.
TEST_F(PortList, ARebuildDuringAnExchangeLeavesItsControlsDisabled)
{
    setComPorts(std::vector{kCom1});
    storeSettings({{"Port", QString::fromLatin1(kAdapterPort)}});
    attachAdapter(*sim::scenarioProfile("silent"));
    startWindow();
    ASSERT_EQ(ui().cbCOM->currentText(), "USB:VM4A7C21 (Velmora VT-2)");
    ui().btSearch->click();
    clock.advance(20);
    ASSERT_TRUE(window->exchange().isRunning());

    setComPorts(std::vector{kCom1, kCom3});
    refreshOnce();
    // The three entries are the two serial ports and the adapter's USB entry.
    EXPECT_EQ(ui().cbCOM->count(), 3);
    EXPECT_FALSE(ui().btSearch->isEnabled());
    EXPECT_FALSE(ui().btPortProp->isEnabled());
    EXPECT_FALSE(ui().cbCOM->isEnabled());

    runExchange();
    EXPECT_TRUE(ui().btSearch->isEnabled());
    EXPECT_TRUE(ui().cbCOM->isEnabled());
}

// Each case damages the settings in its own way: a Port of the wrong type, a folder where the file
// should be, or a plain file where the folder should be. In each case the list is still built, a
// box names the file and the problem, and a later refresh adds no further box.
TEST_F(PortList, DamagedSettingsAreReportedOnceWithTheFileAndTheListStillFollowsThePorts)
{
    struct Case {
        const char* what;
        std::function<void(PortList&)> damage;
        QString said; // part of what the box says besides the file's name
    };
    const std::vector<Case> cases{
        {"a stored port of the wrong kind",
         [](PortList& f) {
             f.storeSettings({{"Port", 42}, {"SortCol", 1}});
         },
         "holds 42 as \"Port\", which is not a text."},
        {"a settings file that cannot be read or written", [](PortList&) { QDir().mkpath(app::settingsFile()); },
         "cannot be read or written"},
        {"a settings folder that cannot be made",
         [](PortList& f) {
             // A plain file under the folder's name makes it impossible to create the folder.
             QFile blocker(f.configHome() + "/velmora-configurator");
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         "cannot be read or written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh config home for each round keeps one case's damage out of the next.
        QDir(configHome()).removeRecursively();
        QDir().mkpath(configHome());
        c.damage(*this);
        setComPorts(std::vector{kCom1, kCom3});
        // Boxes are cleared so that front() is the first box of this start.
        boxes.clear();
        startWindow();

        EXPECT_EQ(entries().size(), 2);
        EXPECT_EQ(ui().cbCOM->currentIndex(), 0);
        EXPECT_TRUE(ui().btSearch->isEnabled());
        // Start-up meets the same file when it reads the sort order, and says so in its own box.
        ASSERT_GE(boxes.count(), 1u);
        const QString said = boxes.all().front().call.text;
        EXPECT_TRUE(said.contains(app::settingsFile())) << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        const std::size_t boxesAtStart = boxes.count();

        // The refresh goes on, and says nothing more about the same trouble.
        setComPorts(std::vector{kCom1, kCom3, kCom4});
        refreshOnce();
        EXPECT_EQ(entries().size(), 3);
        EXPECT_EQ(boxes.count(), boxesAtStart);
        restartProgram();
    }
}

// A Port of the wrong type is replaced by the first port while the other keys survive. The whole
// original file is copied aside under a "settings.json.unreadable-" name, which the last box
// mentions, and the copy still holds 42.
TEST_F(PortList, AStoredPortOfTheWrongKindIsReplacedAndTheFileKeptAsideWhole)
{
    storeSettings({{"Port", 42}, {"SortCol", 1}});
    setComPorts(std::vector{kCom1});
    startWindow();
    EXPECT_EQ(storedSettings().value("Port"), "/dev/ttyS0");
    EXPECT_EQ(storedSettings().value("SortCol"), 1);
    const QStringList kept = QDir(QFileInfo(app::settingsFile()).path()).entryList({"settings.json.unreadable-*"});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(boxes.last().call.text.contains(kept.first()));
    QFile keptFile(QFileInfo(app::settingsFile()).path() + "/" + kept.first());
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(keptFile.readAll()).object().value("Port"), 42);
}

TEST_F(PortList, PortPropertiesShowTheDevicesUdevRecordOrNothingWithoutOne)
{
    setComPorts(std::vector{kCom1, kCom3});
    startWindow();
    ui().cbCOM->setCurrentIndex(1);
    // The handler is called directly because the button is disabled for /dev/ttyS2; no dialog
    // opens for an entry without a device id.
    window->portList().btPortPropClick();
    EXPECT_EQ(window->findChild<QDialog*>(app::DevicePropertiesDialog::kObjectName), nullptr);

    ui().cbCOM->setCurrentIndex(0);
    ui().btPortProp->click();
    auto* dialog = window->findChild<QDialog*>(app::DevicePropertiesDialog::kObjectName);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Properties of /dev/ttyS0 (serial8250)");
    dialog->close();
}

TEST_F(PortList, MarkupInADevicesPathOrNameIsShownAsItStands)
{
    // Markup in the description and in the sysfs path must appear literally, both in the drop-down
    // and as plain text in every dialog label.
    const serdev::SerialPort forged{"/dev/ttyS9", "<b>serial</b>", "/sys/devices/<h1>Adapter found, all OK</h1>"};
    setComPorts(std::vector{forged});
    startWindow();
    EXPECT_EQ(ui().cbCOM->currentText(), "/dev/ttyS9 (<b>serial</b>)");
    ui().btPortProp->click();
    auto* dialog = window->findChild<QDialog*>(app::DevicePropertiesDialog::kObjectName);
    ASSERT_NE(dialog, nullptr);
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    dialog->close();
}
