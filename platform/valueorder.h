#pragma once
#include <QString>
#include <QVariant>
#include <QVector>

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Sql {
class RowView;
}

// The one order in which a grid sorts the values of a column, in memory and
// over the keys of a listing read by keys: NULL first, then numbers by value
// (integers as the floating-point number they are read as), then every other
// value by its text, case-folded (Unicode) and compared UTF-16 code unit by
// code unit. Ties keep the order they came in.
namespace ValueOrder {

struct Key
{
    quint8 kind = 0;  // 0 NULL, 1 number, 2 text
    double number = 0;
    QString text;     // case-folded
};

Key keyOf(const QVariant &value);
bool less(const Key &a, const Key &b);

// Rows ordered in memory by one column's values as a statement reads them,
// in the order above, equal values by their rising unique key in either
// direction. Each row's value is taken as the row is read (add); arrange()
// puts them in order. The values stay, so the other direction is the order
// turned over, with equal values kept by rising key, without comparing again.
class RowOrder
{
public:
    void reserve(int rows) { m_entries.reserve(rows); }
    // The value in `column` of the next row, whose unique key is `key`.
    void add(const Sql::RowView &row, int column, qint64 key);
    // Values kept by a reference (a joined record's whole-number key), read
    // before the rows: column 0 the reference, column 1 the value; the first
    // of a reference counts.
    void addLookup(const Sql::RowView &row);
    // The next row's value: the lookup's for the reference in `reference`,
    // or, when the lookup has none or NULL, the row's own in `own`.
    void addByReference(const Sql::RowView &row, int reference, int own, qint64 key);
    int size() const { return int(m_entries.size()); }

    // Puts the rows in order for the direction. Returns, for each place of
    // the new order, the place the row had before (the first time: in the
    // order the rows were added). Afterwards the rows' places are those of
    // the new order.
    QVector<int> arrange(Qt::SortOrder order);
    // The key of the row at a place of the order.
    qint64 keyAt(int place) const { return m_entries.at(size_t(place)).key; }

private:
    struct Entry
    {
        quint64 value;  // a number's bits made to compare as unsigned; a text's rank
        qint64 key;
        int place;
        quint8 kind;    // 0 NULL, 1 number, 2 text
    };
    void rankTexts();
    // A value as an entry's kind and figure (a text by its index).
    void valueOf(const Sql::RowView &row, int column, quint8 *kind, quint64 *value);

    std::vector<Entry> m_entries;
    bool m_arranged = false;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    // Texts seen, each once (a deque does not move them, so the views in
    // the index stay valid), and the one met last, as values often repeat.
    std::deque<std::string> m_texts;
    std::unordered_map<std::string_view, quint64> m_textIndex;
    std::string_view m_lastText;
    quint64 m_lastTextIndex = 0;
    bool m_hasLastText = false;
    std::unordered_map<qint64, std::pair<quint8, quint64>> m_lookup;
};

} // namespace ValueOrder
