#pragma once

#include "ExchangeView.h"

#include <QByteArray>

#include <map>
#include <optional>
#include <vector>

namespace adapter {

// One row of the adapter's mode list, as it arrived.
struct ModeRow {
    QByteArray number; // "00" on, in the order of arrival
    QByteArray id;     // as the adapter spelled it, in Windows-1251
    QByteArray description;
    bool active = false;
};

// The adapter as the last exchange left it: what its replies said of its
// identity, its power and its modes, and what follows from that about what
// it can do. The reply parser fills it; every front end reads it. Texts are
// the adapter's own bytes, in Windows-1251.
class AdapterModel {
public:
    // A search begins: nothing is known of the adapter but its mode list,
    // which goes with the next list it sends.
    void clearIdentity();
    void setIdentity(IdentityField field, const QByteArray& value);
    void setPower(bool on);
    void setVoltage(const QByteArray& volts);
    void clearModes();
    void addMode(const QByteArray& number, const QByteArray& id, const QByteArray& description);
    // Marks the rows whose ID is `id` as active, and no other; whether a row had it.
    bool markActiveMode(const QByteArray& id);

    // The fields the adapter reported, each once.
    const std::map<IdentityField, QByteArray>& identity() const { return identity_; }
    // A reported field's value, empty when it was not reported.
    QByteArray field(IdentityField which) const;
    std::optional<bool> power() const { return power_; }
    const QByteArray& voltage() const { return voltage_; }
    const std::vector<ModeRow>& modes() const { return modes_; }

    // What the adapter is and can do, as its replies tell.
    // Found: it gave a serial number, which an upload needs.
    bool found() const;
    // It reported a bootloader version: it has the self-test.
    bool offersSelfTest() const;
    // It reported its external power switch, which can then be switched.
    bool powerSwitchable() const { return power_.has_value(); }

private:
    std::map<IdentityField, QByteArray> identity_;
    std::optional<bool> power_;
    QByteArray voltage_;
    std::vector<ModeRow> modes_;
};

} // namespace adapter
