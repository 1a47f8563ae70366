/*
 * Builds a maker's two search prefixes: the fixed first one, then "!" plus the name in capitals,
 * with upper-casing done on Unicode text, plus the fixed tail.
 */
#include "ExchangeTables.h"

#include <QString>

namespace protocol {

QByteArrayList commandPrefixes(const QByteArray& companyName)
{
    const QByteArray maker = QString::fromUtf8(companyName).toUpper().toUtf8();
    return {kFirstCommandPrefix, "!" + maker + kSecondCommandPrefixTail};
}

} // namespace protocol
