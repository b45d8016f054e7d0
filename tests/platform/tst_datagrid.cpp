/*
 * Qt Test suite that checks how a DataGrid presents a Dataset read from a small SQLite goods
 * table: sorting, filtering, row numbers, footer and group summaries, cell formatting, layout
 * persistence, grouping and export. init rebuilds the same four rows before every test and cleanup
 * drops the connection after it. The helpers open the dataset with a fixed column list ordered by
 * rowid, so dataset rows 0 to 3 are always ids 10, 9, 100 and 2. Each test builds its own Dataset
 * and DataGrid and binds them with setDataset. It then drives either the grid or the dataset and
 * checks that the other follows. openKinds alters the rebuilt table, so it may run only once per
 * test and only after init.
 */
#include "platform/datagrid.h"
#include "platform/gridexport.h"
#include "platform/dataset.h"
#include "platform/inifile.h"
#include "platform/sqlexec.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// Grids over a small goods table in a database of the test's own.
class TestDataGrid : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Shared by init, cleanup and db(); each Dataset reaches the database only through this name,
    // via setConnectionName.
    const QString connection = QStringLiteral("gridtest");

    // Looks the connection up by name on each call, so it is usable only between init and cleanup.
    QSqlDatabase db() const { return QSqlDatabase::database(connection); }

    // Dataset rows: 0 雪碧 (id 10), 1 可乐 (id 9), 2 矿泉水 (id 100), 3 啤酒 (id 2, total NULL).
    void openGoods(Dataset &ds, const QString &where = QString())
    {
        // The connection must be set before open, since open runs the statement at once.
        ds.setConnectionName(connection);
        // The where text is spliced in as is, so callers start it with a space. Ordering by rowid
        // fixes dataset rows to insert order (10, 9, 100, 2), which every expected id list relies
        // on.
        ds.open("select goodsid, goods, total, price, fsrq, bz, jf from t_goods" + where + " order by rowid");
    }

    // Binds the first five selected fields; bz and jf get no column. The 70 given for price is the
    // width that layoutSavedAndRestored expects back after unhiding.
    void addGoodsColumns(DataGrid &grid)
    {
        grid.addColumn("代号", "goodsid", QString(), 50);
        grid.addColumn("商品名称", "goods", QString(), 120);
        grid.addColumn("数量", "total", "0.00", 70);
        grid.addColumn("单价", "price", "0.00", 70);
        grid.addColumn("日期", "fsrq", "yyyy-mm-dd hh:mm:ss", 140);
    }

    // Walks view rows, maps each to its dataset row and reads field 0 (goodsid). With grouping on,
    // view rows count data rows only, so group headers and footers never appear here.
    QList<qint64> idsInViewOrder(const DataGrid &grid, const Dataset &ds)
    {
        // Ids of the shown data rows, first shown row first.
        QList<qint64> ids;
        for (int v = 0; v < grid.viewRowCount(); ++v)
            ids << ds.rows().at(grid.datasetRow(v)).at(0).toLongLong();
        return ids;
    }


    // Goods 10 and 100 are "支出", 9 and 2 (total NULL) "收入".
    void openKinds(Dataset &ds, const QString &where = QString())
    {
        // Runs against the table init just recreated; SQLite rejects a second add of the same
        // column, hence once per test.
        Sql::exec(db(), "alter table t_goods add column lx TEXT").finish();
        // Splits the four goods into two kinds so that each group holds two rows.
        Sql::exec(db(), "update t_goods set lx=case when goodsid in (10,100) then '支出' else '收入' end").finish();
        // Opened after the table change, so the select can name lx.
        ds.setConnectionName(connection);
        ds.open("select goodsid, goods, total, price, lx from t_goods" + where + " order by rowid");
    }

    // Summaries used for each group. The total format has a negative section, so a sum of -3
    // prints "数量:-3.00" from the second section instead of a sign added to the first.
    static QList<FooterItem> kindSums()
    {
        return {{SummaryKind::Sum, "total", "数量:0.00;数量:-0.00", QString()},
                {SummaryKind::Sum, "price", "0.00", QString()}};
    }

    // The rows of the view: "H:<text>", "D:<id>", "F:<cells of goods|total|price>".
    QStringList shownRows(const DataGrid &grid)
    {
        // One entry per model row, headers and footers included, unlike idsInViewOrder.
        QStringList out;
        // Reads the model the table view actually shows, which is the group model when grouping is
        // on.
        QAbstractItemModel *m = grid.view()->model();
        // Goes over every model row, so group headers and footers are listed along with data rows.
        for (int r = 0; r < m->rowCount(); ++r) {
            // RowKindRole tells header, footer and data rows apart; a header's text sits in column
            // 0 only.
            const int kind = m->index(r, 0).data(GridGroupModel::RowKindRole).toInt();
            // Footers are read from columns 1 to 3 (goods, total, price); column 0, the id, holds
            // nothing for them.
            if (kind == GridGroupModel::GroupHeaderRow)
                out << "H:" + m->index(r, 0).data().toString();
            else if (kind == GridGroupModel::GroupFooterRow)
                out << "F:" + m->index(r, 1).data().toString() + "|" + m->index(r, 2).data().toString() + "|"
                           + m->index(r, 3).data().toString();
            else
                out << "D:" + m->index(r, 0).data().toString();
        }
        // For example the kinds grouping with footers gives "H:…", "D:9", "D:2",
        // "F:|数量:1.25|7.50", and so on.
        return out;
    }

private slots:
    // Runs before each test function and before each data row of a data-driven test.
    void init()
    {
        // The database file lives in the temporary directory and survives between tests, so the
        // table is dropped before it is recreated.
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", connection);
        // Same file name each time, inside the directory the test object owns.
        d.setDatabaseName(dir.filePath("grid.db"));
        // Every later step needs an open connection, so the test stops here if it cannot open.
        QVERIFY(d.open());
        // Dropping first removes any rows or added columns left behind by the test before.
        Sql::exec(d, "drop table if exists t_goods").finish();
        // NOCASE on goods only affects SQL comparisons. Names begin with a, b, c, d so that text
        // order (9, 10, 2, 100) differs from numeric id order.
        Sql::exec(d, "create table t_goods (goodsid INTEGER, goods TEXT COLLATE NOCASE, total REAL, price REAL, "
                     "fsrq TEXT, bz TEXT, jf INTEGER)").finish();
        // Row 10 carries a multi-line bz and jf 1; row 2 has NULL total and NULL fsrq, which
        // exercises the NULL cases in sorting, sums and averages.
        Sql::exec(d, "insert into t_goods values "
                     "(10,'b雪碧',5,2.5,'2024-01-02 08:09:10','多行\n备注',1),"
                     "(9,'a可乐',1.25,3,'2024-03-01 00:00:00',NULL,0),"
                     "(100,'d矿泉水',10.25,1,'2023-12-31 23:59:59',NULL,0),"
                     "(2,'c啤酒',NULL,4.5,NULL,NULL,1)").finish();
    }
    // Runs after each test function or data row.
    void cleanup()
    {
        {
            // The handle copy lives in an inner scope so it is destroyed before removeDatabase; Qt
            // warns about a connection still in use otherwise.
            QSqlDatabase d = db();
            // Closes the file before its connection is removed.
            d.close();
        }
        // Frees the name so that init can register it again for the next test.
        QSqlDatabase::removeDatabase(connection);
    }

    // Each row gives a field, an order and the ids expected in the view.
    void rowNumbersFollowSort_data()
    {
        // Field name handed to sortByField.
        QTest::addColumn<QString>("field");
        // Qt::SortOrder passed as int, cast back in the test.
        QTest::addColumn<int>("order");
        // Ids expected in view order after the sort.
        QTest::addColumn<QList<qint64>>("ids");
        // Numeric order 2, 9, 10, 100, not text order "10", "100", "2", "9".
        QTest::newRow("numbers ascending, numerically") << "goodsid" << int(Qt::AscendingOrder)
                                                        << QList<qint64>{2, 9, 10, 100};
        // The reverse of the numeric order.
        QTest::newRow("numbers descending") << "goodsid" << int(Qt::DescendingOrder) << QList<qint64>{100, 10, 9, 2};
        // goods names begin a, b, c, d, so text order is a可乐 (9), b雪碧 (10), c啤酒 (2), d矿泉水 (100).
        QTest::newRow("text") << "goods" << int(Qt::AscendingOrder) << QList<qint64>{9, 10, 2, 100};
        // NULL total (id 2) comes first, then 1.25 (9), 5 (10) and 10.25 (100).
        QTest::newRow("null first") << "total" << int(Qt::AscendingOrder) << QList<qint64>{2, 9, 10, 100};
        // Descending date text gives 2024-03-01 (9), 2024-01-02 (10), then 2023-12-31 (100), and
        // the NULL date (2) last.
        QTest::newRow("date text") << "fsrq" << int(Qt::DescendingOrder) << QList<qint64>{9, 10, 100, 2};
    }
    // rowNumber takes a dataset row and returns its 1-based place in the view.
    void rowNumbersFollowSort()
    {
        // QFETCH reads the current data row.
        QFETCH(QString, field);
        QFETCH(int, order);
        QFETCH(QList<qint64>, ids);
        // A fresh dataset and grid per data row.
        Dataset ds;
        openGoods(ds);
        DataGrid grid;
        addGoodsColumns(grid);
        // Columns are added before binding.
        grid.setDataset(&ds);
        // The sort is done on the grid, not in SQL.
        grid.sortByField(field, Qt::SortOrder(order));
        // Ids must come out in the expected view order.
        QCOMPARE(idsInViewOrder(grid, ds), ids);
        // The number of a row is its place in the view: the first shown row is 1.
        for (int v = 0; v < ids.size(); ++v)
            QCOMPARE(grid.rowNumber(grid.datasetRow(v)), v + 1);
        // Clearing the sort returns to dataset order, which is rowid order.
        grid.clearSort();
        // Back to insert order.
        QCOMPARE(idsInViewOrder(grid, ds), (QList<qint64>{10, 9, 100, 2}));
        // Dataset row 0 (id 10) is shown first again.
        QCOMPARE(grid.rowNumber(0), 1);
    }

    // Sorting from a real header click on section 0, the goodsid column. Only the pair of orders
    // is checked, not which one the first click picks.
    void headerClickSorts()
    {
        // Same four goods in rowid order.
        Dataset ds;
        openGoods(ds);
        DataGrid grid;
        addGoodsColumns(grid);
        // Bound before the grid is shown.
        grid.setDataset(&ds);
        // The grid must be shown and sized so the header has laid-out sections to click.
        grid.resize(600, 300);
        grid.show();
        // The header whose section 0 is clicked.
        QHeaderView *h = grid.view()->horizontalHeader();
        // Five pixels into the first section, halfway down the header.
        const QPoint at(h->sectionViewportPosition(0) + 5, h->height() / 2);
        // First click.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        // Order after one click.
        const QList<qint64> first = idsInViewOrder(grid, ds);
        // The same spot clicked again.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        // Order after two clicks.
        const QList<qint64> second = idsInViewOrder(grid, ds);
        // One click sorts one way, the next the other way; both by number.
        QVERIFY(first == (QList<qint64>{2, 9, 10, 100}) || first == (QList<qint64>{100, 10, 9, 2}));
        // The second click must change the order.
        QVERIFY(second != first);
        // The second order, reversed, must equal the first.
        QList<qint64> reversed = second;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(reversed, first);
    }

    // The filter receives a dataset row index.
    void rowNumbersFollowFilter()
    {
        // Same four goods.
        Dataset ds;
        openGoods(ds);
        DataGrid grid;
        addGoodsColumns(grid);
        // Bound before the sort and filter.
        grid.setDataset(&ds);
        // Sorted by id ascending, so of the two that pass the filter, 10 comes before 100.
        grid.sortByField("goodsid");
        // Only goods with a total over 2: ids 10 and 100.
        grid.setRowFilter([&ds](int row) { return ds.rows().at(row).at(2).toDouble() > 2; });
        // Two rows pass.
        QCOMPARE(grid.viewRowCount(), 2);
        // Dataset row 0, id 10.
        QCOMPARE(grid.rowNumber(0), 1);   // id 10
        // Dataset row 2, id 100.
        QCOMPARE(grid.rowNumber(2), 2);   // id 100
        // A hidden row gets number 0, not a place.
        QCOMPARE(grid.rowNumber(1), 0);   // id 9 is not shown
        // Id 2 is hidden too.
        QCOMPARE(grid.rowNumber(3), 0);
        // Passing nullptr removes the filter.
        grid.setRowFilter(nullptr);
        // All four rows show again.
        QCOMPARE(grid.viewRowCount(), 4);
        // With no filter, id 100 (dataset row 2) is last of 2, 9, 10, 100.
        QCOMPARE(grid.rowNumber(2), 4);
    }

    // The row-number column width follows the widest number shown.
    void rowNumberColumnWidensForLargeNumbers()
    {
        Dataset ds;
        // Only the connection is set; the dataset is opened after binding.
        ds.setConnectionName(connection);
        DataGrid grid;
        // 40 is the width the grid falls back to when few rows show.
        grid.setIndicatorWidth(40);
        // The dataset is opened after binding, so the grid must react to open itself.
        grid.setDataset(&ds);
        // A recursive CTE yields 100000 rows, so the largest row number has six digits.
        ds.open("with recursive n(i) as (select 1 union all select i+1 from n where i<100000) select i from n");
        // Measures with the bold header font from IndicatorFont, the widest case, since the
        // focused row's number is bold.
        const QFont bold = IndicatorFont(grid.view()->verticalHeader()->font(), true);
        // Wider than "100000" in bold.
        QVERIFY(grid.indicatorWidth() > QFontMetrics(bold).horizontalAdvance("100000"));
        // Five rows leave single-digit numbers, so the width should drop back.
        grid.setRowFilter([](int row) { return row < 5; });
        QCOMPARE(grid.indicatorWidth(), 40);  // back to the set width when few rows show
    }

    // Row cells draw and set their own weight; footer cells report not drawn, which leaves them to
    // the grid.
    void indicatorPainterBoldsOnlyTheFocusedRow_data()
    {
        // IndicatorCell kind, passed as int.
        QTest::addColumn<int>("kind");
        // Whether the cell is the focused row.
        QTest::addColumn<bool>("focused");
        // The weight the painter must end up with.
        QTest::addColumn<bool>("bold");
        // The value expected back in the drawn flag.
        QTest::addColumn<bool>("done");
        // Focused row: drawn, in bold.
        QTest::newRow("focused row") << int(IndicatorCell::Row) << true << true << true;
        // Other row: drawn, not bold.
        QTest::newRow("other row") << int(IndicatorCell::Row) << false << false << true;
        // Footer: not drawn, no font check.
        QTest::newRow("footer left to the grid") << int(IndicatorCell::Footer) << false << false << false;
    }
    // Each data row runs through both painters, plain and raised.
    void indicatorPainterBoldsOnlyTheFocusedRow()
    {
        QFETCH(int, kind);
        QFETCH(bool, focused);
        QFETCH(bool, bold);
        QFETCH(bool, done);
        // false picks the plain painter, true the raised one.
        for (bool raised : {false, true}) {
            // A 40 by 20 image stands in for one indicator cell.
            QImage image(40, 20, QImage::Format_ARGB32);
            // Starts all white so any drawing shows.
            image.fill(Qt::white);
            QPainter p(&image);
            QFont start = p.font();
            // Starting from the opposite weight proves that the painter sets the weight and does
            // not just keep the one it was given.
            start.setBold(!bold);  // the painter must set the weight, not inherit it
            p.setFont(start);
            // The cell covers the whole image.
            IndicatorCell cell;
            cell.kind = IndicatorCell::Kind(kind);
            cell.rect = image.rect();
            // Any position; 4 is used here.
            cell.position = 4;
            cell.focused = focused;
            // Out parameter: the painters report through it whether they drew the cell.
            bool drawn = false;
            if (raised)
                PaintRaisedIndicatorCell(&p, cell, drawn);
            else
                PaintIndicatorCell(&p, cell, drawn);
            // Both painters must report the same drawn flag.
            QCOMPARE(drawn, done);
            // The weight is checked only for cells that were drawn.
            if (done)
                QCOMPARE(p.font().bold(), bold);
            // Painting must end before the image pixels are read.
            p.end();
            // Either the centre or the corner pixel must differ from white.
            if (done)  // something was drawn over the white
                QVERIFY(image.pixel(20, 10) != QColor(Qt::white).rgb() || image.pixel(0, 0) != QColor(Qt::white).rgb());
        }
    }

    // The focused row's number is bold and the bold follows the cursor.
    void focusedRowIsBoldAndMovesWithTheCursor()
    {
        Dataset ds;
        openGoods(ds);
        DataGrid grid;
        addGoodsColumns(grid);
        grid.setDataset(&ds);
        grid.resize(600, 300);
        grid.show();
        // The grid must be exposed before key events reach the view.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // With no sort, the dataset's first row is view row 0, and the cursor starts there.
        QCOMPARE(grid.currentViewRow(), 0);
        // rowNumberFont takes a view row.
        QVERIFY(grid.rowNumberFont(0).bold());
        QVERIFY(!grid.rowNumberFont(1).bold());
        // The key goes to the view, not to the grid widget.
        QTest::keyClick(grid.view(), Qt::Key_Down);
        // The arrow moves the cursor one row down.
        QCOMPARE(grid.currentViewRow(), 1);
        // Bold leaves row 0 ...
        QVERIFY(!grid.rowNumberFont(0).bold());
        // ... and moves to row 1.
        QVERIFY(grid.rowNumberFont(1).bold());
        // grab renders the widget into a pixmap, running the header painting code.
        grid.grab();  // the header paints through the same painter without trouble
    }

    // Cursor sync both ways: from grid to dataset, then from dataset to grid.
    void currentRowFollowsTheDatasetBothWays()
    {
        Dataset ds;
        openGoods(ds);
        DataGrid grid;
        addGoodsColumns(grid);
        grid.setDataset(&ds);
        grid.sortByField("goodsid", Qt::DescendingOrder);  // 100, 10, 9, 2
        // View row 0 is id 100, which is dataset row 2, so the dataset's record number becomes 2.
        grid.setCurrentViewRow(0);
        // Grid to dataset.
        QCOMPARE(ds.recNo(), 2);
        // The dataset's current row is id 100.
        QCOMPARE(ds.asInteger("goodsid"), 100);
        QSignalSpy moved(&grid, &DataGrid::currentRowChanged);
        // Dataset to grid.
        ds.moveTo(1);  // id 9: third in the view
        // Id 9 is third of 100, 10, 9, 2.
        QCOMPARE(grid.currentViewRow(), 2);
        // Bold follows the dataset's move.
        QVERIFY(grid.rowNumberFont(2).bold());
        // Id 2 is dataset row 3 and last in the view, so the cursor follows to view row 3.
        ds.last();
        QCOMPARE(grid.currentViewRow(), 3);
        // A reload puts the view on the dataset's new current row (its first).
        openGoods(ds, " where goodsid<50");
        // Reopening puts the dataset on its first row.
        QCOMPARE(ds.recNo(), 0);
        // Three rows match the new statement.
        QCOMPARE(grid.viewRowCount(), 3);
        // Whatever the view order after the reload, the cursor lands on dataset row 0.
        QCOMPARE(grid.datasetRow(grid.currentViewRow()), 0);
    }

    // Six footer items per row: count of goods, sum of total, min price, max price, average price,
    // average total.
    void footerTexts_data()
    {
        // Filter spliced into the statement.
        QTest::addColumn<QString>("where");
        // Expected texts, one per footer item.
        QTest::addColumn<QStringList>("texts");
        // Sum 5+1.25+10.25 = 16.50, skipping the NULL. Average price 11/4 = 2.75. Average total
        // 16.5/3 = 5.50, because the NULL row is left out of the divisor as well.
        QTest::newRow("rows") << QString()
                              << QStringList{"记录:4", "16.50", "1.00", "4.50", "2.75", "5.50"};
        // Ids 9 and 100: sum 11.50, min price 1.00, max 3.00, average price 2.00, average total
        // 11.5/2 = 5.75.
        QTest::newRow("rounding half away from zero") << " where goodsid in (9,100)"
                                                      << QStringList{"记录:2", "11.50", "1.00", "3.00", "2.00", "5.75"};
        // Only id 2: no non-NULL totals, so sum and average total are empty, while the price items
        // all give 4.50.
        QTest::newRow("only a NULL total") << " where goodsid=2"
                                           << QStringList{"记录:1", "", "4.50", "4.50", "4.50", ""};
        // No rows: the count still prints through its format; every other item is empty.
        QTest::newRow("no rows") << " where goodsid<0" << QStringList{"记录:0", "", "", "", "", ""};
    }
    // Items are added before binding and the dataset is opened after it, so the grid must compute
    // on open.
    void footerTexts()
    {
        QFETCH(QString, where);
        QFETCH(QStringList, texts);
        Dataset ds;
        DataGrid grid;
        addGoodsColumns(grid);
        // A count item under the goods column.
        grid.addFooterItem(SummaryKind::Count, "goods", "记录:0");
        grid.addFooterItem(SummaryKind::Sum, "total", "0.00");
        grid.addFooterItem(SummaryKind::Min, "price", "0.00");
        // An empty column with a fourth argument names the field to summarise without showing the
        // result under any column.
        grid.addFooterItem(SummaryKind::Max, "", "0.00", "price");     // bound to no column
        grid.addFooterItem(SummaryKind::Average, "", "0.00", "price");
        grid.addFooterItem(SummaryKind::Average, "", "0.00", "total");
        grid.setDataset(&ds);
        // Opened after the footer items and after binding.
        openGoods(ds, where);
        QStringList shown;
        for (int i = 0; i < texts.size(); ++i)
            shown << grid.footerItemText(i);
        // Each item's text matches its expected value.
        QCOMPARE(shown, texts);
        // footerText takes a column field and returns the text of the item bound under it.
        QCOMPARE(grid.footerText("goods"), texts.at(0));
        QCOMPARE(grid.footerText("total"), texts.at(1));
        // No item under fsrq.
        QCOMPARE(grid.footerText("fsrq"), QString());   // no item under it
        // An index past the last item gives an empty string.
        QCOMPARE(grid.footerItemText(99), QString());
    }

    // The footer follows a row filter and a posted edit.
    void footerFollowsFilterAndPostedRows()
    {
        Dataset ds;
        openGoods(ds);
        // setTable gives the dataset a table to write to, which edit and post need.
        ds.setTable("t_goods");
        DataGrid grid;
        addGoodsColumns(grid);
        grid.setDataset(&ds);
        // addFooterItem returns the index used by footerItemText.
        const int count = grid.addFooterItem(SummaryKind::Count, "goods", "记录:0");
        const int sum = grid.addFooterItem(SummaryKind::Sum, "total", "0.00");
        // Items added after binding are computed at once: 5+1.25+10.25.
        QCOMPARE(grid.footerItemText(sum), QString("16.50"));
        // Ids under 50 are 10, 9 and 2.
        grid.setRowFilter([&ds](int row) { return ds.rows().at(row).at(0).toInt() < 50; });
        // Three rows pass the filter.
        QCOMPARE(grid.footerItemText(count), QString("记录:3"));
        // 5+1.25, the NULL skipped.
        QCOMPARE(grid.footerItemText(sum), QString("6.25"));
        ds.moveTo(1);  // id 9
        // edit, setValue, post: the grid updates on post.
        ds.edit();
        ds.setValue("total", 2);
        // The posted value is what the footer and the cell pick up.
        ds.post();
        // Id 9 now adds 2 instead of 1.25: 5+2 = 7.00.
        QCOMPARE(grid.footerItemText(sum), QString("7.00"));
        // viewRow maps dataset row 1 to its view row; column 2 is total, shown with "0.00".
        QCOMPARE(grid.view()->model()->index(grid.viewRow(1), 2).data().toString(), QString("2.00"));
    }

    // Section rules as the rows show: sections are positive;negative;zero. A value that rounds to
    // zero uses the zero section if there is one and otherwise the first, unsigned. An empty
    // negative section falls back to the first with a minus.
    void cellTexts_data()
    {
        // Value to format.
        QTest::addColumn<QVariant>("value");
        // Format text.
        QTest::addColumn<QString>("format");
        // Expected display text.
        QTest::addColumn<QString>("text");
        // Two decimals.
        QTest::newRow("two decimals") << QVariant(2.345) << "0.00" << "2.35";
        // The % sign is appended to the number as is: 12.5 gives "12.50%", not multiplied by 100.
        QTest::newRow("percentage appends the sign") << QVariant(12.5) << "0.00%" << "12.50%";
        // Text before the digits is kept.
        QTest::newRow("count") << QVariant(7) << "记录:0" << "记录:7";
        // Thousands grouping.
        QTest::newRow("grouped") << QVariant(1234567.5) << "#,##0.00" << "1,234,567.50";
        // Half rounds up: 2.5 gives 3.
        QTest::newRow("whole") << QVariant(2.5) << "0" << "3";
        // Date text formatted with a date-time pattern.
        QTest::newRow("date time") << QVariant("2024-01-02 08:09:10") << "yyyy-mm-dd hh:mm:ss" << "2024-01-02 08:09:10";
        // The time part dropped.
        QTest::newRow("date") << QVariant("2024-01-02 08:09:10") << "yyyy-mm-dd" << "2024-01-02";
        // A NULL double gives empty text, not 0.00.
        QTest::newRow("null") << QVariant(QVariant::Double) << "0.00" << "";
        // Text that is not a number passes through unchanged.
        QTest::newRow("text in a number column") << QVariant("abc") << "0.00" << "abc";
        // With no format a double prints all its digits.
        QTest::newRow("raw double") << QVariant(0.1 + 0.2) << "" << "0.30000000000000004";
        // Text with no format passes through.
        QTest::newRow("raw text") << QVariant("可乐") << "" << "可乐";
        // Positive value, first section.
        QTest::newRow("positive section") << QVariant(5) << "数量:0.00;数量:-0.00" << "数量:5.00";
        // The negative section supplies its own minus.
        QTest::newRow("negative section, its own sign") << QVariant(-5.5) << "数量:0.00;数量:-0.00" << "数量:-5.50";
        // Brackets stand in for the minus.
        QTest::newRow("negative section in brackets") << QVariant(-1234.5) << "#,##0.00;(#,##0.00)" << "(1,234.50)";
        // Zero picks the third section.
        QTest::newRow("zero section") << QVariant(0.0) << "0.00;-0.00;无" << "无";
        // -0.004 rounds to 0.00, so the zero section applies.
        QTest::newRow("rounds to zero: zero section") << QVariant(-0.004) << "0.00;-0.00;无" << "无";
        // With no zero section, a value that rounds to zero prints from the first section.
        QTest::newRow("rounds to zero without a zero section") << QVariant(-0.004) << "0.00;(0.00)" << "0.00";
        // An empty negative section falls back to the first, signed.
        QTest::newRow("empty negative section: the first, signed") << QVariant(-2) << "0.00;;无" << "-2.00";
        // A single section adds a minus for negative values.
        QTest::newRow("one section keeps the sign") << QVariant(-2) << "金额:0.00" << "金额:-2.00";
    }
    // GridFormat::text is called with no grid or dataset.
    void cellTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(GridFormat::text(value, format), text);
    }

    // Memo and check-box columns, and field lookup.
    void modelRolesForMemoAndCheckBoxColumns()
    {
        Dataset ds;
        openGoods(ds);
        DataGrid grid;
        GridColumn memo;
        memo.caption = "备注";
        // The select returns "bz"; the column must still find it.
        memo.field = "BZ";  // field names without regard to case
        memo.memo = true;
        GridColumn check;
        check.caption = "启用积分";
        check.field = "jf";
        check.checkBox = true;
        // setColumns replaces any columns with these two.
        grid.setColumns({memo, check});
        grid.setDataset(&ds);
        QAbstractItemModel *m = grid.view()->model();
        // The memo keeps its line break in the display text.
        QCOMPARE(m->index(0, 0).data().toString(), QString("多行\n备注"));
        // The tooltip carries the same full text.
        QCOMPARE(m->index(0, 0).data(Qt::ToolTipRole).toString(), QString("多行\n备注"));
        // Dataset row 0 is id 10 with jf 1, checked; row 1 is id 9 with jf 0, unchecked.
        QCOMPARE(m->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m->index(1, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // The column caption is the header text.
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("启用积分"));
        // Cells are not editable.
        QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
    }

    // With no columns set, the grid builds one per selected field.
    void withoutColumnsEveryFieldIsShown()
    {
        Dataset ds;
        openGoods(ds);
        DataGrid grid;
        grid.setDataset(&ds);
        // One column per selected field: seven.
        QCOMPARE(grid.columns().size(), 7);
        // In select order, so index 1 is goods.
        QCOMPARE(grid.columns().at(1).field, QString("goods"));
        // Adding a column replaces the built ones.
        grid.addColumn("商品名称", "goods");  // the first given column replaces them
        // Only the added column is left.
        QCOMPARE(grid.columns().size(), 1);
    }

    // A layout saved under a key and read back by a new grid.
    void layoutSavedAndRestored()
    {
        // The INI file sits in the test's temporary directory.
        IniFile ini(dir.filePath("layout.ini"));
        Dataset ds;
        openGoods(ds);
        {
            DataGrid grid;
            addGoodsColumns(grid);
            grid.setDataset(&ds);
            grid.setColumnWidth("goods", 200);
            grid.setColumnVisible("price", false);
            QHeaderView *h = grid.view()->horizontalHeader();
            // Moves fsrq to the first visual place by dragging its header section.
            h->moveSection(h->visualIndex(grid.columnIndex("fsrq")), 0);
            // Saves widths, visibility and order under the key.
            grid.saveLayout(ini, "t_goods_grid");
        }
        // A fresh grid with the same columns.
        DataGrid grid;
        addGoodsColumns(grid);
        grid.setDataset(&ds);
        // An unknown key returns false.
        QVERIFY(!grid.restoreLayout(ini, "nothing stored"));
        // The saved key restores the layout.
        QVERIFY(grid.restoreLayout(ini, "t_goods_grid"));
        QStringList fields;
        for (const GridColumn &c : grid.visibleColumns())
            fields << c.field;
        // Visual order with price left out because it is hidden.
        QCOMPARE(fields, (QStringList{"fsrq", "goodsid", "goods", "total"}));
        // Saved width restored.
        QCOMPARE(grid.columnWidth("goods"), 200);
        // Hidden state restored.
        QVERIFY(!grid.isColumnVisible("price"));
        // A hidden column comes back with its own width.
        grid.setColumnVisible("price", true);
        // Gets back the 70 it was added with.
        QCOMPARE(grid.columnWidth("price"), 70);
    }

    // Reopening the same statement keeps widths, hidden columns and the sort.
    void reloadKeepsLayoutAndSort()
    {
        Dataset ds;
        openGoods(ds);
        DataGrid grid;
        addGoodsColumns(grid);
        grid.setDataset(&ds);
        // A width, a hidden column and a sort set before the reload.
        grid.setColumnWidth("goods", 210);
        grid.setColumnVisible("fsrq", false);
        grid.sortByField("goodsid", Qt::DescendingOrder);
        // Same statement again.
        openGoods(ds);
        // Width kept.
        QCOMPARE(grid.columnWidth("goods"), 210);
        // Hidden state kept.
        QVERIFY(!grid.isColumnVisible("fsrq"));
        // Sort kept.
        QCOMPARE(idsInViewOrder(grid, ds), (QList<qint64>{100, 10, 9, 2}));
    }

    // The export model holds visible columns in visual order and rows as shown.
    void exportModelHasVisibleColumnsAndRowsAsShown()
    {
        Dataset ds;
        openGoods(ds);
        DataGrid grid;
        addGoodsColumns(grid);
        // The footer sum is later read back from the export columns.
        grid.addFooterItem(SummaryKind::Sum, "total", "0.00");
        grid.setDataset(&ds);
        // Hidden columns are left out of the export.
        grid.setColumnVisible("fsrq", false);
        grid.setColumnVisible("price", false);
        QHeaderView *h = grid.view()->horizontalHeader();
        // Moves total to the first visual place, so the export order is total, goodsid, goods.
        h->moveSection(h->visualIndex(grid.columnIndex("total")), 0);
        grid.sortByField("goodsid");
        // The export model stays tied to the grid; the filter at the end still changes its row
        // count.
        QAbstractItemModel *m = grid.exportModel();
        // Three visible columns.
        QCOMPARE(m->columnCount(), 3);
        // All four rows.
        QCOMPARE(m->rowCount(), 4);
        // Headers follow visual order.
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString("数量"));
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QString("商品名称"));
        // Row 0 is id 2 after the ascending sort; column 1 is goodsid.
        QCOMPARE(m->index(0, 1).data().toString(), QString("2"));        // sorted by id
        // Row 1 is id 9; the display text follows the column format.
        QCOMPARE(m->index(1, 0).data().toString(), QString("1.25"));
        // EditRole keeps the raw value behind the formatted text.
        QCOMPARE(m->index(1, 0).data(Qt::EditRole).toDouble(), 1.25);    // raw number for spreadsheets
        // visibleColumns reports the export column order.
        const QList<GridColumn> visible = grid.visibleColumns();
        // Three visible columns.
        QCOMPARE(visible.size(), 3);
        // visibleColumns carries the footer summary and its format on the column it belongs to.
        QCOMPARE(visible.at(0).summary, SummaryKind::Sum);
        QCOMPARE(visible.at(0).summaryFormat, QString("0.00"));
        // The column's own cell format.
        QCOMPARE(visible.at(0).format, QString("0.00"));
        // Only dataset row 0 passes.
        grid.setRowFilter([](int row) { return row == 0; });
        // The model already built sees the filter.
        QCOMPARE(m->rowCount(), 1);
    }

    // Two grids bound to one dataset.
    void twoGridsOnOneSharedQuery()
    {
        Dataset ds;
        openGoods(ds);
        DataGrid a, b;
        a.setDataset(&ds);
        // Both grids bound to the same dataset.
        b.setDataset(&ds);
        // Only grid b has a footer item.
        b.addFooterItem(SummaryKind::Count, "goods", "记录:0");
        // One reopen is seen by both grids.
        openGoods(ds, " where goodsid=9");
        QCOMPARE(a.viewRowCount(), 1);
        // b's count follows the reopen.
        QCOMPARE(b.footerItemText(0), QString("记录:1"));
        // Closing empties both grids, and the count prints through its format as 0.
        ds.close();
        QCOMPARE(a.viewRowCount(), 0);
        QCOMPARE(b.footerItemText(0), QString("记录:0"));
    }

    // A merged column draws a run of equal values once.
    void mergedColumnDrawsEqualNeighboursOnce()
    {
        // A second id 9 row, so that two 9s sit next to each other after sorting.
        Sql::exec(db(), "insert into t_goods values (9,'a可乐',2,3,NULL,NULL,0)").finish();
        Dataset ds;
        openGoods(ds);
        // Dark pixels of the id cell in each view row, merged or not.
        auto inkPerRow = [&](bool merge) {
            DataGrid grid;
            // A single id column, merged or not.
            GridColumn id;
            id.caption = "代号";
            id.field = "goodsid";
            // Set to true or false per call.
            id.mergeEqual = merge;
            grid.setColumns({id});
            grid.setDataset(&ds);
            grid.sortByField("goodsid");   // 2, 9, 9, 10, 100
            grid.resize(300, 300);
            // No selection or current cell, so no highlight darkens a cell.
            grid.view()->clearSelection();
            grid.view()->selectionModel()->clearCurrentIndex();
            // The grid is grabbed as an image and its pixels counted.
            const QImage image = grid.grab().toImage();
            QList<int> ink;
            for (int row = 0; row < grid.viewRowCount(); ++row) {
                // The visual rect is in viewport coordinates.
                QRect cell = grid.view()->visualRect(grid.view()->model()->index(row, 0));
                // Moved into the grabbed widget's coordinates.
                cell.moveTopLeft(grid.view()->viewport()->mapTo(&grid, cell.topLeft()));
                // Count for this cell.
                int n = 0;
                for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
                    for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
                        n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
                // One count per view row.
                ink << n;
            }
            // Returns the counts in view order.
            return ink;
        };
        // Without merging.
        const QList<int> plain = inkPerRow(false);
        // With merging.
        const QList<int> merged = inkPerRow(true);
        // Five rows after the extra insert.
        QCOMPARE(plain.size(), 5);
        // Each unmerged cell shows its number.
        for (int n : plain)
            QVERIFY(n > 0);
        // Row 0, id 2.
        QCOMPARE(merged.at(0), plain.at(0));
        QCOMPARE(merged.at(1), plain.at(1));   // first 9 keeps its text
        QCOMPARE(merged.at(2), 0);             // the second 9 is part of the first
        // Row 3, id 10.
        QCOMPARE(merged.at(3), plain.at(3));
    }

    // In 收入, ids 9 (total 1.25, price 3) and 2 (NULL total, price 4.5) give 1.25 and 7.50. In 支出,
    // ids 10 and 100 give 5+10.25 = 15.25 and 2.5+1 = 3.50. Footer rows leave the goods cell
    // empty.
    void groupRowsWithSums_data()
    {
        // Whether group footers are shown.
        QTest::addColumn<bool>("footer");
        // SQL run before the grid is built.
        QTest::addColumn<QString>("update");
        // Expected shownRows output.
        QTest::addColumn<QStringList>("rows");
        // Headers only.
        QTest::newRow("group rows only") << false << QString()
            << QStringList{"H:类别 : 收入 (数量:1.25, 7.50)", "D:9", "D:2",
                           "H:类别 : 支出 (数量:15.25, 3.50)", "D:10", "D:100"};
        // A footer row closes each group.
        QTest::newRow("with group footers") << true << QString()
            << QStringList{"H:类别 : 收入 (数量:1.25, 7.50)", "D:9", "D:2", "F:|数量:1.25|7.50",
                           "H:类别 : 支出 (数量:15.25, 3.50)", "D:10", "D:100", "F:|数量:15.25|3.50"};
        // The group sum -3 prints through the negative section.
        QTest::newRow("negative sum through the second section") << true << "update t_goods set total=-3 where goodsid=9"
            << QStringList{"H:类别 : 收入 (数量:-3.00, 7.50)", "D:9", "D:2", "F:|数量:-3.00|7.50",
                           "H:类别 : 支出 (数量:15.25, 3.50)", "D:10", "D:100", "F:|数量:15.25|3.50"};
        // Id 9 loses both values and id 2's total is NULL, so 收入 has no total sum and its header
        // lists only the price sum 4.50.
        QTest::newRow("a group without values shows no sum") << false << "update t_goods set total=NULL, price=NULL where goodsid=9"
            << QStringList{"H:类别 : 收入 (4.50)", "D:9", "D:2",
                           "H:类别 : 支出 (数量:15.25, 3.50)", "D:10", "D:100"};
    }
    // Grouping with its header and footer rows, checked against the grid-wide footer.
    void groupRowsWithSums()
    {
        QFETCH(bool, footer);
        QFETCH(QString, update);
        QFETCH(QStringList, rows);
        Dataset ds;
        openKinds(ds);
        // Only some data rows change the table.
        if (!update.isEmpty()) {
            Sql::exec(db(), update).finish();
            // open() without a statement reruns the last one, so the update is seen.
            ds.open();
        }
        DataGrid grid;
        addGoodsColumns(grid);
        // Grid-wide items, checked later against grouping.
        grid.addFooterItem(SummaryKind::Count, "goods", "记录:0");
        const int total = grid.addFooterItem(SummaryKind::Sum, "total", "0.00");
        grid.setDataset(&ds);
        // Taken before grouping to show that grouping leaves it alone.
        const QString before = grid.footerItemText(total);
        // Field, caption, group summaries and whether to show group footers.
        grid.setGrouping("lx", "类别", kindSums(), footer);
        // Grouping is on.
        QVERIFY(grid.isGrouped());
        // Groups in pinyin order (收 shou before 支 zhi), rows in dataset order inside.
        QCOMPARE(shownRows(grid), rows);
        // Two kinds, two groups.
        QCOMPARE(grid.groupModel()->groupCount(), 2);
        // 收入 is the first group.
        QCOMPARE(grid.groupModel()->groupValue(0).toString(), QString("收入"));
        // The grid's footer still covers all rows, once.
        QCOMPARE(grid.footerItemText(0), QString("记录:4"));
        // Unchanged by grouping.
        QCOMPARE(grid.footerItemText(total), before);
        // Group rows take no cursor.
        QAbstractItemModel *m = grid.view()->model();
        // Row 0 is a header.
        QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsSelectable));
        // Row 1 is a data row.
        QVERIFY(m->flags(m->index(1, 0)) & Qt::ItemIsSelectable);

        // clearGrouping returns the view to flat dataset order, so row 0 is id 10 again.
        grid.clearGrouping();
        // Grouping is off.
        QVERIFY(!grid.isGrouped());
        // Four flat rows, no headers or footers.
        QCOMPARE(m->rowCount(), 4);
        QCOMPARE(m->index(0, 0).data().toString(), QString("10"));
    }

    // Row numbers count data rows only.
    void rowNumbersCountDataRowsOnly()
    {
        Dataset ds;
        openKinds(ds);
        DataGrid grid;
        addGoodsColumns(grid);
        grid.setDataset(&ds);
        // With group footers, model rows are H, 9, 2, F, H, 10, 100, F.
        grid.setGrouping("lx", "类别", kindSums(), true);
        // View rows are data rows in the order shown: 9, 2 | 10, 100.
        QCOMPARE(grid.viewRowCount(), 4);
        QCOMPARE(idsInViewOrder(grid, ds), (QList<qint64>{9, 2, 10, 100}));
        // Dataset row 1.
        QCOMPARE(grid.rowNumber(1), 1);  // id 9
        // Dataset row 3.
        QCOMPARE(grid.rowNumber(3), 2);  // id 2
        QCOMPARE(grid.rowNumber(0), 3);  // id 10, after the first group's footer and the second's header
        // Dataset row 2, id 100.
        QCOMPARE(grid.rowNumber(2), 4);
        // The model behind the grouped view.
        GridGroupModel *g = grid.groupModel();
        // position maps a model row to its place among data rows, -1 for header and footer rows.
        QCOMPARE(g->position(0), -1);   // group row
        // Model row 1, id 9.
        QCOMPARE(g->position(1), 0);
        QCOMPARE(g->position(3), -1);   // group footer
        // Model row 5 (id 10) is data position 2.
        QCOMPARE(g->position(5), 2);
        // rowOfPosition is the inverse: position 2 is model row 5.
        QCOMPARE(g->rowOfPosition(2), 5);
        // A filter keeps the numbering of what is left: only 10 and 100 have a total over 2.
        grid.setRowFilter([&ds](int row) { return ds.rows().at(row).at(2).toDouble() > 2; });
        QCOMPARE(shownRows(grid), (QStringList{"H:类别 : 支出 (数量:15.25, 3.50)", "D:10", "D:100", "F:|数量:15.25|3.50"}));
        // Id 10 is now the first shown row.
        QCOMPARE(grid.rowNumber(0), 1);
        // Id 9 is hidden.
        QCOMPARE(grid.rowNumber(1), 0);
        grid.resize(600, 300);
        // grab paints the grouped view in full.
        grid.grab();  // group rows and their empty row-number cells paint without trouble
    }

    // Groups keep their order; a sort reorders rows only inside each group.
    void sortingStaysInsideGroups_data()
    {
        // Field to sort by.
        QTest::addColumn<QString>("field");
        // Sort order as int.
        QTest::addColumn<int>("order");
        // Ids expected in view order.
        QTest::addColumn<QList<qint64>>("ids");
        // Ascending id: 2, 9 in 收入, then 10, 100 in 支出.
        QTest::newRow("id ascending") << "goodsid" << int(Qt::AscendingOrder) << QList<qint64>{2, 9, 10, 100};
        // 9, 2 in 收入, then 100, 10 in 支出.
        QTest::newRow("id descending") << "goodsid" << int(Qt::DescendingOrder) << QList<qint64>{9, 2, 100, 10};
        // In 收入 the NULL total of id 2 sorts last when descending; in 支出 10.25 beats 5.
        QTest::newRow("total descending") << "total" << int(Qt::DescendingOrder) << QList<qint64>{9, 2, 100, 10};
        // Prices 3 < 4.5 in 收入 and 1 < 2.5 in 支出.
        QTest::newRow("price ascending") << "price" << int(Qt::AscendingOrder) << QList<qint64>{9, 2, 100, 10};
    }
    // Sorting inside groups, then clearing the sort.
    void sortingStaysInsideGroups()
    {
        QFETCH(QString, field);
        QFETCH(int, order);
        QFETCH(QList<qint64>, ids);
        Dataset ds;
        openKinds(ds);
        DataGrid grid;
        addGoodsColumns(grid);
        grid.setDataset(&ds);
        // Grouped without footers, so six model rows: two headers and four data rows.
        grid.setGrouping("lx", "类别", kindSums());
        // Sorted after grouping.
        grid.sortByField(field, Qt::SortOrder(order));
        QCOMPARE(idsInViewOrder(grid, ds), ids);
        const QStringList rows = shownRows(grid);
        // Two headers and four data rows.
        QCOMPARE(rows.size(), 6);
        // 收入 stays first.
        QVERIFY(rows.at(0).startsWith("H:类别 : 收入"));
        // 支出 stays after the first group.
        QVERIFY(rows.at(3).startsWith("H:类别 : 支出"));
        // Numbers follow the sorted view order.
        for (int v = 0; v < ids.size(); ++v)
            QCOMPARE(grid.rowNumber(grid.datasetRow(v)), v + 1);
        // Clearing the sort brings back dataset order inside each group.
        grid.clearSort();
        // Dataset order inside groups.
        QCOMPARE(idsInViewOrder(grid, ds), (QList<qint64>{9, 2, 10, 100}));
    }

    // The cursor moves only over data rows, and group rows ignore double clicks.
    void cursorSkipsGroupRows()
    {
        Dataset ds;
        openKinds(ds);
        // A table is needed for the edit and post further down.
        ds.setTable("t_goods");
        DataGrid grid;
        addGoodsColumns(grid);
        grid.setDataset(&ds);
        // With footers: model rows H, 9, 2, F, H, 10, 100, F.
        grid.setGrouping("lx", "类别", kindSums(), true);
        grid.resize(600, 300);
        grid.show();
        // Exposed before key and mouse events.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The dataset stands on its first row, id 10: third data row, below two group rows.
        QCOMPARE(ds.recNo(), 0);
        // Data position 2 …
        QCOMPARE(grid.currentViewRow(), 2);
        // … which is model row 5.
        QCOMPARE(grid.view()->currentIndex().row(), 5);
        // The focused row's number is bold.
        QVERIFY(grid.rowNumberFont(2).bold());
        ds.moveTo(3);  // id 2
        // Id 2 is data position 1.
        QCOMPARE(grid.currentViewRow(), 1);
        QTest::keyClick(grid.view(), Qt::Key_Down);  // over the footer and the next group row
        QCOMPARE(grid.currentViewRow(), 2);
        // Moving down lands the dataset on id 10, dataset row 0.
        QCOMPARE(ds.recNo(), 0);
        QTest::keyClick(grid.view(), Qt::Key_Up);
        QCOMPARE(grid.currentViewRow(), 1);
        // Back to id 2, dataset row 3.
        QCOMPARE(ds.recNo(), 3);

        // A double click on a group row opens nothing; on a data row it names the row.
        QSignalSpy clicks(&grid, &DataGrid::doubleClicked);
        // Model row 4 is the 支出 header.
        const QRect groupRow = grid.view()->visualRect(grid.view()->model()->index(4, 1));
        // Double click on the header.
        QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, groupRow.center());
        // No signal from a header.
        QCOMPARE(clicks.count(), 0);
        // Model row 6 is id 100.
        const QRect dataRow = grid.view()->visualRect(grid.view()->model()->index(6, 1));
        // A single click first makes the row current before the double click.
        QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, dataRow.center());
        QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, dataRow.center());
        // One signal for the data row.
        QCOMPARE(clicks.count(), 1);
        // Dataset row 2 is id 100.
        QCOMPARE(clicks.at(0).at(0).toInt(), 2);  // id 100

        // A posted change moves the row to its new group and changes both sums.
        ds.moveTo(0);  // id 10
        ds.edit();
        ds.setValue("lx", "收入");
        // Posting regroups the view.
        ds.post();
        // 收入 gains 10 in dataset order (10, 9, 2): 5+1.25 = 6.25 and 2.5+3+4.5 = 10.00. 支出 keeps
        // only 100.
        QCOMPARE(shownRows(grid), (QStringList{"H:类别 : 收入 (数量:6.25, 10.00)", "D:10", "D:9", "D:2",
                                               "F:|数量:6.25|10.00", "H:类别 : 支出 (数量:10.25, 1.00)", "D:100",
                                               "F:|数量:10.25|1.00"}));
        // The cursor stays on the edited row.
        QCOMPARE(grid.datasetRow(grid.currentViewRow()), 0);
        // Paints the regrouped view.
        grid.grab();
    }

    // A reopened statement, with and without the group field.
    void reloadAndMissingField()
    {
        Dataset ds;
        openKinds(ds);
        DataGrid grid;
        addGoodsColumns(grid);
        grid.setDataset(&ds);
        // Grouped without footers.
        grid.setGrouping("lx", "类别", kindSums());
        // Only ids 10 and 100, both 支出, so a single group remains.
        ds.open("select goodsid, goods, total, price, lx from t_goods where goodsid>9");
        // One group.
        QCOMPARE(shownRows(grid), (QStringList{"H:类别 : 支出 (数量:15.25, 3.50)", "D:10", "D:100"}));
        // A statement without the field shows its rows ungrouped, the grouping kept for the next.
        ds.open("select goodsid, goods from t_goods order by goodsid");
        // No lx, so not grouped.
        QVERIFY(!grid.isGrouped());
        // The SQL ordering shows unchanged.
        QCOMPARE(shownRows(grid), (QStringList{"D:2", "D:9", "D:10", "D:100"}));
        // The grouping is still set.
        QCOMPARE(grid.grouping().field, QString("lx"));
        // lx is back but matches no rows.
        ds.open("select goodsid, goods, total, price, lx from t_goods where goodsid<0");
        // The field is back, so grouping resumes even though no rows match.
        QVERIFY(grid.isGrouped());
        // An empty result shows no header rows.
        QCOMPARE(grid.view()->model()->rowCount(), 0);
    }

    // Exports a grouped view with headers and footers written out as rows.
    void exportWritesGroupsExpanded()
    {
        Dataset ds;
        openKinds(ds);
        // Set after openKinds, so the open below rereads it.
        Sql::exec(db(), "update t_goods set total=-3 where goodsid=9").finish();
        // Reruns the last statement.
        ds.open();
        DataGrid grid;
        addGoodsColumns(grid);
        grid.setDataset(&ds);
        // The export keeps goods, total and price only.
        grid.setColumnVisible("goodsid", false);
        grid.setColumnVisible("fsrq", false);
        grid.setGrouping("lx", "类别", kindSums(), true);
        // Descending id inside groups: 9, 2 and 100, 10.
        grid.sortByField("goodsid", Qt::DescendingOrder);
        // Export model of the grouped grid.
        QAbstractItemModel *m = grid.exportModel();
        QCOMPARE(m->columnCount(), 3);
        // Two headers, four data rows and two footers.
        QCOMPARE(m->rowCount(), 8);
        // Header text sits in the first column only.
        QCOMPARE(m->index(0, 0).data().toString(), QString("类别 : 收入 (数量:-3.00, 7.50)"));
        // Empty beyond the first column.
        QCOMPARE(m->index(0, 1).data().toString(), QString());   // the group text once
        // Row 1 is id 9 with its raw -3.
        QCOMPARE(m->index(1, 1).data(Qt::EditRole).toDouble(), -3.0);
        const QString file = dir.filePath("grouped.txt");
        QString error;
        // The error text is shown if the write fails.
        QVERIFY2(GridExport::write(file, m, {}, &error), qPrintable(error));
        // Reads back the file just written.
        QFile f(file);
        // The file must exist.
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each row ends in CRLF, so the split leaves one empty entry after the last line. The
        // column captions come first. Id 2's NULL total writes nothing between its name and price.
        const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
        // Header line, then both groups with their rows and footer lines.
        QCOMPARE(lines, (QStringList{"商品名称数量单价", "类别 : 收入 (数量:-3.00, 7.50)", "a可乐-3.003.00", "c啤酒4.50",
                                     "数量:-3.007.50", "类别 : 支出 (数量:15.25, 3.50)", "d矿泉水10.251.00",
                                     "b雪碧5.002.50", "数量:15.253.50", ""}));
    }
};

// QTEST_MAIN supplies main and runs each private slot.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
