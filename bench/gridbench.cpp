// Grid speed over 100,000 rows: binding, first paint, footer sums, sorting,
// filtering and a paint after scrolling to the end. Runs headless.
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/sqlexec.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Returns the milliseconds since the last start or restart, then restarts the timer. Consecutive
// calls therefore time consecutive steps.
double ms(QElapsedTimer &t)
{
    const double v = t.nsecsElapsed() / 1e6;
    t.restart();
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The row count comes from the first argument and defaults to 100,000.
    const int rows = argc > 1 ? QString(argv[1]).toInt() : 100000;

    QTemporaryDir dir;
    // The connection is named so the Dataset can find it through setConnectionName.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
    db.setDatabaseName(dir.filePath("bench.db"));
    if (!db.open())
        return 1;
    Sql::exec(db, "create table t_detail (goodsid INTEGER, goods TEXT COLLATE NOCASE, total REAL, price REAL, "
                  "amount REAL, fsrq TEXT, bz TEXT)").finish();
    {
        // All inserts go into one transaction.
        Sql::Transaction tr(db);
        for (int i = 0; i < rows; ++i) {
            // total runs from 0.25 to 16.25 and price from 1.5 to 11.5. For i = 20: total 3.25,
            // price 3.5, amount 11.375.
            const double total = (i % 17) + 0.25;
            const double price = 1.5 + (i % 101) / 10.0;
            // goodsid cycles through 5,000 values. The date takes month 1 + i%12 and day 1 + i%28,
            // zero padded, so i = 13 gives 2024-02-14. Only every tenth row (i%10 == 0) gets a
            // memo; the rest hold NULL.
            Sql::exec(db, "insert into t_detail values (:a,:b,:c,:d,:e,:f,:g)",
                      {{"a", i % 5000}, {"b", QStringLiteral("商品%1").arg(i % 5000)}, {"c", total}, {"d", price},
                       {"e", total * price}, {"f", QStringLiteral("2024-%1-%2 10:00:00").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0'))},
                       {"g", i % 10 ? QVariant() : QVariant("备注")}})
                .finish();
        }
        tr.commit();
    }

    QElapsedTimer t;
    t.start();
    Dataset ds;
    ds.setConnectionName("bench");
    ds.open("select * from t_detail");
    const double openMs = ms(t);

    DataGrid grid;
    grid.resize(1000, 700);
    grid.addColumn("代号", "goodsid", QString(), 60);
    grid.addColumn("商品名称", "goods", QString(), 140);
    grid.addColumn("数量", "total", "0.00");
    grid.addColumn("单价", "price", "0.00");
    grid.addColumn("金额", "amount", "0.00");
    grid.addColumn("日期", "fsrq", "yyyy-mm-dd hh:mm:ss", 150);
    GridColumn memo;
    memo.caption = "备注";
    memo.field = "bz";
    memo.memo = true;
    grid.addColumn(memo);
    // The footer items are numbered 0 to 3 in the order added, which is how footerItemText reads
    // them below.
    grid.addFooterItem(SummaryKind::Count, "goods", "记录:0");
    grid.addFooterItem(SummaryKind::Sum, "total", "0.00");
    grid.addFooterItem(SummaryKind::Sum, "amount", "0.00");
    grid.addFooterItem(SummaryKind::Max, "price", "0.00");
    // The restart leaves the column setup out of the binding time.
    t.restart();
    grid.setDataset(&ds);
    const double bindMs = ms(t);
    grid.show();
    // grab renders the widget into a pixmap, which forces a full paint even on the offscreen
    // platform.
    grid.grab();
    const double firstPaintMs = ms(t);

    grid.recomputeFooter();
    const double footerMs = ms(t);
    QStringList footer;
    for (int i = 0; i < 4; ++i)
        footer << grid.footerItemText(i);

    ds.open("select * from t_detail");  // a reload: reset, footer, cursor
    const double reloadMs = ms(t);

    grid.sortByField("amount", Qt::DescendingOrder);
    const double sortMs = ms(t);
    grid.sortByField("goods");
    const double sortTextMs = ms(t);
    // The third sort's time is thrown away; this ms call only restarts the timer, so the next
    // figure is the paint alone.
    grid.sortByField("amount", Qt::DescendingOrder);
    ms(t);
    grid.grab();
    const double sortedPaintMs = ms(t);

    // Column 2 of select * is total. total = i%17 + 0.25 is above 8 for residues 8 to 16, so 9 of
    // every 17 rows stay. ds is declared before grid and so outlives the lambda.
    grid.setRowFilter([&ds](int row) { return ds.rows().at(row).at(2).toDouble() > 8; });
    const double filterMs = ms(t);

    grid.view()->verticalScrollBar()->setValue(grid.view()->verticalScrollBar()->maximum());
    grid.grab();
    const double endPaintMs = ms(t);

    // Paging through: 50 steps down the whole range.
    QScrollBar *bar = grid.view()->verticalScrollBar();
    for (int i = 0; i < 50; ++i) {
        // i = 0 gives the top and i = 49 gives exactly the maximum, so the 50 positions span the
        // whole range.
        bar->setValue(bar->maximum() * i / 49);
        grid.grab();
    }
    // The average time per step.
    const double pageMs = ms(t) / 50;

    std::printf("rows                          %d\n", rows);
    std::printf("dataset open (not the grid)   %8.1f ms\n", openMs);
    std::printf("bind grid to dataset          %8.1f ms\n", bindMs);
    std::printf("first paint (grab)            %8.1f ms\n", firstPaintMs);
    std::printf("footer: count, 2 sums, max    %8.1f ms   %s\n", footerMs, qPrintable(footer.join(" | ")));
    std::printf("reload (open + reset + footer)%8.1f ms\n", reloadMs);
    std::printf("sort by amount                %8.1f ms\n", sortMs);
    std::printf("sort by goods name (text)     %8.1f ms\n", sortTextMs);
    std::printf("paint after sort              %8.1f ms\n", sortedPaintMs);
    std::printf("filter (total > 8) + footer   %8.1f ms   %s\n", filterMs, qPrintable(grid.footerItemText(0)));
    std::printf("scroll to end + paint         %8.1f ms\n", endPaintMs);
    std::printf("scroll + paint, each of 50    %8.1f ms\n", pageMs);
    return 0;
}
