/*
 * Feeds a grid through a chain of models. DatasetModel shows a Dataset's rows, read lazily through
 * valueAt, under given columns or one per field, and formats each cell by its column; it edits by
 * moving to the row, editing, setting the value and posting. GridSortFilterModel sorts over it by
 * raw value, using cached ValueOrder keys, and filters rows through a callback. When the dataset
 * already delivers its rows in the order asked for, it skips sorting and remembers that order
 * across reloads. GridExportModel shows the grid's group model with only its visible columns, in
 * visual order, for export.
 */
#include "platform/datagrid.h"
#include <QBrush>

#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"
#include "platform/gridvalues.h"
#include "platform/valueorder.h"

#include <QCollator>
#include <QTimer>
#include <QTableView>
#include <algorithm>

using namespace GridValues;

// ---------------------------------------------------------------------------
// DatasetModel

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DatasetModel::setDataset(Dataset *dataset)
{
    beginResetModel();
    // The old dataset's connections are dropped first, so its signals no longer reach this model.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (m_dataset) {
        connect(m_dataset, &Dataset::reloaded, this, &DatasetModel::onReloaded);
        connect(m_dataset, &Dataset::rowChanged, this, &DatasetModel::onRowChanged);
        // If the dataset is destroyed, the model lets go of it through the same reset path.
        connect(m_dataset, &QObject::destroyed, this, [this] { setDataset(nullptr); });
    }
    mapFields();
    endResetModel();
}

void DatasetModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // Given columns are marked as not generated, so a reload keeps them and only looks their
    // fields up again.
    m_ownColumns = false;
    mapFields();
    endResetModel();
}

void DatasetModel::mapFields()
{
    // Generated columns are made again on each call, so a reload with other fields gets matching
    // columns.
    if (m_columns.isEmpty() || m_ownColumns) {
        // No columns given: one per field of the result, as stored.
        m_columns.clear();
        m_ownColumns = true;
        if (m_dataset)
            for (const QString &f : m_dataset->fieldNames()) {
                GridColumn c;
                c.caption = f;
                c.field = f;
                m_columns << c;
            }
    }
    m_fieldOfColumn.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        m_fieldOfColumn[i] = m_dataset ? m_dataset->fieldIndex(m_columns.at(i).field) : -1;
    // The row count is cached, so rowCount() stays fixed between resets even if the dataset's
    // count changes.
    m_rowCount = m_dataset ? m_dataset->recordCount() : 0;
}

void DatasetModel::onReloaded()
{
    // A new result may report its read failure once again.
    m_failureShown = false;
    beginResetModel();
    mapFields();
    endResetModel();
}

void DatasetModel::onRowChanged(int row)
{
    if (row < 0 || row >= m_rowCount || m_columns.isEmpty())
        return;
    // Every cell of the row is reported, since any field may have changed.
    emit dataChanged(index(row, 0), index(row, m_columns.size() - 1));
}

int DatasetModel::columnOfField(const QString &field) const
{
    // Fields are matched case-insensitively; the first match wins, and -1 means none.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DatasetModel::datasetFieldOf(int column) const
{
    return column >= 0 && column < m_fieldOfColumn.size() ? m_fieldOfColumn.at(column) : -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QModelIndex DatasetModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= m_rowCount || column >= m_columns.size())
        return QModelIndex();
    return createIndex(row, column);
}

QVariant DatasetModel::rawValue(int row, int column) const
{
    const int f = datasetFieldOf(column);
    // The live record count is checked as well, since it can differ from the cached one.
    if (!m_dataset || f < 0 || row < 0 || row >= m_dataset->recordCount())
        return QVariant();
    try {
        return m_dataset->valueAt(row, f);  // a listing read by keys reads the row's page here
    } catch (const SqlError &e) {
        // Painting goes on with empty cells; the operator hears of it once
        // per result, after the paint.
        if (!m_failureShown) {
            // The flag keeps a failing page from opening one dialog per cell. singleShot(0) opens
            // the dialog after the current paint, so no modal loop runs inside painting.
            m_failureShown = true;
            const QString text = FailureText::message(QStringLiteral("读取记录失败"), e);
            QTimer::singleShot(0, this, [text] {
                Dialogs::message(nullptr, text, Dialogs::applicationTitle(), Dialogs::Icon::Critical);
            });
        }
        return QVariant();
    }
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return QVariant();
    const GridColumn &c = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A check box column shows no text; its state comes from the value's truth in
        // CheckStateRole.
        if (c.checkBox)
            return QVariant();
        return GridFormat::text(rawValue(index.row(), index.column()), c.format);
    case Qt::EditRole:
    case RawValueRole:
        return rawValue(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!c.checkBox)
            return QVariant();
        return rawValue(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        // Alignment falls back in this order: the column's own, centred for check boxes, right for
        // numbers not formatted as dates, and left for everything else.
        if (c.alignment)
            return int(c.alignment);
        if (c.checkBox)
            return int(Qt::AlignCenter);
        const QVariant v = rawValue(index.row(), index.column());
        const bool number = isNumeric(v) && !GridFormat::isDateFormat(c.format);
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::ToolTipRole:
        // Only memo columns give a tool tip, with the full text.
        return c.memo ? rawValue(index.row(), index.column()).toString() : QVariant();
    case Qt::BackgroundRole:
        return c.background.isValid() ? QVariant(QBrush(c.background)) : QVariant();
    case Qt::ForegroundRole:
        return c.foreground.isValid() ? QVariant(QBrush(c.foreground)) : QVariant();
    case FieldRole:
        return c.field;
    case FormatRole:
        return c.format;
    case MemoRole:
        return c.memo;
    case CheckBoxRole:
        return c.checkBox;
    default:
        return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_columns.at(section).caption;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case FieldRole:
        return m_columns.at(section).field;
    case FormatRole:
        return m_columns.at(section).format;
    default:
        return QVariant();
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell is editable only when the model is editable, the column is not read-only, memo or
    // check box, and it maps to a dataset field.
    if (m_editable && index.column() < m_columns.size() && !m_columns.at(index.column()).readOnly
        && !m_columns.at(index.column()).memo && !m_columns.at(index.column()).checkBox
        && datasetFieldOf(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !m_dataset || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QVariant before = rawValue(index.row(), index.column());
    // An emptied cell stores NULL, as an empty number box would.
    const QVariant stored = value.type() == QVariant::String && value.toString().isEmpty() ? QVariant() : value;
    if (stored == before || (stored.isNull() && before.isNull()))
        return true;
    try {
        // The write needs this order: move to the row, enter edit, set the field, post.
        m_dataset->moveTo(index.row());
        m_dataset->edit();
        m_dataset->setValue(m_columns.at(index.column()).field, stored);
        m_dataset->post();
    } catch (const SqlError &e) {
        // A failed post is cancelled, so the dataset is not left in edit, and the edit is refused.
        m_dataset->cancel();
        Dialogs::message(nullptr, FailureText::message(QStringLiteral("保存失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Sorting and filtering

GridSortFilterModel::GridSortFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Sorting uses raw values, so numbers and dates order by value rather than by their formatted
    // text.
    setSortRole(DatasetModel::RawValueRole);
}

void GridSortFilterModel::setRowFilter(Filter filter)
{
    // The filter gets source rows; an empty filter accepts every row.
    m_filter = std::move(filter);
    // A full re-map (one layout change) instead of one signal per removed range.
    invalidate();
}

void GridSortFilterModel::setSourceModel(QAbstractItemModel *model)
{
    // Connected before the base class connects, so that the cached keys are
    // dropped before the proxy sorts the changed rows again.
    if (model) {
        // Every change to the source's rows or columns forgets the cached sort keys and the
        // in-order judgement of lessThan().
        auto drop = [this] {
            m_keys.clear();
            m_keyColumn = -1;
            m_inOrderColumn = -1;
        };
        connect(model, &QAbstractItemModel::modelReset, this, drop);
        connect(model, &QAbstractItemModel::dataChanged, this, drop);
        connect(model, &QAbstractItemModel::layoutChanged, this, drop);
        connect(model, &QAbstractItemModel::rowsInserted, this, drop);
        connect(model, &QAbstractItemModel::rowsRemoved, this, drop);
        connect(model, &QAbstractItemModel::columnsInserted, this, drop);
        connect(model, &QAbstractItemModel::columnsRemoved, this, drop);
    }
    QSortFilterProxyModel::setSourceModel(model);
    // After the base class has taken the reload: rows that no longer come in
    // the order shown are sorted here (an empty dataset keeps the order).
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            // After a reload, a remembered key order that the rows no longer follow turns into an
            // in-memory sort; the column is cleared first, and the base sort is called so the
            // check is not run again.
            if (m_keyOrderColumn < 0 || sourceModel()->rowCount() == 0 || sourceOrderedBy(m_keyOrderColumn, m_keyOrder))
                return;
            const int column = m_keyOrderColumn;
            m_keyOrderColumn = -1;
            QSortFilterProxyModel::sort(column, m_keyOrder);
        });
}

bool GridSortFilterModel::sourceOrderedBy(int column, Qt::SortOrder order) const
{
    auto *m = qobject_cast<DatasetModel *>(sourceModel());
    const int field = m && column >= 0 ? m->datasetFieldOf(column) : -1;
    const Dataset *ds = m ? m->dataset() : nullptr;
    // This is true only when the column maps to a dataset field and the dataset holds its keys in
    // that order.
    return ds && field >= 0 && ds->keysOrderedBy(ds->fieldNames().at(field), order);
}

void GridSortFilterModel::sort(int column, Qt::SortOrder order)
{
    // A listing emptied before it reads its keys again in this order (a
    // "查询" while sorted) keeps showing them as they come.
    const bool emptiedInOrder = column == m_keyOrderColumn && order == m_keyOrder && sourceModel()
                                && sourceModel()->rowCount() == 0;
    // The asked sort is recorded in m_keyOrderColumn, while the proxy itself stays unsorted (-1),
    // showing rows as they come.
    if (column >= 0 && (emptiedInOrder || sourceOrderedBy(column, order))) {
        m_keyOrderColumn = column;
        m_keyOrder = order;
        QSortFilterProxyModel::sort(-1, Qt::AscendingOrder);  // as they come; nothing when so already
        return;
    }
    m_keyOrderColumn = -1;
    QSortFilterProxyModel::sort(column, order);
}

bool GridSortFilterModel::keepsSourceOrder() const
{
    // A filter drops rows, so row numbers then no longer equal dataset rows.
    if (m_filter)
        return false;
    return sortColumn() < 0 || sourceOrderedBy(sortColumn(), sortOrder());
}

const ValueOrder::Key &GridSortFilterModel::sortKey(int row, int column) const
{
    QAbstractItemModel *source = sourceModel();
    const int rows = source->rowCount();
    // Keys for a whole column are built once and rebuilt when the column or the row count changes,
    // so each row is read once per sort rather than once per comparison.
    if (column != m_keyColumn || m_keys.size() != rows) {
        auto *m = qobject_cast<DatasetModel *>(source);
        m_keys = QVector<ValueOrder::Key>(rows);
        for (int r = 0; r < rows; ++r)
            m_keys[r] = ValueOrder::keyOf(m ? m->rawValue(r, column) : source->index(r, column).data(sortRole()));
        m_keyColumn = column;
    }
    return m_keys.at(row);
}

bool GridSortFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Rows that came in the order asked for (a listing that read its keys
    // so) are all equal here: the stable sort leaves them as they are, and
    // no row is read for it.
    // Judged once per sort: every change of the source's rows forgets it.
    if (m_inOrderColumn != left.column() || m_inOrderOrder != sortOrder()) {
        m_inOrderColumn = left.column();
        m_inOrderOrder = sortOrder();
        m_inOrder = left.column() == sortColumn() && keepsSourceOrder();
    }
    if (m_inOrder)
        return false;
    // NULL first, then numbers by value, then texts as texts.
    return ValueOrder::less(sortKey(left.row(), left.column()), sortKey(right.row(), right.column()));
}

bool GridSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return !m_filter || m_filter(sourceRow);
}

// ---------------------------------------------------------------------------
// Export model

GridExportModel::GridExportModel(DataGrid *grid) : QAbstractTableModel(grid), m_grid(grid)
{
    GridGroupModel *proxy = grid->groupModel();
    // Every structural change of the group model resets this model, so the visible column list is
    // read again with it.
    auto reset = [this] { refresh(); };
    connect(proxy, &QAbstractItemModel::modelReset, this, reset);
    connect(proxy, &QAbstractItemModel::layoutChanged, this, reset);
    connect(proxy, &QAbstractItemModel::rowsInserted, this, reset);
    connect(proxy, &QAbstractItemModel::rowsRemoved, this, reset);
    connect(proxy, &QAbstractItemModel::dataChanged, this, [this] {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    refresh();
}

void GridExportModel::refresh()
{
    beginResetModel();
    m_columns.clear();
    QHeaderView *h = m_grid->view()->horizontalHeader();
    const int n = m_grid->sourceModel()->columnCount();
    for (int visual = 0; visual < n; ++visual) {
        // Columns are taken in visual order, skipping hidden sections, and mapped back to logical
        // columns.
        const int logical = h->logicalIndex(visual);
        if (logical >= 0 && !h->isSectionHidden(logical))
            m_columns << logical;
    }
    endResetModel();
}

int GridExportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid->groupModel()->rowCount();
}

int GridExportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant GridExportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return QVariant();
    GridGroupModel *rows = m_grid->groupModel();
    // A group row is written once, in the first column.
    if (rows->rowKind(index.row()) == GridGroupModel::GroupHeaderRow && index.column() > 0)
        return role == GridGroupModel::RowKindRole ? QVariant(int(GridGroupModel::GroupHeaderRow)) : QVariant();
    return rows->index(index.row(), m_columns.at(index.column())).data(role);
}

QVariant GridExportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    // Headers come from the grid's source model under the logical column.
    return m_grid->sourceModel()->headerData(m_columns.at(section), orientation, role);
}
