#include "platform/valueorder.h"

#include "platform/gridvalues.h"
#include "platform/sqlexec.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace ValueOrder {

Key keyOf(const QVariant &value)
{
    Key k;
    if (value.isNull()) {
        k.kind = 0;
    } else if (GridValues::isNumeric(value)) {
        k.kind = 1;
        k.number = value.toDouble();
    } else {
        k.kind = 2;
        k.text = value.toString().toCaseFolded();
    }
    return k;
}

bool less(const Key &a, const Key &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == 1)
        return a.number < b.number;
    if (a.kind == 2)
        return a.text < b.text;
    return false;
}

void RowOrder::valueOf(const Sql::RowView &row, int column, quint8 *kind, quint64 *value)
{
    *value = 0;
    if (row.isNull(column)) {
        *kind = 0;
    } else if (row.isInteger(column) || row.isReal(column)) {
        double d = row.real(column);
        if (d == 0)
            d = 0;  // -0 and 0 are one value
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        *kind = 1;
        *value = (bits >> 63) ? ~bits : (bits | (quint64(1) << 63));
    } else {
        // A blob reads as the text it holds, as the grid's QVariant does.
        const QByteArray text = row.utf8(column);
        const std::string_view view(text.constData(), size_t(text.size()));
        *kind = 2;
        if (m_hasLastText && view == m_lastText) {
            *value = m_lastTextIndex;
        } else {
            auto it = m_textIndex.find(view);
            if (it == m_textIndex.end()) {
                m_texts.emplace_back(view);
                it = m_textIndex.emplace(std::string_view(m_texts.back()), quint64(m_texts.size() - 1)).first;
            }
            m_lastText = it->first;
            m_lastTextIndex = it->second;
            m_hasLastText = true;
            *value = it->second;
        }
    }
}

void RowOrder::add(const Sql::RowView &row, int column, qint64 key)
{
    Entry e{0, key, int(m_entries.size()), 0};
    valueOf(row, column, &e.kind, &e.value);
    m_entries.push_back(e);
}

void RowOrder::addLookup(const Sql::RowView &row)
{
    if (row.isNull(0) || !row.isInteger(0))
        return;
    std::pair<quint8, quint64> v;
    valueOf(row, 1, &v.first, &v.second);
    m_lookup.emplace(row.integer(0), v);
}

void RowOrder::addByReference(const Sql::RowView &row, int reference, int own, qint64 key)
{
    if (!row.isNull(reference) && row.isInteger(reference)) {
        const auto it = m_lookup.find(row.integer(reference));
        if (it != m_lookup.end() && it->second.first != 0) {
            m_entries.push_back(Entry{it->second.second, key, int(m_entries.size()), it->second.first});
            return;
        }
    }
    add(row, own, key);
}

void RowOrder::rankTexts()
{
    // Each text read once, case-folded; texts equal when folded share a rank.
    const int count = int(m_texts.size());
    if (count == 0)
        return;
    QVector<QString> folded(count);
    for (int i = 0; i < count; ++i) {
        const std::string &t = m_texts[size_t(i)];
        folded[i] = QString::fromUtf8(t.data(), int(t.size())).toCaseFolded();
    }
    QVector<int> byText(count);
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(), [&](int a, int b) { return folded.at(a) < folded.at(b); });
    QVector<quint64> rank(count);
    quint64 r = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && folded.at(byText.at(i - 1)) != folded.at(byText.at(i)))
            ++r;
        rank[byText.at(i)] = r;
    }
    for (Entry &e : m_entries)
        if (e.kind == 2)
            e.value = rank.at(int(e.value));
    // The texts are no longer needed.
    m_textIndex.clear();
    std::deque<std::string>().swap(m_texts);
    m_hasLastText = false;
}

QVector<int> RowOrder::arrange(Qt::SortOrder order)
{
    const auto sameValue = [](const Entry &a, const Entry &b) { return a.kind == b.kind && a.value == b.value; };
    if (!m_arranged) {
        rankTexts();
        m_lookup.clear();
        const bool descending = order == Qt::DescendingOrder;
        std::sort(m_entries.begin(), m_entries.end(), [descending](const Entry &a, const Entry &b) {
            if (a.kind != b.kind)
                return descending ? a.kind > b.kind : a.kind < b.kind;
            if (a.value != b.value)
                return descending ? a.value > b.value : a.value < b.value;
            return a.key < b.key;
        });
        m_arranged = true;
    } else if (order != m_order) {
        // Turned over, then each run of equal values back to rising keys.
        std::reverse(m_entries.begin(), m_entries.end());
        for (size_t first = 0; first < m_entries.size();) {
            size_t end = first + 1;
            while (end < m_entries.size() && sameValue(m_entries[end], m_entries[first]))
                ++end;
            std::reverse(m_entries.begin() + qptrdiff(first), m_entries.begin() + qptrdiff(end));
            first = end;
        }
    }
    m_order = order;
    QVector<int> before(size());
    for (int i = 0; i < size(); ++i) {
        before[i] = m_entries[size_t(i)].place;
        m_entries[size_t(i)].place = i;
    }
    return before;
}

} // namespace ValueOrder
