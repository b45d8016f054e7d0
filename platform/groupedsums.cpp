#include "platform/groupedsums.h"

#include "platform/sqlexec.h"

#include <QHash>

#include <algorithm>

namespace GroupedSums {

namespace {

// One folded column of one group.
struct Cell
{
    bool any = false;       // a value that is not NULL was seen
    bool integers = true;   // every value seen was an integer
    qint64 integerSum = 0;
    double sum = 0;         // every value, as SQLite's sum() adds them when one is not an integer
    double best = 0;        // min or max so far
    QVariant bestValue;

    void add(Fold fold, const Sql::RowView &row, int column)
    {
        if (row.isNull(column))
            return;
        const bool integer = row.isInteger(column);
        const double v = row.real(column);
        if (fold == Fold::Sum) {
            sum += v;
            if (integer && integers)
                integerSum += row.integer(column);
            integers = integers && integer;
        } else if (!any || (fold == Fold::Min ? v < best : v > best)) {
            best = v;
            bestValue = integer ? QVariant(row.integer(column)) : QVariant(v);
        }
        any = true;
    }

    QVariant result(Fold fold) const
    {
        if (!any)
            return QVariant();
        if (fold != Fold::Sum)
            return bestValue;
        return integers ? QVariant(integerSum) : QVariant(sum);
    }
};

enum class KeyKind { Null, Number, Text };

struct Key
{
    KeyKind kind = KeyKind::Null;
    bool integer = false;  // a number that is whole: `whole` holds it
    qint64 whole = 0;
    double number = 0;
    QByteArray text;
    QVariant value;
};

bool keyLess(const Key &a, const Key &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == KeyKind::Number)
        return a.integer && b.integer ? a.whole < b.whole : a.number < b.number;
    return a.text < b.text;  // bytes, as the BINARY collation compares
}

} // namespace

QVector<Group> read(const QSqlDatabase &db, const QString &statement, const QVariantMap &params,
                    const QVector<Fold> &folds)
{
    const int width = folds.size();
    QVector<Key> keys;
    QVector<Cell> cells;  // width per group
    QHash<qint64, int> byInteger;
    QHash<double, int> byReal;
    QHash<QByteArray, int> byText;
    int nullGroup = -1;
    int last = -1;  // the group of the row before: lines of one day or goods often follow each other

    auto newGroup = [&](Key key) {
        keys.append(std::move(key));
        cells.resize(cells.size() + width);
        return keys.size() - 1;
    };

    Sql::forEach(db, statement, params, [&](const Sql::RowView &row) {
        int group = -1;
        if (row.isNull(0)) {
            if (nullGroup < 0)
                nullGroup = newGroup(Key{});
            group = nullGroup;
        } else if (row.isInteger(0) || row.isReal(0)) {
            // 5 and 5.0 are one key, as SQLite compares numbers.
            const double number = row.real(0);
            const bool integer = row.isInteger(0) || (number == double(qint64(number)) && qAbs(number) < 9e15);
            const qint64 whole = row.isInteger(0) ? row.integer(0) : qint64(number);
            const Key *before = last >= 0 ? &keys.at(last) : nullptr;
            if (integer && before && before->integer && before->whole == whole) {
                group = last;
            } else if (integer) {
                group = byInteger.value(whole, -1);
                if (group < 0)
                    group = byInteger[whole] = newGroup(Key{KeyKind::Number, true, whole, double(whole), {}, row.value(0)});
            } else {
                group = byReal.value(number, -1);
                if (group < 0)
                    group = byReal[number] = newGroup(Key{KeyKind::Number, false, 0, number, {}, row.value(0)});
            }
        } else {
            // The bytes stand in SQLite's row until the next step; a new key keeps a copy.
            const QByteArray text = row.utf8(0);
            if (last >= 0 && keys.at(last).kind == KeyKind::Text && keys.at(last).text == text) {
                group = last;
            } else {
                group = byText.value(text, -1);
                if (group < 0) {
                    const QByteArray kept(text.constData(), text.size());
                    group = byText[kept] = newGroup(Key{KeyKind::Text, false, 0, 0, kept, row.value(0)});
                }
            }
        }
        last = group;
        Cell *cell = cells.data() + size_t(group) * size_t(width);
        for (int i = 0; i < width; ++i)
            cell[i].add(folds.at(i), row, i + 1);
    });

    QVector<int> order(keys.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return keyLess(keys.at(a), keys.at(b)); });
    QVector<Group> groups;
    groups.reserve(order.size());
    for (int g : order) {
        Group out{keys.at(g).value, QVector<QVariant>(width)};
        const Cell *cell = cells.constData() + size_t(g) * size_t(width);
        for (int i = 0; i < width; ++i)
            out.values[i] = cell[i].result(folds.at(i));
        groups.append(std::move(out));
    }
    return groups;
}

} // namespace GroupedSums
