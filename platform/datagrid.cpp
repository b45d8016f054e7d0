#include "platform/datagrid.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "platform/inifile.h"

#include <QAbstractButton>
#include <QAction>
#include <QCollator>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

// ---------------------------------------------------------------------------
// Formats

namespace {

bool isNumeric(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

// Orders NULL first, numbers by value, everything else by its text.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isNumeric(a) && isNumeric(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

// A footer or group sum over some dataset rows: NULL values are skipped; no
// value at all gives an invalid result (a count gives the number of rows).
QVariant summaryOf(SummaryKind kind, const Dataset *ds, int field, const QVector<int> &rows)
{
    if (kind == SummaryKind::Count)
        return rows.size();
    if (!ds || field < 0 || rows.isEmpty() || kind == SummaryKind::None)
        return QVariant();
    const QVector<DatasetRow> &data = ds->rows();
    long double sum = 0;
    int count = 0;
    QVariant best;
    for (int r : rows) {
        const DatasetRow &row = data.at(r);
        if (field >= row.size())
            continue;
        const QVariant &v = row.at(field);
        if (v.isNull())
            continue;
        ++count;
        if (kind == SummaryKind::Sum || kind == SummaryKind::Average) {
            sum += v.toDouble();
        } else if (!best.isValid()) {
            best = v;
        } else {
            const int cmp = compareValues(v, best);
            if ((kind == SummaryKind::Min && cmp < 0) || (kind == SummaryKind::Max && cmp > 0))
                best = v;
        }
    }
    if (kind == SummaryKind::Sum)
        return count > 0 ? QVariant(double(sum)) : QVariant();
    if (kind == SummaryKind::Average)
        return count > 0 ? QVariant(double(sum / count)) : QVariant();
    return best;
}

} // namespace

namespace GridFormat {

bool isDateFormat(const QString &format)
{
    for (const QChar c : format) {
        const char l = c.toLower().toLatin1();
        if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 'n' || l == 's')
            return true;
    }
    return false;
}

namespace {

// Splits a number format at the ";" that are not inside quotes.
QStringList sectionsOf(const QString &format)
{
    QStringList out;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    out << current;
    return out;
}

// One number through one section of a format: the literal text around the
// digit placeholders is kept as written ("记录:0", "0.00%": the value already
// is a percentage, so it is not scaled).
QString numberText(double number, const QString &format)
{
    int first = -1, last = -1;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return format + DisplayFormat::number(number, QString());
    const QString core = format.mid(first, last - first + 1);
    return format.left(first) + DisplayFormat::number(number, core) + format.mid(last + 1);
}

int decimalsOf(const QString &format)
{
    const int dot = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < format.size() && (format.at(i) == '0' || format.at(i) == '#'); ++i)
            ++decimals;
    return decimals;
}

} // namespace

QString text(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (format.isEmpty()) {
        if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float)
            return DisplayFormat::number(value.toDouble(), QString());
        return value.toString();
    }
    if (isDateFormat(format)) {
        QDateTime moment;
        if (value.userType() == QMetaType::QDateTime)
            moment = value.toDateTime();
        else if (value.userType() == QMetaType::QDate)
            moment = QDateTime(value.toDate(), QTime(0, 0));
        else
            moment = DateText::parse(value.toString());
        return moment.isValid() ? DisplayFormat::dateTime(moment, format) : value.toString();
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    const QStringList sections = sectionsOf(format);
    if (sections.size() == 1)
        return numberText(number, format);
    // positive;negative;zero. Zero is judged after rounding to the first
    // section's decimals; the negative section writes the value without its
    // sign; a section without digit placeholders is only its text.
    auto through = [](double v, const QString &section) {
        const bool digits = section.contains(QLatin1Char('0')) || section.contains(QLatin1Char('#'));
        return digits ? numberText(v, section) : section;
    };
    const QString &positive = sections.at(0);
    if (RoundToDecimals(std::fabs(number), decimalsOf(positive)) == 0) {
        const QString zero = sections.value(2);
        return through(0, zero.isEmpty() ? positive : zero);
    }
    if (number < 0 && !sections.at(1).isEmpty())
        return through(-number, sections.at(1));
    return through(number, positive);
}

} // namespace GridFormat

// ---------------------------------------------------------------------------
// DatasetModel

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DatasetModel::setDataset(Dataset *dataset)
{
    beginResetModel();
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (m_dataset) {
        connect(m_dataset, &Dataset::reloaded, this, &DatasetModel::onReloaded);
        connect(m_dataset, &Dataset::rowChanged, this, &DatasetModel::onRowChanged);
        connect(m_dataset, &QObject::destroyed, this, [this] { setDataset(nullptr); });
    }
    mapFields();
    endResetModel();
}

void DatasetModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_ownColumns = false;
    mapFields();
    endResetModel();
}

void DatasetModel::mapFields()
{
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
    m_rowCount = m_dataset ? m_dataset->recordCount() : 0;
}

void DatasetModel::onReloaded()
{
    beginResetModel();
    mapFields();
    endResetModel();
}

void DatasetModel::onRowChanged(int row)
{
    if (row < 0 || row >= m_rowCount || m_columns.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, m_columns.size() - 1));
}

int DatasetModel::columnOfField(const QString &field) const
{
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

QVariant DatasetModel::rawValue(int row, int column) const
{
    const int f = datasetFieldOf(column);
    if (!m_dataset || f < 0 || row < 0 || row >= m_dataset->recordCount())
        return QVariant();
    const DatasetRow &r = m_dataset->rows().at(row);
    return f < r.size() ? r.at(f) : QVariant();
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return QVariant();
    const GridColumn &c = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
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
        if (c.alignment)
            return int(c.alignment);
        if (c.checkBox)
            return int(Qt::AlignCenter);
        const QVariant v = rawValue(index.row(), index.column());
        const bool number = isNumeric(v) && !GridFormat::isDateFormat(c.format);
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::ToolTipRole:
        return c.memo ? rawValue(index.row(), index.column()).toString() : QVariant();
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
    if (m_editable && index.column() < m_columns.size() && !m_columns.at(index.column()).memo
        && !m_columns.at(index.column()).checkBox && datasetFieldOf(index.column()) >= 0)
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
        m_dataset->moveTo(index.row());
        m_dataset->edit();
        m_dataset->setValue(m_columns.at(index.column()).field, stored);
        m_dataset->post();
    } catch (const SqlError &e) {
        m_dataset->cancel();
        Dialogs::message(nullptr, QStringLiteral("保存失败\n") + e.message(), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Sorting and filtering

GridSortFilterModel::GridSortFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(DatasetModel::RawValueRole);
}

void GridSortFilterModel::setRowFilter(Filter filter)
{
    m_filter = std::move(filter);
    // A full re-map (one layout change) instead of one signal per removed range.
    invalidate();
}

void GridSortFilterModel::setSourceModel(QAbstractItemModel *model)
{
    // Connected before the base class connects, so that the cached keys are
    // dropped before the proxy sorts the changed rows again.
    if (model) {
        auto drop = [this] {
            m_keys.clear();
            m_keyColumn = -1;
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
}

const GridSortFilterModel::SortKey &GridSortFilterModel::sortKey(int row, int column) const
{
    QAbstractItemModel *source = sourceModel();
    const int rows = source->rowCount();
    if (column != m_keyColumn || m_keys.size() != rows) {
        auto *m = qobject_cast<DatasetModel *>(source);
        m_keys = QVector<SortKey>(rows);
        for (int r = 0; r < rows; ++r) {
            const QVariant v = m ? m->rawValue(r, column) : source->index(r, column).data(sortRole());
            SortKey &k = m_keys[r];
            if (v.isNull()) {
                k.kind = 0;
            } else if (isNumeric(v)) {
                k.kind = 1;
                k.number = v.toDouble();
            } else {
                k.kind = 2;
                k.text = v.toString().toCaseFolded();  // compared as folded, binary
            }
        }
        m_keyColumn = column;
    }
    return m_keys.at(row);
}

bool GridSortFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // NULL first, then numbers by value, then texts as texts.
    const SortKey &a = sortKey(left.row(), left.column());
    const SortKey &b = sortKey(right.row(), right.column());
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == 1)
        return a.number < b.number;
    if (a.kind == 2)
        return a.text < b.text;
    return false;
}

bool GridSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return !m_filter || m_filter(sourceRow);
}

// ---------------------------------------------------------------------------
// Group rows

GridGroupModel::GridGroupModel(GridSortFilterModel *source, DatasetModel *data, QObject *parent)
    : QAbstractTableModel(parent), m_source(source), m_data(data)
{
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
                if (rowCount() > 0 && columnCount() > 0)
                    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            });
    connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    rebuild();
}

void GridGroupModel::setGrouping(const GridGrouping &grouping)
{
    beginResetModel();
    m_grouping = grouping;
    rebuild();
    endResetModel();
}

void GridGroupModel::beginLayout()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    emit layoutAboutToBeChanged();
    // Persistent indexes (the view's current row) are carried over through the
    // sort model's own, which it keeps up to date while it changes.
    m_layoutFrom = persistentIndexList();
    m_layoutSource.clear();
    for (const QModelIndex &i : qAsConst(m_layoutFrom)) {
        const int s = sourceRow(i.row());
        m_layoutSource << (s >= 0 ? QPersistentModelIndex(m_source->index(s, i.column())) : QPersistentModelIndex());
    }
}

void GridGroupModel::endLayout()
{
    if (!m_inLayout)
        return;
    rebuild();
    QModelIndexList to;
    for (const QPersistentModelIndex &p : qAsConst(m_layoutSource)) {
        const int r = p.isValid() ? rowOfSource(p.row()) : -1;
        to << (r >= 0 ? index(r, p.column()) : QModelIndex());
    }
    changePersistentIndexList(m_layoutFrom, to);
    m_layoutFrom.clear();
    m_layoutSource.clear();
    m_inLayout = false;
    emit layoutChanged();
}

void GridGroupModel::rebuild()
{
    m_groups.clear();
    m_entries.clear();
    m_rowOfSource.clear();
    m_positionOfRow.clear();
    m_rowOfPosition.clear();
    const Dataset *ds = m_data->dataset();
    const int field = ds && !m_grouping.field.isEmpty() ? ds->fieldIndex(m_grouping.field) : -1;
    m_active = field >= 0 && m_source->columnCount() > 0;
    if (!m_active)
        return;

    // The shown rows into groups, in the order shown.
    const int rows = m_source->rowCount();
    QHash<QString, int> groupOfKey;
    QVector<QVector<int>> members;  // sort model rows per group
    const QVector<DatasetRow> &data = ds->rows();
    for (int r = 0; r < rows; ++r) {
        const int d = m_source->mapToSource(m_source->index(r, 0)).row();
        const QVariant value = d >= 0 && field < data.at(d).size() ? data.at(d).at(field) : QVariant();
        QString key;
        if (value.isNull())
            key = QStringLiteral("0");
        else if (isNumeric(value))
            key = QLatin1Char('1') + QString::number(value.toDouble(), 'g', 17);
        else
            key = QLatin1Char('2') + value.toString().toCaseFolded();
        auto it = groupOfKey.find(key);
        if (it == groupOfKey.end()) {
            it = groupOfKey.insert(key, m_groups.size());
            Group g;
            g.value = value;
            m_groups << g;
            members << QVector<int>();
        }
        members[it.value()] << r;
    }

    // Groups by their value: NULL, numbers, then texts as a Chinese reader
    // orders them (pinyin).
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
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

    QVector<Group> sorted;
    sorted.reserve(order.size());
    m_rowOfSource = QVector<int>(rows, -1);
    for (int g = 0; g < order.size(); ++g) {
        Group group = m_groups.at(order.at(g));
        const QVector<int> &rowsOfGroup = members.at(order.at(g));
        QVector<int> datasetRows;
        datasetRows.reserve(rowsOfGroup.size());
        for (int r : rowsOfGroup)
            datasetRows << m_source->mapToSource(m_source->index(r, 0)).row();
        QStringList shownSums;
        for (const FooterItem &item : qAsConst(m_grouping.sums)) {
            const QString f = item.field.isEmpty() ? item.column : item.field;
            const QVariant sum = summaryOf(item.kind, ds, f.isEmpty() ? -1 : ds->fieldIndex(f), datasetRows);
            group.sums << sum;
            group.sumTexts << GridFormat::text(sum, item.format);
            if (!group.sumTexts.last().isEmpty())
                shownSums << group.sumTexts.last();
        }
        group.text = m_grouping.caption + QStringLiteral(" : ") + GridFormat::text(group.value, QString());
        if (!shownSums.isEmpty())
            group.text += QStringLiteral(" (") + shownSums.join(QStringLiteral(", ")) + QLatin1Char(')');
        group.header = m_entries.size();
        m_entries << Entry{GroupHeaderRow, -1, g};
        m_positionOfRow << -1;
        for (int r : rowsOfGroup) {
            m_rowOfSource[r] = m_entries.size();
            m_positionOfRow << m_rowOfPosition.size();
            m_rowOfPosition << m_entries.size();
            m_entries << Entry{DataRow, r, g};
        }
        if (m_grouping.footer) {
            m_entries << Entry{GroupFooterRow, -1, g};
            m_positionOfRow << -1;
        }
        sorted << group;
    }
    m_groups = sorted;
}

int GridGroupModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_active ? m_entries.size() : m_source->rowCount();
}

int GridGroupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_source->columnCount();
}

GridGroupModel::RowKind GridGroupModel::rowKind(int row) const
{
    return m_active && row >= 0 && row < m_entries.size() ? m_entries.at(row).kind : DataRow;
}

int GridGroupModel::sourceRow(int row) const
{
    if (!m_active)
        return row >= 0 && row < m_source->rowCount() ? row : -1;
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).source : -1;
}

int GridGroupModel::rowOfSource(int sourceRow) const
{
    if (!m_active)
        return sourceRow >= 0 && sourceRow < m_source->rowCount() ? sourceRow : -1;
    return sourceRow >= 0 && sourceRow < m_rowOfSource.size() ? m_rowOfSource.at(sourceRow) : -1;
}

int GridGroupModel::position(int row) const
{
    if (!m_active)
        return sourceRow(row);
    return row >= 0 && row < m_positionOfRow.size() ? m_positionOfRow.at(row) : -1;
}

int GridGroupModel::rowOfPosition(int position) const
{
    if (!m_active)
        return rowOfSource(position);
    return position >= 0 && position < m_rowOfPosition.size() ? m_rowOfPosition.at(position) : -1;
}

int GridGroupModel::sourceRowOfPosition(int position) const
{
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
    if (role == RowKindRole)
        return int(e.kind);
    if (role == GroupRole)
        return e.group;
    switch (e.kind) {
    case DataRow:
        return m_source->index(e.source, index.column()).data(role);
    case GroupHeaderRow:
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
    return s >= 0 ? m_source->flags(m_source->index(s, index.column())) : Qt::NoItemFlags;
}

bool GridGroupModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const int s = sourceRow(index.row());
    return s >= 0 && m_source->setData(m_source->index(s, index.column()), value, role);
}

void GridGroupModel::sort(int column, Qt::SortOrder order)
{
    m_source->sort(column, order);
}

// ---------------------------------------------------------------------------
// Export model

GridExportModel::GridExportModel(DataGrid *grid) : QAbstractTableModel(grid), m_grid(grid)
{
    GridGroupModel *proxy = grid->groupModel();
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
    return m_grid->sourceModel()->headerData(m_columns.at(section), orientation, role);
}

// ---------------------------------------------------------------------------
// Row numbers

QFont IndicatorFont(const QFont &base, bool focused)
{
    QFont f = base;
    f.setBold(focused);
    return f;
}

void PaintIndicatorCell(QPainter *painter, const IndicatorCell &cell, bool &done)
{
    if (cell.kind == IndicatorCell::Footer)
        return;  // left to the grid
    const QPalette pal = QApplication::palette();
    const QRect r = cell.rect;
    painter->fillRect(r, pal.button());
    painter->setPen(pal.color(QPalette::Mid));
    // Right and bottom borders always; header cells get the left and top too.
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topLeft(), r.bottomLeft());
    if (cell.kind == IndicatorCell::Header)
        painter->drawLine(r.topLeft(), r.topRight());
    painter->setPen(pal.color(QPalette::WindowText));
    if (cell.kind == IndicatorCell::Header) {
        painter->drawText(r, Qt::AlignCenter, QStringLiteral("序号"));
    } else {
        painter->setFont(IndicatorFont(painter->font(), cell.focused));
        painter->drawText(r, Qt::AlignCenter, QString::number(cell.position + 1));
    }
    done = true;
}

void PaintRaisedIndicatorCell(QPainter *painter, const IndicatorCell &cell, bool &done)
{
    PaintIndicatorCell(painter, cell, done);
    if (cell.kind != IndicatorCell::Row)
        return;
    const QPalette pal = QApplication::palette();
    QRect r = cell.rect;
    painter->fillRect(r, pal.button());
    painter->setPen(pal.color(QPalette::Light));
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.topLeft(), r.bottomLeft());
    painter->setPen(pal.color(QPalette::Dark));
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    r.adjust(1, 1, -1, -1);
    painter->setPen(Qt::black);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString::number(cell.position + 1));
    done = true;
}

RowNumberHeader::RowNumberHeader(DataGrid *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
}

void RowNumberHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const int position = m_grid->groupModel()->position(logicalIndex);
    if (position < 0) {
        // A group row: an empty cell in the look of the others.
        const QPalette pal = QApplication::palette();
        painter->fillRect(rect, pal.button());
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        return;
    }
    IndicatorCell cell;
    cell.kind = IndicatorCell::Row;
    cell.rect = rect;
    cell.position = position;
    cell.focused = position == m_grid->currentViewRow();
    bool done = false;
    painter->setFont(font());
    if (m_grid->indicatorStyle() == DataGrid::IndicatorStyle::Raised)
        PaintRaisedIndicatorCell(painter, cell, done);
    else
        PaintIndicatorCell(painter, cell, done);
    if (!done)
        QHeaderView::paintSection(painter, rect, logicalIndex);
}

// ---------------------------------------------------------------------------
// Cells

GridCellDelegate::GridCellDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    DatasetModel *model = m_grid->sourceModel();
    const GridColumn &c = model->column(column);
    GridSortFilterModel *proxy = m_grid->proxyModel();
    GridGroupModel *rows = m_grid->groupModel();
    const int row = index.row();
    const GridGroupModel::RowKind kind = rows->rowKind(row);
    if (kind != GridGroupModel::DataRow) {
        paintGroupCell(painter, option, index, kind);
        return;
    }

    // Equal neighbours of a merged column read as one cell: the text only in
    // the first row of a run (or the first row in sight), no line inside the
    // run. Group rows end a run.
    bool sameAsAbove = false, sameAsBelow = false;
    if (c.mergeEqual) {
        auto raw = [&](int r) {
            const int s = rows->sourceRow(r);
            return model->rawValue(proxy->mapToSource(proxy->index(s, column)).row(), column);
        };
        const QVariant v = raw(row);
        auto same = [&](int r) {
            return r >= 0 && r < rows->rowCount() && rows->sourceRow(r) >= 0 && compareValues(raw(r), v) == 0;
        };
        sameAsAbove = same(row - 1) && option.rect.top() > 0;
        sameAsBelow = same(row + 1);
    }

    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (c.memo)
        opt.features |= QStyleOptionViewItem::WrapText;
    if (sameAsAbove) {
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasDisplay;
    }
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

    // Grid lines: right and bottom edge of every cell.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    const QRect r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    if (!sameAsBelow)
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}

void GridCellDelegate::paintGroupCell(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index, int kind) const
{
    // Group rows are disabled items (no cursor), but are drawn in normal colours.
    QPalette pal = option.palette;
    pal.setCurrentColorGroup(QPalette::Active);
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, kind == GridGroupModel::GroupHeaderRow ? pal.button() : pal.alternateBase());
    painter->setPen(pal.color(QPalette::WindowText));
    if (kind == GridGroupModel::GroupHeaderRow) {
        // One text across the whole row: each cell draws its own slice of it,
        // so partial repaints and horizontal scrolling stay whole.
        QTableView *view = m_grid->view();
        QHeaderView *h = view->horizontalHeader();
        const QRect line(-h->offset(), r.top(), h->length(), r.height());
        QFont bold = painter->font();
        bold.setBold(true);
        painter->setFont(bold);
        painter->setClipRect(r);
        painter->drawText(line.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data().toString());
        painter->setClipping(false);
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    } else {
        // A sum wider than its column keeps its digits: the label is cut first.
        const QRect box = r.adjusted(3, 0, -3, 0);
        painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideLeft, box.width()));
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
    painter->restore();
}

// ---------------------------------------------------------------------------
// Footer strip

class FooterStrip : public QWidget
{
public:
    explicit FooterStrip(DataGrid *grid) : QWidget(grid), m_grid(grid) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QPalette pal = palette();
        p.fillRect(rect(), pal.button());
        QTableView *view = m_grid->view();
        QHeaderView *h = view->horizontalHeader();
        const int left = view->frameWidth() + view->verticalHeader()->width();
        IndicatorCell corner;
        corner.kind = IndicatorCell::Footer;
        corner.rect = QRect(0, 0, left, height());
        bool done = false;
        PaintIndicatorCell(&p, corner, done);
        p.setClipRect(QRect(left, 0, view->viewport()->width(), height()));
        const QList<FooterItem> items = m_grid->m_footerItems;
        for (int i = 0; i < items.size(); ++i) {
            const int logical = m_grid->columnIndex(items.at(i).column);
            if (items.at(i).column.isEmpty() || logical < 0 || h->isSectionHidden(logical))
                continue;
            QRect cell(left + h->sectionViewportPosition(logical), 1, h->sectionSize(logical), height() - 2);
            p.setPen(pal.color(QPalette::Mid));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(pal.color(QPalette::WindowText));
            const Qt::Alignment a = items.at(i).kind == SummaryKind::Count ? Qt::AlignLeft : Qt::AlignRight;
            p.drawText(cell.adjusted(3, 0, -3, 0), a | Qt::AlignVCenter, m_grid->footerItemText(i));
        }
    }

private:
    DataGrid *m_grid;
};

// ---------------------------------------------------------------------------
// DataGrid

namespace {
QStringList fieldsOf(const QList<GridColumn> &columns)
{
    QStringList fields;
    for (const GridColumn &c : columns)
        fields << c.field.toLower();
    return fields;
}
} // namespace

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    m_model = new DatasetModel(this);
    m_proxy = new GridSortFilterModel(this);
    m_proxy->setSourceModel(m_model);
    m_group = new GridGroupModel(m_proxy, m_model, this);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setVerticalHeader(new RowNumberHeader(this));
    m_view->setModel(m_group);
    m_view->setItemDelegate(new GridCellDelegate(this));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setShowGrid(false);  // the delegate draws the lines (merged cells leave some out)
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView *h = m_view->horizontalHeader();
    h->setDefaultAlignment(Qt::AlignCenter);
    h->setSectionsMovable(true);
    h->setSortIndicator(-1, Qt::AscendingOrder);  // rows in the dataset's order until a click
    h->setSortIndicatorShown(true);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setSortingEnabled(true);

    // Uniform row heights: the views never measure rows one by one.
    QHeaderView *v = m_view->verticalHeader();
    const int rowHeight = m_view->fontMetrics().height() + 6;
    v->setMinimumSectionSize(rowHeight);
    v->setDefaultSectionSize(rowHeight);
    setIndicatorWidth(30);

    if (auto *corner = m_view->findChild<QAbstractButton *>())
        corner->installEventFilter(this);

    m_footer = new FooterStrip(this);
    m_footer->setFixedHeight(rowHeight + 4);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    m_exportModel = new GridExportModel(this);

    connect(m_group, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] {
                m_headerState = m_view->horizontalHeader()->saveState();
                m_headerFields = fieldsOf(m_model->columns());
            });
    connect(m_group, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, [this] { recomputeFooter(); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onViewCurrentChanged(current); });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const int row = datasetRow(m_group->position(index.row()));
        if (row >= 0)  // not on a group row
            emit doubleClicked(row);
    });
    auto footerRepaint = [this] { m_footer->update(); };
    connect(h, &QHeaderView::sectionResized, this, footerRepaint);
    connect(h, &QHeaderView::sectionMoved, this, [this] {
        m_footer->update();
        m_exportModel->refresh();
        emit layoutChanged();
    });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, footerRepaint);
    connect(h, &QWidget::customContextMenuRequested, this, &DataGrid::showHeaderMenu);
}

DataGrid::~DataGrid()
{
    // The children go in the order they were made, the model first: nothing
    // may call back into this half-destroyed grid meanwhile.
    disconnect(m_proxy, nullptr, this, nullptr);
    disconnect(m_group, nullptr, this, nullptr);
    disconnect(m_group, nullptr, m_exportModel, nullptr);
    if (Dataset *ds = m_model->dataset())
        disconnect(ds, nullptr, this, nullptr);
    delete m_view;
    m_view = nullptr;
}

void DataGrid::setDataset(Dataset *dataset)
{
    if (Dataset *old = m_model->dataset())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataset(dataset);
    if (dataset)
        connect(dataset, &Dataset::currentChanged, this, &DataGrid::onDatasetCurrentChanged);
    applyColumns();
}

Dataset *DataGrid::dataset() const
{
    return m_model->dataset();
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    applyColumns();
}

void DataGrid::addColumn(const GridColumn &column)
{
    QList<GridColumn> all;
    if (!m_model->columnsFromDataset())
        all = m_model->columns();
    all << column;
    setColumns(all);
}

void DataGrid::addColumn(const QString &caption, const QString &field, const QString &format, int width)
{
    GridColumn c;
    c.caption = caption;
    c.field = field;
    c.format = format;
    c.width = width;
    addColumn(c);
}

void DataGrid::applyColumns()
{
    QHeaderView *h = m_view->horizontalHeader();
    const QList<GridColumn> cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        // Back to definition order, then the column's own width and visibility.
        const int visual = h->visualIndex(i);
        if (visual != i && visual >= 0)
            h->moveSection(visual, i);
        m_view->setColumnWidth(i, cols.at(i).width);
        m_view->setColumnHidden(i, !cols.at(i).visible);
    }
    m_exportModel->refresh();
    m_footer->update();
    emit layoutChanged();
}

QList<GridColumn> DataGrid::columns() const
{
    QList<GridColumn> cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        cols[i].width = m_view->columnWidth(i) > 0 ? m_view->columnWidth(i) : cols.at(i).width;
        cols[i].visible = !m_view->isColumnHidden(i);
    }
    return cols;
}

QList<GridColumn> DataGrid::visibleColumns() const
{
    const QList<GridColumn> all = columns();
    QHeaderView *h = m_view->horizontalHeader();
    QList<GridColumn> out;
    for (int visual = 0; visual < all.size(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical < 0 || h->isSectionHidden(logical))
            continue;
        GridColumn c = all.at(logical);
        for (const FooterItem &f : m_footerItems)
            if (!f.column.isEmpty() && f.column.compare(c.field, Qt::CaseInsensitive) == 0) {
                c.summary = f.kind;
                c.summaryFormat = f.format;
                break;
            }
        out << c;
    }
    return out;
}

int DataGrid::columnIndex(const QString &field) const
{
    return field.isEmpty() ? -1 : m_model->columnOfField(field);
}

void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_view->setColumnHidden(i, !visible);
    if (visible && m_view->columnWidth(i) <= 0)
        m_view->setColumnWidth(i, m_model->column(i).width);
    m_exportModel->refresh();
    m_footer->update();
    emit layoutChanged();
}

bool DataGrid::isColumnVisible(const QString &field) const
{
    const int i = columnIndex(field);
    return i >= 0 && !m_view->isColumnHidden(i);
}

void DataGrid::setColumnWidth(const QString &field, int width)
{
    const int i = columnIndex(field);
    if (i >= 0)
        m_view->setColumnWidth(i, width);
}

int DataGrid::columnWidth(const QString &field) const
{
    const int i = columnIndex(field);
    return i >= 0 ? m_view->columnWidth(i) : 0;
}

// --- footer

int DataGrid::addFooterItem(const FooterItem &item)
{
    m_footerItems << item;
    recomputeFooter();
    return m_footerItems.size() - 1;
}

int DataGrid::addFooterItem(SummaryKind kind, const QString &column, const QString &format, const QString &field)
{
    FooterItem item;
    item.kind = kind;
    item.column = column;
    item.format = format;
    item.field = field;
    return addFooterItem(item);
}

void DataGrid::clearFooterItems()
{
    m_footerItems.clear();
    recomputeFooter();
}

QString DataGrid::footerItemText(int index) const
{
    return index >= 0 && index < m_footerTexts.size() ? m_footerTexts.at(index) : QString();
}

QVariant DataGrid::footerItemValue(int index) const
{
    return index >= 0 && index < m_footerValues.size() ? m_footerValues.at(index) : QVariant();
}

QString DataGrid::footerText(const QString &field) const
{
    for (int i = 0; i < m_footerItems.size(); ++i)
        if (!m_footerItems.at(i).column.isEmpty()
            && m_footerItems.at(i).column.compare(field, Qt::CaseInsensitive) == 0)
            return footerItemText(i);
    return QString();
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

bool DataGrid::isFooterVisible() const
{
    return !m_footer->isHidden();
}

void DataGrid::recomputeFooter()
{
    fitIndicatorWidth();  // the number of shown rows may have changed
    const int n = m_footerItems.size();
    m_footerValues = QVector<QVariant>(n);
    m_footerTexts = QStringList();
    Dataset *ds = m_model->dataset();
    const int rows = m_proxy->rowCount();
    // Dataset rows as shown (filtered); the order does not matter for sums.
    QVector<int> shown;
    if (ds && rows > 0 && n > 0) {
        shown.reserve(rows);
        if (m_proxy->hasRowFilter())
            for (int r = 0; r < rows; ++r)
                shown << m_proxy->mapToSource(m_proxy->index(r, 0)).row();
        else
            for (int r = 0; r < rows; ++r)
                shown << r;
    }
    for (int i = 0; i < n; ++i) {
        const FooterItem &item = m_footerItems.at(i);
        const QString field = item.field.isEmpty() ? item.column : item.field;
        const int f = ds && !field.isEmpty() ? ds->fieldIndex(field) : -1;
        const QVariant value = item.kind == SummaryKind::Count ? QVariant(rows) : summaryOf(item.kind, ds, f, shown);
        m_footerValues[i] = value;
        m_footerTexts << GridFormat::text(value, item.format);
    }
    m_footer->update();
    emit footerChanged();
}

// --- row numbers

void DataGrid::setIndicatorWidth(int width)
{
    m_indicatorWidth = width;
    fitIndicatorWidth();
}

// The row-number column keeps its set width and widens when the largest
// number shown (in bold, for the focused row) would not fit.
void DataGrid::fitIndicatorWidth()
{
    const QFont bold = IndicatorFont(m_view->verticalHeader()->font(), true);
    const int needed = QFontMetrics(bold).horizontalAdvance(QString::number(qMax(1, m_proxy->rowCount()))) + 10;
    m_view->verticalHeader()->setFixedWidth(qMax(m_indicatorWidth, needed));
}

int DataGrid::indicatorWidth() const
{
    return m_view->verticalHeader()->width();
}

void DataGrid::setIndicatorStyle(IndicatorStyle style)
{
    m_indicatorStyle = style;
    m_view->verticalHeader()->viewport()->update();
}

int DataGrid::rowNumber(int datasetRow) const
{
    const int r = viewRow(datasetRow);
    return r < 0 ? 0 : r + 1;
}

QFont DataGrid::rowNumberFont(int viewRow) const
{
    return IndicatorFont(m_view->verticalHeader()->font(), viewRow >= 0 && viewRow == currentViewRow());
}

// --- sorting and filtering

void DataGrid::sortByField(const QString &field, Qt::SortOrder order)
{
    const int i = columnIndex(field);
    if (i >= 0)
        m_view->sortByColumn(i, order);
}

void DataGrid::clearSort()
{
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_proxy->sort(-1);
}

void DataGrid::setRowFilter(GridSortFilterModel::Filter filter)
{
    m_proxy->setRowFilter(std::move(filter));
    recomputeFooter();
    followDatasetCursor();
}

void DataGrid::setGrouping(const GridGrouping &grouping)
{
    m_group->setGrouping(grouping);
}

void DataGrid::setGrouping(const QString &field, const QString &caption, const QList<FooterItem> &sums,
                           bool groupFooter)
{
    GridGrouping g;
    g.field = field;
    g.caption = caption;
    g.sums = sums;
    g.footer = groupFooter;
    setGrouping(g);
}

void DataGrid::clearGrouping()
{
    setGrouping(GridGrouping());
}

GridGrouping DataGrid::grouping() const
{
    return m_group->grouping();
}

bool DataGrid::isGrouped() const
{
    return m_group->isGrouped();
}

int DataGrid::viewRowCount() const
{
    return m_proxy->rowCount();
}

int DataGrid::datasetRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= m_proxy->rowCount())
        return -1;
    const int row = m_group->sourceRowOfPosition(viewRow);
    return row < 0 ? -1 : m_proxy->mapToSource(m_proxy->index(row, 0)).row();
}

int DataGrid::viewRow(int datasetRow) const
{
    if (datasetRow < 0 || datasetRow >= m_model->rowCount() || m_model->columnCount() == 0)
        return -1;
    return m_group->positionOfSource(m_proxy->mapFromSource(m_model->index(datasetRow, 0)).row());
}

// --- current row

int DataGrid::currentViewRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? m_group->position(i.row()) : -1;
}

void DataGrid::setCurrentViewRow(int viewRow)
{
    const int row = m_group->rowOfPosition(viewRow);
    if (row < 0 || m_proxy->columnCount() == 0)
        return;
    int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : 0;
    while (column < m_proxy->columnCount() - 1 && m_view->isColumnHidden(column))
        ++column;
    const QModelIndex index = m_group->index(row, column);
    m_view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

void DataGrid::onViewCurrentChanged(const QModelIndex &current)
{
    m_view->verticalHeader()->viewport()->update();
    if (m_syncing)
        return;
    const int row = current.isValid() ? datasetRow(m_group->position(current.row())) : -1;
    Dataset *ds = m_model->dataset();
    if (ds && row >= 0 && row != ds->recNo()) {
        m_syncing = true;
        ds->moveTo(row);
        m_syncing = false;
    }
    emit currentRowChanged(row);
}

void DataGrid::onDatasetCurrentChanged(int row)
{
    if (m_syncing)
        return;
    // The dataset moves its cursor before it announces new rows; the reset
    // that follows puts the view in step then.
    if (m_model->rowCount() != (dataset() ? dataset()->recordCount() : 0))
        return;
    const int v = viewRow(row);
    m_syncing = true;
    if (v >= 0)
        setCurrentViewRow(v);
    else
        m_view->selectionModel()->clearCurrentIndex();
    m_syncing = false;
    m_view->verticalHeader()->viewport()->update();
}

void DataGrid::followDatasetCursor()
{
    Dataset *ds = m_model->dataset();
    if (!ds || m_proxy->rowCount() == 0)
        return;
    const int v = viewRow(ds->recNo());
    if (v >= 0) {
        m_syncing = true;
        setCurrentViewRow(v);
        m_syncing = false;
    } else {
        // The dataset's row is filtered out: the first shown row becomes current.
        setCurrentViewRow(0);
    }
}

void DataGrid::onModelReset()
{
    // A reload keeps the operator's column widths, order and hidden columns.
    QHeaderView *h = m_view->horizontalHeader();
    if (!m_headerState.isEmpty() && h->count() == m_model->columnCount()
        && m_headerFields == fieldsOf(m_model->columns()))
        h->restoreState(m_headerState);
    m_headerState.clear();
    m_exportModel->refresh();
    recomputeFooter();
    followDatasetCursor();
}

// --- layouts

void DataGrid::saveLayout(IniFile &ini, const QString &section) const
{
    QHeaderView *h = m_view->horizontalHeader();
    const QList<GridColumn> cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        const QString value = QStringLiteral("%1,%2,%3")
                                  .arg(h->visualIndex(i))
                                  .arg(m_view->isColumnHidden(i) ? cols.at(i).width : m_view->columnWidth(i))
                                  .arg(m_view->isColumnHidden(i) ? 0 : 1);
        ini.writeString(section, cols.at(i).field, value);
    }
}

bool DataGrid::restoreLayout(const IniFile &ini, const QString &section)
{
    if (!ini.sectionExists(section))
        return false;
    struct Stored { int logical; int position; };
    QList<Stored> order;
    const QList<GridColumn> cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        const QStringList parts = ini.readString(section, cols.at(i).field).split(QLatin1Char(','));
        if (parts.size() != 3)
            continue;
        bool okPos = false, okWidth = false;
        const int position = parts.at(0).trimmed().toInt(&okPos);
        const int width = parts.at(1).trimmed().toInt(&okWidth);
        const bool visible = parts.at(2).trimmed() != QLatin1String("0");
        if (okWidth && width > 0)
            m_view->setColumnWidth(i, width);
        m_view->setColumnHidden(i, !visible);
        if (okPos)
            order << Stored{i, position};
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Stored &a, const Stored &b) { return a.position < b.position; });
    QHeaderView *h = m_view->horizontalHeader();
    for (const Stored &s : order) {
        const int target = qBound(0, s.position, h->count() - 1);
        h->moveSection(h->visualIndex(s.logical), target);
    }
    m_exportModel->refresh();
    m_footer->update();
    emit layoutChanged();
    return true;
}

// --- header menu and corner

void DataGrid::showHeaderMenu(const QPoint &pos)
{
    QMenu menu(this);
    const QList<GridColumn> cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        QAction *a = menu.addAction(cols.at(i).caption);
        a->setCheckable(true);
        a->setChecked(!m_view->isColumnHidden(i));
        const QString field = cols.at(i).field;
        connect(a, &QAction::toggled, this, [this, field](bool on) { setColumnVisible(field, on); });
    }
    menu.exec(m_view->horizontalHeader()->mapToGlobal(pos));
}

void DataGrid::paintCorner(QPainter *painter, const QRect &rect) const
{
    IndicatorCell cell;
    cell.kind = IndicatorCell::Header;
    cell.rect = rect.adjusted(0, 0, -1, -1);
    bool done = false;
    PaintIndicatorCell(painter, cell, done);
}

void DataGrid::setEditable(bool editable)
{
    m_model->setEditable(editable);
    m_view->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                           | QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
}

bool DataGrid::isEditable() const
{
    return m_model->isEditable();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        if (auto *corner = qobject_cast<QAbstractButton *>(watched)) {
            QPainter p(corner);
            paintCorner(&p, corner->rect());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
