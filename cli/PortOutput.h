#pragma once

#include "Console.h"

#include <QJsonObject>
#include <QString>

namespace cli {

// What the run on one port writes, through the console. Alone, it writes as
// it is; beside other ports, every line of text starts with its port's name
// and every JSON event carries a "port" field, so that each can be told
// apart in one stream. Notes go unless -q; the exchange's steps only with -v.
class PortOutput {
public:
    // An empty `tag`: the only port, written untagged.
    PortOutput(Console& console, QString tag = {}, int lane = 0);

    bool json() const { return console_.json(); }
    bool quiet() const { return console_.verbosity() == Verbosity::Quiet; }
    const QString& tag() const { return tag_; }
    // Results on standard output.
    void print(const QString& text);
    void emitEvent(QJsonObject event);
    // What went wrong, on standard error, always.
    void printError(const QString& line);
    // Where the work stands ("Connecting...", "Updating firmware : Ok").
    void printNote(const QString& line);
    // A step of an exchange, for -v.
    void printStep(const QString& line);
    void showProgress(const QString& line);
    void finishProgress();

private:
    QString tagged(const QString& line) const;

    Console& console_;
    QString tag_;
    int lane_;
    QString unfinishedLine_;
};

} // namespace cli
