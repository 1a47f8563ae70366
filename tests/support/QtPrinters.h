/*
 * Prints QString and QByteArray in double quotes, unescaped, and a QList as braces around its
 * elements, each printed the same way.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <ostream>

// Qt's texts as readable text in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}

template <typename Text> void PrintTo(const QList<Text>& texts, std::ostream* out)
{
    *out << '{';
    // A comma goes before every element but the first: {"a", "b"}.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        *out << (i == 0 ? "" : ", ");
        PrintTo(texts[i], out);
    }
    *out << '}';
}
