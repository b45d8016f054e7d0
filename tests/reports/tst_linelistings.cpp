// The document-line listings read by their keys, through the real report
// forms: "查询" and the grid against the same lines read whole (count, footer,
// every row after scrolling to the end and back, sort, export, the overall
// margin), and another workstation deleting and adding lines while this one
// scrolls. The other workstation is this test program started again as a
// child process with a program folder of its own.
#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <numeric>

#include "app/callermodes.h"
#include "app/session.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/gridvalues.h"
#include "platform/sqlexec.h"
#include "reports/f_bill_detail.h"
#include "reports/f_kcfb.h"
#include "reports/retailreports.h"
#include "formdriving.h"
#include "salefixture.h"
#include "testdatabase.h"
#include "workstations.h"

namespace {

QString today() { return DateText::stored(QDateTime(QDate::currentDate(), QTime(0, 0))); }

// `n` lines of the day `fsrq`, the business types in turn; every fifth line
// has no amount and no margin, every seventh is of goods 99, deleted since
// (its texts on the line); partners 3 and 4 and one deleted (77), handlers
// 2 and 3 and none; two warehouses; remarks of either case and none. The
// price names the line.
void insertLines(int n, const QStringList &kinds, const QString &fsrq, int firstBseqid = 1000)
{
    Sql::Transaction t(Sql::connection());
    for (int i = 0; i < n; ++i) {
        const bool noAmount = i % 5 == 0;
        const int goods = i % 7 == 6 ? 99 : 1 + i % 5;
        Sql::exec("insert into t_bill_detail (bseqid, ywlx, fsrq, czrq, goodsid, goods, companyid, price, total, "
                  "amount, store, userid, jbrid, ml, mll, jjtc, cb, bz) values (:b, :y, :f, :f, :g, :gn, :c, :p, :t, "
                  ":a, :s, 1, :j, :m, 10, 0.1, 1, :bz)",
                  {{"b", firstBseqid + i / 4}, {"y", kinds.at(i % kinds.size())}, {"f", fsrq}, {"g", goods},
                   {"c", i % 6 == 5 ? 77 : i % 3 == 0 ? 4 : 3},
                   {"j", i % 5 == 4 ? QVariant() : QVariant(i % 2 ? 2 : 3)},
                   {"gn", goods == 99 ? QVariant("旧货") : QVariant()}, {"p", firstBseqid * 10 + i + 0.5},
                   {"t", 1 + i % 3}, {"a", noAmount ? QVariant() : QVariant(i * 1.25 - 40)},
                   {"m", noAmount ? QVariant() : QVariant(i % 9 - 3.5)},
                   {"s", i % 3 == 1 ? "仓库B" : "仓库A"},
                   {"bz", i % 4 == 0 ? QVariant() : QVariant(QStringList{"备注", "Note", "note", "早到"}.at(i % 11 % 4))}})
            .finish();
    }
    t.commit();
}

// The form's statement read whole, as every listing was read before:
// the grid's fields of every row, as texts, sorted.
QStringList readWhole(Tt_reportbase &form, Dataset *whole)
{
    const SearchCondition search = form.currentSearch();
    QVariantMap params = search.params;
    params.insert("a", form.rangeStart());
    params.insert("b", form.rangeEnd());
    whole->open(ComposeStatement(form.statement(), {}, search), params);
    QStringList out;
    for (int r = 0; r < whole->recordCount(); ++r) {
        QStringList cells;
        for (const GridColumn &c : form.grid()->columns()) {
            const QVariant v = whole->valueAt(r, whole->fieldIndex(c.field));
            cells << (v.isNull() ? "NULL" : v.toString());
        }
        out << cells.join('|');
    }
    out.sort();
    return out;
}

QVariant sumOf(const Dataset &whole, const QString &field)
{
    QVector<int> all(whole.recordCount());
    std::iota(all.begin(), all.end(), 0);
    return GridValues::summaryOf(SummaryKind::Sum, &whole, whole.fieldIndex(field), all);
}

// One row of a grid's model, its stored values as texts.
QString rowText(const QAbstractItemModel *m, int r)
{
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QVariant v = m->index(r, c).data(DatasetModel::RawValueRole);
        cells << (v.isNull() ? "NULL" : v.toString());
    }
    return cells.join('|');
}

// Every row as the grid's model gives it (the pages read as asked for).
QStringList gridRows(DataGrid *grid)
{
    QStringList out;
    for (int r = 0; r < grid->sourceModel()->rowCount(); ++r)
        out << rowText(grid->sourceModel(), r);
    return out;
}

// The lines as the grid shows them, each as its shown fields and its key.
QStringList shownOrder(DataGrid *grid)
{
    QStringList out;
    const Dataset *ds = grid->dataset();
    for (int v = 0; v < grid->viewRowCount(); ++v) {
        QStringList cells;
        for (const GridColumn &c : grid->columns()) {
            const QVariant value = ds->valueAt(grid->datasetRow(v), ds->fieldIndex(c.field));
            cells << (value.isNull() ? "NULL" : value.toString());
        }
        out << cells.join('|');
    }
    return out;
}

// The form's lines read whole in the order of their keys.
void readWholeByKey(Tt_reportbase &form, Dataset *whole)
{
    const SearchCondition search = form.currentSearch();
    QVariantMap params = search.params;
    params.insert("a", form.rangeStart());
    params.insert("b", form.rangeEnd());
    whole->open(ComposeStatement(form.statement(), {}, search).replace(" from t_detail", ",ID from t_detail")
                    + " order by ID",
                params);
}

// The form's lines read whole in the order of their keys, sorted in memory by
// a grid with the form's columns, as every sort was made before.
QStringList sortedWhole(Tt_reportbase &form, const QString &field, Qt::SortOrder order)
{
    Dataset whole;
    readWholeByKey(form, &whole);
    DataGrid grid;
    grid.setDataset(&whole);
    grid.setColumns(form.grid()->columns());
    grid.sortByField(field, order);
    return shownOrder(&grid);
}

// The operator scrolls to the end and back to the top.
void scrollDownAndUp(DataGrid *grid)
{
    grid->view()->scrollToBottom();
    QCoreApplication::processEvents();
    grid->view()->verticalScrollBar()->setValue(grid->view()->verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    grid->view()->scrollToTop();
    QCoreApplication::processEvents();
}

void tickEveryType(Tt_bill_detail &form)
{
    for (QCheckBox *box : form.typeChecks)
        QTest::mouseClick(box, Qt::LeftButton);
}

// ------------------------------------------------------------ the other workstation

constexpr int Rounds = 4;

// Each round, at the barrier: deletes the lines of ten of today's documents
// and adds 30 lines, in six transactions, while the other workstation
// scrolls; then says "wrote".
int runWorkstation(const QString &database)
{
    t_dm = new Tt_dm;
    QString error;
    if (!t_dm->connectDatabase(database, &error)) {
        std::printf("err %s\n", error.toUtf8().constData());
        return 1;
    }
    try {
        for (int round = 0; round < Rounds; ++round) {
            Workstations::awaitRelease();
            for (int step = 0; step < 5; ++step) {
                Sql::Transaction t(Sql::connection());
                Sql::exec("delete from t_bill_detail where bseqid in (select bseqid from t_bill_detail where fsrq=:f "
                          "and bseqid<5000 order by random() limit 2)",
                          {{"f", today()}})
                    .finish();
                t.commit();
            }
            insertLines(30, {"零售出库", "销售出库"}, today(), 5000 + round * 100);
            std::printf("wrote\n");
            std::fflush(stdout);
        }
    } catch (const SqlError &e) {
        std::printf("err %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

// Waits for the child's line `text`.
bool awaitLine(QProcess *child, const QByteArray &text)
{
    for (;;) {
        while (!child->canReadLine()) {
            if (child->state() == QProcess::NotRunning || !child->waitForReadyRead(60000))
                return false;
        }
        if (child->readLine().trimmed() == text)
            return true;
    }
}

} // namespace

class TestLineListings : public QObject
{
    Q_OBJECT

private slots:
    void init() { Session::start(1, "系统管理员", QString(), QString()); }

    void readByKeysAsReadWhole_data()
    {
        QTest::addColumn<bool>("retail");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("goodsName");  // typed under 按[商品名称]; empty: no search
        const int page = Dataset::PageRows;
        QTest::newRow("retail, no line") << true << 0 << QString();
        QTest::newRow("retail, one line") << true << 1 << QString();
        QTest::newRow("retail, exactly one page") << true << page << QString();
        QTest::newRow("retail, a page and one") << true << page + 1 << QString();
        QTest::newRow("every type, many pages") << false << 5 * page + 3 << QString();
        // A search on a joined name reads the keys through the view.
        QTest::newRow("every type, by goods name") << false << 5 * page + 3 << QStringLiteral("旧货");
    }
    void readByKeysAsReadWhole()
    {
        QFETCH(bool, retail);
        QFETCH(int, lines);
        QFETCH(QString, goodsName);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadReportShop();
        // Retail lines (a quarter of them returns) among wholesale ones, and
        // lines of another day, which no listing of today shows.
        insertLines(lines, retail ? QStringList{"零售出库", "零售出库", "零售出库", "零售退回"}
                                  : QStringList{"零售出库", "销售出库", "购进入库", "零售退回", "盘点盈亏"},
                    today());
        insertLines(30, {"销售出库"}, today(), 9000);
        insertLines(40, {"零售出库"}, DateText::stored(QDateTime(QDate::currentDate().addDays(-40), QTime(0, 0))),
                    9500);

        salelsdetailmode = 1;
        billdetailmode = 1;
        std::unique_ptr<Tt_reportbase> form;
        if (retail)
            form.reset(new Tt_sale_ls_detail);
        else
            form.reset(new Tt_bill_detail);
        form->resize(1000, 700);
        activateWindow(form.get());
        if (!retail)
            tickEveryType(*static_cast<Tt_bill_detail *>(form.get()));
        if (!goodsName.isEmpty()) {
            form->cbb2->setCurrentIndex(form->cbb2->findText("按[商品名称]"));
            form->rb2->click();
            form->cxtxtdt1->setFocus();
            typeKeys(form->cxtxtdt1, goodsName);
        }
        form->btn8->click();
        QCoreApplication::processEvents();

        DataGrid *grid = form->grid();
        Dataset old;
        const QStringList whole = readWhole(*form, &old);
        if (retail)
            QCOMPARE(whole.size(), lines);  // an empty search box keeps goods 99, which has no pinyin code
        else if (!goodsName.isEmpty())
            QCOMPARE(whole.size(), Sql::scalar("select count(*) from t_bill_detail where goods='旧货' and fsrq=:f",
                                               {{"f", today()}}).toInt());
        QCOMPARE(form->dataset()->recordCount(), whole.size());
        QCOMPARE(form->dataset()->isComplete(), whole.size() <= Dataset::PageRows);
        // The footer of the query's sums, an empty sum where no line has a value.
        QCOMPARE(grid->footerText("goods"), QString("记录:%1").arg(whole.size()));
        for (const QString &field : {QString("total"), QString("amount")})
            QCOMPARE(grid->footerText(field), GridFormat::text(sumOf(old, field), "0.00"));

        scrollDownAndUp(grid);
        QStringList shown = gridRows(grid);
        shown.sort();
        QCOMPARE(shown, whole);

        // The overall margin adds up the query's sums.
        if (retail) {
            Dialogs::Script script;
            QTest::mouseClick(form->findChild<QPushButton *>("btn1"), Qt::LeftButton);
            QCOMPARE(script.lastText(),
                     RetailReports::CombinedMarginMessage(whole.size(), sumOf(old, "amount").toDouble(),
                                                          sumOf(old, "ml").toDouble(), QDate::currentDate(),
                                                          QDate::currentDate()));
        }

        // 导出 of a listing not scrolled writes every line; a cancelled one
        // reads none.
        form->btn8->click();
        {
            Dialogs::Script cancelled;
            form->btn14->click();
            QCOMPARE(cancelled.fileCaptions.size(), 1);
            QVERIFY(whole.size() <= Dataset::PageRows || !form->dataset()->isComplete());
        }
        QTemporaryDir out;
        const QString file = out.filePath("lines.txt");
        Dialogs::Script script;
        script.choosePath(file);
        form->btn14->click();
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QStringList exported = QString::fromUtf8(written.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(exported.size(), 1 + whole.size());
        // A click on a header reads the keys again with that column's values,
        // puts them in order and goes on reading the lines page by page: the
        // order is the one the grid gives the lines read whole (NULL first,
        // numbers by value, texts case-folded), equal values by line key; the
        // second click turns it over, with the lines read so far. 查询 while
        // sorted keeps the order, still by keys.
        form->btn8->click();  // the listing read by keys again, nothing scrolled
        QVERIFY(whole.size() <= Dataset::PageRows || !form->dataset()->isComplete());
        QHeaderView *h = grid->view()->horizontalHeader();
        // The names the view joins (goods, partner, handler) are looked up by
        // their records' keys, the line's own text where the record is gone;
        // a column the lines' index lacks (the remark) is read with each
        // line's row, by date.
        for (const QString &field : {QString("amount"), QString("goods"), QString("fsrq"), QString("spec"),
                                     QString("companyinfo"), QString("name"), QString("bseqid"), QString("store"),
                                     QString("bz")}) {
            const int column = grid->columnIndex(field);
            if (column < 0)
                continue;  // 零售出库明细 shows no handler
            for (int click = 0; click < 2; ++click) {
                const bool readBefore = form->dataset()->isComplete();
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, 5));
                if (click == 0)
                    QVERIFY(whole.size() <= Dataset::PageRows || !form->dataset()->isComplete());
                else
                    QCOMPARE(form->dataset()->isComplete(), readBefore);
                QCOMPARE(h->sortIndicatorSection(), column);
                const Qt::SortOrder order = h->sortIndicatorOrder();
                QCOMPARE(shownOrder(grid), sortedWhole(*form, field, order));
                form->btn8->click();
                QVERIFY(whole.size() <= Dataset::PageRows || !form->dataset()->isComplete());
                QCOMPARE(h->sortIndicatorSection(), column);
                QCOMPARE(shownOrder(grid), sortedWhole(*form, field, order));
            }
        }
        // Back to the listing's own order.
        grid->clearSort();
        form->btn8->click();
        QVERIFY(whole.size() <= Dataset::PageRows || !form->dataset()->isComplete());
        QCOMPARE(grid->viewRowCount(), whole.size());
    }

    // 商品跟踪 groups its lines by business type: the groups, their sums and
    // rows as over the lines read whole, without reading the lines for them.
    void trackingGroupsAsReadWhole()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadReportShop();
        insertLines(3 * Dataset::PageRows + 3, {"零售出库", "销售出库", "购进入库", "零售退回", "盘点盈亏"}, today());
        kcfbmode = 2;
        Tt_kcfb form;
        form.resize(1000, 700);
        activateWindow(&form);
        form.btn8->click();
        QCoreApplication::processEvents();
        QVERIFY(!form.dataset()->isComplete());

        Dataset old;
        const QStringList whole = readWhole(form, &old);
        DataGrid wholeGrid;
        wholeGrid.setDataset(&old);
        wholeGrid.setColumns(form.grid()->columns());
        wholeGrid.setGrouping(form.grid()->grouping());
        GridGroupModel *shown = form.grid()->groupModel(), *expected = wholeGrid.groupModel();
        QCOMPARE(shown->groupCount(), 5);
        QCOMPARE(shown->groupCount(), expected->groupCount());
        for (int g = 0; g < shown->groupCount(); ++g)
            QCOMPARE(shown->groupText(g), expected->groupText(g));
        QCOMPARE(shown->rowCount(), expected->rowCount());
        QCOMPARE(form.grid()->footerText("amount"), GridFormat::text(sumOf(old, "amount"), "0.00"));
        QVERIFY(!form.dataset()->isComplete());

        scrollDownAndUp(form.grid());
        QStringList rows;
        for (int r = 0; r < shown->rowCount(); ++r) {
            if (shown->rowKind(r) != GridGroupModel::DataRow) {
                QCOMPARE(shown->index(r, 0).data().toString(), expected->index(r, 0).data().toString());
                continue;
            }
            rows << rowText(shown, r);
        }
        rows.sort();
        QCOMPARE(rows, whole);

        // Sorted by the goods' name one way and the other: each group's lines
        // in the order the grid gives them read whole, equal names by line key.
        form.btn8->click();
        QVERIFY(!form.dataset()->isComplete());
        Dataset byKey;
        readWholeByKey(form, &byKey);
        DataGrid byKeyGrid;
        byKeyGrid.setDataset(&byKey);
        byKeyGrid.setColumns(form.grid()->columns());
        byKeyGrid.setGrouping(form.grid()->grouping());
        auto shownRows = [](GridGroupModel *m) {
            QStringList out;
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < m->columnCount(); ++c)
                    cells << m->index(r, c).data().toString();
                out << cells.join('|');
            }
            return out;
        };
        QHeaderView *h = form.grid()->view()->horizontalHeader();
        const int goods = form.grid()->columnIndex("goods");
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(goods) + 5, 5));
            QCOMPARE(h->sortIndicatorSection(), goods);
            // The second click turns over the lines the first one's check read.
            QCOMPARE(form.dataset()->isComplete(), click == 1);
            byKeyGrid.sortByField("goods", h->sortIndicatorOrder());
            QCOMPARE(shownRows(form.grid()->groupModel()), shownRows(byKeyGrid.groupModel()));
        }
    }

    // Another workstation deletes documents and posts lines while this one
    // scrolls the listing of the query before: the same number of rows, each
    // either the line it was at the query or empty where it was deleted, no
    // line twice, none added, the footer of the query. Repeated.
    void anotherWorkstationWritesWhileScrolling()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadReportShop();
        insertLines(6 * Dataset::PageRows, {"零售出库", "销售出库", "购进入库"}, today());
        QTemporaryDir folder;
        QScopedPointer<QProcess> other(Workstations::start({tdb.path()}, folder.path()));

        billdetailmode = 1;
        Tt_bill_detail form;
        form.resize(1000, 700);
        activateWindow(&form);
        DataGrid *grid = form.grid();
        const int fields = grid->columns().size();
        int emptied = 0;
        for (int round = 0; round < Rounds; ++round) {
            // The lines at the query's moment: read whole in the query's own read.
            Sql::exec("BEGIN").finish();
            form.btn8->click();
            QCoreApplication::processEvents();
            Dataset old;
            const QStringList atQuery = readWhole(form, &old);
            Sql::exec("COMMIT").finish();
            const int rows = form.dataset()->recordCount();
            QCOMPARE(rows, atQuery.size());
            const QString footer = grid->footerText("amount");
            QCOMPARE(footer, GridFormat::text(sumOf(old, "amount"), "0.00"));
            QVERIFY(!form.dataset()->isComplete());

            // Scrolling while the other writes, then the rest after it wrote.
            QVERIFY(Workstations::releaseTogether({other.data()}));
            for (int pass = 0; pass < 3; ++pass)
                scrollDownAndUp(grid);
            QVERIFY(awaitLine(other.data(), "wrote"));
            const QStringList shown = gridRows(grid);
            QCOMPARE(shown.size(), rows);
            QCOMPARE(grid->footerText("amount"), footer);
            QStringList lines;
            int empty = 0;
            QStringList nulls;
            for (int f = 0; f < fields; ++f)
                nulls << "NULL";
            const QString nothing = nulls.join('|');
            for (const QString &row : shown) {
                if (row == nothing)
                    ++empty;
                else
                    lines << row;
            }
            lines.sort();
            QVERIFY2(std::adjacent_find(lines.begin(), lines.end()) == lines.end(), "a line shown twice");
            for (const QString &line : lines)
                QVERIFY2(std::binary_search(atQuery.begin(), atQuery.end(), line), qPrintable(line));
            QCOMPARE(lines.size() + empty, rows);
            emptied += empty;
        }
        // Lines deleted after the query were shown empty (ten documents a
        // round: some fell in pages not read yet).
        QVERIFY(emptied > 0);
        QVERIFY(other->state() == QProcess::NotRunning || other->waitForFinished(120000));
        QCOMPARE(other->exitCode(), 0);
        QVERIFY(Workstations::outputLines(other.data()).filter("err").isEmpty());
        QCOMPARE(Sql::scalar("select count(*) from t_bill_detail where bseqid>=5000").toInt(), Rounds * 30);
        // A new query lists what the other workstation left.
        form.btn8->click();
        Dataset old;
        QCOMPARE(form.dataset()->recordCount(), readWhole(form, &old).size());
    }
};

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return runWorkstation(QString::fromLocal8Bit(argv[2]));
    }
    if (Workstations::answerIdRequest(argc, argv))
        return 0;
    QApplication app(argc, argv);
    TestLineListings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_linelistings.moc"
