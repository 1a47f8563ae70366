/*
 * Starts the main window under a fixture that supplies two fake serial ports, a fake clock,
 * recorded message boxes and its own config folder, then checks what start-up shows and stores. It
 * covers the designed look, captions taken from a JSON version block, and defaults and range
 * checks for stored sorting and position. It also covers settings of the wrong kind, unreadable
 * and unwritable settings files, the single save at close, the handler that turns escaping
 * exceptions into boxes, and the move of settings from the older folder layout. Tests that start
 * the window more than once call restartProgram between starts.
 */
#include "support/WindowFixture.h"

#include "app/HandlerGuard.h"
#include "platform/SettingsKey.h"
#include "platform/TimerResolution.h"

#include <QJsonArray>
#include <QScreen>

namespace {

// The first port is what a first start stores as the port; the second is what the migrated Port
// value selects.
const serdev::SerialPort kFirstPort{"/dev/ttyS0", "serial8250", "/sys/devices/platform/serial8250/tty/ttyS0"};
const serdev::SerialPort kSecondPort{"/dev/ttyUSB0", "FT232R USB UART", ""};

QByteArray versionBlock(const QByteArray& productName, const QByteArray& extra = {})
{
    return R"({"StringFileInfo": {"040904E4": {"ProductName": ")" + productName
           + R"(", "InternalName": "Configurator", "FileVersion": "2.0.0.1", "CompanyName": "Korvane")" + extra + "}}}";
}

class Startup : public WindowFixture {
protected:
    // Every test starts with these two ports, in this order.
    Startup() { setComPorts(std::vector{kFirstPort, kSecondPort}); }
};

} // namespace

TEST_F(Startup, AFirstStartShowsTheDesignedWindowAndStoresTheDefaults)
{
    // The window has a fixed size and no maximize button, and it opens on the settings tab with
    // the test tab hidden.
    startWindow();
    EXPECT_EQ(window->windowTitle(), "Velmora Configurator Version 1.7.0.8");
    EXPECT_EQ(app::applicationTitle(), "Velmora Configurator Version 1.7.0.8");
    EXPECT_EQ(window->size(), QSize(592, 354));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(ui().pcOptions->currentWidget(), ui().tsSettings);
    EXPECT_FALSE(ui().pcOptions->isTabVisible(ui().pcOptions->indexOf(ui().tsTest)));
    EXPECT_EQ(ui().edCopyRight->width(), 527);
    EXPECT_EQ(ui().lbCopy->text(), "Copyright (C) 2026 Korvane");
    EXPECT_EQ(ui().lbRef->text(), "https://www.korvane.example/");
    EXPECT_EQ(ui().lbMail->text(), "order@korvane.example");
    EXPECT_EQ(ui().rbAddMode->text(), "Repair Velmora");
    EXPECT_TRUE(!ui().imgLogo->isHidden());
    EXPECT_FALSE(!ui().imgLogo_CDV->isHidden());
    EXPECT_EQ(window->identity().commandPrefixes(), (QByteArrayList{"!zatTPN_UD_", "!KORVANE_JwtljzqZuiwdab_"}));
    // Precise timers are requested for the whole time the window is open and released when it
    // closes.
    EXPECT_TRUE(platform::preciseTimersRequested());
    EXPECT_EQ(clock.nowMs(), 1500);

    // A first start writes the sorting defaults and the first port at once; the position is
    // written only at close.
    const QJsonObject stored = storedSettings();
    EXPECT_EQ(stored.value("SortCol"), 0);
    EXPECT_EQ(stored.value("SortDir"), 0);
    EXPECT_EQ(stored.value("Port"), QString::fromUtf8(kFirstPort.name));
    EXPECT_FALSE(stored.contains("WinTop"));
    EXPECT_EQ(boxes.count(), 0u);

    window->move(40, 30);
    window->close();
    EXPECT_EQ(storedSettings().value("WinTop"), window->y());
    EXPECT_EQ(storedSettings().value("WinLeft"), window->x());
    EXPECT_FALSE(platform::preciseTimersRequested());
}

TEST_F(Startup, TheDesignedFontsAreDrawnAtTheirPixelHeights)
{
    startWindow();
    // Each font must be drawn at its designed pixel height in the designed family.
    const std::vector<std::pair<QWidget*, int>> heights{
        {window.get(), 10},   {ui().edSerial, 10}, {ui().lbName, 19},
        {ui().lbVersion, 13}, {ui().lbRef, 16},    {ui().Label8, 12},
    };
    for (const auto& [widget, pixels] : heights) {
        const QFontInfo drawn(widget->font());
        EXPECT_EQ(drawn.pixelSize(), pixels) << widget->objectName().toStdString();
        EXPECT_EQ(drawn.family(), "Liberation Sans") << widget->objectName().toStdString();
    }
    EXPECT_TRUE(ui().btPortProp->font().bold());
    EXPECT_TRUE(ui().lbRef_Over->font().underline());
    EXPECT_FALSE(ui().lbRef->font().underline());
}

TEST_F(Startup, TheVersionBlockNamesTheProgram)
{
    // The title is the product name, "Configurator Version" and the file version; the extra
    // Support key fills the mail label.
    startWindow(versionBlock("CANdunVEL", R"(, "Support": "x@y.example")"));
    EXPECT_EQ(window->windowTitle(), "CANdunVEL Configurator Version 2.0.0.1");
    EXPECT_TRUE(!ui().imgLogo_CDV->isHidden());
    EXPECT_FALSE(!ui().imgLogo->isHidden());
    EXPECT_EQ(ui().lbCopy->text(), ""); // a missing key reads as empty text
    EXPECT_EQ(ui().lbMail->text(), "x@y.example");
}

TEST_F(Startup, OnlyTheExactVariantNameShowsTheVariantLogo)
{
    // The variant logo needs the product name in its exact case; a lower-case spelling keeps the
    // main logo.
    startWindow(versionBlock("candunvel"));
    EXPECT_TRUE(!ui().imgLogo->isHidden());
    EXPECT_FALSE(!ui().imgLogo_CDV->isHidden());
}

TEST_F(Startup, WithoutAVersionBlockTheDesignedCaptionsStay)
{
    // Both logos stay visible, and the second command prefix lacks the part the version block
    // would add.
    startWindow(std::nullopt);
    EXPECT_EQ(app::applicationTitle(), "Configurator");
    EXPECT_EQ(window->windowTitle(), "Name...");
    EXPECT_EQ(ui().lbName->text(), "Name");
    EXPECT_EQ(ui().lbVersion->text(), "Version ");
    EXPECT_EQ(ui().lbRef->text(), "www");
    EXPECT_EQ(ui().rbAddMode->text(), "Repair");
    EXPECT_TRUE(!ui().imgLogo->isHidden());
    EXPECT_TRUE(!ui().imgLogo_CDV->isHidden());
    EXPECT_EQ(window->identity().commandPrefixes()[1], "!_JwtljzqZuiwdab_");
    EXPECT_TRUE(window->identity().productName.isEmpty());
}

TEST_F(Startup, AStoredSortColumnOutsideTheListIsResetAtOnce)
{
    // Columns 0 to 2 are kept, while 3 and 7 fall back to 0 and are stored back before close. The
    // descending value 7 is kept and stored back as it is at close.
    for (const auto& [stored, taken] : std::vector<std::pair<int, int>>{{3, 0}, {7, 0}, {2, 2}}) {
        storeSettings({{"SortCol", stored}, {"SortDir", 7}});
        startWindow();
        EXPECT_EQ(window->modeSorting().sortColumn(), taken);
        EXPECT_EQ(storedSettings().value("SortCol"), taken);
        EXPECT_EQ(window->modeSorting().sortDescending(), 7);
        window->close();
        EXPECT_EQ(storedSettings().value("SortDir"), 7);
        // Fresh program state for the next stored pair.
        restartProgram();
    }
}

// A value of the wrong kind counts as absent: it is reported once, the file
// as it was is kept aside, start-up completes and every other value stays.
TEST_F(Startup, AStoredValueOfTheWrongKindIsReportedKeptAsideAndTakenAsAbsent)
{
    // Each pass spoils one of these four values; the other three must survive.
    const QJsonObject sound{{"SortCol", 2}, {"SortDir", 1}, {"WinTop", 40}, {"WinLeft", 30}};
    for (const char* wrong : {"SortCol", "SortDir", "WinTop", "WinLeft"}) {
        SCOPED_TRACE(wrong);
        QJsonObject stored = sound;
        // Text where a whole number belongs.
        stored.insert(wrong, "wide");
        storeSettings(stored);
        startWindow();

        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_TRUE(boxes.last().call.text.startsWith("The settings file " + app::settingsFile()
                                                      + " holds \"wide\" as \"" + QString::fromLatin1(wrong)
                                                      + "\", which is not a whole number."))
            << boxes.last().call.text.toStdString();
        EXPECT_EQ(boxes.last().call.flags, platform::kBoxIconError);
        EXPECT_TRUE(platform::preciseTimersRequested()); // start-up went on to its end
        // Exactly one kept copy exists, and the box names it.
        const QStringList kept = QFileInfo(app::settingsFile()).dir().entryList({"settings.json.unreadable-*"});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(boxes.last().call.text.contains(kept.first()));

        // A spoilt sort value falls back to 0; the other keeps its stored 2 or 1.
        EXPECT_EQ(window->modeSorting().sortColumn(), QByteArray(wrong) == "SortCol" ? 0 : 2);
        EXPECT_EQ(window->modeSorting().sortDescending(), QByteArray(wrong) == "SortDir" ? 0 : 1);
        // Half a position is none: the window opens centred.
        const QPoint centred = window->screen()->availableGeometry().center() - window->rect().center();
        // A spoilt half of the position centres the window; otherwise it opens at left 30, top 40.
        EXPECT_EQ(window->pos(), QByteArray(wrong).startsWith("Win") ? centred : QPoint(30, 40));
        window->close();
        const QJsonObject closed = storedSettings();
        // The descending flag is saved as used, so a spoilt one is replaced by 0 at close.
        EXPECT_EQ(closed.value("SortDir"), QByteArray(wrong) == "SortDir" ? 0 : 1);
        EXPECT_EQ(closed.value("WinTop"), window->y());
        EXPECT_EQ(closed.value("WinLeft"), window->x());

        restartProgram();
        boxes.clear();
        // Kept copies are removed so the next pass can count exactly one.
        for (const QString& name : kept)
            QFile::remove(QFileInfo(app::settingsFile()).dir().filePath(name));
    }
}

TEST_F(Startup, EveryWrongValueIsNamedInOneBoxAndTheFileIsKeptAsideOnce)
{
    // Four wrong values of four kinds: text, fraction, boolean and array.
    storeSettings({{"SortCol", "a"}, {"SortDir", 1.5}, {"WinTop", true}, {"WinLeft", QJsonArray{1}}});
    startWindow();
    ASSERT_EQ(boxes.count(), 1u);
    for (const char* name : {"SortCol", "SortDir", "WinTop", "WinLeft"})
        EXPECT_TRUE(boxes.last().call.text.contains("as \"" + QString::fromLatin1(name) + "\"")) << name;
    // The file is kept aside once for all of them.
    EXPECT_EQ(QFileInfo(app::settingsFile()).dir().entryList({"settings.json.unreadable-*"}).size(), 1);
    EXPECT_TRUE(platform::preciseTimersRequested());
}

TEST_F(Startup, AStoredPositionIsUsedOnlyWhenBothHalvesExist)
{
    storeSettings({{"WinTop", 5000}, {"WinLeft", -3000}});
    startWindow();
    EXPECT_EQ(window->pos(), QPoint(-3000, 5000)); // taken as stored, even off every screen
    restartProgram();

    // Only the top half is stored: the window centres, and close writes both halves.
    storeSettings({{"WinTop", 100}});
    startWindow();
    const QPoint centred = window->screen()->availableGeometry().center() - window->rect().center();
    EXPECT_EQ(window->pos(), centred);
    window->close();
    EXPECT_TRUE(storedSettings().contains("WinLeft"));
}

// Another instance closing at the same moment takes its turn between whole
// writes: it can never leave its top beside our left.
TEST_F(Startup, AtCloseTheSortOrderAndThePositionGoOutTogetherInOneWrite)
{
    storeSettings({{"SortCol", 1}, {"SortDir", 1}, {"WinTop", 40}, {"WinLeft", 30}});
    startWindow();
    QList<QJsonObject> saves;
    // Records every save; the observer is cleared again right after close so no later code is
    // observed.
    platform::setSettingsSaveObserver([&](const QJsonObject& written) { saves << written; });
    window->move(50, 60);
    window->close();
    platform::setSettingsSaveObserver({});

    // All four values leave in one save.
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].value("SortCol"), 1);
    EXPECT_EQ(saves[0].value("SortDir"), 1);
    EXPECT_EQ(saves[0].value("WinTop"), window->y());
    EXPECT_EQ(saves[0].value("WinLeft"), window->x());
}

TEST_F(Startup, AnUnreadableSettingsFileIsReportedKeptAsideAndReplaced)
{
    // The settings folder is made so the unparsable file can be put in place before start-up.
    QDir().mkpath(QFileInfo(app::settingsFile()).absolutePath());
    QFile file(app::settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not json");
    file.close();

    startWindow();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.last().call.text.contains(app::settingsFile()));
    // The title is the application title followed by " - Error...".
    EXPECT_EQ(boxes.last().call.title, "Velmora Configurator Version 1.7.0.8 - Error...");
    const QStringList kept = QFileInfo(app::settingsFile()).dir().entryList({"settings.json.unreadable-*"});
    ASSERT_EQ(kept.size(), 1);
    // The file is replaced by one holding the defaults.
    EXPECT_EQ(storedSettings().value("SortCol"), 0);
}

TEST_F(Startup, AFailedWriteAtCloseIsReportedAndTheWindowClosesAnyway)
{
    startWindow();
    // Put a file where the settings folder belongs, so that no write can succeed.
    QDir(configHome()).removeRecursively();
    QDir().mkpath(configHome());
    QFile blocker(configHome() + "/velmora-configurator");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Close still succeeds and hides the window; the box names the first failing key, SortCol, and
    // the timers are released.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.last().call.text.startsWith("Failed to set data for 'SortCol'"));
    EXPECT_FALSE(platform::preciseTimersRequested());
}

TEST(EscapedErrors, AreShownWithTheirTextAndTheProgramGoesOn)
{
    // Records boxes without the window fixture; the title is reset to its bare default first.
    RecordedBoxes boxes;
    app::resetApplicationTitle();
    bool after = false;
    app::runHandler([] { throw std::runtime_error("Disk full"); });
    // A thrown value that is not an exception still yields a box, with empty text.
    app::runHandler([] { throw 42; });
    // Runs after two failures, showing runHandler lets neither escape.
    app::runHandler([&] { after = true; });
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.all()[0].call.text, "Disk full");
    EXPECT_EQ(boxes.all()[0].call.title, "Configurator");
    EXPECT_EQ(boxes.all()[0].call.flags, platform::kBoxIconError);
    EXPECT_EQ(boxes.all()[1].call.text, "");
    EXPECT_TRUE(after);
}

TEST(EscapedErrors, TheApplicationCatchesWhatEscapesAnEventHandler)
{
    class Throwing : public QObject {
    public:
        bool event(QEvent*) override { throw std::runtime_error("from an event"); }
    } target;
    RecordedBoxes boxes;
    QEvent event(QEvent::User);
    // Even sent straight to the target, the event passes through the application's own handling,
    // which turns the exception into a box.
    QCoreApplication::sendEvent(&target, &event);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().call.text, "from an event");
}

// Earlier versions kept the settings in a folder per part of the key path.
TEST_F(Startup, SettingsFromWhereEarlierVersionsKeptThemAreMovedOnceAndTheNewerFileHolds)
{
    // The older layout made one folder per part of the key path.
    const QString legacy = configHome() + "/SOFTWARE/korvane.example Company ::./settings.json";
    const auto writeLegacy = [&] {
        QDir().mkpath(QFileInfo(legacy).absolutePath());
        QFile file(legacy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"SortCol": 2, "SortDir": 1, "Port": "/dev/ttyUSB0", "Mode": "B7 - Valet"})");
    };
    writeLegacy();
    startWindow();
    // The settings now live in one named folder under the config home.
    EXPECT_EQ(app::settingsFile(), configHome() + "/velmora-configurator/settings.json");
    EXPECT_FALSE(QFileInfo::exists(legacy));
    EXPECT_FALSE(QFileInfo::exists(configHome() + "/SOFTWARE")); // nothing else was there
    // Values start-up itself does not use, such as Mode, come across untouched.
    EXPECT_EQ(storedSettings().value("Mode"), "B7 - Valet");
    EXPECT_EQ(window->modeSorting().sortColumn(), 2);
    EXPECT_EQ(window->modeSorting().sortDescending(), 1);
    EXPECT_EQ(ui().cbCOM->currentIndex(), 1); // /dev/ttyUSB0
    EXPECT_EQ(boxes.count(), 0u);

    restartProgram(); // an older version wrote its file again: the moved one holds
    writeLegacy();
    QJsonObject newer = storedSettings();
    // The moved file gets a newer SortCol of 1 while the legacy file again says 2.
    newer.insert("SortCol", 1);
    storeSettings(newer);
    startWindow();
    EXPECT_EQ(window->modeSorting().sortColumn(), 1);
    // The legacy file is left alone once a moved file exists.
    EXPECT_TRUE(QFileInfo::exists(legacy));
}

TEST_F(Startup, SettingsThatCannotBeMovedAreLeftWhereTheyAreAndTheBoxSaysWhere)
{
    const QString legacy = configHome() + "/SOFTWARE/korvane.example Company ::./settings.json";
    QDir().mkpath(QFileInfo(legacy).absolutePath());
    QFile file(legacy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"SortCol": 2})");
    file.close();
    QFile blocker(configHome() + "/velmora-configurator"); // a file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    startWindow();
    ASSERT_GE(boxes.count(), 1u);
    // The first box names both paths; any later boxes are not checked.
    EXPECT_TRUE(boxes.all()[0].call.text.startsWith("The settings file " + legacy + " could not be moved to "
                                                    + app::settingsFile()));
    EXPECT_TRUE(QFileInfo::exists(legacy));
}
