#include "app/reportsearch.h"
#include "platform/sqllike.h"

SearchCondition BuildSearchCondition(const QList<SearchField> &fields, const SearchRequest &request,
                                     EmptyKeyRule rule, const QString &param)
{
    SearchCondition c;
    if (fields.isEmpty())
        return c;  // a form without a search panel
    if (request.fieldIndex < 0 || request.fieldIndex >= fields.size()) {
        c.runs = false;  // no field chosen: nothing runs until the operator picks one
        return c;
    }
    const SearchField &field = fields.at(request.fieldIndex);
    QString text = request.text.trimmed();
    if (!field.numeric) {
        // An empty box narrows nothing: "like '%%'" would drop the rows whose
        // column is NULL (a deleted partner's, goods without a pinyin code),
        // and "=''" would keep only the rows whose column is empty.
        if (text.isEmpty())
            return c;
        if (request.exact) {
            c.sql = field.column + QLatin1Char('=') + param;
            c.params.insert(param, text);
        } else {
            c.sql = SqlLike::contains(field.column, param);
            c.params.insert(param, SqlLike::pattern(text));
        }
        return c;
    }

    if (text.isEmpty()) {
        switch (rule) {
        case EmptyKeyRule::NoCondition: return c;
        case EmptyKeyRule::NoConditionFuzzyKeyZeroExact:
            if (!request.exact)
                return c;
            text = QStringLiteral("0");
            break;
        case EmptyKeyRule::KeyZero: text = QStringLiteral("0"); break;
        case EmptyKeyRule::ZeroIntoBox:
            text = QStringLiteral("0");
            c.boxChanged = true;
            c.boxText = text;
            break;
        }
    }
    bool ok = false;
    const int key = text.toInt(&ok);
    if (!ok) {
        c.runs = false;
        c.error = QStringLiteral("\"%1\"不是有效的整数").arg(text);
        return c;
    }
    c.sql = field.column + (request.exact ? QStringLiteral("=") : QStringLiteral(" like ")) + param;
    c.params.insert(param, key);
    return c;
}

QString ComposeStatement(const ReportStatement &statement, const SubtreeCondition &classCondition,
                         const SearchCondition &search)
{
    QStringList parts;
    if (!classCondition.isEmpty())
        parts << classCondition.sql;
    for (const QString &condition : statement.conditions) {
        if (!condition.isEmpty())
            parts << condition;
    }
    if (!search.sql.isEmpty())
        parts << search.sql;
    QString sql = statement.select;
    if (!parts.isEmpty())
        sql += QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
    return sql + statement.tail;
}
