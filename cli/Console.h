#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <vector>

namespace cli {

// How much velmora says beyond its results: -q leaves only the results and
// the errors, -v adds each exchange's steps.
enum class Verbosity { Quiet, Normal, Verbose };

// Where velmora writes: results on standard output, as text or as one JSON
// object per line, and progress and messages on standard error. A progress
// line is redrawn in place on a terminal and written once per step
// otherwise; whatever else goes to standard error starts on a line of its own.
// With several adapters at once each has a lane: on a terminal their
// progress lines stand together at the bottom, one per lane, and messages
// scroll above them.
class Console {
public:
    enum class Style { Text, Json };
    Console(Style style, std::FILE* out, std::FILE* err, bool errIsTerminal, Verbosity verbosity = Verbosity::Normal);

    bool json() const { return style_ == Style::Json; }
    Verbosity verbosity() const { return verbosity_; }
    // How many adapters write at once; one unless set.
    void setLanes(int lanes);

    // Standard output, as it stands (text mode), or one JSON object on its own line.
    void print(const QString& text);
    void emitEvent(const QJsonObject& event);
    // One line on standard error.
    void printError(const QString& line);
    // The progress line of a lane; `finishProgress` leaves it standing.
    void showProgress(const QString& line, int lane = 0);
    void finishProgress(int lane = 0);
    // Leaves every progress line standing, before a final word such as a summary.
    void finishAllProgress();

private:
    bool sharedBoard() const { return errIsTerminal_ && board_.size() > 1; }
    void eraseBoard();
    void drawBoard();

    Style style_;
    std::FILE* out_;
    std::FILE* err_;
    bool errIsTerminal_;
    Verbosity verbosity_;
    bool progressShown_ = false;
    // The lanes' progress lines; an empty one has shown none yet.
    std::vector<QString> board_ = std::vector<QString>(1);
    int boardLinesDrawn_ = 0;
};

} // namespace cli
