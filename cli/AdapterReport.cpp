#include "AdapterReport.h"

#include "VisibleText.h"

#include "protocol/Windows1251.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

namespace cli {

using adapter::IdentityField;

namespace {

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

const FieldNames& namesOf(IdentityField field)
{
    return *std::find_if(kFields.begin(), kFields.end(),
                         [field](const FieldNames& names) { return names.field == field; });
}

QString text(const QByteArray& adapterBytes)
{
    return protocol::fromWindows1251(adapterBytes);
}

QString field(const AdapterReport& report, IdentityField which)
{
    const auto found = report.identity.find(which);
    return found == report.identity.end() ? QString() : text(found->second);
}

} // namespace

std::vector<const ModeRow*> AdapterReport::modesWithId(const QString& id) const
{
    std::vector<const ModeRow*> rows;
    for (const ModeRow& row : modes) {
        if (text(row.id) == id)
            rows.push_back(&row);
    }
    return rows;
}

bool AdapterReport::reportsSelfTest() const
{
    return !field(*this, IdentityField::Bootloader).isEmpty();
}

bool AdapterReport::found() const
{
    return !field(*this, IdentityField::Serial).isEmpty();
}

// What the adapter sent, for a terminal: its control bytes escaped.
QString shown(const QByteArray& adapterBytes)
{
    return visibleLine(text(adapterBytes));
}

QString identityText(const AdapterReport& report)
{
    constexpr int kTitleWidth = 20;
    QString out;
    const auto line = [&out](const QString& title, const QString& value) {
        out += (title + QLatin1Char(':')).leftJustified(kTitleWidth) + value + QLatin1Char('\n');
    };
    for (const FieldNames& names : kFields)
        line(QString::fromLatin1(names.title), visibleLine(field(report, names.field)));
    if (report.power)
        line(QStringLiteral("External power"), *report.power ? QStringLiteral("on") : QStringLiteral("off"));
    if (!report.voltage.isEmpty())
        line(QStringLiteral("Supply voltage"), shown(report.voltage) + QStringLiteral(" V"));
    return out;
}

QString modeListText(const AdapterReport& report)
{
    qsizetype idWidth = 2;
    for (const ModeRow& row : report.modes)
        idWidth = std::max(idWidth, shown(row.id).size());
    QString out = QStringLiteral("Modes (* active):\n    #   ") + QStringLiteral("ID").leftJustified(idWidth)
                  + QStringLiteral("  Description\n");
    for (const ModeRow& row : report.modes) {
        out += QStringLiteral("  %1 %2  %3  %4\n")
                   .arg(row.active ? QLatin1Char('*') : QLatin1Char(' '))
                   .arg(shown(row.number).leftJustified(2), shown(row.id).leftJustified(idWidth),
                        shown(row.description));
    }
    return out;
}

QJsonObject reportJson(const AdapterReport& report)
{
    QJsonObject object;
    for (const auto& [which, value] : report.identity)
        object.insert(QString::fromLatin1(namesOf(which).key), text(value));
    if (report.power)
        object.insert(QStringLiteral("externalPower"), *report.power);
    if (!report.voltage.isEmpty())
        object.insert(QStringLiteral("supplyVoltage"), text(report.voltage));
    QJsonArray modes;
    for (const ModeRow& row : report.modes) {
        modes.append(QJsonObject{{QStringLiteral("number"), text(row.number)},
                                 {QStringLiteral("id"), text(row.id)},
                                 {QStringLiteral("description"), text(row.description)},
                                 {QStringLiteral("active"), row.active}});
    }
    object.insert(QStringLiteral("modes"), modes);
    return object;
}

} // namespace cli
