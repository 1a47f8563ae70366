#pragma once

#include "Exchange.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <functional>
#include <optional>

namespace adapter {

// The program's version block as the build embedded it; nothing when the
// program carries none.
std::optional<QByteArray> programVersionBlock();

// Where a front end takes its version block from (tests hand in their own).
using VersionBlockSource = std::function<std::optional<QByteArray>()>;

// Who the program is, as its version block says: the texts its window and
// its messages show, and the maker, whose name completes the second command
// prefix. A program without a version block has empty texts.
struct ProgramIdentity {
    bool fromVersionBlock = false;
    QByteArray productName;
    QByteArray internalName;
    QByteArray fileVersion;
    QByteArray legalCopyright;
    QByteArray companyName;
    QByteArray comments; // the maker's web address
    QByteArray support;  // the order e-mail address

    // The version block's string table for U.S. English, Windows-1252.
    static ProgramIdentity read(const std::optional<QByteArray>& versionBlock);

    // The program's name ("Velmora Configurator") and version ("Version 1.7.0.8"),
    // which together make the application title.
    QString name() const;
    QString version() const;
    QString title() const;

    // The command prefixes a search tries, the second naming the maker.
    QByteArrayList commandPrefixes() const;
    // What the exchange takes of it.
    ExchangeIdentity exchangeIdentity() const;
};

} // namespace adapter
