#pragma once

#include <QString>
#include <QStringList>

namespace cli {

// Text from outside the program (the adapter's bytes, an argument) as a
// terminal can show it safely: every control character is escaped visibly
// (\n, \r, \t, \e, else \xHH) and a backslash doubled, so that a field stays
// on its line and no byte reaches the terminal as a control sequence.
QString visibleLine(const QString& text);
// The same for text whose line breaks are its own, the self-test's output:
// they stay line breaks.
QString visibleLines(const QString& text);

// One argument as a POSIX shell reads it back unchanged: as it stands when it
// holds nothing the shell would take apart, else in single quotes.
QString shellQuoted(const QString& argument);
// A command line of such arguments.
QString shellCommand(const QStringList& arguments);

} // namespace cli
