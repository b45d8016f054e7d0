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

const QRegularExpression &quotedText()
{
    static const QRegularExpression quoted(QStringLiteral("'(?:[^']|'')*'"));
    return quoted;
}

// A name in a text with its quoted texts blanked: not a parameter, not
// part of a longer word.
const QRegularExpression &nameInText()
{
    static const QRegularExpression name(QStringLiteral("(?<![:@$\\w])([A-Za-z_][A-Za-z0-9_]*)"));
    return name;
}

// The names an expression uses (outside quotes and parameters), lower case,
// less the SQL words; false when it quotes a name, which is not judged.
bool namesIn(const QString &expression, QSet<QString> *names)
{
    QString text = expression;
    text.replace(quotedText(), QStringLiteral("''"));
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('`')) || text.contains(QLatin1Char('[')))
        return false;
    auto it = nameInText().globalMatch(text);
    while (it.hasNext()) {
        const QString word = it.next().captured(1).toLower();
        if (!isSqlWord(word))
            names->insert(word);
    }
    return true;
}

// The columns of the lines' index on t_bill_detail (the line's ID goes with
// every index entry).
const QSet<QString> &lineIndexColumns()
{
    static const QSet<QString> columns = [] {
        QSet<QString> set{QStringLiteral("id")};
        for (const auto &index : Schema::lookupIndexes())
            if (index.first == QLatin1String("t_bill_detail"))
                for (const QString &c : index.second.split(QLatin1Char(',')))
                    set.insert(c.trimmed().toLower());
        return set;
    }();
    return columns;
}

// The condition with the business type kept from choosing the index: each
// name ywlx outside quotes becomes +ywlx, the same value (the column holds
// texts), which SQLite does not look up in an index.
QString typeNotIndexed(const QString &condition)
{
    QString out;
    int from = 0;
    auto quoted = quotedText().globalMatch(condition);
    auto plain = [&](const QString &text) {
        QString part = text;
        static const QRegularExpression type(QStringLiteral("(?<![:@$.+\\w])ywlx(?!\\w)"),
                                             QRegularExpression::CaseInsensitiveOption);
        part.replace(type, QStringLiteral("+ywlx"));
        out += part;
    };
    while (quoted.hasNext()) {
        const QRegularExpressionMatch m = quoted.next();
        plain(condition.mid(from, m.capturedStart() - from));
        out += m.captured();
        from = m.capturedEnd();
    }
    plain(condition.mid(from));
    return out;
}

} // namespace

bool onLineColumns(const QString &condition)
{
    QSet<QString> names;
    if (!namesIn(condition, &names))
        return false;
    for (const QString &word : qAsConst(names))
        if (!lineColumns().contains(word))
            return false;
    return true;
}

bool keyed(const QString &listing, const QStringList &sumFields, const QString &groupField, QString *keys,
           QString *rows, const QString &orderField, QString *lookup, QString *own)
{
    static const QRegularExpression shape(
        QStringLiteral("^\\s*select\\s+(.+?)\\s+from\\s+(t_detail|t_member_detail)(?:\\s+where\\s+(.*?))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(listing);
    if (!m.hasMatch())
        return false;
    const QString fields = m.captured(1);
    const QString view = m.captured(2).toLower();
    const QString condition = m.captured(3);
    // The members' lines are those of a member's retail sales and returns:
    // their view's joins and types choose the lines, so they are read through it.
    const bool documentLines = view == QLatin1String("t_detail");
    static const QRegularExpression tail(QStringLiteral("\\b(group|order|limit|union|having)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (condition.contains(tail) || fields.contains(tail))
        return false;
    // A summed field the listing computes is added up as it computes it.
    const QStringList items = itemsOf(fields);
    bool lineAlone = documentLines && onLineColumns(condition);
    // The names the key statement reads, for the choice of its index below.
    QSet<QString> read;
    bool judged = namesIn(condition, &read);
    QString keyColumns = QStringLiteral("ID");
    for (const QString &f : (groupField.isEmpty() ? QStringList() : QStringList{groupField}) + sumFields) {
        const QString source = sourceOf(items, f);
        lineAlone = lineAlone && onLineColumns(source);
        judged = judged && namesIn(source, &read);
        keyColumns += QLatin1Char(',') + (source == f ? f : source + QStringLiteral(" as ") + f);
    }
    if (lookup)
        lookup->clear();
    if (own)
        own->clear();
    if (!orderField.isEmpty()) {
        if (!hasField(items, orderField))
            return false;
        const QString source = sourceOf(items, orderField);
        const JoinedName *joined = nullptr;
        for (const JoinedName &j : JoinedLookups)
            if (source.compare(QLatin1String(j.field), Qt::CaseInsensitive) == 0)
                joined = &j;
        if (lookup && lineAlone && joined) {
            keyColumns += QLatin1Char(',') + QLatin1String(joined->reference);
            read << QLatin1String(joined->reference);
            if (own && joined->ownFallback) {
                *own = QStringLiteral("select ID,") + QLatin1String(joined->field)
                       + QStringLiteral(" from t_bill_detail where ID in (select value from json_each(:keys))");
            } else {
                keyColumns += QLatin1Char(',')
                              + (joined->ownFallback ? QLatin1String(joined->field) : QLatin1String("NULL"));
                if (joined->ownFallback)
                    read << QLatin1String(joined->field);
            }
            *lookup = QLatin1String(joined->lookup);
        } else {
            lineAlone = lineAlone && onLineColumns(source);
            judged = judged && namesIn(source, &read);
            keyColumns += QLatin1Char(',') + source;
        }
    }
    // Keys put in order in memory may come in any order. When the statement
    // reads a column that the lines' index lacks, each line's row is
    // visited: the lines of a date range lie together in the table, as they
    // were posted, while the index of the business types takes each type's
    // lines in turn, jumping through the table (for a year of every type,
    // about twice the time). Such keys are read by date.
    QString keyCondition = condition;
    QSet<QString> conditionNames;
    namesIn(condition, &conditionNames);
    if (!orderField.isEmpty() && lineAlone && judged && conditionNames.contains(QStringLiteral("fsrq"))
        && conditionNames.contains(QStringLiteral("ywlx"))) {
        bool covered = true;
        for (const QString &c : qAsConst(read))
            covered = covered && lineIndexColumns().contains(c);
        if (!covered)
            keyCondition = typeNotIndexed(condition);
    }
    *keys = QStringLiteral("select ") + keyColumns + QStringLiteral(" from ")
            + (lineAlone ? QStringLiteral("t_bill_detail") : view)
            + (keyCondition.isEmpty() ? QString() : QStringLiteral(" where ") + keyCondition);
    if (documentLines) {
        *rows = QStringLiteral("select ") + fields
                + QStringLiteral(",ID from t_detail where ID in (select value from json_each(:keys))");
    } else {
        // The keys come first, each line found by its key: SQLite would
        // otherwise search the view's business types in their index and test
        // every line of them against the keys.
        QStringList shown = items;
        for (QString &item : shown)
            if (item == QLatin1String("*"))
                item = QStringLiteral("v.*");
        *rows = QStringLiteral("select ") + shown.join(QLatin1Char(','))
                + QStringLiteral(",v.ID from (select value as k from json_each(:keys)) j cross join ") + view
                + QStringLiteral(" v where v.ID = j.k");
    }
    return true;
}

} // namespace LineListing
