/*
 * Holds a query result as named fields and rows with a current row, in one of two modes. In the
 * first, open() reads every row at once. In the second, openKeyed() first reads only keys from the
 * key statement, together with per-field sums, counts and optional groups, and then reads rows
 * lazily, a page of PageRows at a time. Those rows come from a row statement whose :keys parameter
 * takes a bracketed list and whose last column is the key. An order of the keys either stays in
 * memory, so orderKeys() can turn it over without a query, or is read again through statements
 * that the ordering callback supplies. Edits go through a buffer: append() or edit() (setValue()
 * starts one), then post(), which writes the changed table columns and reads the stored row back,
 * or cancel().
 */
#include "platform/dataset.h"

#include "platform/sqlexec.h"
#include "platform/valueorder.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <string>
#include <vector>

Dataset::Dataset(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

// Returns early when already closed and empty, so a second close emits neither currentChanged nor
// reloaded.
void Dataset::close()
{
    if (!m_active && m_rows.isEmpty())
        return;
    m_active = false;
    // Swapped, not cleared: clear() keeps the row array's capacity, and a
    // closed report must give back the memory of every row it held.
    QVector<DatasetRow>().swap(m_rows);
    m_keyed.reset();
    m_fields.clear();
    m_state = State::Browse;
    // setCurrent(-1) emits currentChanged only if a row was current; reloaded then tells views
    // that the rows are gone.
    setCurrent(-1);
    emit reloaded();
}

void Dataset::setSql(const QString &statement)
{
    // Closing first drops the old statement's rows. Clearing the params and m_table keeps an old
    // parameter or table name from reaching the new statement, and table() then parses the new
    // SQL.
    close();
    m_sql = statement;
    m_params.clear();
    m_table.clear();
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    // A leading colon is stripped, so setParam(":id", 5) and setParam("id", 5) fill the same
    // entry; a later call with the same name replaces the value.
    m_params.insert(name.startsWith(QLatin1Char(':')) ? name.mid(1) : name, value);
}

void Dataset::open()
{
    QStringList fields;
    QVector<DatasetRow> rows;
    // The false argument asks for the named connection without opening it.
    Sql::select(QSqlDatabase::database(m_connection, false), m_sql, m_params, &fields, &rows);
    load(fields, std::move(rows));
}

void Dataset::load(const QStringList &fields, QVector<DatasetRow> rows)
{
    // Plain mode: no keyed state, so isComplete() holds and nothing is ever fetched later.
    show(fields, std::move(rows), nullptr);
}

void Dataset::show(const QStringList &fields, QVector<DatasetRow> rows, std::unique_ptr<Keyed> keyed)
{
    m_keyed = std::move(keyed);
    m_fields = fields;
    m_rows = std::move(rows);
    m_active = true;
    m_state = State::Browse;
    // -2 is never a valid row and differs from both 0 and -1, so setCurrent always emits
    // currentChanged, even when the new index equals the old one.
    m_current = -2; // force the signal
    setCurrent(m_rows.isEmpty() ? -1 : 0);
    emit reloaded();
}

// Runs keyStatement once. Its columns are, in order: the key (column 0), the group value when
// groupField is given, the columns to add up, and at the end one order column, or two (a reference
// and its own value) when orderLookup is given without orderOwn. For example, fields id, type,
// amount, qty, sortval with a group and one order column give first = 2 and orderColumns = 1. That
// makes amount and qty the two summed fields and orderColumn = 4.
std::unique_ptr<Dataset::Keyed> Dataset::readKeys(const QString &keyStatement, const QString &rows,
                                                  const QString &groupField, QStringList *fields,
                                                  const QString &orderField, Qt::SortOrder order,
                                                  const QString &orderLookup, const QString &orderOwn) const
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    auto keyed = std::make_unique<Keyed>();
    const bool ordered = !orderField.isEmpty();
    const bool lookedUp = ordered && !orderLookup.isEmpty();
    const bool ownByKey = lookedUp && !orderOwn.isEmpty();
    // The columns the order takes from the end of the key statement.
    const int orderColumns = ordered ? (lookedUp && !ownByKey ? 2 : 1) : 0;
    if (ordered) {
        keyed->rowOrder = std::make_unique<ValueOrder::RowOrder>();
        // m_keysRead, the key count of the previous read, serves only as a reserve hint; it is
        // updated after this read.
        keyed->rowOrder->reserve(m_keysRead);
    }
    ValueOrder::RowOrder *const rowOrder = keyed->rowOrder.get();
    // The lookup rows are handed to rowOrder before any key row arrives.
    if (lookedUp)
        Sql::forEach(db, orderLookup, {}, [rowOrder](const Sql::RowView &row) { rowOrder->addLookup(row); });
    int orderColumn = -1;
    keyed->rows = rows;
    KeyedGroups &groups = keyed->groups;
    groups.field = groupField;
    const int first = groupField.isEmpty() ? 1 : 2;  // the first column added up
    QStringList keyFields;
    // summed stays -1 until the first row; with no rows it is never set, and the sums are sized
    // from the fields further down.
    int summed = -1;
    // Groups are few and mostly texts (business types): a text is looked up
    // among the groups' texts, the row before's first, before it becomes a
    // value.
    QHash<QString, int> groupOfValue;
    // Per group, its UTF-8 text, for the groups whose value is a text (or a blob).
    std::vector<std::string> groupTexts;
    std::vector<bool> groupIsText;
    int lastGroup = -1;
    // Gathered in plain vectors (a million rows pass through here) and
    // handed to the listing afterwards.
    std::vector<qint64> keys;
    keys.reserve(size_t(m_keysRead));
    std::vector<int> groupOfRow;
    if (first == 2)
        groupOfRow.reserve(size_t(m_keysRead));
    std::vector<long double> sums, groupSums;
    std::vector<qint64> counts, groupCounts;
    Sql::forEach(
        db, keyStatement, m_params,
        [&](const Sql::RowView &row) {
            // By the first row keyFields already holds the statement's field names, so the summed
            // and order column counts are fixed once here. qMax keeps summed at 0 when there are
            // fewer columns than key, group and order need.
            if (summed < 0) {
                orderColumn = ordered ? keyFields.size() - orderColumns : -1;
                summed = qMax(0, keyFields.size() - first - orderColumns);
                sums.assign(size_t(summed), 0);
                counts.assign(size_t(summed), 0);
            }
            const qint64 key = row.integer(0);
            keys.push_back(key);
            if (lookedUp)
                rowOrder->addByReference(row, orderColumn, ownByKey ? -1 : orderColumn + 1, key);
            else if (rowOrder)
                rowOrder->add(row, orderColumn, key);
            int group = -1;
            if (first == 2) {
                const Sql::RowView::Cell cell = row.cell(1);
                const Sql::RowView::Kind kind = cell.kind();
                const bool text = kind == Sql::RowView::Kind::Text || kind == Sql::RowView::Kind::Blob;
                const std::string_view raw = text ? cell.utf8View() : std::string_view();
                // Fast path: consecutive rows of one group match the previous row's text with no
                // scan and no QVariant.
                if (text && lastGroup >= 0 && groupIsText[size_t(lastGroup)] && raw == groupTexts[size_t(lastGroup)]) {
                    group = lastGroup;
                } else {
                    // The loop stops at the first text group with the same bytes; a non-text value
                    // skips the loop entirely.
                    for (size_t g = 0; text && g < groupTexts.size() && group < 0; ++g)
                        if (groupIsText[g] && raw == groupTexts[g])
                            group = int(g);
                    if (group < 0) {
                        const QVariant value = row.value(1);
                        // The tag joins the type id and the text, so the integer 1 and the text
                        // "1" become two groups, while equal values of one type share a group.
                        const QString tag = QString::number(value.userType()) + QLatin1Char(':') + value.toString();
                        auto it = groupOfValue.find(tag);
                        if (it == groupOfValue.end()) {
                            // A new group gets the next index in groups.values and a block of
                            // `summed` zeroed slots in groupSums and groupCounts.
                            it = groupOfValue.insert(tag, groups.values.size());
                            groups.values << value;
                            groupTexts.emplace_back(text ? std::string(raw) : std::string());
                            groupIsText.push_back(text);
                            groupSums.resize(groupSums.size() + size_t(summed), 0);
                            groupCounts.resize(groupCounts.size() + size_t(summed), 0);
                        }
                        group = it.value();
                    }
                    lastGroup = group;
                }
                groupOfRow.push_back(group);
            }
            // Null cells are skipped, so a count is the number of non-null values, not of rows.
            for (int c = 0; c < summed; ++c) {
                const Sql::RowView::Cell cell = row.cell(first + c);
                if (cell.kind() == Sql::RowView::Kind::Null)
                    continue;
                const double v = cell.real();
                sums[size_t(c)] += v;
                ++counts[size_t(c)];
                if (group >= 0) {
                    // Group sums are stored group by group: with summed = 2, column 1 of group 3
                    // sits at 3*2+1 = 7.
                    groupSums[size_t(group * summed + c)] += v;
                    ++groupCounts[size_t(group * summed + c)];
                }
            }
        },
        &keyFields);
    m_keysRead = int(keys.size());
    keyed->keys = QVector<qint64>(keys.cbegin(), keys.cend());
    // The plain vector is freed right after the copy, so two key arrays of a million entries don't
    // coexist longer than needed.
    std::vector<qint64>().swap(keys);
    keyed->sums = QVector<long double>(sums.cbegin(), sums.cend());
    keyed->counts = QVector<qint64>(counts.cbegin(), counts.cend());
    groups.ofRow = QVector<int>(groupOfRow.cbegin(), groupOfRow.cend());
    groups.sums = QVector<long double>(groupSums.cbegin(), groupSums.cend());
    groups.counts = QVector<qint64>(groupCounts.cbegin(), groupCounts.cend());
    // The check comes after the read because keyFields is only known then; a key statement short
    // of its order columns fails here instead of having order values taken from key or sum
    // columns.
    if (ordered && keyFields.size() < first + orderColumns)
        throw SqlError(QStringLiteral("排序的语句没有排序字段"), keyStatement);
    // The own values the lookup left to the rows, read by key (few, unless
    // records are gone), in parts that keep the statement's text short.
    if (ownByKey) {
        const QVector<qint64> wanted = rowOrder->keysWithoutLookup();
        constexpr int Part = 32768;
        // Each part of at most 32768 keys is bound as one :keys text such as "[4,9,12]" and run
        // through orderOwn.
        for (int from = 0; from < wanted.size(); from += Part) {
            QString array = QStringLiteral("[");
            for (int i = from; i < qMin(from + Part, wanted.size()); ++i) {
                if (i > from)
                    array += QLatin1Char(',');
                array += QString::number(wanted.at(i));
            }
            array += QLatin1Char(']');
            Sql::forEach(db, orderOwn, {{QStringLiteral("keys"), array}},
                         [rowOrder](const Sql::RowView &row) { rowOrder->addOwnValue(row); });
        }
    }
    keyed->sumFields = keyFields.mid(first, keyFields.size() - first - orderColumns);
    // With no key rows, sums and counts are still empty; resizing to the summed fields gives each
    // field a zero sum and count, so keyedSum finds it but reports no value.
    keyed->sums.resize(keyed->sumFields.size());
    keyed->counts.resize(keyed->sumFields.size());
    groups.sumFields = keyed->sumFields;
    // The fields come from the row statement over no key at all.
    QVector<DatasetRow> none;
    Sql::select(db, rows, {{QStringLiteral("keys"), QStringLiteral("[]")}}, fields, &none);
    if (fields->isEmpty())
        throw SqlError(QStringLiteral("读取记录的语句没有字段"), rows);
    // The row statement's last column is the key that readByKey matches rows by, so it is dropped
    // from the visible fields.
    fields->removeLast();

    const int count = keyed->keys.size();
    // Rounding up gives a last, partial page its own flag; no page is read yet, so pagesLeft
    // starts at the page count.
    keyed->pageRead = QVector<bool>((count + PageRows - 1) / PageRows, false);
    keyed->pagesLeft = keyed->pageRead.size();
    keyed->orderField = orderField;
    keyed->order = order;
    if (rowOrder)
        reorder(*keyed, rowOrder->arrange(order), nullptr);
    return keyed;
}

// before[i] is the former index of the row that now sits at i. Keys are taken from the row order
// itself, and groups and read rows are moved through before.
void Dataset::reorder(Keyed &keyed, const QVector<int> &before, QVector<DatasetRow> *rows) const
{
    const int count = before.size();
    // Keys are empty once every row has been read (see rowsFetched), and then there is nothing to
    // rewrite.
    if (!keyed.keys.isEmpty())
        for (int i = 0; i < count; ++i)
            keyed.keys[i] = keyed.rowOrder->keyAt(i);
    if (!keyed.groups.ofRow.isEmpty()) {
        QVector<int> ofRow(count);
        for (int i = 0; i < count; ++i)
            ofRow[i] = keyed.groups.ofRow.at(before.at(i));
        keyed.groups.ofRow.swap(ofRow);
    }
    if (!rows)
        return;
    // The rows read so far move with their keys; a page is read when each
    // of its rows is (an unread row has no fields).
    QVector<DatasetRow> moved(count);
    for (int i = 0; i < count; ++i)
        moved[i] = std::move((*rows)[before.at(i)]);
    rows->swap(moved);
    if (keyed.pagesLeft == 0)
        return;
    keyed.pagesLeft = 0;
    for (int page = 0; page < keyed.pageRead.size(); ++page) {
        // last clamps the final page to count, so a partial page checks only the rows it has.
        const int last = qMin((page + 1) * PageRows, count);
        bool read = true;
        for (int r = page * PageRows; r < last && read; ++r)
            read = !rows->at(r).isEmpty();
        keyed.pageRead[page] = read;
        keyed.pagesLeft += read ? 0 : 1;
    }
}

void Dataset::openKeyed(const QString &rows, const QString &groupField, const KeyOrdering &ordering,
                        const QString &orderField, Qt::SortOrder order, const QString &orderLookup,
                        const QString &orderOwn)
{
    QStringList fields;
    // m_sql serves as the key statement and rows as the row statement; every row starts as an
    // empty placeholder that fetchRow and fetchPages fill.
    std::unique_ptr<Keyed> keyed = readKeys(m_sql, rows, groupField, &fields, orderField, order, orderLookup, orderOwn);
    keyed->ordering = ordering;
    const int count = keyed->keys.size();
    show(fields, QVector<DatasetRow>(count), std::move(keyed));
}

bool Dataset::ordersKeys() const
{
    // True only in keyed mode and only when an ordering callback was given.
    return m_keyed && m_keyed->ordering;
}

bool Dataset::orderKeys(const QString &field, Qt::SortOrder order)
{
    if (!ordersKeys())
        return false;
    // The field name compares without regard to case.
    if (m_keyed->rowOrder && m_keyed->orderField.compare(field, Qt::CaseInsensitive) == 0) {
        // The values of this field are in memory: the order turns over.
        std::unique_ptr<Keyed> keyed = std::move(m_keyed);
        QVector<DatasetRow> rows;
        rows.swap(m_rows);
        reorder(*keyed, keyed->rowOrder->arrange(order), &rows);
        keyed->order = order;
        // If the rebuilt flags show every page read, the keys and flags are freed, as rowsFetched
        // does.
        if (keyed->pagesLeft == 0 && !keyed->keys.isEmpty()) {
            QVector<qint64>().swap(keyed->keys);
            QVector<bool>().swap(keyed->pageRead);
        }
        show(m_fields, std::move(rows), std::move(keyed));
        return true;
    }
    // Otherwise the callback supplies the key, lookup and own statements for the field; an empty
    // key statement means the field cannot be ordered, and nothing changes.
    const OrderStatements statements = m_keyed->ordering(field);
    if (statements.keys.isEmpty())
        return false;
    QStringList fields;
    std::unique_ptr<Keyed> keyed = readKeys(statements.keys, m_keyed->rows, m_keyed->groups.field, &fields, field,
                                            order, statements.lookup, statements.own);
    keyed->ordering = m_keyed->ordering;
    // From here on m_sql holds the ordering key statement, which table() parses and errors quote.
    m_sql = statements.keys;
    const int count = keyed->keys.size();
    show(fields, QVector<DatasetRow>(count), std::move(keyed));
    return true;
}

bool Dataset::keysOrderedBy(const QString &field, Qt::SortOrder order) const
{
    return m_keyed && !m_keyed->orderField.isEmpty() && m_keyed->order == order
           && m_keyed->orderField.compare(field, Qt::CaseInsensitive) == 0;
}

bool Dataset::isComplete() const
{
    // A plain dataset is always complete; a keyed one is complete once no page is left.
    return !m_keyed || m_keyed->pagesLeft == 0;
}

void Dataset::fetchRow(int row) const
{
    if (!m_keyed || m_keyed->pagesLeft == 0 || row < 0)
        return;
    // Only the page that holds the row is read, and only if it is still unread.
    const int page = row / PageRows;
    if (page < m_keyed->pageRead.size() && !m_keyed->pageRead.at(page))
        fetchPages(page, page + 1);
}

// wanted pairs each key with its place in into. A row with a key that was not asked for is
// ignored.
void Dataset::readByKey(QVector<QPair<qint64, int>> wanted, QVector<DatasetRow> *into) const
{
    if (wanted.isEmpty())
        return;
    QString array = QStringLiteral("[");
    for (int i = 0; i < wanted.size(); ++i) {
        if (i > 0)
            array += QLatin1Char(',');
        array += QString::number(wanted.at(i).first);
    }
    array += QLatin1Char(']');
    // Sorted by key, so that each row read finds its places whatever order
    // the statement gives.
    std::sort(wanted.begin(), wanted.end());
    QStringList fields;
    QVector<DatasetRow> read;
    Sql::select(QSqlDatabase::database(m_connection, false), m_keyed->rows, {{QStringLiteral("keys"), array}},
                &fields, &read);
    QVector<bool> found(wanted.size(), false);
    for (DatasetRow &row : read) {
        // A row with no columns has no key to match.
        if (row.isEmpty())
            continue;
        const qint64 key = row.last().toLongLong();
        row.removeLast();
        // Searching with place -1 lands on the first pair with that key, since places are never
        // negative; a key wanted at several places fills each of them.
        for (auto it = std::lower_bound(wanted.cbegin(), wanted.cend(), qMakePair(key, -1));
             it != wanted.cend() && it->first == key; ++it) {
            found[int(it - wanted.cbegin())] = true;
            (*into)[it->second] = row;
        }
    }
    // A key another workstation removed since the query: its place stays,
    // empty, so that no row moves.
    for (int i = 0; i < wanted.size(); ++i)
        if (!found.at(i))
            (*into)[wanted.at(i).second] = DatasetRow(m_fields.size());
}

void Dataset::fetchPages(int first, int end) const
{
    Keyed &k = *m_keyed;
    QVector<QPair<qint64, int>> places;
    // All unread pages in the range go into one query; pages already read are skipped.
    for (int page = first; page < end; ++page) {
        if (k.pageRead.at(page))
            continue;
        const int last = qMin((page + 1) * PageRows, k.keys.size());
        for (int r = page * PageRows; r < last; ++r)
            places.append({k.keys.at(r), r});
    }
    if (places.isEmpty())
        return;
    readByKey(std::move(places), &m_rows);
    // The pages count as read even when keys were missing, because readByKey filled those places
    // with null rows.
    for (int page = first; page < end; ++page) {
        if (!k.pageRead.at(page)) {
            k.pageRead[page] = true;
            --k.pagesLeft;
        }
    }
    // Reading the last page frees the keys and page flags.
    if (k.pagesLeft == 0)
        rowsFetched();
}

void Dataset::rowsFetched() const
{
    // Every row is in memory: only the sums are kept.
    QVector<qint64>().swap(m_keyed->keys);
    QVector<bool>().swap(m_keyed->pageRead);
}

void Dataset::fetchAll()
{
    if (isComplete())
        return;
    // The rest in parts of 64 pages; the thread's progress hears one count.
    Sql::RowProgress *outer = Sql::RowProgress::current();
    qint64 before = 0;
    // The callback adds before, the rows of the parts already done, so the outer progress sees one
    // running count: during the second part before is 64 pages of rows. The outer report's answer
    // is passed back.
    const Sql::RowProgress total([&](qint64 read) { return !outer || outer->report(before + read); });
    const int pages = m_keyed->pageRead.size();
    // The loop also ends once pagesLeft reaches 0.
    for (int first = 0; first < pages && m_keyed->pagesLeft > 0; first += 64) {
        const int end = qMin(first + 64, pages);
        fetchPages(first, end);
        before += qint64(end - first) * PageRows;
    }
}

QVector<DatasetRow> Dataset::rowsAt(const QVector<int> &places) const
{
    QVector<DatasetRow> out(places.size());
    // The rows not in memory are read by key, with their places in `out`.
    QVector<QPair<qint64, int>> unread;
    for (int i = 0; i < places.size(); ++i) {
        const int row = places.at(i);
        // A place out of range leaves an empty row in out.
        if (row < 0 || row >= m_rows.size())
            continue;
        if (isComplete() || m_keyed->pageRead.at(row / PageRows))
            out[i] = m_rows.at(row);
        else
            unread.append({m_keyed->keys.at(row), i});
    }
    // With nothing unread, which is always so in plain mode, readByKey returns before it uses
    // m_keyed.
    readByKey(std::move(unread), &out);
    return out;
}

// Matches the field without regard to case. The sum is a null QVariant when no non-null value was
// added, and the long double is narrowed to double; count is optional.
bool Dataset::keyedSum(const QString &field, QVariant *sum, qint64 *count) const
{
    if (!m_keyed)
        return false;
    for (int i = 0; i < m_keyed->sumFields.size(); ++i) {
        if (m_keyed->sumFields.at(i).compare(field, Qt::CaseInsensitive) != 0)
            continue;
        const qint64 n = m_keyed->counts.at(i);
        *sum = n > 0 ? QVariant(double(m_keyed->sums.at(i))) : QVariant();
        if (count)
            *count = n;
        return true;
    }
    return false;
}

const Dataset::KeyedGroups *Dataset::keyedGroups(const QString &field) const
{
    // Groups are returned only while ofRow lines up with m_rows; once post appends a row the sizes
    // differ and nullptr comes back.
    if (!m_keyed || m_keyed->groups.field.isEmpty() || m_keyed->groups.field.compare(field, Qt::CaseInsensitive) != 0
        || m_keyed->groups.ofRow.size() != m_rows.size())
        return nullptr;
    return &m_keyed->groups;
}

const QVector<DatasetRow> &Dataset::rows() const
{
    if (!isComplete())
        const_cast<Dataset *>(this)->fetchAll();
    return m_rows;
}

int Dataset::execSql()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q = Sql::exec(db, m_sql, m_params);
    // The count QSqlQuery reports; finish() then releases the statement.
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

void Dataset::open(const QString &statement, const QVariantMap &params)
{
    // setSql closes the dataset and clears the old params before the new ones are bound.
    setSql(statement);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        setParam(it.key(), it.value());
    open();
}

int Dataset::execSql(const QString &statement, const QVariantMap &params)
{
    setSql(statement);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        setParam(it.key(), it.value());
    return execSql();
}

void Dataset::setCurrent(int row)
{
    const bool moved = row != m_current;
    m_current = row;
    // bof holds at row 0 and at -1; eof holds at -1 and past the end; currentChanged fires only on
    // an actual move.
    m_bof = row <= 0;
    m_eof = row < 0 || row >= m_rows.size();
    if (moved)
        emit currentChanged(row);
}

void Dataset::first() { setCurrent(m_rows.isEmpty() ? -1 : 0); }

// On an empty result this gives -1, with bof and eof both set.
void Dataset::last() { setCurrent(m_rows.size() - 1); }

void Dataset::next()
{
    // At the last row next() does not move but sets eof, so a loop that runs until eof ends after
    // the last row.
    if (m_rows.isEmpty() || m_current >= m_rows.size() - 1) {
        m_eof = true;
        return;
    }
    setCurrent(m_current + 1);
}

void Dataset::prior()
{
    // At the first row prior() does not move but sets bof.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    setCurrent(m_current - 1);
}

void Dataset::moveTo(int row)
{
    // Out-of-range rows are ignored, and the current row and flags stay.
    if (row < 0 || row >= m_rows.size())
        return;
    setCurrent(row);
}

int Dataset::fieldIndex(const QString &field) const
{
    // When names repeat, the first case-insensitive match wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Dataset::requireField(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw SqlError(QStringLiteral("字段不存在: ") + field, m_sql);
    return i;
}

QVariant Dataset::value(const QString &field) const
{
    const int i = requireField(field);
    // While editing or inserting, values come from the edit buffer, so reads see changes that are
    // not yet posted.
    if (m_state != State::Browse)
        return m_editBuffer.value(i);
    if (m_current < 0 || m_current >= m_rows.size())
        return QVariant();
    fetchRow(m_current);
    return m_rows.at(m_current).value(i);
}

QString Dataset::asString(const QString &field) const
{
    const QVariant v = value(field);
    // A null value gives a null QString rather than the QVariant's text.
    return v.isNull() ? QString() : v.toString();
}

double Dataset::asFloat(const QString &field) const { return value(field).toDouble(); }

qint64 Dataset::asInteger(const QString &field) const
{
    const QVariant v = value(field);
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    // A value that does not convert to an integer falls back to the double, truncated: the text
    // "3.7" gives 3.
    return ok ? i : qint64(v.toDouble());
}

bool Dataset::asBool(const QString &field) const
{
    const QVariant v = value(field);
    // Only texts are parsed: blank, "0" and "false" in any case are false, and any other text,
    // even "no", is true. Other types are true when their number is non-zero; a null value is
    // false.
    if (v.userType() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return !(s.isEmpty() || s == QLatin1String("0") || s == QLatin1String("false"));
    }
    return v.toDouble() != 0;
}

QVariant Dataset::valueAt(int row, int column) const
{
    // An out-of-range row or column gives an invalid QVariant without fetching anything.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return QVariant();
    fetchRow(row);
    return m_rows.at(row).value(column);
}

QString Dataset::table() const
{
    if (!m_table.isEmpty())
        return m_table;
    // With no m_table set, the first word after "from" is used: "select * from orders o join
    // items" gives orders.
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(m_sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList Dataset::tableColumns() const
{
    // With no table by that name the record is empty, so the list is empty too.
    const QSqlRecord rec = QSqlDatabase::database(m_connection, false).record(table());
    QStringList cols;
    for (int i = 0; i < rec.count(); ++i)
        cols << rec.fieldName(i);
    return cols;
}

void Dataset::append()
{
    if (!m_active)
        throw SqlError(QStringLiteral("数据集未打开"), m_sql);
    rows();  // rows come and go only in a complete dataset
    m_state = State::Insert;
    // The buffer starts as nulls with no field flagged, so post writes only what setValue sets, or
    // default values.
    m_editBuffer = DatasetRow(m_fields.size());
    m_changed = QVector<bool>(m_fields.size(), false);
}

void Dataset::edit()
{
    if (m_current < 0 || m_current >= m_rows.size())
        throw SqlError(QStringLiteral("没有可编辑的记录"), m_sql);
    // Reading every page ensures the current row copied below is loaded.
    rows();
    m_state = State::Edit;
    m_editBuffer = m_rows.at(m_current);
    m_changed = QVector<bool>(m_fields.size(), false);
}

void Dataset::setValue(const QString &field, const QVariant &value)
{
    // In Browse this starts an edit of the current row and throws if there is none; in Insert the
    // new row keeps being filled.
    if (m_state == State::Browse)
        edit();
    const int i = requireField(field);
    m_editBuffer[i] = Sql::bindable(value);
    // Only flagged fields are written by post.
    m_changed[i] = true;
}

QString Dataset::whereForRow(const DatasetRow &row, QVariantMap *binds) const
{
    // A row is found again by the table's primary key when the result holds it
    // (the hidden ID of the tables without a key of their own), else by its
    // original values in every column of the table that the result holds. Texts
    // compare exactly here, not without regard to case.
    const QSqlRecord rec = QSqlDatabase::database(m_connection, false).primaryIndex(table());
    QStringList keyFields;
    for (int i = 0; i < rec.count(); ++i) {
        const int f = fieldIndex(rec.fieldName(i));
        // If any primary key column is absent from the result or null, the key is dropped and all
        // the table's columns are used instead.
        if (f < 0 || row.at(f).isNull()) {
            keyFields.clear();
            break;
        }
        keyFields << m_fields.at(f);
    }
    const QStringList cols = keyFields.isEmpty() ? tableColumns() : keyFields;
    QStringList terms;
    int n = 0;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!cols.contains(m_fields.at(i), Qt::CaseInsensitive))
            continue;
        const QVariant v = row.at(i);
        const QString col = QLatin1Char('"') + m_fields.at(i) + QLatin1Char('"');
        if (v.isNull()) {
            terms << col + QStringLiteral(" is null");
        } else {
            // The non-null values are bound as w0, w1 and so on, in field order. Columns a = 1 and
            // b = null give "a"=:w0 collate binary and "b" is null.
            const QString p = QStringLiteral("w%1").arg(n++);
            terms << col + QStringLiteral("=:") + p + QStringLiteral(" collate binary");
            binds->insert(p, v);
        }
    }
    return terms.isEmpty() ? QStringLiteral("1") : terms.join(QStringLiteral(" and "));
}

qint64 Dataset::rowidOf(const DatasetRow &row) const
{
    QVariantMap binds;
    const QString where = whereForRow(row, &binds);
    // limit 1 takes the first match when several rows hold the same values; no match throws,
    // because the row was changed or deleted since it was read.
    const QString stmt = QStringLiteral("select rowid from \"%1\" where %2 limit 1").arg(table(), where);
    const QVariant id = Sql::scalar(QSqlDatabase::database(m_connection, false), stmt, binds);
    if (!id.isValid())
        throw SqlError(QStringLiteral("找不到要修改的记录，它可能已被修改或删除"), stmt);
    return id.toLongLong();
}

void Dataset::reread(qint64 rowid, DatasetRow *row) const
{
    // Values as the table stored them: keys and defaults the database filled
    // in, numbers in their column's type. Fields from elsewhere stay.
    QStringList fields;
    QVector<DatasetRow> rows;
    Sql::select(QSqlDatabase::database(m_connection, false),
                QStringLiteral("select * from \"%1\" where rowid=:r").arg(table()),
                {{QStringLiteral("r"), rowid}}, &fields, &rows);
    if (rows.isEmpty())
        return;
    // Fields are matched by name; fields absent from the table keep their values, and a rowid that
    // no longer exists leaves the row as it was.
    for (int i = 0; i < fields.size(); ++i) {
        const int f = fieldIndex(fields.at(i));
        if (f >= 0)
            (*row)[f] = rows.first().at(i);
    }
}

void Dataset::post()
{
    if (m_state == State::Browse)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QStringList cols = tableColumns();
    if (cols.isEmpty())
        throw SqlError(QStringLiteral("无法写入: 表不存在"), m_sql);
    QStringList names, holders, sets;
    QVariantMap binds;
    int n = 0;
    // Only changed fields that are table columns are bound, as v0, v1 and so on; changes to other
    // fields stay in memory only.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_changed.at(i) || !cols.contains(m_fields.at(i), Qt::CaseInsensitive))
            continue;
        const QString p = QStringLiteral("v%1").arg(n++);
        const QString col = QLatin1Char('"') + m_fields.at(i) + QLatin1Char('"');
        names << col;
        holders << QLatin1Char(':') + p;
        sets << col + QStringLiteral("=:") + p;
        binds.insert(p, m_editBuffer.at(i));
    }
    if (m_state == State::Insert) {
        // With nothing to write, the new row takes every default.
        const QString stmt = names.isEmpty()
            ? QStringLiteral("insert into \"%1\" default values").arg(table())
            : QStringLiteral("insert into \"%1\" (%2) values (%3)")
                  .arg(table(), names.join(QLatin1Char(',')), holders.join(QLatin1Char(',')));
        QSqlQuery q = Sql::exec(db, stmt, binds);
        const QVariant rowid = q.lastInsertId();
        q.finish();
        // If the driver gives no insert id, the buffer is kept as entered.
        if (rowid.isValid())
            reread(rowid.toLongLong(), &m_editBuffer);
        // The new row goes at the end, whatever the key order; it becomes current, and reloaded is
        // emitted.
        m_rows << m_editBuffer;
        m_state = State::Browse;
        setCurrent(m_rows.size() - 1);
        emit reloaded();
        return;
    }
    if (!sets.isEmpty()) {
        // The rowid is looked up from the row as it was, since m_rows still holds the original
        // values; overwriting m_rows first would search for the new values instead.
        const qint64 rowid = rowidOf(m_rows.at(m_current));
        binds.insert(QStringLiteral("rid"), rowid);
        Sql::exec(db, QStringLiteral("update \"%1\" set %2 where rowid=:rid").arg(table(), sets.join(QLatin1Char(','))),
                  binds)
            .finish();
        reread(rowid, &m_editBuffer);
    }
    // Even when no table column changed, the buffer replaces the row, so changes to other fields
    // persist in memory.
    m_rows[m_current] = m_editBuffer;
    m_state = State::Browse;
    emit rowChanged(m_current);
}

void Dataset::cancel()
{
    m_state = State::Browse;
    // m_changed is left as it is; the next append or edit resets it.
    m_editBuffer.clear();
}

void Dataset::deleteCurrent()
{
    // A new row not yet posted is only dropped; the row under it stays.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_current < 0 || m_current >= m_rows.size())
        return;
    // Every page is read before the removal, so later rows shift with no unread pages left.
    rows();
    const qint64 rowid = rowidOf(m_rows.at(m_current));
    Sql::exec(QSqlDatabase::database(m_connection, false),
              QStringLiteral("delete from \"%1\" where rowid=:r").arg(table()), {{QStringLiteral("r"), rowid}})
        .finish();
    m_rows.removeAt(m_current);
    m_state = State::Browse;
    // The current index stays the same unless the last row was removed; on an empty result it
    // becomes -1.
    const int row = qMin(m_current, m_rows.size() - 1);
    // -2 forces currentChanged, because a different row now sits at the same index.
    m_current = -2;
    setCurrent(row);
    emit reloaded();
}
