#pragma once
#include <QString>

// Fuzzy searches: the text the operator typed is found anywhere in a column,
// and its "%", "_" and "\" mean themselves (a search for "%" finds names
// holding "%", not every row). Every "like" on typed text is written with
// these two together.
namespace SqlLike {

// "column like :param escape '\'"
inline QString contains(const QString &column, const QString &param)
{
    return column + QStringLiteral(" like ") + param + QStringLiteral(" escape '\\'");
}

// The value to bind to that parameter: "%" + text with its wildcards escaped + "%".
inline QString pattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar ch : text) {
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace SqlLike
