// A listing opened by its keys (Dataset::openKeyed) against the same rows read
// whole: the rows read page by page, in any order, the sums the key statement
// added up, keys that vanish meanwhile, a stopped or failed read, and the grid
// over it (footer, sort, filter, export, which keeps no row it reads).
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/formwait.h"
#include "platform/gridexport.h"
#include "platform/gridvalues.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QTableView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <numeric>

namespace {

const char *const RowStatement =
    "select name, v, grp, ID from t_lines where ID in (select value from json_each(:keys))";

// n lines; v is NULL on every third line, or on every line; the groups g0,
// g1 (some written G1), g2 and NULL.
void fill(int n, bool allNull)
{
    Sql::exec("drop table if exists t_lines").finish();
    Sql::exec("create table t_lines (ID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, v REAL, grp TEXT)").finish();
    Sql::Transaction t(Sql::connection());
    for (int i = 0; i < n; ++i)
        Sql::exec("insert into t_lines (name, v, grp) values (:n, :v, :g)",
                  {{"n", QString("行%1").arg(i)},
                   {"v", allNull || i % 3 == 0 ? QVariant() : QVariant(i * 0.1 + (i % 2 ? 0.005 : -7))},
                   {"g", i % 8 == 5 ? QVariant("G1") : i % 4 == 3 ? QVariant() : QVariant(QString("g%1").arg(i % 4))}})
            .finish();
    t.commit();
}

// The listing's order is the key statement's: here the keys backwards, so
// that a page's rows come back from SQLite in another order than shown.
void openKeyed(Dataset &ds)
{
    ds.setSql("select ID, v from t_lines where ID > :a order by ID desc");
    ds.setParam("a", 0);
    ds.openKeyed(RowStatement);
}

QVector<DatasetRow> fullRead()
{
    QStringList fields;
    QVector<DatasetRow> rows;
    Sql::select(Sql::connection(), "select name, v, grp from t_lines where ID > 0 order by ID desc", {}, &fields,
                &rows);
    return rows;
}

QString textOf(const DatasetRow &row)
{
    QStringList cells;
    for (const QVariant &v : row)
        cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    return cells.join('|');
}

QString rowAt(const Dataset &ds, int r)
{
    DatasetRow row;
    for (int f = 0; f < ds.fieldNames().size(); ++f)
        row << ds.valueAt(r, f);
    return textOf(row);
}

} // namespace

class TestDatasetPages : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void init()
    {
        QVERIFY(openBareConnection(dir.filePath("t.db")));
    }
    void cleanup()
    {
        closeBareConnection();
    }

    void scrolledToTheEndAndBackAsReadWhole_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("allNull");
        const int page = Dataset::PageRows;
        QTest::newRow("no row") << 0 << false;
        QTest::newRow("one row") << 1 << false;
        QTest::newRow("one row, no value") << 1 << true;
        QTest::newRow("exactly one page") << page << false;
        QTest::newRow("a page and one") << page + 1 << false;
        QTest::newRow("many pages, no value") << 3 * page + 7 << true;
        QTest::newRow("many pages") << 70 * page + 3 << false;  // more than fetchAll's part
    }
    void scrolledToTheEndAndBackAsReadWhole()
    {
        QFETCH(int, rows);
        QFETCH(bool, allNull);
        fill(rows, allNull);
        const QVector<DatasetRow> whole = fullRead();

        Dataset ds;
        openKeyed(ds);
        QCOMPARE(ds.fieldNames(), (QStringList{"name", "v", "grp"}));
        QCOMPARE(ds.recordCount(), rows);
        QCOMPARE(ds.isComplete(), rows == 0);
        // The sums as the grid's footer adds the whole rows up, NULLs included.
        QVector<int> all(rows);
        std::iota(all.begin(), all.end(), 0);
        Dataset wholeSet;
        wholeSet.load({"name", "v", "grp"}, whole);
        QVariant sum;
        qint64 counted = -1;
        QVERIFY(ds.keyedSum("V", &sum, &counted));
        QCOMPARE(sum, GridValues::summaryOf(SummaryKind::Sum, &wholeSet, 1, all));
        QCOMPARE(sum.isNull(), allNull || rows < 2);
        QVERIFY(!ds.keyedSum("name", &sum));

        // The last row first, then back to the first, then every row.
        if (rows > 0) {
            QCOMPARE(rowAt(ds, rows - 1), textOf(whole.last()));
            QCOMPARE(ds.isComplete(), rows <= Dataset::PageRows);
            QCOMPARE(rowAt(ds, 0), textOf(whole.first()));
        }
        for (int r = rows - 1; r >= 0; --r)
            QCOMPARE(rowAt(ds, r), textOf(whole.at(r)));
        QVERIFY(ds.isComplete());
        QCOMPARE(ds.rows(), whole);
        // The cursor reads its row through the same pages.
        Dataset cursor;
        openKeyed(cursor);
        int walked = 0;
        for (cursor.first(); !cursor.eof(); cursor.next())
            QCOMPARE(cursor.asString("name"), whole.at(walked++).at(0).toString());
        QCOMPARE(walked, rows);
        // rows() reads whatever is left in one call.
        Dataset rest;
        openKeyed(rest);
        QCOMPARE(rest.rows(), whole);
        QVERIFY(rest.isComplete());
    }

    // Another workstation deletes and adds lines between the query and the
    // reading: the rows stay those of the query, in their places; a vanished
    // key reads as NULL; the sums stay the query's.
    void rowsStayThoseOfTheQuery()
    {
        fill(3 * Dataset::PageRows, false);
        const QVector<DatasetRow> before = fullRead();
        Dataset ds;
        openKeyed(ds);
        QVariant sumBefore;
        QVERIFY(ds.keyedSum("v", &sumBefore));
        QCOMPARE(rowAt(ds, 0), textOf(before.first()));  // the first page is read

        // Positions 0..767 hold IDs 768..1 (keys backwards).
        Sql::exec("delete from t_lines where ID in (768, 400, 300, 1)").finish();
        Sql::exec("insert into t_lines (name, v, grp) values ('新行', 5, 'g9'), ('新行2', 6, 'g9')").finish();
        Sql::exec("update t_lines set name='改名' where ID=500").finish();
        const QVector<int> gone = {0, 768 - 400, 768 - 300, 767};
        for (int r = 0; r < ds.recordCount(); ++r) {
            QString expected = textOf(before.at(r));
            if (r == 0)
                expected = textOf(before.first());  // read before the delete
            else if (gone.contains(r))
                expected = "NULL|NULL|NULL";
            else if (r == 768 - 500)
                expected.replace(QString("行499"), QString("改名"));
            QCOMPARE(rowAt(ds, r), expected);
        }
        QCOMPARE(ds.recordCount(), before.size());
        QVariant sumAfter;
        QVERIFY(ds.keyedSum("v", &sumAfter));
        QCOMPARE(sumAfter, sumBefore);
    }

    void stoppedAndFailedReads()
    {
        fill(2 * Dataset::PageRows + 5000, false);
        Dataset ds;
        openKeyed(ds);
        {
            const Sql::RowProgress stop([](qint64) { return false; });
            QVERIFY_EXCEPTION_THROWN(ds.fetchAll(), SqlError);
        }
        QVERIFY(!ds.isComplete());
        QCOMPARE(rowAt(ds, ds.recordCount() - 1), textOf(fullRead().last()));

        // A page that cannot be read: the dataset throws; the grid shows
        // empty cells and tells the operator once.
        Dataset failing;
        DataGrid grid;
        grid.setDataset(&failing);
        grid.addColumn("名称", "name");
        openKeyed(failing);
        Sql::exec("drop table t_lines").finish();
        Dialogs::Script script;
        QVERIFY_EXCEPTION_THROWN(failing.valueAt(0, 0), SqlError);
        QVERIFY_EXCEPTION_THROWN(failing.fetchAll(), SqlError);
        QCOMPARE(grid.sourceModel()->index(0, 0).data().toString(), QString());
        QCOMPARE(grid.sourceModel()->index(Dataset::PageRows + 1, 0).data().toString(), QString());
        QTRY_COMPARE(script.shown.size(), 1);
        QVERIFY2(script.lastText().startsWith(QStringLiteral("读取记录失败")), qPrintable(script.lastText()));
        QCoreApplication::processEvents();
        QCOMPARE(script.shown.size(), 1);
    }

    // The grid over a listing read by keys: it shows the count, reads only the
    // pages it paints, takes the footer from the key statement's sums, and
    // reads every row before a sort, a filter or an export.
    void gridReadsPagesAndEverythingForSortFilterExport()
    {
        fill(5 * Dataset::PageRows + 1, false);
        const QVector<DatasetRow> whole = fullRead();
        Dataset ds;
        DataGrid grid;
        grid.setDataset(&ds);
        grid.addColumn("名称", "name");
        grid.addColumn("值", "v", "0.00");
        grid.addFooterItem(SummaryKind::Count, "name", "记录:0");
        grid.addFooterItem(SummaryKind::Sum, "v", "0.00");
        QStringList sums;
        QString group;
        QVERIFY(grid.showsRowsByKeys(&sums, &group));
        QCOMPARE(sums, QStringList{"v"});
        QCOMPARE(group, QString());
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        openKeyed(ds);
        QCoreApplication::processEvents();
        QCOMPARE(grid.viewRowCount(), whole.size());
        QVERIFY(!ds.isComplete());
        Dataset wholeSet;
        wholeSet.load({"name", "v", "grp"}, whole);
        QVector<int> all(whole.size());
        std::iota(all.begin(), all.end(), 0);
        QCOMPARE(grid.footerItemText(0), QString("记录:%1").arg(whole.size()));
        QCOMPARE(grid.footerItemValue(1), GridValues::summaryOf(SummaryKind::Sum, &wholeSet, 1, all));
        grid.view()->scrollToBottom();
        QCoreApplication::processEvents();
        QVERIFY(!ds.isComplete());

        // A click on the header sorts every row.
        QHeaderView *h = grid.view()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
        QVERIFY(ds.isComplete());
        QStringList shown, expected;
        for (int v = 0; v < grid.viewRowCount(); ++v)
            shown << ds.valueAt(grid.datasetRow(v), 0).toString();
        for (const DatasetRow &row : whole)
            expected << row.at(0).toString();
        std::sort(expected.begin(), expected.end(),
                  [](const QString &a, const QString &b) { return a.toCaseFolded() < b.toCaseFolded(); });
        QCOMPARE(shown, expected);

        // The grouping and a filter read every row first.
        Dataset other;
        DataGrid filtered;
        filtered.setDataset(&other);
        filtered.addColumn("名称", "name");
        openKeyed(other);
        filtered.setRowFilter([&other](int row) { return other.rows().at(row).at(2).toString() == "g1"; });
        QVERIFY(other.isComplete());
        QCOMPARE(filtered.viewRowCount(), int(std::count_if(whole.begin(), whole.end(), [](const DatasetRow &r) {
                     return r.at(2).toString() == "g1";
                 })));
        QStringList none;
        QString noGroup;
        QVERIFY(!filtered.showsRowsByKeys(&none, &noGroup));

        // The export model reads rows as the exporter asks for them.
        Dataset exported;
        DataGrid exporting;
        exporting.setDataset(&exported);
        exporting.addColumn("名称", "name");
        exporting.addColumn("值", "v", "0.00");
        openKeyed(exported);
        QAbstractItemModel *m = exporting.exportModel();
        QCOMPARE(m->rowCount(), whole.size());
        for (int r = 0; r < whole.size(); r += 97)
            QCOMPARE(m->index(r, 0).data().toString(), whole.at(r).at(0).toString());
    }

    // "导出" of a listing read by keys writes the file of its rows read whole
    // and keeps none of the rows it read: the pages read before stay as they
    // were (a delete by another workstation afterwards does not reach them),
    // the others stay unread (they read as the delete left them, NULL); an
    // export after the delete writes those rows as NULL, as the export model
    // reads them. Plain, sorted by its keys, grouped.
    void exportKeepsThePagesAsTheyWere_data()
    {
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<bool>("grouped");
        QTest::newRow("plain") << QString() << false;
        QTest::newRow("sorted") << QString("name") << false;
        QTest::newRow("grouped") << QString() << true;
        QTest::newRow("grouped, sorted") << QString("v") << true;
    }
    void exportKeepsThePagesAsTheyWere()
    {
        QFETCH(QString, sortField);
        QFETCH(bool, grouped);
        fill(5 * Dataset::PageRows + 1, false);
        auto listing = [&](Dataset *ds, DataGrid *grid) {
            grid->setDataset(ds);
            grid->addColumn("名称", "name");
            grid->addColumn("值", "v", "0.00");
            if (grouped)
                grid->setGrouping("grp", "组", {{SummaryKind::Sum, "v", "值:0.00;值:-0.00"}}, true);
            const QString keys = grouped ? "select ID, grp, v" : "select ID, v";
            ds->setSql(keys + " from t_lines where ID > :a order by ID desc");
            ds->setParam("a", 0);
            ds->openKeyed(RowStatement, grouped ? QString("grp") : QString(), [keys](const QString &f) {
                return keys + "," + f + " from t_lines where ID > :a";
            });
            if (!sortField.isEmpty())
                grid->sortByField(sortField, Qt::DescendingOrder);
        };
        // The same name in each folder: the name is the sheet's title.
        QTemporaryDir out;
        for (const char *folder : {"whole", "keys", "after", "model"})
            QVERIFY(QDir(out.path()).mkpath(folder));
        auto path = [&](const char *folder) { return out.filePath(QString(folder) + "/明细.xls"); };
        auto bytes = [&](const char *folder) {
            QFile f(path(folder));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };

        Dataset whole;
        DataGrid wholeGrid;
        listing(&whole, &wholeGrid);
        whole.fetchAll();
        QString error;
        QVERIFY2(GridExport::write(path("whole"), wholeGrid.exportModel(), {}, &error), qPrintable(error));

        Dataset ds;
        DataGrid grid;
        listing(&ds, &grid);
        QVERIFY(!ds.isComplete());
        const int kept[] = {0, 3 * Dataset::PageRows + 7};
        QStringList keptRows;
        for (int r : kept)
            keptRows << rowAt(ds, r);
        QVERIFY2(GridExport::write(path("keys"), &grid, &error), qPrintable(error));
        QVERIFY(!ds.isComplete());
        QVERIFY(bytes("keys").size() > 10000);
        QVERIFY(bytes("keys") == bytes("whole"));

        Sql::exec("delete from t_lines").finish();
        for (int i = 0; i < 2; ++i)
            QCOMPARE(rowAt(ds, kept[i]), keptRows.at(i));
        for (int page : {1, 4})  // pages 2 and 5 stay for the export
            QCOMPARE(rowAt(ds, page * Dataset::PageRows), QString("NULL|NULL|NULL"));
        QVERIFY(!ds.isComplete());
        QVERIFY2(GridExport::write(path("after"), &grid, &error), qPrintable(error));
        QVERIFY(!ds.isComplete());
        QVERIFY2(GridExport::write(path("model"), grid.exportModel(), {}, &error), qPrintable(error));
        QVERIFY(ds.isComplete());
        QVERIFY(bytes("after") == bytes("model"));
        QVERIFY(bytes("after") != bytes("whole"));
    }

    // A header click on a listing whose rows take long: the operator stops
    // the reading at the wait window; the rows stay unsorted and the arrow
    // goes back.
    void stoppedSortLeavesTheRows()
    {
        fill(4096 + Dataset::PageRows + 1, false);  // the read looks at its stop every 4096 rows
        Dataset ds;
        DataGrid grid;
        grid.setDataset(&ds);
        grid.addColumn("名称", "name");
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Every row read costs a count to a few thousand.
        ds.setSql("select ID from t_lines order by ID");
        ds.openKeyed("select name, v, grp, ID from t_lines where ID in (select value from json_each(:keys)) and "
                     "(with recursive n(x) as (select 1 union all select x + 1 from n where x < 3000 + ID % 2) "
                     "select count(*) from n) > 0");
        QCoreApplication::processEvents();
        QTimer presser;
        presser.setInterval(20);
        QObject::connect(&presser, &QTimer::timeout, [] {
            TFrmWait *w = FrmWait();
            if (w && w->isVisible() && w->stopButton()->isVisible())
                QTest::mouseClick(w->stopButton(), Qt::LeftButton);
        });
        presser.start();
        QHeaderView *h = grid.view()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
        presser.stop();
        QVERIFY(!ds.isComplete());
        QCOMPARE(h->sortIndicatorSection(), -1);
        QCOMPARE(grid.proxyModel()->sortColumn(), -1);
        QCOMPARE(ds.valueAt(grid.datasetRow(1), 0).toString(), QString("行1"));
    }

    // A header click on a listing whose key statement can read its keys in
    // a column's order: the keys are read again with the column's values
    // (here in a scrambled order) and put in order in memory, the rows go on
    // being read page by page, and the order is exactly the one the grid
    // gives the same rows read whole and sorted in memory: NULL first,
    // numbers by value (integers among reals), then texts case-folded and by
    // UTF-16 code unit (full-width letters, a character beyond the 16-bit
    // range, the empty text; codes of ASCII alone, which are compared as
    // bytes), equal values in key order (keys below zero too), both
    // directions.
    void keysReadInTheGridsOrder_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("order");
        for (const char *field : {"name", "v", "mix", "code"})
            for (int order : {int(Qt::AscendingOrder), int(Qt::DescendingOrder)})
                QTest::newRow(QString("%1 %2").arg(field).arg(order ? "desc" : "asc").toUtf8()) << QString(field)
                                                                                               << order;
    }
    void keysReadInTheGridsOrder()
    {
        QFETCH(QString, field);
        QFETCH(int, order);
        const QVariantList names = {QVariant(), QString(""), "a", "A", "b", "B", QString::fromUtf8("Ａ"),
                                    QString::fromUtf8("ａ"), QString::fromUtf8("𠀀"), QString(QChar(0xE000)),
                                    QString::fromUtf8("苹果"), QString::fromUtf8("香蕉"), QString::fromUtf8("Straße"),
                                    "STRASSE", QString::fromUtf8("é"), QString::fromUtf8("É"), "z", "12", "ab", "a b"};
        const QVariantList numbers = {QVariant(), 3, 2.5, -1, 0.0, -0.0, 1e15, -7.25, 2, 2.0, 100, -1e-9};
        const QVariantList mixed = {QVariant(), 1, "1", 2.5, "abc", "ABC", QString::fromUtf8("价"), -3, QString("")};
        const QVariantList codes = {QVariant(), QString(""), "A1", "a1", "B", "b", "Z9", "z9", "a b", "a-b", "a_b",
                                    "AB", "ab", "0", "10", "9", " ", "~", "[", "a"};
        Sql::exec("drop table if exists t_order").finish();
        Sql::exec("create table t_order (ID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, v NUMERIC, mix, code TEXT)")
            .finish();
        const int rows = 3 * Dataset::PageRows + 11;
        {
            Sql::Transaction t(Sql::connection());
            for (int i = 0; i < rows; ++i)
                Sql::exec("insert into t_order (ID, name, v, mix, code) values (:i, :n, :v, :m, :c)",
                          {{"i", i < 40 ? QVariant(i - 40) : QVariant()},
                           {"n", names.at((i * 7) % names.size())},
                           {"v", numbers.at((i * 5) % numbers.size())},
                           {"m", mixed.at((i * 3) % mixed.size())},
                           {"c", codes.at((i * 11) % codes.size())}})
                    .finish();
            t.commit();
        }
        const QString rowStatement = "select name, v, mix, code, ID as rid, ID from t_order where ID in "
                                     "(select value from json_each(:keys))";
        auto columns = [](DataGrid *grid) {
            grid->addColumn("名称", "name");
            grid->addColumn("值", "v", "0.00");
            grid->addColumn("混合", "mix");
            grid->addColumn("代码", "code");
            grid->addColumn("键", "rid");
        };
        auto keysShown = [](DataGrid *grid) {
            QVector<qint64> keys;
            for (int v = 0; v < grid->viewRowCount(); ++v)
                keys << grid->dataset()->valueAt(grid->datasetRow(v), grid->dataset()->fieldIndex("rid")).toLongLong();
            return keys;
        };

        Dataset whole;
        DataGrid wholeGrid;
        wholeGrid.setDataset(&whole);
        columns(&wholeGrid);
        whole.open("select name, v, mix, code, ID as rid from t_order order by ID");
        wholeGrid.sortByField(field, Qt::SortOrder(order));
        const QVector<qint64> expected = keysShown(&wholeGrid);

        Dataset ds;
        DataGrid grid;
        grid.setDataset(&ds);
        columns(&grid);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        ds.setSql("select ID from t_order where ID > :a order by ID");
        ds.setParam("a", -1000);
        int orderings = 0;
        ds.openKeyed(rowStatement, QString(), [&orderings](const QString &f) {
            ++orderings;
            return "select ID, " + f + " from t_order where ID > :a order by (ID * 7919) % 1013";
        });
        QHeaderView *h = grid.view()->horizontalHeader();
        const QPoint header(h->sectionViewportPosition(grid.columnIndex(field)) + 5, 5);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, header);
        if (order == Qt::DescendingOrder)
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, header);
        QCOMPARE(h->sortIndicatorOrder(), Qt::SortOrder(order));
        // The second click turns the order over without reading the keys again.
        QCOMPARE(orderings, 1);
        QVERIFY(ds.keysOrderedBy(field, Qt::SortOrder(order)));
        QVERIFY(!ds.isComplete());
        QCOMPARE(keysShown(&grid), expected);
        // The rows of each place are those of their keys.
        QHash<qint64, int> wholeRow;
        for (int r = 0; r < whole.recordCount(); ++r)
            wholeRow.insert(whole.valueAt(r, whole.fieldIndex("rid")).toLongLong(), r);
        for (int v = 0; v < grid.viewRowCount(); v += 29)
            QCOMPARE(rowAt(ds, grid.datasetRow(v)), textOf(whole.rows().at(wholeRow.value(expected.at(v)))));
    }

    // Rows shown in a column's order as their keys came (the grid sorting
    // nothing itself) are sorted by the grid when the dataset is then read
    // whole in another order; a listing emptied meanwhile keeps the order.
    void sortKeptWhenReadWholeAfterKeys()
    {
        fill(2 * Dataset::PageRows + 7, false);
        Dataset ds;
        DataGrid grid;
        grid.setDataset(&ds);
        grid.addColumn("名称", "name");
        grid.addColumn("值", "v", "0.00");
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        ds.setSql("select ID from t_lines where ID > :a order by ID");
        ds.setParam("a", 0);
        ds.openKeyed(RowStatement, QString(), [](const QString &f) { return "select ID, " + f + " from t_lines where ID > :a"; });
        grid.sortByField("v", Qt::DescendingOrder);
        QVERIFY(ds.keysOrderedBy("v", Qt::DescendingOrder));
        QCOMPARE(grid.proxyModel()->shownSortColumn(), grid.columnIndex("v"));
        QCOMPARE(grid.proxyModel()->shownSortOrder(), Qt::DescendingOrder);

        auto shown = [&grid, &ds] {
            QStringList out;
            for (int v = 0; v < grid.viewRowCount(); ++v)
                out << rowAt(ds, grid.datasetRow(v));
            return out;
        };
        Dataset whole;
        DataGrid wholeGrid;
        wholeGrid.setDataset(&whole);
        wholeGrid.addColumn("名称", "name");
        wholeGrid.addColumn("值", "v", "0.00");
        whole.open("select name, v, grp from t_lines order by ID");
        wholeGrid.sortByField("v", Qt::DescendingOrder);
        QStringList expected;
        for (int v = 0; v < wholeGrid.viewRowCount(); ++v)
            expected << rowAt(whole, wholeGrid.datasetRow(v));
        QCOMPARE(shown(), expected);

        ds.close();
        QCOMPARE(grid.proxyModel()->shownSortColumn(), grid.columnIndex("v"));
        ds.open("select name, v, grp from t_lines order by (ID * 7919) % 1013");
        QVERIFY(!ds.keysOrderedBy("v", Qt::DescendingOrder));
        QCOMPARE(grid.proxyModel()->shownSortColumn(), grid.columnIndex("v"));
        QCOMPARE(grid.view()->horizontalHeader()->sortIndicatorSection(), grid.columnIndex("v"));
        QStringList reread = shown();
        QCOMPARE(reread.size(), expected.size());
        // Equal values keep the order they were read in: compare the values.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(reread.at(i).section('|', 1, 1), expected.at(i).section('|', 1, 1));
    }

    // A column taken from a joined record is read as the record's key: the
    // record's value where it has one (the first record of a key counts),
    // else the row's own, read by key after the key statement. As read whole
    // and sorted in memory, with the records' keys close together (looked up
    // in a table) and far apart (in a hash).
    void keysOrderedByLookedUpNames_data()
    {
        QTest::addColumn<qint64>("spread");
        QTest::newRow("records' keys close together") << qint64(1);
        QTest::newRow("records' keys far apart") << qint64(1000000007);
    }
    void keysOrderedByLookedUpNames()
    {
        QFETCH(qint64, spread);
        Sql::exec("drop table if exists t_rec").finish();
        Sql::exec("drop table if exists t_row").finish();
        Sql::exec("create table t_rec (ref INTEGER, name TEXT)").finish();
        Sql::exec("create table t_row (ID INTEGER PRIMARY KEY AUTOINCREMENT, ref, own TEXT)").finish();
        {
            Sql::Transaction t(Sql::connection());
            // Records 0..9, 3 without a name, 5 twice (the first counts), 7
            // named by a number; none for 10 and 11.
            for (int r = 0; r < 10; ++r)
                Sql::exec("insert into t_rec (ref, name) values (:r, :n)",
                          {{"r", r * spread}, {"n", r == 3 ? QVariant() : r == 7 ? QVariant(70) : QVariant(QString("名%1").arg(9 - r))}})
                    .finish();
            Sql::exec("insert into t_rec (ref, name) values (:r, 'zzz')", {{"r", 5 * spread}}).finish();
            // Rows: references 0..11, a NULL one and one written as text.
            for (int i = 0; i < 2 * Dataset::PageRows + 3; ++i) {
                const int r = i % 14;
                const QVariant ref = r == 12 ? QVariant() : r == 13 ? QVariant(QString::number(2 * spread)) : QVariant(r * spread);
                Sql::exec("insert into t_row (ref, own) values (:r, :o)",
                          {{"r", ref}, {"o", i % 5 == 0 ? QVariant() : QVariant(QString("自%1").arg(i % 4))}})
                    .finish();
            }
            t.commit();
        }
        // The value as the view of such a listing gives it.
        const QString value = "coalesce((select name from t_rec c where c.ref = t_row.ref and typeof(t_row.ref) = "
                              "'integer' order by c.rowid limit 1), own)";
        Dataset whole;
        DataGrid wholeGrid;
        wholeGrid.setDataset(&whole);
        wholeGrid.addColumn("名称", "name");
        whole.open("select " + value + " as name, ID from t_row order by ID");
        wholeGrid.sortByField("name", Qt::AscendingOrder);
        QStringList expected;
        for (int v = 0; v < wholeGrid.viewRowCount(); ++v)
            expected << rowAt(whole, wholeGrid.datasetRow(v));

        Dataset ds;
        DataGrid grid;
        grid.setDataset(&ds);
        grid.addColumn("名称", "name");
        ds.setSql("select ID from t_row where ID > :a");
        ds.setParam("a", 0);
        int ownRead = 0;
        ds.openKeyed("select " + value + " as name, ID, ID from t_row where ID in (select value from json_each(:keys))",
                     QString(), [&ownRead](const QString &) {
                         ++ownRead;
                         return Dataset::OrderStatements("select ID, ref from t_row where ID > :a",
                                                         "select ref, name from t_rec",
                                                         "select ID, own from t_row where ID in "
                                                         "(select value from json_each(:keys))");
                     });
        grid.sortByField("name", Qt::AscendingOrder);
        QCOMPARE(ownRead, 1);
        QVERIFY(ds.keysOrderedBy("name", Qt::AscendingOrder));
        QVERIFY(!ds.isComplete());
        QStringList shown;
        for (int v = 0; v < grid.viewRowCount(); ++v)
            shown << rowAt(ds, grid.datasetRow(v));
        QCOMPARE(shown, expected);
    }

    // A grid grouped by a field the key statement read: its groups, their
    // rows and sums as over the rows read whole, with no row read for them;
    // values that differ in case only are one group, as they are read whole.
    void groupsFromTheKeyStatement_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("no row") << 0;
        QTest::newRow("a page and one") << Dataset::PageRows + 1;
        QTest::newRow("many pages") << 9 * Dataset::PageRows + 5;
    }
    void groupsFromTheKeyStatement()
    {
        QFETCH(int, rows);
        fill(rows, false);
        auto groupedGrid = [](Dataset *ds, DataGrid *grid) {
            grid->setDataset(ds);
            grid->addColumn("名称", "name");
            grid->addColumn("值", "v", "0.00");
            grid->setGrouping("grp", "组",
                              {{SummaryKind::Sum, "v", "值:0.00;值:-0.00"}, {SummaryKind::Count, QString(), "行:0"},
                               {SummaryKind::Average, "v", "均:0.00;均:-0.00"}},
                              true);
        };
        Dataset wholeSet;
        DataGrid wholeGrid;
        groupedGrid(&wholeSet, &wholeGrid);
        wholeSet.load({"name", "v", "grp"}, fullRead());

        Dataset ds;
        DataGrid grid;
        groupedGrid(&ds, &grid);
        QStringList sums;
        QString group;
        QVERIFY(grid.showsRowsByKeys(&sums, &group));
        QCOMPARE(group, QString("grp"));
        QCOMPARE(sums, QStringList{"v"});
        ds.setSql("select ID, grp, v from t_lines where ID > 0 order by ID desc");
        ds.openKeyed(RowStatement, "grp");
        QVERIFY(!ds.isComplete() || rows == 0);
        GridGroupModel *mine = grid.groupModel(), *theirs = wholeGrid.groupModel();
        QCOMPARE(mine->groupCount(), theirs->groupCount());
        QCOMPARE(mine->groupCount(), rows == 0 ? 0 : 4);
        for (int g = 0; g < mine->groupCount(); ++g)
            QCOMPARE(mine->groupText(g), theirs->groupText(g));
        QCOMPARE(mine->rowCount(), theirs->rowCount());
        for (int r = 0; r < mine->rowCount(); ++r) {
            QCOMPARE(mine->rowKind(r), theirs->rowKind(r));
            QCOMPARE(mine->position(r), theirs->position(r));
            QCOMPARE(grid.datasetRow(mine->position(r)), wholeGrid.datasetRow(theirs->position(r)));
        }
        QVERIFY(!ds.isComplete() || rows == 0);
        // The group rows' cells read the rows' pages as they are shown.
        for (int r = 0; r < mine->rowCount(); r += 37)
            QCOMPARE(mine->index(r, 0).data().toString(), theirs->index(r, 0).data().toString());
    }
};

QTEST_MAIN(TestDatasetPages)
#include "tst_datasetpages.moc"
