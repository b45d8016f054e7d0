#pragma once
#include "platform/dataset.h"

#include <KReportDataSource>

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Dataset;

// The rows of a Dataset as KReport reads them. The rows are copied when the
// source is made (implicitly shared, so cheap), because KReport keeps and
// deletes its source on its own schedule while the dataset may be reloaded.
//
// Besides the dataset's fields a template may name these data sources:
//   "field|format"       the value in a display format ("0.00", "yyyy-mm-dd"),
//                        formatted as the grids format it
//   "sum(field)"         the sum of the field over all rows
//   "sum(field)|format"  the same in a display format
// Field names are compared without regard to case, as the dataset does.
class DatasetReportSource : public KReportDataSource
{
public:
    explicit DatasetReportSource(const Dataset *dataset, const QString &name = QString());
    DatasetReportSource(const QStringList &fields, const QVector<DatasetRow> &rows,
                        const QString &name = QString());

    bool open() override;
    bool close() override;
    bool moveNext() override;
    bool movePrevious() override;
    bool moveFirst() override;
    bool moveLast() override;
    qint64 at() const override;
    qint64 recordCount() const override;
    int fieldNumber(const QString &field) const override;
    // The dataset's fields, then "sum(field)" for every field that holds numbers.
    QStringList fieldNames() const override;
    QVariant value(int pos) const override;
    QVariant value(const QString &field) const override;
    QString sourceName() const override;
    void setSorting(const QList<SortedField> &sorting) override;
    QStringList dataSourceNames() const override;

    // The value of a data source name for one row (see above); invalid for
    // an unknown field.
    QVariant valueAt(int row, const QString &dataSourceName) const;
    double sum(const QString &field) const;

    // Splits "field|format" / "sum(field)|format"; returns the field and sets
    // *isSum and *format.
    static QString parseSourceName(const QString &name, bool *isSum, QString *format);

private:
    int rowAt(int position) const;

    QString m_name;
    QStringList m_fields;
    QVector<DatasetRow> m_rows;
    QVector<int> m_order;   // row positions in report order (sorting)
    int m_position = 0;
    mutable QHash<QString, double> m_sums;
};
