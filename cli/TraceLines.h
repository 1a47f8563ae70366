#pragma once

#include "serdev/SerDev.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>

namespace cli {

// What --trace writes for bytes that crossed the port: a line for each 16
// of them, with the milliseconds since velmora started, the direction (">"
// to the adapter, "<" from it), the line setting, the bytes in hex and as
// text, "." standing for what does not print.
//   velmora: trace    152 ms > 115200,N,8  21 7a 61 74 54 50 4e 5f 55 44 5f 49              |!zatTPN_UD_I|
QStringList traceLines(std::int64_t ms, serdev::TSerDev::Direction direction, const QByteArray& bytes,
                       const QByteArray& lineSetting);

} // namespace cli
