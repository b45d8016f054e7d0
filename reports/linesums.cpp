/*
 * Runs per-key summaries without SQL grouping. lines() builds a plain select of the key and each
 * value expression. install() sets that select as the form's statement and load() as its row
 * source. load() runs the dataset's current statement through GroupedSums with one fold per Sum,
 * Min or Max column. It computes the Percent columns from the folded values and drops groups whose
 * nonZero column rounds to 0.00. It then joins the key's texts from the master table and fills any
 * gaps from lines, open items or settlements. The result columns are the key alias, then the name
 * fields, then each column alias in order.
 */
#include "reports/linesums.h"

#include <QHash>

#include "app/f_reportbase.h"
#include "common/numbers.h"
#include "documents/openitems.h"
#include "platform/dataset.h"
#include "platform/sqlexec.h"

namespace LineSums {

namespace {

// The goods name fields, in the order namesStatement selects them after goodsid. namesOf copies by
// position, so the two lists must stay in step.
const char *const GoodsTexts[] = {"goods", "spec", "unit", "company", "color"};

// The texts of every key's record, in one read of the (small) master table.
QHash<qint64, DatasetRow> namesOf(const QSqlDatabase &db, const QString &statement, int columns)
{
    // Column 0 of each record is the key. Columns 1 to n are copied into the texts at 0 to n-1.
    QHash<qint64, DatasetRow> names;
    Sql::forEach(db, statement, {}, [&](const Sql::RowView &row) {
        if (row.isNull(0) || names.contains(row.integer(0)))
            return;  // a repeated key: its first record names it
        DatasetRow texts(columns);
        for (int i = 0; i < columns; ++i)
            texts[i] = row.value(i + 1);
        names.insert(row.integer(0), texts);
    });
    return names;
}

QStringList nameFields(Names names)
{
    switch (names) {
    case Names::None: return {};
    case Names::Goods: {
        QStringList f;
        for (const char *t : GoodsTexts)
            f << QLatin1String(t);
        return f;
    }
    case Names::Person: return {QStringLiteral("name")};
    case Names::Partner: return {QStringLiteral("companyinfo")};
    }
    return {};
}

QString namesStatement(Names names)
{
    switch (names) {
    case Names::None: return QString();
    case Names::Goods: return QStringLiteral("select goodsid,goods,spec,unit,company,color from t_goods_info");
    case Names::Person: return QStringLiteral("select userid,name from t_user_info");
    case Names::Partner: return QStringLiteral("select companyid,companyinfo from t_company_info");
    }
    return QString();
}

// A goods text its record lacks comes from one of the goods' lines.
QVariant goodsTextFromLines(const QSqlDatabase &db, const QString &field, const QVariant &goods)
{
    // The field name is written into the statement rather than bound, so it must be a column of
    // t_bill_detail. Its callers pass only GoodsTexts names. limit 1 takes the first non-null
    // value the database returns.
    return Sql::scalar(db,
                       QStringLiteral("select %1 from t_bill_detail where goodsid=:g and %1 is not null limit 1").arg(field),
                       {{QStringLiteral("g"), goods}});
}

// A partner whose record was deleted is named as its documents' open items,
// or once they are settled off their settlements, keep it (as the payables
// and receivables summaries name it).
QVariant partnerNameFromItems(const QSqlDatabase &db, const QVariant &partner)
{
    QStringList kept;
    // The payable and receivable open-item tables are read first, then the settlements. With union
    // all and limit 1, the first non-empty name found is used.
    for (const QString &table : {OpenItems::table(OpenItemSide::Payable), OpenItems::table(OpenItemSide::Receivable),
                                 QStringLiteral("t_js_detail")})
        kept << QStringLiteral("select companyinfo from %1 where companyid=:k and companyinfo<>''").arg(table);
    return Sql::scalar(db, QStringLiteral("select companyinfo from (") + kept.join(QStringLiteral(" union all "))
                               + QStringLiteral(") limit 1"),
                       {{QStringLiteral("k"), partner}});
}

QVariant percentOf(const QVariant &numerator, const QVariant &denominator)
{
    // A null on either side or a zero denominator gives NULL, not infinity. For example, 30 over
    // 200 gives 15.
    if (numerator.isNull() || denominator.isNull() || denominator.toDouble() == 0)
        return QVariant();
    return numerator.toDouble() / denominator.toDouble() * 100;
}

} // namespace

// The fold constructors leave the denominator empty; only percent() sets it.
Column sum(const QString &alias, const QString &value) { return {alias, Column::Sum, value, QString()}; }

Column least(const QString &alias, const QString &value) { return {alias, Column::Min, value, QString()}; }

Column greatest(const QString &alias, const QString &value) { return {alias, Column::Max, value, QString()}; }

Column percent(const QString &alias, const QString &numerator, const QString &denominator)
{
    return {alias, Column::Percent, numerator, denominator};
}

Summary perGoods(const QList<Column> &columns, const QString &nonZero)
{
    Summary s;
    s.key = QStringLiteral("goodsid");
    s.keyAlias = QStringLiteral("goodsid");
    s.names = Names::Goods;
    s.columns = columns;
    s.nonZero = nonZero;
    return s;
}

Summary perPerson(const QString &keyColumn, const QList<Column> &columns, const QString &nonZero, const QString &table)
{
    Summary s;
    s.key = keyColumn;
    s.keyAlias = QStringLiteral("userid");
    s.names = Names::Person;
    s.columns = columns;
    s.nonZero = nonZero;
    s.source = table;
    return s;
}

// Names stays None, so a day row carries only its date and the columns.
Summary perDay(const QList<Column> &columns, const QString &nonZero, const QString &table)
{
    // Postings keep the business date at 00:00:00, so each fsrq is one day.
    Summary s;
    s.key = QStringLiteral("fsrq");
    s.keyAlias = QStringLiteral("fsrq");
    s.columns = columns;
    s.nonZero = nonZero;
    s.source = table;
    return s;
}

ReportStatement lines(const Summary &summary, const QStringList &conditions)
{
    // Percent columns add no select expression because load computes them. The selected order, the
    // key and then each folded column, is the same order in which load builds its folds.
    QStringList values{summary.key};
    for (const Column &c : summary.columns)
        if (c.kind != Column::Percent)
            values << c.value;
    return {QStringLiteral("select ") + values.join(QLatin1Char(',')) + QStringLiteral(" from ") + summary.source,
            conditions, QString()};
}

void load(const Summary &summary, Dataset *dataset)
{
    // Passing false takes the dataset's named connection without opening it.
    const QSqlDatabase db = QSqlDatabase::database(dataset->connectionName(), false);
    QVector<GroupedSums::Fold> folds;
    for (const Column &c : summary.columns) {
        if (c.kind == Column::Sum)
            folds << GroupedSums::Fold::Sum;
        else if (c.kind == Column::Min)
            folds << GroupedSums::Fold::Min;
        else if (c.kind == Column::Max)
            folds << GroupedSums::Fold::Max;
    }
    // The dataset's SQL and parameters are the statement lines() produced, with the form's
    // conditions added and bound. They are read here instead of by the dataset itself.
    const QVector<GroupedSums::Group> groups = GroupedSums::read(db, dataset->sql(), dataset->params(), folds);

    const QStringList names = nameFields(summary.names);
    QStringList fields{summary.keyAlias};
    fields << names;
    QHash<QString, int> at;  // result column of each alias
    for (const Column &c : summary.columns) {
        at.insert(c.alias, fields.size());
        fields << c.alias;
    }
    // An empty nonZero, or an alias that is not among the columns, gives -1, so no group is
    // filtered.
    const int nonZero = summary.nonZero.isEmpty() ? -1 : at.value(summary.nonZero, -1);
    // The master table is read only when there are groups to name and the summary has name fields.
    const QHash<qint64, DatasetRow> known =
        groups.isEmpty() || names.isEmpty() ? QHash<qint64, DatasetRow>() : namesOf(db, namesStatement(summary.names), names.size());

    QVector<DatasetRow> rows;
    rows.reserve(groups.size());
    for (const GroupedSums::Group &g : groups) {
        DatasetRow row(fields.size());
        row[0] = g.key;
        // value walks g.values in fold order. Percent columns do not advance it because they have
        // no fold.
        int value = 0;
        for (const Column &c : summary.columns) {
            const int column = at.value(c.alias);
            // A Percent column reads the numerator and denominator already written to this row. If
            // they came after it, it would read empty cells and get NULL.
            row[column] = c.kind == Column::Percent ? percentOf(row.at(at.value(c.value)), row.at(at.value(c.denominator)))
                                                    : g.values.at(value++);
        }
        // For example, sales of 100.00 and a return of -100.004 sum to -0.004. That rounds to 0,
        // so the group gets no row.
        if (nonZero >= 0 && RoundTo2(row.at(nonZero).toDouble()) == 0)
            continue;
        // A group with a null key keeps its name fields empty.
        if (!names.isEmpty() && !g.key.isNull()) {
            const auto record = known.constFind(g.key.toLongLong());
            for (int i = 0; i < names.size(); ++i) {
                QVariant text = record == known.constEnd() ? QVariant() : record->at(i);
                // For goods, each missing text is looked up from the lines, one query per field.
                // For a partner, only a missing record triggers the lookup in open items and
                // settlements.
                if (text.isNull() && summary.names == Names::Goods)
                    text = goodsTextFromLines(db, names.at(i), g.key);
                else if (record == known.constEnd() && summary.names == Names::Partner)
                    text = partnerNameFromItems(db, g.key);
                row[1 + i] = text.isNull() ? QVariant() : text;
            }
        }
        rows.append(std::move(row));
    }
    // The dataset receives the field list and the rows built here in place of its own read.
    dataset->load(fields, std::move(rows));
}

void install(Tt_reportbase *form, const Summary &summary, const QStringList &conditions)
{
    form->setStatement(lines(summary, conditions));
    // The summary is captured by value, so the row source does not depend on the caller's Summary.
    form->setRowSource([summary](Dataset *dataset) { load(summary, dataset); });
}

} // namespace LineSums
