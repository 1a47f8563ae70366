#pragma once

#include "adapter/Exchange.h"
#include "platform/Timer.h"

#include <QByteArrayList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace serdev {
class TSerDev;
}

namespace Ui {
class TfrmMain;
}

namespace app {

// The port list of the main window: the enumeration threads' lists merged
// into the drop-down every half second, the remembered port, refreshing
// and device properties.
class PortList {
public:
    static constexpr int kRefreshPeriodMs = 500;

    // `window` is the parent of the boxes and dialogs the list shows.
    PortList(Ui::TfrmMain& ui, QWidget& window, serdev::TSerDev& device, const adapter::TExchange& exchange);

    // The port chosen in the drop-down; none while the list is empty.
    std::optional<adapter::PortChoice> chosen() const;

    // Merges the enumeration threads' lists into the window.
    void RefreshPortList(bool force);
    void tmrRefreshTimer();
    void btRefreshClick();
    void cbCOMClick();
    void btPortPropClick();
    // After an exchange: device properties by the same rule as a pick.
    void enableAfterExchange();

private:
    void enablePortProperties(int index);
    // Shows what went wrong with the settings file, once for each thing that did.
    void reportSettingsTrouble(const QString& trouble);

    Ui::TfrmMain& ui_;
    QWidget& window_;
    serdev::TSerDev& device_;
    const adapter::TExchange& exchange_;
    // The lists' columns, entry i of each describing one port.
    QByteArrayList PortNames;
    QByteArrayList PortDescriptions;
    QByteArrayList PortDeviceIds;
    QSet<QString> reportedSettingsTroubles_;
    std::unique_ptr<platform::Timer> tmrRefresh;
    QObject handlerScope_; // the handlers are bound while it lives
};

} // namespace app
