// Any bytes as the settings file: they load as values or as no file at all,
// and every value reads as an integer only where it is a whole 32-bit number.

#include "FuzzCheck.h"
#include "platform/SettingsKey.h"

#include <QJsonObject>

#include <cmath>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QJsonObject> values = platform::parseSettings(content);
    if (!values)
        return 0;
    for (auto value = values->begin(); value != values->end(); ++value) {
        const std::optional<std::int32_t> integer = platform::storedInteger(value.value());
        if (!integer)
            continue;
        FUZZ_CHECK(value.value().isDouble());
        const double number = value.value().toDouble();
        FUZZ_CHECK(number == static_cast<double>(*integer) && std::floor(number) == number);
    }
    return 0;
}
