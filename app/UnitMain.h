#pragma once

#include "adapter/ExchangeView.h"
#include "adapter/ProgramIdentity.h"
#include "serdev/SerialPortEnumeration.h"

#include <QDate>
#include <QFontDatabase>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TfrmMain;
}

namespace adapter {
class TExchange;
}

namespace fwupdate {
class TFWUpdate;
}

namespace serdev {
class TSerDev;
}

namespace app {

class AboutPage;
class IdentityStrip;
class LogPanes;
class ModeList;
class ModeSelection;
class ModeSorting;
class PortList;
class UpdateTab;

// The main window: its lifecycle, its long-lived objects, and the one front
// end of the exchange with the adapter that has widgets. It shows what the
// exchange reports on its identity strip, mode list, logs and Update tab,
// each a class of its own, and binds the buttons that start an exchange.
class TfrmMain final : public QWidget, private adapter::ExchangeView {
public:
    // Where the window takes what lies outside it from; tests hand in their own.
    struct Environment {
        adapter::VersionBlockSource versionBlock = adapter::programVersionBlock;
        serdev::SerialPortSource comPorts = serdev::watchedSystemSerialPorts();
        std::function<QDate()> today = [] { return QDate::currentDate(); };                   // the local date
        std::function<QStringList()> fontFamilies = [] { return QFontDatabase::families(); }; // those installed
    };

    TfrmMain();
    explicit TfrmMain(Environment environment);
    ~TfrmMain() override;

    Ui::TfrmMain& form() { return *ui; }
    const adapter::ProgramIdentity& identity() const { return identity_; }
    serdev::TSerDev& device() { return *Device; }
    fwupdate::TFWUpdate& firmwareUpdate() { return *FWUpdate; }
    adapter::TExchange& exchange() { return *Exchange; }
    ModeList& modeList() { return *Modes; }
    ModeSorting& modeSorting() { return *Sorting; }
    PortList& portList() { return *Ports; }
    LogPanes& logPanes() { return *Logs; }

    // The buttons that start an exchange on the chosen port.
    void btSearchClick();
    void btModeSelectClick();
    void btRunTestClick();
    // A click on the external power box, its tick already changed: switch the power to it.
    void cbPowerClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Placement { ScreenCentre, SystemDefault };

    void FormCreate();
    void FormShow();
    void FormClose();
    void showProgramIdentity();
    void connectHandlers();
    void centreOnScreen();

    // adapter::ExchangeView
    void exchangeBegun() override;
    void exchangeEnded(adapter::FocusOnEnd focus, bool replyLogged) override;
    void clearIdentity() override;
    void showIdentity(adapter::IdentityField field, const QByteArray& value) override;
    void showPower(bool on) override;
    void showVoltage(const QByteArray& volts) override;
    void clearModes() override;
    void addMode(const QByteArray& number, const QByteArray& id, const QByteArray& description) override;
    void markActiveMode(const QByteArray& id, bool focusRow) override;
    void activeModeNamed(const QByteArray& text) override;
    void clearReplyLog() override;
    void appendReplyLog(const QString& lines) override;
    void clearTestLog() override;
    void appendTestLog(const QString& text) override;
    void uploadBegun() override;
    void showError(const QString& text) override;
    void showEscapedError(std::exception_ptr error) override;
    // fwupdate::UploadView
    void showUploadStatus(const QString& status) override;
    void showPageStatus(const QString& status) override;
    void setUploadProgressMaximum(std::int32_t pages) override;
    void setUploadProgress(std::int32_t page) override;
    void showUploadProgressText(const QString& format) override;
    void showMessage(const QString& title, const QString& text, unsigned flags) override;
    void showDeviceError(const serdev::DeviceError& error) override;

    // The control an exchange puts the user back on.
    QWidget* focusControl(adapter::FocusOnEnd focus) const;

    // Declared in the order they depend on each other: each is made after,
    // and goes before, what it uses.
    Environment environment_;
    std::unique_ptr<Ui::TfrmMain> ui;
    adapter::ProgramIdentity identity_;
    std::unique_ptr<serdev::TSerDev> Device;
    QList<QIcon> ilIcons; // the mode list's state images: the active mode's marker
    std::unique_ptr<IdentityStrip> Strip;
    std::unique_ptr<ModeList> Modes;
    std::unique_ptr<ModeSorting> Sorting;
    std::unique_ptr<ModeSelection> Selection;
    std::unique_ptr<LogPanes> Logs;
    std::unique_ptr<AboutPage> About;
    std::unique_ptr<fwupdate::TFWUpdate> FWUpdate;
    std::unique_ptr<adapter::TExchange> Exchange;
    std::unique_ptr<PortList> Ports;
    std::unique_ptr<UpdateTab> Update;
    bool PreciseTimers = false;
    Placement placement_ = Placement::ScreenCentre;
    bool shown_ = false;
    QObject handlerScope_; // the handlers are bound while it lives
};

} // namespace app
