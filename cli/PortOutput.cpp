#include "PortOutput.h"

namespace cli {

PortOutput::PortOutput(Console& console, QString tag, int lane)
    : console_(console)
    , tag_(std::move(tag))
    , lane_(lane)
{
}

QString PortOutput::tagged(const QString& line) const
{
    if (tag_.isEmpty())
        return line;
    // Every line of a message of several, so that a reader of one port's lines misses none.
    const QString prefix = tag_ + QStringLiteral(": ");
    return prefix + QString(line).replace(QLatin1Char('\n'), QLatin1Char('\n') + prefix);
}

void PortOutput::print(const QString& text)
{
    if (tag_.isEmpty()) {
        console_.print(text);
        return;
    }
    // Whole lines only, each tagged: a line that arrives in pieces (the
    // self-test's report) waits for its end.
    unfinishedLine_ += text;
    const qsizetype end = unfinishedLine_.lastIndexOf(QLatin1Char('\n'));
    if (end < 0)
        return;
    QString lines;
    for (const QString& line : unfinishedLine_.left(end).split(QLatin1Char('\n')))
        lines += tagged(line) + QLatin1Char('\n');
    unfinishedLine_.remove(0, end + 1);
    console_.print(lines);
}

void PortOutput::emitEvent(QJsonObject event)
{
    if (!tag_.isEmpty())
        event.insert(QStringLiteral("port"), tag_);
    console_.emitEvent(event);
}

void PortOutput::printError(const QString& line)
{
    console_.printError(tagged(line));
}

void PortOutput::printNote(const QString& line)
{
    if (console_.verbosity() != Verbosity::Quiet)
        console_.printError(tagged(line));
}

void PortOutput::printStep(const QString& line)
{
    if (console_.verbosity() == Verbosity::Verbose)
        console_.printError(tagged(line));
}

void PortOutput::showProgress(const QString& line)
{
    if (console_.verbosity() != Verbosity::Quiet)
        console_.showProgress(tagged(line), lane_);
}

void PortOutput::finishProgress()
{
    console_.finishProgress(lane_);
}

} // namespace cli
