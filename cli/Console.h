#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdio>

namespace cli {

// Where velmora writes: results on standard output, as text or as one JSON
// object per line, and progress and messages on standard error. A progress
// line is redrawn in place on a terminal and written once per step
// otherwise; whatever else goes to standard error starts on a line of its own.
class Console {
public:
    enum class Style { Text, Json };
    Console(Style style, std::FILE* out, std::FILE* err, bool errIsTerminal);

    bool json() const { return style_ == Style::Json; }
    // Standard output, as it stands (text mode), or one JSON object on its own line.
    void print(const QString& text);
    void emitEvent(const QJsonObject& event);
    // One line on standard error.
    void printError(const QString& line);
    // The progress line; `finishProgress` leaves it standing.
    void showProgress(const QString& line);
    void finishProgress();

private:
    Style style_;
    std::FILE* out_;
    std::FILE* err_;
    bool errIsTerminal_;
    bool progressShown_ = false;
};

} // namespace cli
