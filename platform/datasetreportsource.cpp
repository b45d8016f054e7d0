/*
 * Serves a Dataset's rows to KReport from a copy of its fields and rows taken at construction. A
 * cursor position indexes m_order, which setSorting fills, so each position maps to a row index.
 * value() reads through that order, while valueAt takes a row index directly. A data source name
 * may carry "sum(...)" and "|format", which parseSourceName splits off; sums are cached per
 * lower-cased field.
 */
#include "platform/datasetreportsource.h"

#include "platform/datagrid.h"
#include "platform/dataset.h"

#include <algorithm>

DatasetReportSource::DatasetReportSource(const Dataset *dataset, const QString &name)
    : m_name(name)
{
    if (dataset) {
        m_fields = dataset->fieldNames();
        // For a listing opened by keys this reads every row not read yet first, and throws
        // SqlError when that fails.
        m_rows = dataset->rows();
        if (m_name.isEmpty())
            m_name = dataset->name();
    }
    // Gives the identity order; without it m_order stays empty and rowAt returns -1 for every
    // position, so every value would be invalid.
    setSorting({});
}

DatasetReportSource::DatasetReportSource(const QStringList &fields, const QVector<DatasetRow> &rows,
                                         const QString &name)
    : m_name(name), m_fields(fields), m_rows(rows)
{
    setSorting({});
}

bool DatasetReportSource::open()
{
    m_position = 0;
    return true;
}

bool DatasetReportSource::close() { return true; }

bool DatasetReportSource::moveNext()
{
    // The cursor stays on the last row: false there and on an empty source, whose position stays
    // 0.
    if (m_position + 1 >= m_rows.size())
        return false;
    ++m_position;
    return true;
}

bool DatasetReportSource::movePrevious()
{
    if (m_position <= 0)
        return false;
    --m_position;
    return true;
}

bool DatasetReportSource::moveFirst()
{
    m_position = 0;
    return !m_rows.isEmpty();
}

bool DatasetReportSource::moveLast()
{
    m_position = qMax(0, int(m_rows.size()) - 1);
    // With no rows the position is 0 and rowAt(0) is -1, so value() gives invalid.
    return !m_rows.isEmpty();
}

qint64 DatasetReportSource::at() const { return m_position; }

qint64 DatasetReportSource::recordCount() const { return m_rows.size(); }

int DatasetReportSource::fieldNumber(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList DatasetReportSource::fieldNames() const
{
    QStringList names = m_fields;
    for (int col = 0; col < m_fields.size(); ++col) {
        // A column counts as numeric by its first non-NULL value alone: "12" adds "sum(name)",
        // while a text first value stops the check for that column even if later rows hold
        // numbers.
        for (const DatasetRow &row : m_rows) {
            const QVariant v = row.value(col);
            if (v.isNull())
                continue;
            bool ok = false;
            v.toDouble(&ok);
            if (ok)
                names << QStringLiteral("sum(%1)").arg(m_fields.at(col));
            break;
        }
    }
    return names;
}

int DatasetReportSource::rowAt(int position) const
{
    if (position < 0 || position >= m_order.size())
        return -1;
    return m_order.at(position);
}

QVariant DatasetReportSource::value(int pos) const
{
    // The cursor goes through m_order, so after setSorting the rows come in report order.
    const int row = rowAt(m_position);
    if (row < 0 || pos < 0 || pos >= m_fields.size())
        return QVariant();
    return m_rows.at(row).value(pos);
}

QVariant DatasetReportSource::value(const QString &field) const
{
    return valueAt(rowAt(m_position), field);
}

QString DatasetReportSource::parseSourceName(const QString &name, bool *isSum, QString *format)
{
    QString field = name.trimmed();
    QString fmt;
    // Splits at the first bar; the format after it is not trimmed. For " sum( Price )|0.00" this
    // gives format "0.00", then field "sum( Price )", and mid(4, 12 - 5) strips the wrapper to
    // "Price".
    const int bar = field.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        fmt = field.mid(bar + 1);
        field = field.left(bar).trimmed();
    }
    bool sum = false;
    if (field.startsWith(QLatin1String("sum("), Qt::CaseInsensitive) && field.endsWith(QLatin1Char(')'))) {
        sum = true;
        field = field.mid(4, field.size() - 5).trimmed();
    }
    if (isSum)
        *isSum = sum;
    if (format)
        *format = fmt;
    return field;
}

double DatasetReportSource::sum(const QString &field) const
{
    // Lower-cased because fieldNumber ignores case, so "Price" and "PRICE" share one entry; the
    // rows never change, so the cache is never cleared.
    const QString key = field.toLower();
    auto cached = m_sums.constFind(key);
    if (cached != m_sums.constEnd())
        return cached.value();
    const int col = fieldNumber(field);
    double total = 0;
    if (col >= 0)
        for (const DatasetRow &row : m_rows)
            total += row.value(col).toDouble();
    m_sums.insert(key, total);
    return total;
}

QVariant DatasetReportSource::valueAt(int row, const QString &dataSourceName) const
{
    if (dataSourceName.isEmpty())
        return QVariant();
    bool isSum = false;
    QString format;
    const QString field = parseSourceName(dataSourceName, &isSum, &format);
    const int col = fieldNumber(field);
    // An unknown field gives invalid even for a sum, which ignores the row.
    if (col < 0)
        return QVariant();
    QVariant v;
    if (isSum)
        v = sum(field);
    else if (row >= 0 && row < m_rows.size())
        v = m_rows.at(row).value(col);
    else
        return QVariant();
    if (format.isEmpty())
        return v;
    // A NULL value with a format gives empty text rather than formatted text.
    if (v.isNull())
        return QString();
    return GridFormat::text(v, format);
}

QString DatasetReportSource::sourceName() const { return m_name; }

// Rows in the order the template's detail section asks for; a stable sort, so
// rows that compare equal keep the dataset's order.
void DatasetReportSource::setSorting(const QList<SortedField> &sorting)
{
    m_order.resize(m_rows.size());
    for (int i = 0; i < m_order.size(); ++i)
        m_order[i] = i;
    QVector<QPair<int, Qt::SortOrder>> keys;
    for (const SortedField &f : sorting) {
        // Sort fields that the rows lack are skipped.
        const int col = fieldNumber(f.field());
        if (col >= 0)
            keys.append({col, f.order()});
    }
    if (keys.isEmpty())
        return;
    // Two values compare as numbers only when both convert; otherwise, NULL included, they compare
    // by their text, case-sensitively.
    auto compare = [](const QVariant &a, const QVariant &b) {
        bool okA = false, okB = false;
        const double da = a.toDouble(&okA), db = b.toDouble(&okB);
        if (okA && okB)
            return da < db ? -1 : (da > db ? 1 : 0);
        return a.toString().compare(b.toString());
    };
    std::stable_sort(m_order.begin(), m_order.end(), [&](int l, int r) {
        for (const auto &key : keys) {
            int c = compare(m_rows.at(l).value(key.first), m_rows.at(r).value(key.first));
            // Descending only turns the comparison over, so rows that compare equal keep the
            // dataset's order in either direction.
            if (key.second == Qt::DescendingOrder)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    });
}

QStringList DatasetReportSource::dataSourceNames() const { return {}; }
