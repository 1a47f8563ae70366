#include "AdapterReport.h"

#include "protocol/Windows1251.h"

#include <QJsonArray>

#include <array>

namespace cli {

using adapter::IdentityField;

namespace {

constexpr std::array kFieldsInOrder{IdentityField::ProductLine, IdentityField::Serial,   IdentityField::Signature,
                                    IdentityField::Firmware,    IdentityField::Hardware, IdentityField::Bootloader};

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

QString fieldTitle(IdentityField which)
{
    switch (which) {
    case IdentityField::ProductLine:
        return QStringLiteral("Product line");
    case IdentityField::Serial:
        return QStringLiteral("Serial number");
    case IdentityField::Signature:
        return QStringLiteral("Signature");
    case IdentityField::Firmware:
        return QStringLiteral("Firmware version");
    case IdentityField::Hardware:
        return QStringLiteral("Hardware version");
    case IdentityField::Bootloader:
        return QStringLiteral("Bootloader version");
    }
    return {};
}

QString fieldKey(IdentityField which)
{
    switch (which) {
    case IdentityField::ProductLine:
        return QStringLiteral("productLine");
    case IdentityField::Serial:
        return QStringLiteral("serialNumber");
    case IdentityField::Signature:
        return QStringLiteral("signature");
    case IdentityField::Firmware:
        return QStringLiteral("firmwareVersion");
    case IdentityField::Hardware:
        return QStringLiteral("hardwareVersion");
    case IdentityField::Bootloader:
        return QStringLiteral("bootloaderVersion");
    }
    return {};
}

QString identityText(const AdapterReport& report)
{
    constexpr int kTitleWidth = 20;
    QString out;
    const auto line = [&out](const QString& title, const QString& value) {
        out += (title + QLatin1Char(':')).leftJustified(kTitleWidth) + value + QLatin1Char('\n');
    };
    for (IdentityField which : kFieldsInOrder)
        line(fieldTitle(which), field(report, which));
    if (report.power)
        line(QStringLiteral("External power"), *report.power ? QStringLiteral("on") : QStringLiteral("off"));
    if (!report.voltage.isEmpty())
        line(QStringLiteral("Supply voltage"), text(report.voltage) + QStringLiteral(" V"));
    return out;
}

QString modeListText(const AdapterReport& report)
{
    qsizetype idWidth = 2;
    for (const ModeRow& row : report.modes)
        idWidth = std::max(idWidth, text(row.id).size());
    QString out = QStringLiteral("Modes (* active):\n    #   ") + QStringLiteral("ID").leftJustified(idWidth)
                  + QStringLiteral("  Description\n");
    for (const ModeRow& row : report.modes) {
        out += QStringLiteral("  %1 %2  %3  %4\n")
                   .arg(row.active ? QLatin1Char('*') : QLatin1Char(' '))
                   .arg(text(row.number).leftJustified(2), text(row.id).leftJustified(idWidth), text(row.description));
    }
    return out;
}

QJsonObject reportJson(const AdapterReport& report)
{
    QJsonObject object;
    for (const auto& [which, value] : report.identity)
        object.insert(fieldKey(which), text(value));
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
