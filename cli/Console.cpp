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

Console::Console(Style style, std::FILE* out, std::FILE* err, bool errIsTerminal)
    : style_(style)
    , out_(out)
    , err_(err)
    , errIsTerminal_(errIsTerminal)
{
}

void Console::print(const QString& text)
{
    write(out_, text);
}

void Console::emitEvent(const QJsonObject& event)
{
    write(out_, QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
}

void Console::printError(const QString& line)
{
    finishProgress();
    write(err_, line + QLatin1Char('\n'));
}

void Console::showProgress(const QString& line)
{
    if (!errIsTerminal_) {
        write(err_, line + QLatin1Char('\n'));
        return;
    }
    // Back to the line's start, the line, and the rest of the old one erased.
    write(err_, QLatin1Char('\r') + line + QStringLiteral("\x1b[K"));
    progressShown_ = true;
}

void Console::finishProgress()
{
    if (!progressShown_)
        return;
    progressShown_ = false;
    write(err_, QStringLiteral("\n"));
}

} // namespace cli
