/*
 * Escapes control characters and backslashes so that text from outside prints as plain characters,
 * and quotes arguments so a POSIX shell reads them back. visible walks the text one UTF-16 unit at
 * a time. shellCommand quotes each argument through shellQuoted and joins them with spaces.
 */
#include "VisibleText.h"

#include <algorithm>

namespace cli {

namespace {

bool isControl(char16_t c)
{
    // C0 controls, DEL, and the C1 range 0x80 to 0x9F.
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

QString escaped(char16_t c)
{
    switch (c) {
    case u'\n':
        return QStringLiteral("\\n");
    case u'\r':
        return QStringLiteral("\\r");
    case u'\t':
        return QStringLiteral("\\t");
    case 0x1B:
        return QStringLiteral("\\e");
    default:
        // Every other control becomes two lowercase hex digits, so 0x07 gives "\x07" and 0x9B
        // gives "\x9b".
        return QStringLiteral("\\x%1").arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0'));
    }
}

QString visible(const QString& text, bool keepLineBreaks)
{
    QString out;
    out.reserve(text.size());
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        // Doubling the backslash keeps an escape in the output apart from a literal backslash
        // followed by a letter.
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (isControl(c) && !(keepLineBreaks && c == u'\n'))
            out += escaped(c);
        else
            out += character;
    }
    return out;
}

} // namespace

QString visibleLine(const QString& text)
{
    return visible(text, false);
}

QString visibleLines(const QString& text)
{
    return visible(text, true);
}

QString shellQuoted(const QString& argument)
{
    const auto plain = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
               || QStringLiteral("_-./:@%+=,").contains(c);
    };
    // An empty argument is quoted as '' so the shell still sees an argument.
    if (!argument.isEmpty() && std::all_of(argument.begin(), argument.end(), plain))
        return argument;
    QString quoted = argument;
    // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting reopened: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString shellCommand(const QStringList& arguments)
{
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted << shellQuoted(argument);
    return quoted.join(QLatin1Char(' '));
}

} // namespace cli
