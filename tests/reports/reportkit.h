#pragma once
// Helpers of the report tests: reading a report's rows, clicking its tree and
// grid as an operator does, recording the forms a report opens.

#include <QDialog>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "formdriving.h"
#include "app/f_reportbase.h"
#include "app/formregistry.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"

namespace ReportKit {

// One field of every row, sorted.
inline QStringList column(const Dataset *d, const QString &field)
{
    QStringList out;
    if (!d->isActive())
        return out;
    const int f = d->fieldIndex(field);
    for (int r = 0; r < d->recordCount(); ++r)
        out << d->valueAt(r, f).toString();
    out.sort();
    return out;
}

// Rows as "field1:field2", sorted; numbers in their shortest form.
inline QStringList pairs(const Dataset *d, const QString &a, const QString &b)
{
    QStringList out;
    if (!d->isActive())
        return out;
    const int fa = d->fieldIndex(a), fb = d->fieldIndex(b);
    for (int r = 0; r < d->recordCount(); ++r) {
        const QVariant vb = d->valueAt(r, fb);
        bool number = false;
        const double x = vb.toDouble(&number);
        out << d->valueAt(r, fa).toString() + QLatin1Char(':') +
                   (number && vb.type() != QVariant::String ? QString::number(x) : vb.toString());
    }
    out.sort();
    return out;
}

inline int rowOf(const Dataset *d, const QString &field, const QVariant &value)
{
    for (int r = 0; r < d->recordCount(); ++r)
        if (d->valueAt(r, d->fieldIndex(field)).toString() == value.toString())
            return r;
    return -1;
}

// The text a grid cell shows.
inline QString cell(DataGrid *grid, int datasetRow, const QString &field)
{
    return grid->sourceModel()->index(datasetRow, grid->columnIndex(field)).data().toString();
}

// Selects the node and clicks it as the tree does.
inline bool clickNode(Tt_reportbase &form, const QString &node)
{
    const auto items = form.tv1->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
    if (items.isEmpty())
        return false;
    form.tv1->setCurrentItem(items.first());
    form.tv1Click();
    return true;
}

// Records each form opened modally: its object or class name and a snapshot
// taken by `look` while it is shown.
class OpenRecorder
{
public:
    struct Opened
    {
        QString form;
        QStringList rows;
        QDateTime start, end;
    };
    QList<Opened> opened;
    explicit OpenRecorder(std::function<QStringList(Tt_reportbase *)> look = {})
    {
        FormRegistry::setModalRunner([this, look](QDialog *form) {
            Opened o;
            o.form = form->objectName().isEmpty() ? QString::fromLatin1(form->metaObject()->className())
                                                  : form->objectName();
            form->show();
            if (auto *report = qobject_cast<Tt_reportbase *>(form)) {
                if (look)
                    o.rows = look(report);
                o.start = report->rangeStart();
                o.end = report->rangeEnd();
            }
            opened << o;
        });
    }
    ~OpenRecorder() { FormRegistry::setModalRunner(nullptr); }
};

} // namespace ReportKit
