/*
 * Puts a caption row before each group of the rows the sort model shows, and optionally a footer
 * row after it, grouping the rows by the value of one dataset field. rebuild() works everything
 * out again from scratch: it assigns rows to groups in the order shown, orders the groups,
 * computes each group's sums and fills the entry list and its index maps in one pass. The source's
 * resets become resets here. Its row, layout and data changes become layout changes, bracketed by
 * beginLayout() and endLayout(), which carry the view's persistent indexes across through the sort
 * model's own. With no usable grouping field, every row passes through one to one.
 */
#include "platform/datagrid.h"

#include "platform/dataset.h"
#include "platform/formwait.h"
#include "platform/gridvalues.h"
#include "platform/sqlexec.h"

#include <QCollator>
#include <algorithm>
#include <numeric>
#include <vector>

using namespace GridValues;

// ---------------------------------------------------------------------------
// Group rows

GridGroupModel::GridGroupModel(GridSortFilterModel *source, DatasetModel *data, QObject *parent)
    : QAbstractTableModel(parent), m_source(source), m_data(data)
{
    // A reset upstream is a reset here, and rebuild() runs between begin and end, so no view reads
    // the old entries against the new source.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        rebuild();
        endResetModel();
    });
    // Sorting, filtering and rows coming or going re-map every row at once.
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginLayout(); });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] { endLayout(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { beginLayout(); });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endLayout(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { beginLayout(); });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endLayout(); });
    // Without grouping, rows map one to one, so the changed range is passed on as it is.
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                if (!m_active) {
                    emit dataChanged(index(topLeft.row(), topLeft.column()),
                                     index(bottomRight.row(), bottomRight.column()), roles);
                    return;
                }
                // A changed value may move its row to another group and changes the sums.
                beginLayout();
                endLayout();
                // Captions and footers carry sums, so every cell is reported as changed, not just
                // the edited one.
                if (rowCount() > 0 && columnCount() > 0)
                    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            });
    connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    rebuild();
}

// A new grouping changes every row, so it is a full reset rather than a layout change.
void GridGroupModel::setGrouping(const GridGrouping &grouping)
{
    beginResetModel();
    m_grouping = grouping;
    rebuild();
    endResetModel();
}

void GridGroupModel::beginLayout()
{
    // Calls must pair, begin before end; a second begin before the end is ignored, so the first
    // snapshot of persistent indexes is the one restored.
    if (m_inLayout)
        return;
    m_inLayout = true;
    emit layoutAboutToBeChanged();
    // Persistent indexes (the view's current row) are carried over through the
    // sort model's own, which it keeps up to date while it changes.
    m_layoutFrom = persistentIndexList();
    m_layoutSource.clear();
    for (const QModelIndex &i : qAsConst(m_layoutFrom)) {
        // This uses the entries from before the change, so it must run before rebuild(); caption
        // and footer rows get an invalid source index.
        const int s = sourceRow(i.row());
        m_layoutSource << (s >= 0 ? QPersistentModelIndex(m_source->index(s, i.column())) : QPersistentModelIndex());
    }
}

void GridGroupModel::endLayout()
{
    if (!m_inLayout)
        return;
    // The maps must be new before the carried sort model indexes are looked up in them.
    rebuild();
    QModelIndexList to;
    for (const QPersistentModelIndex &p : qAsConst(m_layoutSource)) {
        const int r = p.isValid() ? rowOfSource(p.row()) : -1;
        // A source row that disappeared maps to an invalid index, which drops that persistent
        // index in the view.
        to << (r >= 0 ? index(r, p.column()) : QModelIndex());
    }
    changePersistentIndexList(m_layoutFrom, to);
    m_layoutFrom.clear();
    m_layoutSource.clear();
    m_inLayout = false;
    emit layoutChanged();
}

// Every map is cleared first, so an inactive model keeps no stale entries and the row methods fall
// back to their one-to-one paths.
void GridGroupModel::rebuild()
{
    m_groups.clear();
    m_entries.clear();
    m_rowOfSource.clear();
    m_positionOfRow.clear();
    m_rowOfPosition.clear();
    const Dataset *ds = m_data->dataset();
    const int field = ds && !m_grouping.field.isEmpty() ? ds->fieldIndex(m_grouping.field) : -1;
    // Grouping is active only with a dataset, a non-empty field name that the dataset knows, and
    // at least one column.
    m_active = field >= 0 && m_source->columnCount() > 0;
    if (!m_active)
        return;

    // The shown rows into groups, in the order shown. Neighbouring rows
    // mostly share their value (one document, one kind), so the row before's
    // group is tried first.
    const int rows = m_source->rowCount();
    QHash<QString, int> groupOfKey;
    // Group numbers here are in the order groups are first met; they are reordered further down.
    std::vector<int> rowGroup(size_t(rows), -1);  // per sort model row, its group
    std::vector<int> groupSize;
    // Per sort model row, its dataset row; -1 when it maps to none.
    std::vector<int> datasetRowOf(size_t(rows), -1);
    // A listing read by keys brought each row's group and the groups' sums
    // along: no row is read for them.
    const Dataset::KeyedGroups *keyed = ds->keyedGroups(m_grouping.field);
    // Without keyed groups, every row is needed in memory, and reading them may fail with
    // SqlError.
    const QVector<DatasetRow> *all = nullptr;
    if (!keyed) {
        try {
            all = &ds->rows();  // groups need every row
        } catch (const SqlError &) {
            m_active = false;  // the grid told the operator when its rows failed
            return;
        }
    }
    QVector<QVector<int>> keyedOf;  // per group, the key statement's groups in it
    // Per key group, the group it fell into, or -1 until it is first met.
    QVector<int> groupOfKeyed(keyed ? keyed->values.size() : 0, -1);
    int lastGroup = -1;
    int lastKeyed = -1;
    QVariant lastValue;
    // Unsorted (or sorted by the key statement) and unfiltered, the sort
    // model's rows are the dataset's.
    const bool inOrder = m_source->keepsSourceOrder();
    for (int r = 0; r < rows; ++r) {
        // In dataset order row r is dataset row r, which saves one mapToSource per row.
        const int d = inOrder ? r : m_source->mapToSource(m_source->index(r, 0)).row();
        datasetRowOf[size_t(r)] = d;
        const int k = keyed && d >= 0 ? keyed->ofRow.at(d) : -1;
        // Fast path: the same key group as the row before, including consecutive rows without one,
        // joins that row's group without building a key.
        if (keyed && k == lastKeyed && lastGroup >= 0) {
            rowGroup[size_t(r)] = lastGroup;
            ++groupSize[size_t(lastGroup)];
            continue;
        }
        // A group of the key statement met before: its group is known (rows
        // sorted by another column change group from one row to the next).
        if (k >= 0 && groupOfKeyed.at(k) >= 0) {
            lastGroup = groupOfKeyed.at(k);
            lastKeyed = k;
            rowGroup[size_t(r)] = lastGroup;
            ++groupSize[size_t(lastGroup)];
            continue;
        }
        // Rows shorter than the field index, and unmapped rows, group under a null value.
        const QVariant value = keyed ? (k >= 0 ? keyed->values.at(k) : QVariant())
                                     : (d >= 0 && field < all->at(d).size() ? all->at(d).at(field) : QVariant());
        // The type check keeps 1 (int) and 1.0 (double) off this path; they still meet in one
        // group through the key below.
        if (!keyed && lastGroup >= 0 && value.userType() == lastValue.userType() && value.isNull() == lastValue.isNull() &&
            value == lastValue) {
            rowGroup[size_t(r)] = lastGroup;
            ++groupSize[size_t(lastGroup)];
            continue;
        }
        // The leading digit keeps null, numbers and texts apart, so the number 1 and the text "1"
        // never share a group. Numbers are keyed by value to 17 significant digits, so int 2 and
        // double 2.0 both give "12". Texts are case folded, so "Abc" and "abc" share a group whose
        // value is the first one met.
        QString key;
        if (value.isNull())
            key = QStringLiteral("0");
        else if (isNumeric(value))
            key = QLatin1Char('1') + QString::number(value.toDouble(), 'g', 17);
        else
            key = QLatin1Char('2') + value.toString().toCaseFolded();
        auto it = groupOfKey.find(key);
        if (it == groupOfKey.end()) {
            // A new group gets the next first-met index, with its sum bookkeeping slots added in
            // step.
            it = groupOfKey.insert(key, m_groups.size());
            Group g;
            g.value = value;
            m_groups << g;
            groupSize.push_back(0);
            keyedOf << QVector<int>();
        }
        rowGroup[size_t(r)] = it.value();
        ++groupSize[size_t(it.value())];
        lastGroup = it.value();
        lastValue = value;
        lastKeyed = k;
        // Several key groups can fold into one group (for example texts differing only in case);
        // keyedOf collects them all for the sums.
        if (k >= 0 && groupOfKeyed.at(k) < 0) {
            groupOfKeyed[k] = lastGroup;
            keyedOf[lastGroup] << k;
        }
    }

    // Groups by their value: NULL, numbers, then texts as a Chinese reader
    // orders them (pinyin).
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    // Texts compare case-insensitively; stable_sort leaves groups that compare equal in their
    // first-met order, and null comes first because its kind is 0.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QVector<int> order(m_groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QVariant &x = m_groups.at(a).value, &y = m_groups.at(b).value;
        const int kx = x.isNull() ? 0 : (isNumeric(x) ? 1 : 2), ky = y.isNull() ? 0 : (isNumeric(y) ? 1 : 2);
        if (kx != ky)
            return kx < ky;
        if (kx == 1)
            return x.toDouble() < y.toDouble();
        if (kx == 2)
            return collator.compare(x.toString(), y.toString()) < 0;
        return false;
    });

    // The rows of each group in the order shown: the rows counted out by group.
    std::vector<int> firstOfGroup(size_t(m_groups.size()) + 1, 0);
    for (size_t g = 0; g < size_t(m_groups.size()); ++g)
        firstOfGroup[g + 1] = firstOfGroup[g] + groupSize[g];
    std::vector<int> byGroup(static_cast<size_t>(rows));
    {
        std::vector<int> next = firstOfGroup;
        for (int r = 0; r < rows; ++r)
            byGroup[size_t(next[size_t(rowGroup[size_t(r)])]++)] = r;
    }

    QVector<Group> sorted;
    sorted.reserve(order.size());
    // Every entry in its place at once: a million rows are not appended one by one.
    const int rowsPerGroup = m_grouping.footer ? 2 : 1;
    m_rowOfSource = QVector<int>(rows, -1);
    m_entries.resize(rows + rowsPerGroup * order.size());
    // Position numbers count data rows only; caption and footer entries get -1.
    m_positionOfRow.resize(m_entries.size());
    m_rowOfPosition.resize(rows);
    Entry *const entries = m_entries.data();
    int *const positionOfRow = m_positionOfRow.data();
    int *const rowOfPosition = m_rowOfPosition.data();
    int *const rowOfSource = m_rowOfSource.data();
    int entry = 0, position = 0;
    for (int g = 0; g < order.size(); ++g) {
        // Here g is the group's place after sorting, the number stored in Entry::group, while
        // order.at(g) is its first-met index into groupSize, firstOfGroup and keyedOf.
        Group group = m_groups.at(order.at(g));
        const int *const groupFirst = byGroup.data() + firstOfGroup[size_t(order.at(g))];
        const int groupRows = groupSize[size_t(order.at(g))];
        QVector<int> datasetRows;
        // The group's dataset rows are listed lazily, only when a sum must read rows, and at most
        // once per group.
        auto rowsInGroup = [&]() -> const QVector<int> & {
            if (datasetRows.isEmpty()) {
                datasetRows.reserve(groupRows);
                for (int i = 0; i < groupRows; ++i)
                    datasetRows << datasetRowOf[size_t(groupFirst[i])];
            }
            return datasetRows;
        };
        QStringList shownSums;
        for (const FooterItem &item : qAsConst(m_grouping.sums)) {
            // An item without a field sums the field named by its column; the keyed sum fields are
            // matched case-insensitively, and the last match wins.
            const QString f = item.field.isEmpty() ? item.column : item.field;
            int column = -1;
            for (int c = 0; keyed && c < keyed->sumFields.size(); ++c)
                if (keyed->sumFields.at(c).compare(f, Qt::CaseInsensitive) == 0)
                    column = c;
            QVariant sum;
            if (item.kind == SummaryKind::Count) {
                // Count is the group's shown rows and reads nothing.
                sum = groupRows;
            } else if (column >= 0 && !m_source->hasRowFilter()
                       && (item.kind == SummaryKind::Sum || item.kind == SummaryKind::Average)) {
                long double total = 0;
                qint64 count = 0;
                const int n = keyed->sumFields.size();
                for (int k : keyedOf.at(order.at(g))) {
                    total += keyed->sums.at(k * n + column);
                    count += keyed->counts.at(k * n + column);
                }
                if (count > 0)
                    sum = item.kind == SummaryKind::Sum ? double(total) : double(total / count);
            } else {
                try {
                    // On a read failure the sum stays null and its text is whatever GridFormat
                    // gives for null.
                    sum = summaryOf(item.kind, ds, f.isEmpty() ? -1 : ds->fieldIndex(f), rowsInGroup());
                } catch (const SqlError &) {
                    // Rows that could not be read: the model has told the operator.
                }
            }
            // There is one sum and one text per item, in item order even when empty, so item
            // numbers stay valid in groupSumText and groupSumValue.
            group.sums << sum;
            group.sumTexts << GridFormat::text(sum, item.format);
            if (!group.sumTexts.last().isEmpty())
                shownSums << group.sumTexts.last();
        }
        // Only the non-empty sum texts are added, in parentheses and joined by commas, after the
        // caption and the formatted group value.
        group.text = m_grouping.caption + QStringLiteral(" : ") + GridFormat::text(group.value, QString());
        if (!shownSums.isEmpty())
            group.text += QStringLiteral(" (") + shownSums.join(QStringLiteral(", ")) + QLatin1Char(')');
        group.header = entry;
        entries[entry] = Entry{GroupHeaderRow, -1, g};
        positionOfRow[entry++] = -1;
        for (int i = 0; i < groupRows; ++i) {
            const int r = groupFirst[i];
            // rowOfSource and rowOfPosition point to this entry, and positionOfRow points back, so
            // the maps stay inverse to each other.
            rowOfSource[r] = entry;
            rowOfPosition[position] = entry;
            positionOfRow[entry] = position++;
            entries[entry++] = Entry{DataRow, r, g};
        }
        if (m_grouping.footer) {
            entries[entry] = Entry{GroupFooterRow, -1, g};
            positionOfRow[entry++] = -1;
        }
        sorted << group;
    }
    // From here on, group numbers are in display order.
    m_groups = sorted;
}

int GridGroupModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Without grouping, the row count is the source's, with no extra rows.
    return m_active ? m_entries.size() : m_source->rowCount();
}

int GridGroupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_source->columnCount();
}

GridGroupModel::RowKind GridGroupModel::rowKind(int row) const
{
    // Out of range, or without grouping, a row counts as a data row.
    return m_active && row >= 0 && row < m_entries.size() ? m_entries.at(row).kind : DataRow;
}

int GridGroupModel::sourceRow(int row) const
{
    if (!m_active)
        return row >= 0 && row < m_source->rowCount() ? row : -1;
    // Caption and footer rows have source -1.
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).source : -1;
}

int GridGroupModel::rowOfSource(int sourceRow) const
{
    if (!m_active)
        return sourceRow >= 0 && sourceRow < m_source->rowCount() ? sourceRow : -1;
    // Rows filtered out, or out of range, give -1.
    return sourceRow >= 0 && sourceRow < m_rowOfSource.size() ? m_rowOfSource.at(sourceRow) : -1;
}

int GridGroupModel::position(int row) const
{
    if (!m_active)
        return sourceRow(row);
    // Position is a row's index among data rows only. For example, grid row 1, the first row under
    // the first caption, is position 0, and captions are -1.
    return row >= 0 && row < m_positionOfRow.size() ? m_positionOfRow.at(row) : -1;
}

int GridGroupModel::rowOfPosition(int position) const
{
    if (!m_active)
        return rowOfSource(position);
    // This is the inverse of position(): the nth data row's grid row.
    return position >= 0 && position < m_rowOfPosition.size() ? m_rowOfPosition.at(position) : -1;
}

int GridGroupModel::sourceRowOfPosition(int position) const
{
    // -1 passes through both lookups, because sourceRow() rejects negative rows.
    return sourceRow(rowOfPosition(position));
}

int GridGroupModel::positionOfSource(int sourceRow) const
{
    return position(rowOfSource(sourceRow));
}

int GridGroupModel::groupOfRow(int row) const
{
    return m_active && row >= 0 && row < m_entries.size() ? m_entries.at(row).group : -1;
}

QVariant GridGroupModel::groupValue(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group).value : QVariant();
}

QString GridGroupModel::groupText(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group).text : QString();
}

QString GridGroupModel::groupSumText(int group, int item) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group).sumTexts.value(item) : QString();
}

QVariant GridGroupModel::groupSumValue(int group, int item) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group).sums.value(item) : QVariant();
}

QString GridGroupModel::footerCellText(int group, int column) const
{
    // The grid column is matched through the dataset model's column field, case-insensitively
    // against each item's column. The first match wins, and items named only by field never show
    // in a footer.
    if (column < 0 || column >= m_data->columnCount())
        return QString();
    const QString field = m_data->column(column).field;
    for (int i = 0; i < m_grouping.sums.size(); ++i) {
        const QString &c = m_grouping.sums.at(i).column;
        if (!c.isEmpty() && c.compare(field, Qt::CaseInsensitive) == 0)
            return groupSumText(group, i);
    }
    return QString();
}

QVariant GridGroupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int row = index.row();
    if (!m_active) {
        if (role == RowKindRole)
            return int(DataRow);
        if (role == GroupRole)
            return -1;
        return m_source->index(row, index.column()).data(role);
    }
    const Entry &e = m_entries.at(row);
    // The kind and group roles are answered for every row, so a delegate or exporter can tell rows
    // apart without another lookup.
    if (role == RowKindRole)
        return int(e.kind);
    if (role == GroupRole)
        return e.group;
    switch (e.kind) {
    case DataRow:
        return m_source->index(e.source, index.column()).data(role);
    case GroupHeaderRow:
        // A caption row gives the same text in every column; alignment is left for captions and
        // right for footers.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return groupText(e.group);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant();
    case GroupFooterRow:
        if (role == Qt::DisplayRole)
            return footerCellText(e.group, index.column());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    return QVariant();
}

QVariant GridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    return m_source->headerData(section, orientation, role);
}

Qt::ItemFlags GridGroupModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int s = sourceRow(index.row());
    // Caption and footer rows get no flags, so they can be neither selected nor edited.
    return s >= 0 ? m_source->flags(m_source->index(s, index.column())) : Qt::NoItemFlags;
}

bool GridGroupModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const int s = sourceRow(index.row());
    // Only data rows write through, into the sort model's row.
    return s >= 0 && m_source->setData(m_source->index(s, index.column()), value, role);
}

void GridGroupModel::sort(int column, Qt::SortOrder order)
{
    Dataset *ds = m_data->dataset();
    const int field = column >= 0 ? m_data->datasetFieldOf(column) : -1;
    // The shown sort is kept before anything changes, so a refused sort can put it back.
    const int shownColumn = m_source->shownSortColumn();
    const Qt::SortOrder shownOrder = m_source->shownSortOrder();
    // The dataset already holds its keys in this order, so the sort model only records the sort
    // and moves no row.
    if (ds && field >= 0 && ds->keysOrderedBy(ds->fieldNames().at(field), order)) {
        m_source->sort(column, order);  // the keys came in this order: nothing moves
        return;
    }
    if (ds && field >= 0 && !m_source->hasRowFilter() && ds->ordersKeys()) {
        // A listing read by keys reads its keys again in the sort's order and
        // goes on reading its rows page by page; first the rows go back to
        // the dataset's order, so that nothing is sorted in memory meanwhile.
        m_source->sort(-1);
        // Ordered means the keys were read again in this order; NotByKeys falls through to an
        // in-memory sort.
        switch (OrderKeys(ds, ds->fieldNames().at(field), order)) {
        case KeyOrder::Ordered:
            m_source->sort(column, order);  // in order already: nothing moves
            return;
        case KeyOrder::Refused:
            m_source->sort(shownColumn, shownOrder);
            emit sortRefused();
            return;
        case KeyOrder::NotByKeys:
            break;
        }
    }
    // A sort reads every row: a listing read by keys reads the rest first.
    if (column >= 0 && !FetchAllRows(ds)) {
        m_source->sort(shownColumn, shownOrder);
        emit sortRefused();
        return;
    }
    m_source->sort(column, order);
}
