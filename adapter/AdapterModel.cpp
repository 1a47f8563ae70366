/*
 * Holds what the adapter's replies reported: setters store identity fields, power, voltage and
 * mode rows, and found and offersSelfTest are read off the identity map. clearIdentity also
 * forgets power and voltage, but keeps the mode list, which only clearModes empties.
 */
#include "AdapterModel.h"

namespace adapter {

void AdapterModel::clearIdentity()
{
    identity_.clear();
    power_.reset();
    voltage_.clear();
}

void AdapterModel::setIdentity(IdentityField field, const QByteArray& value)
{
    identity_[field] = value;
}

void AdapterModel::setPower(bool on)
{
    power_ = on;
}

void AdapterModel::setVoltage(const QByteArray& volts)
{
    voltage_ = volts;
}

void AdapterModel::clearModes()
{
    modes_.clear();
}

void AdapterModel::addMode(const QByteArray& number, const QByteArray& id, const QByteArray& description)
{
    modes_.push_back({number, id, description, false});
}

bool AdapterModel::markActiveMode(const QByteArray& id)
{
    bool matched = false;
    for (ModeRow& row : modes_) {
        // Every row's flag is rewritten, so an earlier active mark is cleared even when no row
        // matches, and rows sharing the ID all become active.
        row.active = row.id == id;
        matched = matched || row.active;
    }
    return matched;
}

QByteArray AdapterModel::field(IdentityField which) const
{
    const auto reported = identity_.find(which);
    return reported == identity_.end() ? QByteArray() : reported->second;
}

bool AdapterModel::found() const
{
    return !field(IdentityField::Serial).isEmpty();
}

bool AdapterModel::offersSelfTest() const
{
    // The "BW:" line alone shows the Test tab, whatever version it names.
    return identity_.count(IdentityField::Bootloader) != 0;
}

} // namespace adapter
