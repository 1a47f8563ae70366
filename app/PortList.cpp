#include "PortList.h"

#include "AppMessageBox.h"
#include "DevicePropertiesDialog.h"
#include "HandlerGuard.h"
#include "SettingsStore.h"
#include "platform/MessageBox.h"
#include "platform/SettingsKey.h"
#include "serdev/SerDev.h"
#include "ui_UnitMain.h"

#include <QScopeGuard>

namespace app {

namespace {

bool sameLists(const QByteArrayList& names, const QByteArrayList& descriptions, const QByteArrayList& ids,
               const QByteArrayList& oldNames, const QByteArrayList& oldDescriptions, const QByteArrayList& oldIds)
{
    if (names.size() != oldNames.size())
        return false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i] != oldNames[i] || descriptions.value(i) != oldDescriptions.value(i)
            || ids.value(i) != oldIds.value(i))
            return false;
    }
    return true;
}

QString entryText(const QByteArray& name, const QByteArray& description)
{
    return QString::fromUtf8(name + " (" + description + ")");
}

} // namespace

PortList::PortList(Ui::TfrmMain& ui, QWidget& window, serdev::TSerDev& device, const adapter::TExchange& exchange)
    : ui_(ui)
    , window_(window)
    , device_(device)
    , exchange_(exchange)
    , tmrRefresh(std::make_unique<platform::Timer>(guarded([this] { tmrRefreshTimer(); })))
{
    tmrRefresh->setInterval(kRefreshPeriodMs);
    QObject::connect(ui_.btRefresh, &QPushButton::clicked, &handlerScope_, guarded([this] { btRefreshClick(); }));
    QObject::connect(ui_.btPortProp, &QPushButton::clicked, &handlerScope_, guarded([this] { btPortPropClick(); }));
    // Only the user's pick, never a change the program makes.
    QObject::connect(ui_.cbCOM, &QComboBox::activated, &handlerScope_, guarded([this] { cbCOMClick(); }));
}

std::optional<adapter::PortChoice> PortList::chosen() const
{
    const int index = ui_.cbCOM->currentIndex();
    if (index < 0)
        return std::nullopt;
    return adapter::PortChoice{PortNames.value(index), ui_.cbCOM->currentText()};
}

void PortList::RefreshPortList(bool force)
{
    QByteArrayList names;
    QByteArrayList descriptions;
    QByteArrayList ids;
    device_.CollectPorts(names, descriptions, ids);
    if (!force && sameLists(names, descriptions, ids, PortNames, PortDescriptions, PortDeviceIds))
        return;

    // While an exchange runs, the controls it disabled stay disabled; it
    // enables them again by the same rules when it finishes.
    const bool exchangeRunning = exchange_.isRunning();
    // Read before the lists are emptied: whatever the settings file holds,
    // the lists are rebuilt.
    QByteArray remembered;
    if (!names.isEmpty()) {
        const SettingRead port = ReadStringSettingOrDefault(QStringLiteral("Port"), names.first());
        remembered = port.value;
        reportSettingsTrouble(port.trouble);
    }
    PortNames.clear();
    PortDescriptions.clear();
    PortDeviceIds.clear();
    ui_.cbCOM->clear();
    int selected = -1;
    if (!names.isEmpty()) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            PortNames.append(names[i]);
            PortDescriptions.append(descriptions.value(i));
            PortDeviceIds.append(ids.value(i));
            ui_.cbCOM->addItem(entryText(names[i], descriptions.value(i)));
            if (names[i] == remembered)
                selected = static_cast<int>(i); // the last of several equal names wins
        }
    }
    if (selected < 0 && ui_.cbCOM->count() > 0)
        selected = 0; // "Port" keeps the absent name until the user picks one
    ui_.cbCOM->setCurrentIndex(selected);
    if (!exchangeRunning) {
        if (selected >= 0)
            enablePortProperties(selected);
        ui_.btSearch->setEnabled(ui_.cbCOM->count() > 0);
    }
}

void PortList::tmrRefreshTimer()
{
    tmrRefresh->setInterval(0);
    // Re-armed whatever the refresh meets, so that the list goes on following the ports.
    const auto rearm = qScopeGuard([this] { tmrRefresh->setInterval(kRefreshPeriodMs); });
    RefreshPortList(false);
}

void PortList::btRefreshClick()
{
    device_.RescanUsb();
    tmrRefresh->setInterval(1); // refresh at once; the timer returns to its period by itself
}

void PortList::cbCOMClick()
{
    const int index = ui_.cbCOM->currentIndex();
    if (index < 0) {
        ui_.btSearch->setEnabled(false);
        return;
    }
    enablePortProperties(index);
    try {
        WriteStringSetting(QStringLiteral("Port"), PortNames.value(index));
    } catch (const platform::SettingsError& error) {
        reportSettingsTrouble(settingsWriteTrouble(QStringLiteral("Port"), error.reason()));
    }
}

void PortList::reportSettingsTrouble(const QString& trouble)
{
    // Said once: the list is refreshed every second, and the file stays as it is until the user acts.
    if (trouble.isEmpty() || reportedSettingsTroubles_.contains(trouble))
        return;
    reportedSettingsTroubles_.insert(trouble);
    AppMessageBox(&window_, QStringLiteral("Error..."), trouble, platform::kBoxIconError);
}

void PortList::btPortPropClick()
{
    const int index = ui_.cbCOM->currentIndex();
    const QByteArray deviceId = PortDeviceIds.value(index);
    if (index < 0 || deviceId.isEmpty())
        return; // no device to show, as for a port listed by path
    auto* dialog = new DevicePropertiesDialog(&window_, ui_.cbCOM->currentText(), deviceId,
                                              serdev::udevDeviceProperties(deviceId));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PortList::enableAfterExchange()
{
    enablePortProperties(ui_.cbCOM->currentIndex());
}

void PortList::enablePortProperties(int index)
{
    ui_.btPortProp->setEnabled(!PortDeviceIds.value(index).isEmpty());
}

} // namespace app
