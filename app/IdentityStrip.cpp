/*
 * Fills the identity boxes from the adapter's replies, decoded from Windows-1251. Each shown field
 * also shows or hides the Test tab according to the adapter's model. The product-line box switches
 * between three widths: wide, the designed narrow width once a bootloader is reported, and ending
 * at the hardware box once power is reported. startUp reads the narrow and wide widths that clear,
 * show and showPower rely on.
 */
#include "IdentityStrip.h"

#include "protocol/Windows1251.h"
#include "ui_UnitMain.h"

namespace app {

using adapter::IdentityField;

IdentityStrip::IdentityStrip(Ui::TfrmMain& ui, const adapter::AdapterModel& adapter)
    : ui_(ui)
    , adapter_(adapter)
{
}

void IdentityStrip::startUp()
{
    showTestTab(false);
    // This must be read before the widening below overwrites the designed width.
    narrowWidth_ = ui_.edCopyRight->width();
    // If the product line starts at x 10 and the firmware box is at x 200 with width 80, the wide
    // width is 270.
    wideWidth_ = ui_.edVersion->x() + ui_.edVersion->width() - ui_.edCopyRight->x();
    setProductLineWidth(wideWidth_);
}

void IdentityStrip::clear()
{
    for (QLineEdit* field :
         {ui_.edSerial, ui_.edCopyRight, ui_.edSignature, ui_.edVersion, ui_.edBootVer, ui_.edHardware})
        field->clear();
    // Each of these reads the model again, since the replies can change what it offers.
    showTestTab(adapter_.offersSelfTest());
    setProductLineWidth(wideWidth_);
    ui_.cbPower->setVisible(false);
    ui_.edPower->setVisible(false);
    ui_.lbPower->setVisible(false);
}

void IdentityStrip::show(IdentityField field, const QByteArray& value)
{
    box(field).setText(protocol::fromWindows1251(value));
    showTestTab(adapter_.offersSelfTest());
    // The bootloader line narrows the product line to its designed width.
    if (field == IdentityField::Bootloader)
        setProductLineWidth(narrowWidth_);
}

void IdentityStrip::showPower(bool on)
{
    // Disabled while it is set, so that the change is not taken for the user's click.
    ui_.cbPower->setEnabled(false);
    ui_.cbPower->setChecked(on);
    ui_.cbPower->setEnabled(true);
    ui_.cbPower->setVisible(true);
    // Make room for the power box: end where the hardware box begins.
    if (ui_.edCopyRight->width() == wideWidth_)
        setProductLineWidth(ui_.edHardware->x() - ui_.edCopyRight->x());
}

void IdentityStrip::showVoltage(const QByteArray& volts)
{
    ui_.edPower->setVisible(true);
    ui_.lbPower->setVisible(true);
    ui_.edPower->setText(QString::fromLatin1(volts));
}

QLineEdit& IdentityStrip::box(IdentityField field) const
{
    switch (field) {
    case IdentityField::ProductLine:
        return *ui_.edCopyRight;
    case IdentityField::Serial:
        return *ui_.edSerial;
    case IdentityField::Signature:
        return *ui_.edSignature;
    case IdentityField::Firmware:
        return *ui_.edVersion;
    case IdentityField::Hardware:
        return *ui_.edHardware;
    case IdentityField::Bootloader:
        return *ui_.edBootVer;
    }
    // Every enumerator returns above.
    Q_UNREACHABLE();
}

void IdentityStrip::showTestTab(bool shown)
{
    ui_.pcOptions->setTabVisible(ui_.pcOptions->indexOf(ui_.tsTest), shown);
}

void IdentityStrip::setProductLineWidth(int width)
{
    ui_.edCopyRight->resize(width, ui_.edCopyRight->height());
}

} // namespace app
