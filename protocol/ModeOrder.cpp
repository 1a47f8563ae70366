/*
 * Orders mode-list texts byte by byte, with only a to z folded to upper case.
 */
#include "ModeOrder.h"

#include <algorithm>

namespace protocol {

namespace {

int folded(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Bytes are compared unsigned, so bytes above 127 sort after all of ASCII. Only a to z move,
    // so "_" (0x5F) sorts after both "Z" and "z".
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

} // namespace

int compareSortTexts(const QByteArray& a, const QByteArray& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int difference = folded(a[i]) - folded(b[i]); difference != 0)
            return difference;
    }
    // When the common part is equal, the shorter text comes first.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace protocol
