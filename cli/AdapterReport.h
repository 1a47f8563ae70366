#pragma once

#include "adapter/AdapterModel.h"

#include <QJsonObject>
#include <QString>

#include <vector>

namespace cli {

// How velmora reports the adapter, as the last exchange left it.

// The rows whose ID reads `id` when decoded, as the user typed it.
std::vector<const adapter::ModeRow*> modesWithId(const adapter::AdapterModel& adapter, const QString& id);

// The identity and the mode list, for a person: one field per line, then
// the modes in the order they arrived, the active one marked with "*".
QString identityText(const adapter::AdapterModel& adapter);
QString modeListText(const adapter::AdapterModel& adapter);

// The same as one JSON object, texts decoded.
QJsonObject reportJson(const adapter::AdapterModel& adapter);

} // namespace cli
