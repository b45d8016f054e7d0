// The year's line listings sorted and exported, on the shown forms over the
// benchmark database: 零售出库明细, 单据明细 (every type, with no box ticked and
// with every box ticked) and 商品跟踪 (grouped by business type, the same
// two ways). For each: "查询" of the year; a header click on every shown
// column, first (the keys read again with the column's values and put in
// order in memory; the grid goes on reading its rows page by page) and again
// (the order turned over), then the slowest column measured again; a jump
// of the scroll bar in the sorted rows, "查询" of a month and of the year
// while sorted, and the export of the sorted year to .xls (rows as they are
// read, under the wait window) and to .txt, each with the program's own
// memory it adds (RssAnon) and its rows against the grid's and the
// dataset's. Targets: a click under 2 s, a sorted month under 200 ms and
// year under 1 s, an export at 50,000 rows a second or better
// adding at most 200 MB. Runs headless.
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
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using BenchData::Figure;

namespace {

using namespace ReportFigures;


void line(const QString &what, const char *measure, const Figure &f, double target = 0)
{
    BenchData::print((what + QStringLiteral(", ") + QString::fromUtf8(measure)).toUtf8().constData(), f, target);
}

// The program's own memory: RssAnon of /proc/self/status, in kB (0 when the
// system does not say).
qint64 rssAnonKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray l = status.readLine(); !l.isEmpty(); l = status.readLine())
        if (l.startsWith("RssAnon:"))
            return l.mid(8).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

QString thousands(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

// The lines of a file written by the .txt export, less its caption line.
qint64 rowsInTxt(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 lines = 0;
    QByteArray block;
    while (!(block = f.read(1 << 20)).isEmpty())
        lines += block.count('\n');
    return lines - 1;
}

// The year exported to the file (its extension chooses the format): the time,
// the rows a second and the program's own memory it adds, its peak sampled
// every 4096 rows through the export's progress, and the rows written against
// the grid's rows (data rows and group rows, by the group model's row kinds)
// and the dataset's.
void measureExport(const QString &what, Tt_reportbase &form, const QString &file)
{
    DataGrid *grid = form.grid();
    runRange(form, YearStart, YearEnd);
#ifdef __GLIBC__
    malloc_trim(0);  // what earlier work freed is not counted as before
#endif
    const qint64 before = rssAnonKb();
    qint64 peak = before;
    const int rows = grid->groupModel()->rowCount();
    const Figure exported = BenchData::measure(1, [&](int) {
        QString error;
        const bool written = GridExport::write(file, grid, &error, [&](qint64 done) {
            if (done % 4096 == 0)
                peak = qMax(peak, rssAnonKb());
            return true;
        });
        peak = qMax(peak, rssAnonKb());
        if (!written)
            std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
        return rows;
    });
    const QString suffix = QFileInfo(file).suffix();
    line(what, ("sorted, the year exported to ." + suffix.toUtf8()).constData(), exported, rows / 50.0);
    // The export may add at most 200 MB to the program's own memory.
    const double adds = (peak - before) / 1024.0;
    std::printf("%-52s %9.0f rows a second, %.0f MB; adds %.0f MB (peak RssAnon %.0f MB, before %.0f MB)   %s\n", "",
                exported.median > 0 ? rows / (exported.median / 1000) : 0, QFileInfo(file).size() / 1048576.0, adds,
                peak / 1024.0, before / 1024.0,
                BenchData::shortMode() ? "" : (BenchData::over(adds, 200) ? "OVER TARGET" : "ok"));

    const GridGroupModel *shown = grid->groupModel();
    qint64 kinds[3] = {0, 0, 0};
    for (int r = 0; r < rows; ++r)
        ++kinds[shown->rowKind(r)];
    const Dataset *ds = form.dataset();
    QString written;
    if (suffix == QLatin1String("txt"))
        written = thousands(rowsInTxt(file)) + QStringLiteral(" rows written: ");
    std::printf("%-52s %sgrid %s rows = %s lines + %s group rows + %s group footers; dataset %s rows, %s\n", "",
                qPrintable(written), qPrintable(thousands(rows)), qPrintable(thousands(kinds[GridGroupModel::DataRow])),
                qPrintable(thousands(kinds[GridGroupModel::GroupHeaderRow])),
                qPrintable(thousands(kinds[GridGroupModel::GroupFooterRow])), qPrintable(thousands(ds->recordCount())),
                ds->isComplete() ? "every row in memory after it" : "not every row in memory after it");
    QFile::remove(file);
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
    line(what, "sorted, 查询 of the year", BenchData::measure(3, [&](int) { return runRange(form, YearStart, YearEnd); }),
         1000);

    // The sorted year to .xls and to .txt, as "导出" writes it once its name
    // is chosen, each after a fresh "查询" of the year.
    measureExport(what, form, tmp + QStringLiteral("/export.xls"));
    measureExport(what, form, tmp + QStringLiteral("/export.txt"));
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
            // Every business type ticked: the same lines, chosen by type.
            for (QCheckBox *box : lines.typeChecks)
                box->setChecked(true);
            measureListing(QStringLiteral("Tt_bill_detail 单据明细, every type ticked"), lines, tmp.path());
        }
        kcfbmode = 2;
        {
            Tt_kcfb tracking;
            tracking.cbb2->setCurrentIndex(1);
            measureListing(QStringLiteral("Tt_kcfb 商品跟踪, grouped"), tracking, tmp.path());
            for (QCheckBox *box : tracking.typeChecks)
                box->setChecked(true);
            measureListing(QStringLiteral("Tt_kcfb 商品跟踪, grouped, every type ticked"), tracking, tmp.path());
        }
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    t_dm->disconnectDatabase();
    return 0;
}
