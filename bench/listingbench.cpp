// The year's line listings sorted and exported, on the shown forms over the
// benchmark database: 零售出库明细, 单据明细 (every type) and 商品跟踪 (grouped by
// business type). For each: "查询" of the year; a header click on every shown
// column, first (the keys read again with the column's values and put in
// order in memory; the grid goes on reading its rows page by page) and again
// (the order turned over), then the slowest column measured again; a jump
// of the scroll bar in the sorted rows, "查询" of a month and of the year
// while sorted, and the export of the sorted year to .xls (rows as they are
// read, under the wait window). Targets: a click under 2 s (a sorted year's
// 查询 too), a sorted month under 200 ms, an export at 50,000 rows a second
// or better. Runs headless.
//
//   bench_listingbench [data.mdb [form]]   (the database is made when missing;
//                                          with a form class, only that form)
#include "app/callermodes.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/gridexport.h"
#include "platform/sqlexec.h"
#include "reports/f_bill_detail.h"
#include "reports/f_kcfb.h"
#include "reports/retailreports.h"
#include "bench/support/benchdata.h"
#include "bench/support/reportfigures.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

using BenchData::Figure;

namespace {

using namespace ReportFigures;


void line(const QString &what, const char *measure, const Figure &f, double target = 0)
{
    BenchData::print((what + QStringLiteral(", ") + QString::fromUtf8(measure)).toUtf8().constData(), f, target);
}

void measureListing(const QString &what, Tt_reportbase &form, const QString &tmp)
{
    if (!wanted(what))
        return;
    DataGrid *grid = form.grid();
    form.show();
    QCoreApplication::processEvents();
    grid->clearSort();
    line(what, "the year", BenchData::measure(3, [&](int) { return runRange(form, YearStart, YearEnd); }), 1000);

    // Header clicks on every shown column: the first reads the year's keys
    // again with the column's values and puts them in order, the second
    // turns the order over; each with the repaint of the shown rows.
    auto click = [&](const QString &field, Qt::SortOrder order) {
        QElapsedTimer timer;
        timer.start();
        grid->sortByField(field, order);
        grid->view()->viewport()->repaint();
        return timer.nsecsElapsed() / 1e6;
    };
    QString slowest, slowestCaption;
    double slowestFirst = -1;
    std::printf("%s, a header click on each column (first / again, ms):\n", qPrintable(what));
    for (const GridColumn &c : grid->columns()) {
        if (c.field.isEmpty() || !grid->isColumnVisible(c.field))
            continue;
        const double first = click(c.field, Qt::AscendingOrder);
        const double again = click(c.field, Qt::DescendingOrder);
        std::printf("  %-12s %-10s %8.0f / %6.0f\n", qPrintable(c.caption), qPrintable(c.field), first, again);
        if (first > slowestFirst) {
            slowestFirst = first;
            slowest = c.field;
            slowestCaption = c.caption;
        }
    }
    // The slowest column again, each round from the unsorted year.
    std::vector<double> first, again;
    for (int i = 0; i < BenchData::rounds(4); ++i) {
        grid->clearSort();
        runRange(form, YearStart, YearEnd);
        first.push_back(click(slowest, Qt::AscendingOrder));
        again.push_back(click(slowest, Qt::DescendingOrder));
    }
    const int sortedRows = form.dataset()->recordCount();
    const QString column = QStringLiteral("sorted by the slowest column, ") + slowestCaption + QStringLiteral(" (")
                           + slowest + QStringLiteral(")");
    line(what, (column + QStringLiteral(", first click")).toUtf8().constData(), BenchData::figureOf(first, sortedRows), 2000);
    line(what, (column + QStringLiteral(", again")).toUtf8().constData(), BenchData::figureOf(again, sortedRows), 2000);
    // Sorted by the slowest column, as the operator leaves it.
    grid->sortByField(slowest);
    QScrollBar *bar = grid->view()->verticalScrollBar();
    line(what, "sorted, a jump to unread rows", BenchData::measure(20, [&](int i) {
             bar->setValue(int(qint64(bar->maximum()) * (2 * i + 1) / 41));
             grid->view()->viewport()->repaint();
             return form.dataset()->recordCount();
         }), 50);
    line(what, "sorted, 查询 of a month", BenchData::measure(5, [&](int) { return runRange(form, MonthStart, MonthEnd); }),
         200);
    // A year's 查询 while sorted sorts the year: judged as a sort.
    line(what, "sorted, 查询 of the year", BenchData::measure(3, [&](int) { return runRange(form, YearStart, YearEnd); }),
         2000);

    // The sorted year to .xls, as "导出" writes it once its name is chosen.
    const int rows = form.dataset()->recordCount();
    const QString file = tmp + QStringLiteral("/export.xls");
    const Figure exported = BenchData::measure(1, [&](int) {
        QString error;
        if (!GridExport::write(file, grid, &error))
            std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
        return rows;
    });
    line(what, "sorted, the year exported to .xls", exported, rows / 50.0);
    std::printf("%-52s %9.0f rows a second, %.0f MB\n", "", exported.median > 0 ? rows / (exported.median / 1000) : 0,
                QFileInfo(file).size() / 1048576.0);
    QFile::remove(file);
    grid->clearSort();
    std::fflush(stdout);
    form.close();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    qputenv("MEROVAN_HOME", tmp.path().toLocal8Bit());
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.filePath(QStringLiteral("data.mdb"));
    if (!BenchData::open(path))
        return 1;
    if (argc > 2)
        ReportFigures::setOnly(QString::fromLocal8Bit(argv[2]));
    std::printf("database %s, %.0f MB\n\n", qPrintable(path), QFileInfo(path).size() / 1048576.0);

    try {
        Sql::scalar(QStringLiteral("select count(*) from t_bill_detail"));  // first read of the file
        salelsdetailmode = 1;
        {
            Tt_sale_ls_detail retail;
            measureListing(QStringLiteral("Tt_sale_ls_detail 零售出库明细"), retail, tmp.path());
        }
        billdetailmode = 1;
        {
            Tt_bill_detail lines;
            lines.cbb2->setCurrentIndex(1);  // 按[代号], empty: every line of the range
            measureListing(QStringLiteral("Tt_bill_detail 单据明细, every type"), lines, tmp.path());
        }
        kcfbmode = 2;
        {
            Tt_kcfb tracking;
            tracking.cbb2->setCurrentIndex(1);
            measureListing(QStringLiteral("Tt_kcfb 商品跟踪, grouped"), tracking, tmp.path());
        }
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    t_dm->disconnectDatabase();
    return 0;
}
