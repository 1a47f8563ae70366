#pragma once

#include "adapter/ExchangeView.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace cli {

// One row of the adapter's mode list, as it arrived.
struct ModeRow {
    QByteArray number;
    QByteArray id; // as the adapter spelled it, in Windows-1251
    QByteArray description;
    bool active = false;
};

// What the adapter has reported of itself in this run, as the window's
// identity strip and mode list would show it.
struct AdapterReport {
    std::map<adapter::IdentityField, QByteArray> identity;
    std::optional<bool> power;
    QByteArray voltage;
    std::vector<ModeRow> modes;

    // The rows whose ID reads `id` when decoded.
    std::vector<const ModeRow*> modesWithId(const QString& id) const;
    bool reportsSelfTest() const; // a bootloader version, as the Test tab needs
    bool found() const;           // a serial number, as the Update tab needs
};

// The identity and the mode list, for a person: one field per line, then
// the modes in the order they arrived, the active one marked with "*".
QString identityText(const AdapterReport& report);
QString modeListText(const AdapterReport& report);

// The same as one JSON object, texts decoded.
QJsonObject reportJson(const AdapterReport& report);

} // namespace cli
