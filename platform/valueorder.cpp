/*
 * Orders a grid column's values two ways: keyOf and less compare single QVariant values, while
 * RowOrder packs one Entry per row (kind, a 64-bit figure, unique key, place) as a statement's
 * rows are read. A row's value comes from its own column (add), from a lookup by reference loaded
 * first with addLookup (addByReference), or later by key (keysWithoutLookup, then addOwnValue).
 * Every row is added before the first arrange(), which ranks the texts, frees the texts and
 * lookups, and radix-sorts. Later calls only turn the existing order over.
 */
#include "platform/valueorder.h"

#include "platform/gridvalues.h"
#include "platform/sqlexec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace ValueOrder {

// The kinds are numbered so that comparing them alone puts NULL before numbers before text, as in
// Entry.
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

// Two NULLs are equal, so a stable sort keeps them in arrival order.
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
    const Sql::RowView::Cell cell = row.cell(column);
    const Sql::RowView::Kind stored = cell.kind();
    if (stored == Sql::RowView::Kind::Null) {
        *kind = 0;
    } else if (stored == Sql::RowView::Kind::Integer || stored == Sql::RowView::Kind::Real) {
        // Integers are read as doubles too, so 2 and 2.0 give the same figure.
        double d = cell.real();
        if (d == 0)
            d = 0;  // -0 and 0 are one value
        quint64 bits;
        // Maps the IEEE bits to an unsigned order. A negative number has its sign bit set, and
        // inverting all its bits reverses the negatives and puts them below every positive, which
        // gets the sign bit set. Example: 1.0 (0x3FF0…) becomes 0xBFF0…, and -1.0 (0xBFF0…)
        // becomes 0x400F…, so -1 sorts first.
        std::memcpy(&bits, &d, sizeof bits);
        *kind = 1;
        *value = (bits >> 63) ? ~bits : (bits | (quint64(1) << 63));
    } else {
        // A blob reads as the text it holds, as the grid's QVariant does.
        const std::string_view view = cell.utf8View();
        *kind = 2;
        // A repeat of the last text skips the hash lookup.
        if (m_hasLastText && view == m_lastText) {
            *value = m_lastTextIndex;
        } else {
            auto it = m_textIndex.find(view);
            if (it == m_textIndex.end()) {
                // The text is copied into a block so the view used as the map key outlives the
                // row. Its index in m_texts stands in as the value until rankTexts.
                m_texts.push_back(keepText(view));
                it = m_textIndex.emplace(m_texts.back(), quint64(m_texts.size() - 1)).first;
            }
            // This points into block memory, not the row's buffer, so it stays valid for the next
            // rows.
            m_lastText = it->first;
            m_lastTextIndex = it->second;
            m_hasLastText = true;
            *value = it->second;
        }
    }
}

std::string_view RowOrder::keepText(std::string_view text)
{
    // A text that does not fit starts a new block, and the old block's rest is left unused. A
    // block holds at least 1 MiB, or exactly the text if larger.
    if (text.size() > m_textBlockLeft) {
        const size_t size = std::max(text.size(), size_t(1) << 20);
        m_textBlocks.emplace_back(new char[size]);
        m_textBlockFree = m_textBlocks.back().get();
        m_textBlockLeft = size;
    }
    char *kept = m_textBlockFree;
    // Before any block exists the free pointer is null, so an empty text gets a null, zero-length
    // view.
    if (!text.empty())
        std::memcpy(kept, text.data(), text.size());
    m_textBlockFree += text.size();
    m_textBlockLeft -= text.size();
    return std::string_view(kept, text.size());
}

void RowOrder::add(const Sql::RowView &row, int column, qint64 key)
{
    // place is the arrival index, which arrange() reports back as the row's earlier place.
    Entry e{0, key, int(m_entries.size()), 0};
    valueOf(row, column, &e.kind, &e.value);
    m_entries.push_back(e);
}

void RowOrder::addLookup(const Sql::RowView &row)
{
    // A NULL or non-integer reference is skipped, and emplace keeps the first value of a repeated
    // reference.
    if (row.isNull(0) || !row.isInteger(0))
        return;
    std::pair<quint8, quint64> v;
    valueOf(row, 1, &v.first, &v.second);
    m_lookup.emplace(row.integer(0), v);
}

void RowOrder::prepareLookup()
{
    // References are mostly the records' keys counted up from 1: then a
    // table by reference takes the place of the hash.
    m_lookupPrepared = true;
    if (m_lookup.empty())
        return;
    // Unsigned subtraction keeps span defined even for references at both ends of qint64.
    qint64 low = m_lookup.begin()->first, high = low;
    for (const auto &entry : m_lookup) {
        low = qMin(low, entry.first);
        high = qMax(high, entry.first);
    }
    const quint64 span = quint64(high) - quint64(low);
    // The table is used only when it stays small against the lookup. Example: 1000 references
    // 1..1000 give span 999 < 8096, a 1000-slot table. References 1 and 10^9 keep the hash.
    if (span >= quint64(4) * m_lookup.size() + 4096)
        return;
    m_denseBase = low;
    // NoLookup (0xFF) can never be a real kind (0..2).
    m_dense.assign(size_t(span) + 1, std::make_pair(NoLookup, quint64(0)));
    for (const auto &entry : m_lookup)
        m_dense[size_t(quint64(entry.first) - quint64(low))] = entry.second;
}

void RowOrder::addByReference(const Sql::RowView &row, int reference, int own, qint64 key)
{
    // The lookup is prepared on the first row, so every addLookup must come before it.
    if (!m_lookupPrepared)
        prepareLookup();
    const Sql::RowView::Cell referenceCell = row.cell(reference);
    if (referenceCell.kind() == Sql::RowView::Kind::Integer) {
        const qint64 ref = referenceCell.integer();
        const std::pair<quint8, quint64> *found = nullptr;
        if (!m_dense.empty()) {
            // A reference below the base wraps to a huge unsigned value, so one bound check covers
            // both sides.
            const quint64 at = quint64(ref) - quint64(m_denseBase);
            if (at < m_dense.size() && m_dense[size_t(at)].first != NoLookup)
                found = &m_dense[size_t(at)];
        } else {
            const auto it = m_lookup.find(ref);
            if (it != m_lookup.end())
                found = &it->second;
        }
        // A NULL held by the lookup counts as no value, and the row's own column is tried.
        if (found && found->first != 0) {
            m_entries.push_back(Entry{found->second, key, int(m_entries.size()), found->first});
            return;
        }
    }
    if (own >= 0) {
        add(row, own, key);
        return;
    }
    // The entry starts as NULL and remembers its index so addOwnValue can fill it in place.
    m_withoutLookup.emplace_back(key, int(m_entries.size()));
    m_entries.push_back(Entry{0, key, int(m_entries.size()), 0});
}

QVector<qint64> RowOrder::keysWithoutLookup()
{
    // Sorting by key, then entry index, is what addOwnValue's binary search needs, so this must be
    // called first. A repeated key appears once per row.
    std::sort(m_withoutLookup.begin(), m_withoutLookup.end());
    QVector<qint64> keys;
    keys.reserve(int(m_withoutLookup.size()));
    for (const auto &k : m_withoutLookup)
        keys.append(k.first);
    return keys;
}

void RowOrder::addOwnValue(const Sql::RowView &row)
{
    if (row.kind(0) != Sql::RowView::Kind::Integer)
        return;
    const qint64 key = row.integer(0);
    // (key, -1) sorts before every (key, index), so this lands on the first pair with that key.
    // Every entry sharing the key then gets the value.
    const auto it = std::lower_bound(m_withoutLookup.begin(), m_withoutLookup.end(), std::make_pair(key, -1));
    for (auto i = it; i != m_withoutLookup.end() && i->first == key; ++i) {
        Entry &e = m_entries[size_t(i->second)];
        valueOf(row, 1, &e.kind, &e.value);
    }
}

// Replaces each text entry's index with a rank whose order is the folded text order. Ranks count
// up from 0.
void RowOrder::rankTexts()
{
    // Each text read once, case-folded; texts equal when folded share a rank.
    const int count = int(m_texts.size());
    if (count == 0)
        return;
    QVector<int> byText(count);
    std::iota(byText.begin(), byText.end(), 0);
    QVector<quint64> rank(count);
    // Texts of ASCII alone (dates, codes, numbers as text) fold to their
    // lower case, and their UTF-16 code units are their bytes: they are
    // compared as bytes, without a QString each.
    bool ascii = true, upper = false;
    // Once a non-ASCII byte is found the scan stops, since the upper flag no longer matters.
    for (const std::string_view &t : m_texts) {
        for (const char ch : t) {
            if (uchar(ch) >= 0x80)
                ascii = false;
            else if (ch >= 'A' && ch <= 'Z')
                upper = true;
        }
        if (!ascii)
            break;
    }
    if (ascii) {
        std::vector<std::string> lowered;
        if (upper) {
            lowered.reserve(size_t(count));
            for (const std::string_view &t : m_texts) {
                std::string l(t);
                for (char &ch : l)
                    if (ch >= 'A' && ch <= 'Z')
                        ch = char(ch - 'A' + 'a');
                lowered.push_back(std::move(l));
            }
        }
        auto folded = [&](int i) { return upper ? std::string_view(lowered[size_t(i)]) : m_texts[size_t(i)]; };
        // For ASCII, byte order is UTF-16 code unit order, so this matches QString's comparison.
        std::sort(byText.begin(), byText.end(), [&](int a, int b) { return folded(a) < folded(b); });
        quint64 r = 0;
        for (int i = 0; i < count; ++i) {
            // Example: "Ab", "ab", "b" get ranks 0, 0, 1.
            if (i > 0 && folded(byText.at(i - 1)) != folded(byText.at(i)))
                ++r;
            rank[byText.at(i)] = r;
        }
    } else {
        QVector<QString> folded(count);
        for (int i = 0; i < count; ++i) {
            const std::string_view &t = m_texts[size_t(i)];
            // QString's < compares UTF-16 code units, the order the header promises.
            folded[i] = QString::fromUtf8(t.data(), int(t.size())).toCaseFolded();
        }
        std::sort(byText.begin(), byText.end(), [&](int a, int b) { return folded.at(a) < folded.at(b); });
        quint64 r = 0;
        for (int i = 0; i < count; ++i) {
            if (i > 0 && folded.at(byText.at(i - 1)) != folded.at(byText.at(i)))
                ++r;
            rank[byText.at(i)] = r;
        }
    }
    for (Entry &e : m_entries)
        if (e.kind == 2)
            e.value = rank.at(int(e.value));
    // The texts are no longer needed.
    m_textIndex.clear();
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<std::string_view>().swap(m_texts);
    std::vector<std::unique_ptr<char[]>>().swap(m_textBlocks);
    m_textBlockLeft = 0;
    m_textBlockFree = nullptr;
    m_hasLastText = false;
}

void RowOrder::sortEntries(bool descending)
{
    // By kind, value (both turned over when descending) and rising key: a
    // radix sort, one stable pass per byte from the key's lowest to the
    // kind, leaving out a byte every entry shares (a text's rank has a few,
    // a number's bits more) and the key's bytes when the rows came by
    // rising key. A million entries take a few passes over memory instead
    // of some twenty million comparisons.
    const size_t n = m_entries.size();
    if (n < 2)
        return;
    // Seventeen digits: eight key bytes, eight value bytes, one kind byte. All counts are gathered
    // in one scan below.
    constexpr int KeyDigits = 8, ValueDigits = 8, Digits = KeyDigits + ValueDigits + 1;
    constexpr quint64 SignBit = quint64(1) << 63;
    std::vector<std::array<size_t, 256>> counts(Digits);
    for (auto &c : counts)
        c.fill(0);
    bool risingKeys = true;
    for (size_t i = 0; i < n; ++i) {
        const Entry &e = m_entries[i];
        if (i > 0 && m_entries[i - 1].key > e.key)
            risingKeys = false;
        const quint64 key = quint64(e.key) ^ SignBit;  // signed keys as unsigned, in the same order
        for (int d = 0; d < KeyDigits; ++d)
            ++counts[size_t(d)][(key >> (8 * d)) & 0xFF];
        for (int d = 0; d < ValueDigits; ++d)
            ++counts[size_t(KeyDigits + d)][(e.value >> (8 * d)) & 0xFF];
        ++counts[Digits - 1][e.kind];
    }
    std::vector<Entry> other(n);
    auto pass = [&](int digit, bool turnedOver, auto byteOf) {
        const std::array<size_t, 256> &count = counts[size_t(digit)];
        // A digit every entry shares would leave the order as it is, since each pass is stable.
        for (size_t c : count)
            if (c == n)
                return;  // every entry has this byte
        std::array<size_t, 256> next;
        size_t at = 0;
        for (int b = 0; b < 256; ++b) {
            // Descending lays the buckets out from 255 down. The key passes always rise, so equal
            // values keep rising keys in both directions.
            const int bucket = turnedOver ? 255 - b : b;
            next[size_t(bucket)] = at;
            at += count[size_t(bucket)];
        }
        for (const Entry &e : m_entries)
            other[next[byteOf(e)]++] = e;
        // The old vector becomes the scratch for the next pass.
        m_entries.swap(other);
    };
    // Rows that came by rising key already have that order, and the stable passes keep it.
    if (!risingKeys)
        for (int d = 0; d < KeyDigits; ++d)
            pass(d, false, [d](const Entry &e) { return ((quint64(e.key) ^ SignBit) >> (8 * d)) & 0xFF; });
    for (int d = 0; d < ValueDigits; ++d)
        pass(KeyDigits + d, descending, [d](const Entry &e) { return (e.value >> (8 * d)) & 0xFF; });
    pass(Digits - 1, descending, [](const Entry &e) { return quint64(e.kind); });
}

QVector<int> RowOrder::arrange(Qt::SortOrder order)
{
    const auto sameValue = [](const Entry &a, const Entry &b) { return a.kind == b.kind && a.value == b.value; };
    if (!m_arranged) {
        rankTexts();
        // Shrinks only when the capacity is more than twice the size plus 1024.
        if (m_entries.capacity() > 2 * m_entries.size() + 1024)
            m_entries.shrink_to_fit();  // room made for more rows than came
        m_lookup.clear();
        std::vector<std::pair<quint8, quint64>>().swap(m_dense);
        std::vector<std::pair<qint64, int>>().swap(m_withoutLookup);
        sortEntries(order == Qt::DescendingOrder);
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
    // before[i] is the earlier place of the row now at i. Renumbering the places makes the next
    // call report against this order. Asking for the same order again returns the identity.
    QVector<int> before(size());
    for (int i = 0; i < size(); ++i) {
        before[i] = m_entries[size_t(i)].place;
        m_entries[size_t(i)].place = i;
    }
    return before;
}

} // namespace ValueOrder
