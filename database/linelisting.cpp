#include "database/linelisting.h"

#include "database/schema.h"

#include <QRegularExpression>
#include <QSet>

namespace LineListing {

namespace {

// Columns the view takes from a joined record instead of the line's own.
const char *const JoinedNames[] = {"goods", "spec", "unit", "company", "color", "class", "pym", "tm", "zbtm"};

// How the view t_detail (database/schema_views.cpp) joins a name: the
// line's column that refers to the record, the record's statement (its key,
// the value) and the line's own column the view falls back on (none: NULL).
struct JoinedName
{
    const char *field;
    const char *reference;
    const char *lookup;
    bool ownFallback;
};
const JoinedName JoinedLookups[] = {
    {"goods", "goodsid", "select goodsid, goods from t_goods_info", true},
    {"spec", "goodsid", "select goodsid, spec from t_goods_info", true},
    {"unit", "goodsid", "select goodsid, unit from t_goods_info", true},
    {"company", "goodsid", "select goodsid, company from t_goods_info", true},
    {"color", "goodsid", "select goodsid, color from t_goods_info", true},
    {"class", "goodsid", "select goodsid, class from t_goods_info", true},
    {"pym", "goodsid", "select goodsid, pym from t_goods_info", true},
    {"tm", "goodsid", "select goodsid, tm from t_goods_info", true},
    {"zbtm", "goodsid", "select goodsid, zbtm from t_goods_info", true},
    {"companyinfo", "companyid", "select companyid, companyinfo from t_company_info", false},
    {"name", "jbrid", "select userid, name from t_user_info", false},
};

const QSet<QString> &lineColumns()
{
    static const QSet<QString> columns = [] {
        QSet<QString> set;
        for (const QString &c : Schema::columnNames(QStringLiteral("t_bill_detail")))
            set.insert(c.toLower());
        for (const char *name : JoinedNames)
            set.remove(QLatin1String(name));
        return set;
    }();
    return columns;
}

bool isSqlWord(const QString &word)
{
    static const QSet<QString> words = {QStringLiteral("and"),     QStringLiteral("or"),     QStringLiteral("not"),
                                        QStringLiteral("between"), QStringLiteral("in"),     QStringLiteral("is"),
                                        QStringLiteral("null"),    QStringLiteral("like"),   QStringLiteral("escape"),
                                        QStringLiteral("glob"),    QStringLiteral("collate"), QStringLiteral("nocase"),
                                        QStringLiteral("binary"),
                                        QStringLiteral("case"),    QStringLiteral("when"),   QStringLiteral("then"),
                                        QStringLiteral("else"),    QStringLiteral("end")};
    return words.contains(word);
}

// The select list's items at its top-level commas.
QStringList itemsOf(const QString &fields)
{
    QStringList items;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (const QChar c : fields) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            items << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    items << current.trimmed();
    return items;
}

// What a field of the listing is made of: "<expression> as field" gives the
// expression, anything else the field itself.
QString sourceOf(const QStringList &items, const QString &field)
{
    static const QRegularExpression alias(QStringLiteral("^(.+)\\s+as\\s+([A-Za-z_][A-Za-z0-9_]*)$"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    for (const QString &item : items) {
        const QRegularExpressionMatch m = alias.match(item);
        if (m.hasMatch() && m.captured(2).compare(field, Qt::CaseInsensitive) == 0)
            return m.captured(1);
    }
    return field;
}

// Whether the listing gives a field of that name: an item "... as field",
// the column itself (maybe named with its table), or every column ("*").
bool hasField(const QStringList &items, const QString &field)
{
    static const QRegularExpression name(QStringLiteral("(?:^|\\s+as\\s+|\\.)([A-Za-z_][A-Za-z0-9_]*)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString &item : items) {
        if (item == QLatin1String("*"))
            return true;
        const QRegularExpressionMatch m = name.match(item);
        if (m.hasMatch() && m.captured(1).compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

bool onLineColumns(const QString &condition)
{
    // Quoted texts out; a quoted name is not judged (the view then serves).
    static const QRegularExpression quoted(QStringLiteral("'(?:[^']|'')*'"));
    QString text = condition;
    text.replace(quoted, QStringLiteral("''"));
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('`')) || text.contains(QLatin1Char('[')))
        return false;
    static const QRegularExpression name(QStringLiteral("(?<![:@$\\w])([A-Za-z_][A-Za-z0-9_]*)"));
    auto it = name.globalMatch(text);
    while (it.hasNext()) {
        const QString word = it.next().captured(1).toLower();
        if (!isSqlWord(word) && !lineColumns().contains(word))
            return false;
    }
    return true;
}

bool keyed(const QString &listing, const QStringList &sumFields, const QString &groupField, QString *keys,
           QString *rows, const QString &orderField, QString *lookup)
{
    static const QRegularExpression shape(
        QStringLiteral("^\\s*select\\s+(.+?)\\s+from\\s+t_detail(?:\\s+where\\s+(.*?))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(listing);
    if (!m.hasMatch())
        return false;
    const QString fields = m.captured(1);
    const QString condition = m.captured(2);
    static const QRegularExpression tail(QStringLiteral("\\b(group|order|limit|union|having)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (condition.contains(tail) || fields.contains(tail))
        return false;
    // A summed field the listing computes is added up as it computes it.
    const QStringList items = itemsOf(fields);
    bool own = onLineColumns(condition);
    QString keyColumns = QStringLiteral("ID");
    for (const QString &f : (groupField.isEmpty() ? QStringList() : QStringList{groupField}) + sumFields) {
        const QString source = sourceOf(items, f);
        own = own && onLineColumns(source);
        keyColumns += QLatin1Char(',') + (source == f ? f : source + QStringLiteral(" as ") + f);
    }
    if (lookup)
        lookup->clear();
    if (!orderField.isEmpty()) {
        if (!hasField(items, orderField))
            return false;
        const QString source = sourceOf(items, orderField);
        const JoinedName *joined = nullptr;
        for (const JoinedName &j : JoinedLookups)
            if (source.compare(QLatin1String(j.field), Qt::CaseInsensitive) == 0)
                joined = &j;
        if (lookup && own && joined) {
            keyColumns += QLatin1Char(',') + QLatin1String(joined->reference) + QLatin1Char(',')
                          + (joined->ownFallback ? QLatin1String(joined->field) : QLatin1String("NULL"));
            *lookup = QLatin1String(joined->lookup);
        } else {
            own = own && onLineColumns(source);
            keyColumns += QLatin1Char(',') + source;
        }
    }
    *keys = QStringLiteral("select ") + keyColumns + (own ? QStringLiteral(" from t_bill_detail") : QStringLiteral(" from t_detail"))
            + (condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition);
    *rows = QStringLiteral("select ") + fields
            + QStringLiteral(",ID from t_detail where ID in (select value from json_each(:keys))");
    return true;
}

} // namespace LineListing
