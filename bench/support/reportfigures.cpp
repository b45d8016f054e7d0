/*
 * Times a report form's query over one month and over the year. For a year listing that is still
 * partly read, it also times scroll-bar jumps and a full read, then prints the query's plan.
 * measureForm drives the form through runRange, which sets the range and calls btn8Click. setOnly
 * and wanted filter figures by a name prefix kept in g_only.
 */
#include "bench/support/reportfigures.h"

#include "bench/support/benchdata.h"
#include "app/f_reportbase.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/sqlexec.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTableView>
#include <QDate>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <cstdio>

namespace ReportFigures {

namespace {

QString g_only;

} // namespace

int runRange(Tt_reportbase &form, const QDate &start, const QDate &end)
{
    form.setRange(start, end);
    form.btn8Click();
    QCoreApplication::processEvents();
    // processEvents lets queued work, such as the grid's repaint, run inside the timed call.
    // Without an active dataset the row count is 0.
    return form.dataset() && form.dataset()->isActive() ? form.dataset()->recordCount() : 0;
}

void setOnly(const QString &prefix) { g_only = prefix; }

bool wanted(const QString &what) { return what.startsWith(g_only); }

// Prints SQLite's plan steps (column 3 of EXPLAIN QUERY PLAN, the detail) joined by " | ". Before
// the query runs, :a and :b get a timestamp text and :c gets 1, each only when the SQL uses it. A
// step beginning "SCAN d", "SCAN k", "SCAN f" or "SCAN t_bill_detail" adds a "FULL SCAN: " prefix
// to the line.
void checkPlan(const QString &what, const QString &sql)
{
    QSqlQuery q(Sql::connection());
    q.prepare(QStringLiteral("explain query plan ") + sql);
    for (const QString &p : {QStringLiteral(":a"), QStringLiteral(":b"), QStringLiteral(":c")})
        if (sql.contains(p))
            q.bindValue(p, p == QLatin1String(":c") ? QVariant(1) : QVariant(QStringLiteral("2024-03-01 00:00:00")));
    if (!q.exec()) {
        std::printf("  plan of %s failed\n", qPrintable(what));
        return;
    }
    QStringList steps;
    bool scan = false;
    while (q.next()) {
        const QString detail = q.value(3).toString();
        steps << detail;
        if (detail.startsWith(QLatin1String("SCAN d")) || detail.startsWith(QLatin1String("SCAN k")) ||
            detail.startsWith(QLatin1String("SCAN f")) || detail.startsWith(QLatin1String("SCAN t_bill_detail")))
            scan = true;
    }
    std::printf("  plan %-44s %s%s\n", qPrintable(what), scan ? "FULL SCAN: " : "",
                qPrintable(steps.join(QStringLiteral(" | "))));
}

void measureForm(const QString &what, Tt_reportbase &form, int monthRuns, int yearRuns)
{
    if (!wanted(what))
        return;
    form.show();
    QCoreApplication::processEvents();
    const QByteArray month = (what + QStringLiteral(", one month")).toUtf8();
    const QByteArray year = (what + QStringLiteral(", the year")).toUtf8();
    // Targets are 200 ms for the month and 1000 ms for the year.
    BenchData::print(month.constData(),
                     BenchData::measure(monthRuns, [&](int) { return runRange(form, MonthStart, MonthEnd); }), 200);
    BenchData::print(year.constData(),
                     BenchData::measure(yearRuns, [&](int) { return runRange(form, YearStart, YearEnd); }), 1000);
    // A listing read by keys: the operator drags the scroll bar of the year's
    // rows to places not read yet; each jump reads a page and paints it.
    if (form.dataset() && !form.dataset()->isComplete()) {
        QScrollBar *bar = form.grid()->view()->verticalScrollBar();
        const QByteArray scroll = (what + QStringLiteral(", the year, a jump to unread rows")).toUtf8();
        BenchData::print(scroll.constData(), BenchData::measure(20, [&](int i) {
                             // Jump i goes to (2i+1)/41 of the range, from 1/41 for i=0 to 39/41
                             // for i=19, so the twenty jumps land spread over the listing. qint64
                             // keeps maximum()*39 from overflowing int.
                             bar->setValue(int(qint64(bar->maximum()) * (2 * i + 1) / 41));
                             form.grid()->view()->viewport()->repaint();
                             return form.dataset()->recordCount();
                         }), 50);
        // What a sort, an export or a print reads first: every row left.
        const QByteArray all = (what + QStringLiteral(", the year, every row read for a sort or export")).toUtf8();
        // One run with no target: after fetchAll the dataset holds every row, so a second run
        // would have nothing left to read.
        BenchData::print(all.constData(), BenchData::measure(1, [&](int) {
                             form.dataset()->fetchAll();
                             return form.dataset()->recordCount();
                         }));
    }
    if (form.dataset())
        checkPlan(what, form.dataset()->sql());
    // Flushes so the figures appear before the form closes.
    std::fflush(stdout);
    form.close();
}

} // namespace ReportFigures
