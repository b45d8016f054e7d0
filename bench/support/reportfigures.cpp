#include "bench/support/reportfigures.h"

#include "bench/support/benchdata.h"
#include "app/f_reportbase.h"
#include "platform/dataset.h"
#include "platform/sqlexec.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <cstdio>

namespace ReportFigures {

namespace {

const QDate YearStart(2024, 1, 1);
const QDate YearEnd(2024, 12, 31);
const QDate MonthStart(2024, 3, 1);
const QDate MonthEnd(2024, 3, 31);

QString g_only;

int runRange(Tt_reportbase &form, const QDate &start, const QDate &end)
{
    form.setRange(start, end);
    form.btn8Click();
    QCoreApplication::processEvents();
    return form.dataset() && form.dataset()->isActive() ? form.dataset()->recordCount() : 0;
}

} // namespace

void setOnly(const QString &prefix) { g_only = prefix; }

bool wanted(const QString &what) { return what.startsWith(g_only); }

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
    BenchData::print(month.constData(),
                     BenchData::measure(monthRuns, [&](int) { return runRange(form, MonthStart, MonthEnd); }), 200);
    BenchData::print(year.constData(),
                     BenchData::measure(yearRuns, [&](int) { return runRange(form, YearStart, YearEnd); }), 1000);
    if (form.dataset())
        checkPlan(what, form.dataset()->sql());
    std::fflush(stdout);
    form.close();
}

} // namespace ReportFigures
