#include "Console.h"

#include <QJsonDocument>

namespace cli {

namespace {

void write(std::FILE* to, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
    std::fflush(to); // each event as it happens, also into a pipe
}

} // namespace

Console::Console(Style style, std::FILE* out, std::FILE* err, bool errIsTerminal, Verbosity verbosity)
    : style_(style)
    , out_(out)
    , err_(err)
    , errIsTerminal_(errIsTerminal)
    , verbosity_(verbosity)
{
}

void Console::setLanes(int lanes)
{
    board_.assign(static_cast<std::size_t>(std::max(lanes, 1)), QString());
}

void Console::print(const QString& text)
{
    if (!sharedBoard() || boardLinesDrawn_ == 0) {
        write(out_, text);
        return;
    }
    // Standard output may be the same terminal: the result goes above the board too.
    eraseBoard();
    write(out_, text);
    drawBoard();
}

void Console::emitEvent(const QJsonObject& event)
{
    write(out_, QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
}

void Console::printError(const QString& line)
{
    if (!sharedBoard()) {
        finishProgress();
        write(err_, line + QLatin1Char('\n'));
        return;
    }
    eraseBoard();
    write(err_, line + QLatin1Char('\n'));
    drawBoard();
}

void Console::showProgress(const QString& line, int lane)
{
    if (!errIsTerminal_) {
        write(err_, line + QLatin1Char('\n'));
        return;
    }
    if (sharedBoard()) {
        board_.at(static_cast<std::size_t>(lane)) = line;
        eraseBoard();
        drawBoard();
        return;
    }
    // Back to the line's start, the line, and the rest of the old one erased.
    write(err_, QLatin1Char('\r') + line + QStringLiteral("\x1b[K"));
    progressShown_ = true;
}

void Console::finishProgress(int)
{
    // A lane's line on a shared board stands as it is until the board is done.
    if (!progressShown_)
        return;
    progressShown_ = false;
    write(err_, QStringLiteral("\n"));
}

void Console::finishAllProgress()
{
    if (!sharedBoard()) {
        finishProgress();
        return;
    }
    if (boardLinesDrawn_ > 0)
        write(err_, QStringLiteral("\n"));
    boardLinesDrawn_ = 0;
    std::fill(board_.begin(), board_.end(), QString());
}

void Console::eraseBoard()
{
    if (boardLinesDrawn_ == 0)
        return;
    // To the start of the board's first line, and everything from there erased.
    QString erase = QStringLiteral("\r");
    if (boardLinesDrawn_ > 1)
        erase += QStringLiteral("\x1b[%1A").arg(boardLinesDrawn_ - 1);
    write(err_, erase + QStringLiteral("\x1b[J"));
    boardLinesDrawn_ = 0;
}

void Console::drawBoard()
{
    QStringList lines;
    for (const QString& line : board_)
        if (!line.isEmpty())
            lines.append(line);
    if (lines.isEmpty())
        return;
    // The cursor stays at the end of the last line, so that the board can be redrawn in place.
    write(err_, lines.join(QLatin1Char('\n')));
    boardLinesDrawn_ = static_cast<int>(lines.size());
}

} // namespace cli
