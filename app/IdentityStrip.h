#pragma once

#include "adapter/AdapterModel.h"
#include "adapter/ExchangeView.h"

#include <QByteArray>

class QLineEdit;

namespace Ui {
class TfrmMain;
}

namespace app {

// The strip of identity fields below the tab pages: serial number,
// signature, firmware, hardware and bootloader versions, the product line,
// the external power box and the supply voltage, and the Test tab, which
// only an adapter with a bootloader has. The product line's box is as wide
// as the strip allows: it ends at the firmware box's right edge, before the
// power box once the adapter reports one, and at its designed width once the
// adapter reports a bootloader. What the adapter offers it reads from the
// adapter's model, which the reply parser fills before the strip shows it.
class IdentityStrip {
public:
    IdentityStrip(Ui::TfrmMain& ui, const adapter::AdapterModel& adapter);

    // As the program starts: no Test tab until an adapter with a bootloader
    // is found, and the product line as wide as the strip allows.
    void startUp();
    void clear();
    void show(adapter::IdentityField field, const QByteArray& value);
    // Sets the power box to what the adapter reports, without counting as a click.
    void showPower(bool on);
    void showVoltage(const QByteArray& volts);

private:
    QLineEdit& box(adapter::IdentityField field) const;
    void showTestTab(bool shown);
    void setProductLineWidth(int width);

    Ui::TfrmMain& ui_;
    const adapter::AdapterModel& adapter_;
    int narrowWidth_ = 0; // designed
    int wideWidth_ = 0;   // to the firmware box's right edge
};

} // namespace app
