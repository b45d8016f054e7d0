#pragma once
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    // or, when the lookup has none or NULL, the row's own in `own`. With no
    // own column (-1), the row's own value comes later by its key
    // (addOwnValue), NULL until then.
    void addByReference(const Sql::RowView &row, int reference, int own, qint64 key);
    // The keys of the rows added without a lookup value and without their
    // own, rising.
    QVector<qint64> keysWithoutLookup();
    // The own value of such a row: column 0 its key, column 1 the value.
    void addOwnValue(const Sql::RowView &row);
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
    // Puts the entries in order: by kind and value, equal values by rising key.
    void sortEntries(bool descending);
    // The lookup by reference made ready for the rows (once, after the last addLookup).
    void prepareLookup();
    // A value as an entry's kind and figure (a text by its index).
    void valueOf(const Sql::RowView &row, int column, quint8 *kind, quint64 *value);
    // A text seen for the first time, copied into the blocks.
    std::string_view keepText(std::string_view text);

    std::vector<Entry> m_entries;
    bool m_arranged = false;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    // Texts seen, each once, in blocks that never move (so the views in the
    // index stay valid), and the one met last, as values often repeat.
    std::vector<std::unique_ptr<char[]>> m_textBlocks;
    size_t m_textBlockLeft = 0;
    char *m_textBlockFree = nullptr;
    std::vector<std::string_view> m_texts;
    std::unordered_map<std::string_view, quint64> m_textIndex;
    std::string_view m_lastText;
    quint64 m_lastTextIndex = 0;
    bool m_hasLastText = false;
    std::unordered_map<qint64, std::pair<quint8, quint64>> m_lookup;
    // The same as a table from m_denseBase on, when the references lie close
    // together; NoLookup marks a reference the lookup has not.
    static constexpr quint8 NoLookup = 0xFF;
    std::vector<std::pair<quint8, quint64>> m_dense;
    qint64 m_denseBase = 0;
    bool m_lookupPrepared = false;
    // The rows waiting for their own value: (key, entry), rising by key
    // once asked for.
    std::vector<std::pair<qint64, int>> m_withoutLookup;
};

} // namespace ValueOrder
