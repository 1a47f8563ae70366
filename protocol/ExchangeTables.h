#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The fixed tables of the conversation with the adapter: the line settings
// a search tries, the prefixes put before every command, the command letters
// and what the data steps send.
namespace protocol {

// The port settings texts a search tries, in this order. The adapter's fifth
// rate is 125000: neither 115200 again nor 128000.
inline const QByteArrayList kSearchLineSettings{"115200,N,8", "38400,N,8", "19200,N,8", "9600,N,8", "125000,N,8"};

// The first command prefix, and the tail of the second, which the maker's
// name completes: "!" + the company name in capitals + the tail.
inline constexpr char kFirstCommandPrefix[] = "!zatTPN_UD_";
inline constexpr char kSecondCommandPrefixTail[] = "_JwtljzqZuiwdab_";
// The two prefixes a search tries, in order, for the maker named `companyName`.
QByteArrayList commandPrefixes(const QByteArray& companyName);

// The letters that follow the prefix.
namespace command {
inline constexpr char Identify = 'I';
inline constexpr char Status = 'S';
inline constexpr char SelectMode = 'M';
inline constexpr char Power = 'P';
inline constexpr char SelfTest = 'T';
inline constexpr char Update = 'U';
inline constexpr char ModeFile = 'E';
} // namespace command

// What the power command's data step sends for each state of the switch.
inline constexpr char kPowerOn[] = "1";
inline constexpr char kPowerOff[] = "0";

// The length of every mode file, which the mode-file command's data step sends whole.
inline constexpr qsizetype kModeFileSize = 80;

} // namespace protocol
