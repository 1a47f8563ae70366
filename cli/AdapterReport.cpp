/*
 * Turns an AdapterModel's identity, power, voltage and mode list into text for a person or into
 * one JSON object. Every byte string the adapter sent passes through text(), which decodes it from
 * Windows-1251. The person's text is also escaped by visibleLine, while JSON keeps the decoded
 * text as it is. kFields fixes both the printed order of the identity and its JSON keys, and
 * namesOf looks a field up there.
 */
#include "AdapterReport.h"

#include "VisibleText.h"

#include "protocol/Windows1251.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

namespace cli {

using adapter::AdapterModel;
using adapter::IdentityField;
using adapter::ModeRow;

namespace {

// One identity field with its printed title and its JSON key.
struct FieldNames {
    IdentityField field;
    const char* title; // for a person
    const char* key;   // in JSON
};

// The identity's fields in the order they are printed.
constexpr std::array kFields{
    FieldNames{IdentityField::ProductLine, "Product line", "productLine"},
    FieldNames{IdentityField::Serial, "Serial number", "serialNumber"},
    FieldNames{IdentityField::Signature, "Signature", "signature"},
    FieldNames{IdentityField::Firmware, "Firmware version", "firmwareVersion"},
    FieldNames{IdentityField::Hardware, "Hardware version", "hardwareVersion"},
    FieldNames{IdentityField::Bootloader, "Bootloader version", "bootloaderVersion"},
};

// Linear search over the six entries of kFields. The entry is returned by reference, so the field
// passed in must be one of them.
const FieldNames& namesOf(IdentityField field)
{
    return *std::find_if(kFields.begin(), kFields.end(),
                         [field](const FieldNames& names) { return names.field == field; });
}

QString text(const QByteArray& adapterBytes)
{
    return protocol::fromWindows1251(adapterBytes);
}

} // namespace

// Compares each row's decoded ID with the typed text exactly, case included. All rows that match
// are returned, in the model's order, and none gives an empty vector.
std::vector<const ModeRow*> modesWithId(const AdapterModel& adapter, const QString& id)
{
    std::vector<const ModeRow*> rows;
    for (const ModeRow& row : adapter.modes()) {
        if (text(row.id) == id)
            rows.push_back(&row);
    }
    return rows;
}

// What the adapter sent, for a terminal: its control bytes escaped.
QString shown(const QByteArray& adapterBytes)
{
    return visibleLine(text(adapterBytes));
}

QString identityText(const AdapterModel& adapter)
{
    constexpr int kTitleWidth = 20;
    QString out;
    const auto line = [&out](const QString& title, const QString& value) {
        // The title and its colon are padded to 20 columns, and leftJustified never truncates. For
        // example, "Bootloader version:" is 19 characters and gets one space, so the value starts
        // in column 21.
        out += (title + QLatin1Char(':')).leftJustified(kTitleWidth) + value + QLatin1Char('\n');
    };
    for (const FieldNames& names : kFields)
        line(QString::fromLatin1(names.title), visibleLine(text(adapter.field(names.field))));
    // An absent power state leaves the line out; a present one prints on or off.
    if (adapter.power())
        line(QStringLiteral("External power"), *adapter.power() ? QStringLiteral("on") : QStringLiteral("off"));
    if (!adapter.voltage().isEmpty())
        line(QStringLiteral("Supply voltage"), shown(adapter.voltage()) + QStringLiteral(" V"));
    return out;
}

QString modeListText(const AdapterModel& adapter)
{
    // The width starts at 2, the width of the "ID" heading. It grows to the widest escaped ID so
    // the Description column lines up: IDs "A" and "OBD2" give 4.
    qsizetype idWidth = 2;
    for (const ModeRow& row : adapter.modes())
        idWidth = std::max(idWidth, shown(row.id).size());
    QString out = QStringLiteral("Modes (* active):\n    #   ") + QStringLiteral("ID").leftJustified(idWidth)
                  + QStringLiteral("  Description\n");
    for (const ModeRow& row : adapter.modes()) {
        out += QStringLiteral("  %1 %2  %3  %4\n")
                   .arg(row.active ? QLatin1Char('*') : QLatin1Char(' '))
                   .arg(shown(row.number).leftJustified(2), shown(row.id).leftJustified(idWidth),
                        shown(row.description));
    }
    return out;
}

QJsonObject reportJson(const AdapterModel& adapter)
{
    QJsonObject object;
    // The keys come from the entries identity() holds, not from all of kFields as in identityText.
    for (const auto& [which, value] : adapter.identity())
        object.insert(QString::fromLatin1(namesOf(which).key), text(value));
    if (adapter.power())
        object.insert(QStringLiteral("externalPower"), *adapter.power());
    if (!adapter.voltage().isEmpty())
        object.insert(QStringLiteral("supplyVoltage"), text(adapter.voltage()));
    QJsonArray modes;
    for (const ModeRow& row : adapter.modes()) {
        modes.append(QJsonObject{{QStringLiteral("number"), text(row.number)},
                                 {QStringLiteral("id"), text(row.id)},
                                 {QStringLiteral("description"), text(row.description)},
                                 {QStringLiteral("active"), row.active}});
    }
    object.insert(QStringLiteral("modes"), modes);
    return object;
}

} // namespace cli
