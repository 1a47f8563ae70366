/*
 * Builds the main window and wires its helpers together. The constructor creates the device, the
 * mode list and its sorting and selection, the logs, the about page, the upload, the exchange, the
 * identity strip, the port list and the update tab in dependency order, then runs FormCreate. The
 * window is the adapter::ExchangeView that the exchange and the upload report to, and most view
 * methods forward to the helper that owns the widgets concerned. Start-up reads the sort order and
 * window position, FormShow applies a stored position on the first show, and FormClose writes them
 * back together.
 */
#include "UnitMain.h"

#include "AboutPage.h"
#include "AccessibleNames.h"
#include "AppMessageBox.h"
#include "DesignedLook.h"
#include "HandlerGuard.h"
#include "IdentityStrip.h"
#include "LogPanes.h"
#include "ModeList.h"
#include "ModeSelection.h"
#include "ModeSorting.h"
#include "PortList.h"
#include "SettingsStore.h"
#include "UpdateTab.h"
#include "adapter/Exchange.h"
#include "fwupdate/Unitfwupdate.h"
#include "platform/MessageBox.h"
#include "platform/SettingsKey.h"
#include "platform/TimerResolution.h"
#include "protocol/Windows1251.h"
#include "serdev/SerDev.h"
#include "ui_UnitMain.h"

#include <QCloseEvent>
#include <QScreen>

#include <initializer_list>
#include <optional>

namespace app {

// Uses a default Environment; the other constructor does all the work.
TfrmMain::TfrmMain()
    : TfrmMain(Environment{})
{
}

// identity_ is set before the body because showProgramIdentity reads it in FormCreate, and the
// designed fonts are installed before setupUi builds the widgets.
TfrmMain::TfrmMain(Environment environment)
    : environment_(std::move(environment))
    , ui(std::make_unique<Ui::TfrmMain>())
    , identity_(adapter::ProgramIdentity::read(environment_.versionBlock()))
{
    const DesignedFace face = chooseDesignedFace(environment_.fontFamilies());
    installDesignedFonts(face.family);
    ui->setupUi(this);
    applyDesignedLook(*this, face);
    nameControlsForAssistiveTechnology(*ui);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Fixes the size the form has after setupUi and the designed look; centring comes after, so
    // rect() already holds that final size.
    setFixedSize(size());
    centreOnScreen();

    // A pass over the COM ports that failed shows its box on this thread;
    // the enumeration thread waits for it.
    Device = std::make_unique<serdev::TSerDev>(this, environment_.comPorts, [](std::stop_token stop) {
        platform::showMessageBox(nullptr, QStringLiteral("Error..."), QStringLiteral("Error reading COM-List"),
                                 platform::kBoxIconInformation, stop);
    });
    ilIcons = {QIcon(QStringLiteral(":/images/marker.png"))};
    Modes = std::make_unique<ModeList>(*ui->lvModes, ilIcons);
    Sorting = std::make_unique<ModeSorting>(*ui, *Modes);
    Selection = std::make_unique<ModeSelection>(*ui, *Modes, [this] { btModeSelectClick(); });
    Logs = std::make_unique<LogPanes>(*ui);
    About = std::make_unique<AboutPage>(*ui, *this, environment_.today);
    // What the exchange and the upload report reaches the widgets through the window.
    adapter::ExchangeView& view = *this;
    // FWUpdate must exist before Exchange, which takes it, and Exchange before Strip, Ports and
    // Update, which take it or its adapter; reordering these lines would dereference an empty
    // pointer.
    FWUpdate = std::make_unique<fwupdate::TFWUpdate>(view);
    Exchange = std::make_unique<adapter::TExchange>(*Device, *FWUpdate, view, identity_.exchangeIdentity());
    Strip = std::make_unique<IdentityStrip>(*ui, Exchange->adapter());
    Ports = std::make_unique<PortList>(*ui, *this, *Device, *Exchange);
    Update = std::make_unique<UpdateTab>(*ui, *this, *FWUpdate, *Exchange, *Ports);
    connectHandlers();

    // Runs last, once every helper exists and the handlers are connected.
    runHandler([this] { FormCreate(); });
}

TfrmMain::~TfrmMain()
{
    // A running upload ends with the program, as every upload ends, while
    // what it reports to is still there.
    Exchange.reset();
    // Exchange goes first because it was given *FWUpdate.
    FWUpdate.reset();
    // The program closes the window before it ends; this covers a window
    // destroyed without closing, so the request never outlives its owner.
    if (PreciseTimers)
        platform::endPreciseTimers();
}

void TfrmMain::connectHandlers()
{
    // handlerScope_ is the context object, so Qt drops these connections when it is destroyed.
    connect(ui->btSearch, &QPushButton::clicked, &handlerScope_, guarded([this] { btSearchClick(); }));
    connect(ui->btModeSelect, &QPushButton::clicked, &handlerScope_, guarded([this] { btModeSelectClick(); }));
    connect(ui->btRunTest, &QPushButton::clicked, &handlerScope_, guarded([this] { btRunTestClick(); }));
    // A click, never a tick the program sets.
    connect(ui->cbPower, &QCheckBox::clicked, &handlerScope_, guarded([this] { cbPowerClick(); }));
}

// For an available area at (0,0) of 1920x1040, whose centre is (959,519), and a 400x300 window,
// whose rect centre is (199,149), the window moves to (760,370).
void TfrmMain::centreOnScreen()
{
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// Legacy settings are moved before any setting is read, so every read sees the moved file.
void TfrmMain::FormCreate()
{
    showProgramIdentity();
    MoveLegacySettings();
    Device->RescanUsb();
    // Forced because, with no ports, the fresh empty lists equal the stored empty ones, and an
    // unforced refresh would return before it disables btSearch.
    Ports->RefreshPortList(true);
    Strip->startUp();

    // A value that is not a whole number counts as absent: start-up goes on,
    // and the other values stay as they are.
    QStringList troubles;
    // Passes each result through unchanged and keeps its trouble. It is generic, so it accepts
    // both IntSettingRead and IntSettingCheck, since each has a trouble field.
    const auto noted = [&troubles](auto read) {
        if (!read.trouble.isEmpty())
            troubles << read.trouble;
        return read;
    };
    // A stored 5, outside 0 to 2, becomes 0, and 0 is written back; a stored 1 is kept.
    std::int32_t sortColumn = noted(ReadIntSettingOrDefault(QStringLiteral("SortCol"), 0)).value;
    // A negative index, possible only in an edited file, is no column either.
    if (sortColumn < 0 || sortColumn >= ModeSorting::kModeColumns) {
        sortColumn = 0;
        WriteIntSetting(QStringLiteral("SortCol"), 0);
    }
    Sorting->setSortColumn(sortColumn);
    // Taken as stored; any non-zero value means descending.
    Sorting->setSortDescending(noted(ReadIntSettingOrDefault(QStringLiteral("SortDir"), 0)).value);
    const bool topStored = noted(IntSettingExists(QStringLiteral("WinTop"))).exists;
    const bool leftStored = noted(IntSettingExists(QStringLiteral("WinLeft"))).exists;
    // FormShow reads the stored position only in this state, which requires both coordinates to be
    // present.
    if (topStored && leftStored)
        placement_ = Placement::SystemDefault;

    // Paired with endPreciseTimers in FormClose or the destructor; the flag keeps it from being
    // ended twice.
    platform::beginPreciseTimers();
    PreciseTimers = true;
    // All troubles go in one box rather than one box per setting.
    if (!troubles.isEmpty())
        AppMessageBox(this, QStringLiteral("Error..."), troubles.join(QLatin1Char('\n')), platform::kBoxIconError);
}

void TfrmMain::showProgramIdentity()
{
    About->show(identity_);
    if (!identity_.fromVersionBlock)
        return; // the designed captions stay
    setApplicationTitle(identity_.title());
    setWindowTitle(applicationTitle());
    ui->rbAddMode->setText(ui->rbAddMode->text() + QLatin1Char(' ') + QString::fromUtf8(identity_.productName));
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // shown_ makes FormShow run on the first show only, so later shows never move the window.
    if (!shown_) {
        shown_ = true;
        runHandler([this] { FormShow(); });
    }
}

void TfrmMain::FormShow()
{
    if (placement_ != Placement::SystemDefault)
        return;
    // The stored position is taken as it stands, also off every screen.
    move(x(), ReadIntSetting(QStringLiteral("WinTop"), y()));
    // Top is applied first, then left. Each read falls back to the current coordinate, which
    // ReadIntSetting would store if the value were missing.
    move(ReadIntSetting(QStringLiteral("WinLeft"), x()), y());
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    runHandler([this] { FormClose(); });
    event->accept(); // closing is never refused
}

void TfrmMain::FormClose()
{
    try {
        // Together: two windows closing at once must not leave one's top and the other's left.
        WriteIntSettings({{QStringLiteral("SortCol"), Sorting->sortColumn()},
                          {QStringLiteral("SortDir"), Sorting->sortDescending()},
                          {QStringLiteral("WinTop"), y()},
                          {QStringLiteral("WinLeft"), x()}});
    } catch (const platform::SettingsError& error) {
        // Report it, but let the window close: a program must never be unable to.
        AppMessageBox(this, QStringLiteral("Error..."),
                      QStringLiteral("%1\nThe sort order and the window position could not be saved to %2.")
                          .arg(QString::fromUtf8(error.what()), settingsFile()),
                      platform::kBoxIconError);
    }
    // Cleared so the destructor does not end the request a second time.
    if (PreciseTimers) {
        platform::endPreciseTimers();
        PreciseTimers = false;
    }
}

void TfrmMain::btSearchClick()
{
    if (Exchange->isRunning())
        return;
    // The selection is cleared before a search; without a chosen port, nothing starts.
    Modes->setSelectedItem(nullptr);
    if (const std::optional<adapter::PortChoice> port = Ports->chosen())
        Exchange->startSearch(*port);
}

void TfrmMain::btModeSelectClick()
{
    if (Exchange->isRunning())
        return;
    const QTreeWidgetItem* row = Modes->selectedItem();
    // Selecting the mode that is already active is refused.
    if (row == nullptr || ModeList::stateImage(*row) == ModeList::kActiveImage)
        return;
    if (const std::optional<adapter::PortChoice> port = Ports->chosen())
        Exchange->startSelection(*port, ModeList::idOf(*row));
}

void TfrmMain::btRunTestClick()
{
    if (Exchange->isRunning())
        return;
    // Kept from the tabs while a port that does not open says so.
    ui->pcOptions->setEnabled(false);
    if (const std::optional<adapter::PortChoice> port = Ports->chosen())
        Exchange->startSelfTest(*port);
    // Re-enabled once startSelfTest returns, whether or not a port was chosen.
    ui->pcOptions->setEnabled(true);
}

void TfrmMain::cbPowerClick()
{
    // A disabled box is the program setting the state, never the user.
    if (!ui->cbPower->isEnabled())
        return;
    if (Exchange->isRunning()) {
        // Refused: the tick goes back to what the adapter last reported.
        ui->cbPower->setChecked(!ui->cbPower->isChecked());
        return;
    }
    // Disabled before the switch starts, so a further click meets the enabled check above and is
    // ignored.
    ui->cbPower->setEnabled(false);
    if (const std::optional<adapter::PortChoice> port = Ports->chosen())
        Exchange->startPowerSwitch(*port, ui->cbPower->isChecked());
}

void TfrmMain::exchangeBegun()
{
    // These are the controls an exchange must not have touched while it runs.
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui->gbOptions, ui->lvModes, ui->btModeSelect, ui->btCopy, ui->btSearch,
                                         ui->cbCOM, ui->btRefresh, ui->btPortProp, ui->btUpdateRun})
        control->setEnabled(false);
}

void TfrmMain::exchangeEnded(adapter::FocusOnEnd focus, bool replyLogged)
{
    ui->gbOptions->setEnabled(true);
    ui->lvModes->setEnabled(true);
    ui->btSearch->setEnabled(true);
    ui->cbCOM->setEnabled(true);
    Ports->enableAfterExchange();
    ui->btRefresh->setEnabled(true);
    // Copy is offered only when a reply was logged.
    ui->btCopy->setEnabled(replyLogged);
    Update->exchangeEnded();
    if (QWidget* control = focusControl(focus)) {
        control->setFocus();
        // Re-sorting here settles the rows that the comparison held equal while they were being
        // added.
        if (focus == adapter::FocusOnEnd::ModeList && Modes->count() > 0) {
            Modes->sort();
            Modes->showSelected();
        }
    }
}

QWidget* TfrmMain::focusControl(adapter::FocusOnEnd focus) const
{
    switch (focus) {
    case adapter::FocusOnEnd::None:
        return nullptr;
    case adapter::FocusOnEnd::ModeList:
        return ui->lvModes;
    case adapter::FocusOnEnd::PowerSwitch:
        return ui->cbPower;
    case adapter::FocusOnEnd::SelfTestRun:
        return ui->btRunTest;
    case adapter::FocusOnEnd::UpdateRun:
        return ui->btUpdateRun;
    }
    // Reached only for a value outside the enumerators.
    return nullptr;
}

// Like the methods below, this hands the call to the helper that owns those widgets.
void TfrmMain::clearIdentity()
{
    Strip->clear();
}

void TfrmMain::showIdentity(adapter::IdentityField field, const QByteArray& value)
{
    Strip->show(field, value);
}

void TfrmMain::showPower(bool on)
{
    Strip->showPower(on);
}

void TfrmMain::showVoltage(const QByteArray& volts)
{
    Strip->showVoltage(volts);
}

void TfrmMain::clearModes()
{
    Modes->clear();
}

void TfrmMain::addMode(const QByteArray& number, const QByteArray& id, const QByteArray& description)
{
    Modes->append(number, id, description);
}

void TfrmMain::markActiveMode(const QByteArray& id, bool focusRow)
{
    if (Modes->markActive(id, focusRow) != 0)
        ui->btModeSelect->setEnabled(false); // the active mode is selected already
}

void TfrmMain::activeModeNamed(const QByteArray& text)
{
    try {
        // The text is converted from Windows-1251 to UTF-8 before it is stored.
        WriteStringSetting(QStringLiteral("Mode"), protocol::fromWindows1251(text).toUtf8());
    } catch (const platform::SettingsError& error) {
        // Only stored, never read back: the marking goes on regardless.
        AppMessageBox(this, QStringLiteral("Error..."),
                      QStringLiteral("%1\nThe active mode could not be saved to %2.")
                          .arg(QString::fromUtf8(error.what()), settingsFile()),
                      platform::kBoxIconError);
    }
}

void TfrmMain::clearReplyLog()
{
    Logs->clearReplyLog();
}

void TfrmMain::appendReplyLog(const QString& lines)
{
    Logs->appendReplyLog(lines);
}

void TfrmMain::clearTestLog()
{
    Logs->clearTestLog();
}

void TfrmMain::appendTestLog(const QString& text)
{
    Logs->appendTestLog(text);
}

void TfrmMain::uploadBegun()
{
    Update->uploadBegun();
}

void TfrmMain::showError(const QString& text)
{
    AppMessageBox(this, QStringLiteral("Error..."), text, platform::kBoxIconError);
}

void TfrmMain::showEscapedError(std::exception_ptr error)
{
    // The app:: qualifier calls the free function; unqualified, the name would find this member
    // and recurse.
    app::showEscapedError(error);
}

void TfrmMain::showUploadStatus(const QString& status)
{
    Update->showUploadStatus(status);
}

void TfrmMain::showPageStatus(const QString& status)
{
    Update->showPageStatus(status);
}

void TfrmMain::setUploadProgressMaximum(std::int32_t pages)
{
    Update->setUploadProgressMaximum(pages);
}

void TfrmMain::setUploadProgress(std::int32_t page)
{
    Update->setUploadProgress(page);
}

void TfrmMain::showUploadProgressText(const QString& format)
{
    Update->showUploadProgressText(format);
}

void TfrmMain::showDeviceError(const serdev::DeviceError& error)
{
    platform::showMessageBox(this, error.caption, error.text, platform::kBoxOk | platform::kBoxIconInformation);
}

void TfrmMain::showMessage(const QString& title, const QString& text, unsigned flags)
{
    platform::showMessageBox(this, title, text, flags);
}

} // namespace app
