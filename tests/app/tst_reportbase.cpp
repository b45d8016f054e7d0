/*
 * Tests the report form base Tt_reportbase through three small subclasses: a sales ranking, a
 * sales detail with search and class tree, and a report grouped by business type. Each test opens
 * a TestDatabase, loads the fixture rows, shows a form and drives its buttons, fields and tree by
 * calling the handlers directly. It then checks the dataset rows, grid footers, ini entries,
 * messages captured by Dialogs::Script and programs captured by ShellLaunch::Script. init runs
 * before each test and resets the drill-down mode and the session to user 1. StopPresser plays the
 * operator who presses 停止 on the wait window while a statement runs without end.
 */
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/callermodes.h"
#include "database/f_dm.h"
#include "platform/formwait.h"
#include "platform/groupedsums.h"
#include "app/session.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"
#include "app/f_reportbase.h"
#include "testdatabase.h"

namespace {

// Joined as a condition into the statements below, so the fixture's purchase line (购进入库) never
// reaches a report; only sale-outs and their returns count.
const QString SalesKinds = QStringLiteral("(ywlx='销售出库' or ywlx='销售退回')");

// The goods ranking of the sales, as a report form only configures the skeleton.
// The operator at the wait window: every 50 ms reads its progress text and
// presses 停止 once `when` (the text, the milliseconds so far) holds.
class StopPresser
{
public:
    // The timer starts at once, but its slot only runs while the event loop turns, which is while
    // the wait window is up during a statement. progress and modal are written on every tick that
    // finds a live window, so after stop() they hold the last state seen.
    explicit StopPresser(std::function<bool(const QString &progress, qint64 ms)> when) : m_when(std::move(when))
    {
        // The clock counts from construction, not from when the wait window appeared, so the `ms`
        // given to the condition includes any set-up time before the statement starts.
        m_clock.start();
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            TFrmWait *w = FrmWait();
            if (!w || !w->isVisible() || !w->stopButton()->isVisible())
                return;
            progress = w->progressLabel()->text();
            modal = w->isModal();
            // A real press and release, so the stop button's clicked signal fires as it would for
            // an operator.
            if (m_when(progress, m_clock.elapsed()))
                QTest::mouseClick(w->stopButton(), Qt::LeftButton);
        });
        m_timer.start();
    }
    // Called once runQuery has returned, so that no later wait window in the same test is stopped
    // by accident.
    void stop() { m_timer.stop(); }

    QString progress;    // the text last read
    bool modal = false;  // the window took the program's input

private:
    std::function<bool(const QString &, qint64)> m_when;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

// The tail `having sum(amount)<>0` drops goods whose sales and returns cancel out: goods 5 sells
// 8.00 and takes back -8.00, so it is missing from the ranking. The margin rate is
// sum(ml)/sum(amount)*100, already a percentage.
class SaleRanking : public Tt_reportbase
{
public:
    // Run by the drill-down after its right check passes; when empty the double-click does nothing
    // more.
    std::function<void()> openDetail;

    SaleRanking()
    {
        setTitle("销售出库排行");
        setDataset(t_dm->detaildetail);
        // The statement has three parts: the select, the conditions joined into its where clause,
        // and a tail. The :a and :b of the first condition come from the form's date range; with
        // the default range only today's lines count, not the one 400 days back.
        setStatement({"select goodsid,goods,spec,unit,color,sum(total) as sl,sum(amount) as je,sum(ml) as xsml,"
                      "(sum(ml)/sum(amount)*100) as xsmll,min(price) as zdjj,max(price) as zgjj from t_detail_detail",
                      {"(fsrq between :a and :b)", SalesKinds},
                      " group by goodsid,goods,spec,unit,color having sum(amount)<>0"});
        GridColumn code{"代号", "goodsid"};
        code.mergeEqual = true;
        grid()->addColumn(code);
        grid()->addColumn("商品名称", "goods");
        grid()->addColumn("规格", "spec");
        grid()->addColumn("单位", "unit");
        grid()->addColumn("颜色", "color");
        grid()->addColumn("数量", "sl", "0.00");
        grid()->addColumn("金额", "je", "0.00");
        grid()->addColumn("毛利", "xsml", "0.00");
        // The statement already multiplies by 100, so a margin of 25 on an amount of 100 is the
        // value 25 and shows as "25.00%", as rankingCarriesTheExampleReport checks.
        grid()->addColumn("毛利率", "xsmll", "0.00%");
        grid()->addColumn("最低售价", "zdjj", "0.00");
        grid()->addColumn("最高售价", "zgjj", "0.00");
        // The count footer reads "记录:5" for five goods; the sums give 110.00 for je (75 + 20 + 5 +
        // 3 + 7) and 27.00 for xsml (20 + 4 + 1 + 1 + 1) on the fixture.
        grid()->addFooterItem(SummaryKind::Count, "goods", "记录:0");
        grid()->addFooterItem(SummaryKind::Sum, "sl", "0.00");
        grid()->addFooterItem(SummaryKind::Sum, "je", "0.00");
        grid()->addFooterItem(SummaryKind::Sum, "xsml", "0.00");
        // Gives the form its popup menu pm1 with the entries "<销售排行>设计" and "<销售排行>打印" that
        // printAndDesign checks.
        setTemplate("销售排行", "销售排行");
        // A double-click first checks that the user holds the right 销售出库明细; without it a message
        // names the right and openDetail is not called.
        setDrillDown("销售出库明细", Rights::Wording::A, [this] {
            if (openDetail)
                openDetail();
        });
    }
};

// The sales lines with the search, the class tree and one drill-down mode.
class SaleDetail : public Tt_reportbase
{
public:
    // The ranking whose range and current row a drilled-down detail uses; it must be set before
    // show, because FirstQuery reads it then.
    SaleRanking *opener = nullptr;

    // With NoCondition an empty key box adds no condition; emptyKeyIntoTheBox tries the two other
    // rules.
    explicit SaleDetail(EmptyKeyRule rule = EmptyKeyRule::NoCondition)
    {
        setTitle("销售出库明细");
        setDataset(t_dm->detail);
        setStatement({"select * from t_detail", {"(fsrq between :a and :b)", SalesKinds}, QString()});
        // Each entry is a caption, a field and whether the field is numeric; only goodsid is, and
        // its box then takes digits only and rejects pasted text such as "12a". The chosen caption
        // is stored under section CHAXUN, key SALEDETAILCHAXUN.
        setSearch({{"按[拼音码]", "pym", false},
                   {"按[代号]", "goodsid", true},
                   {"按[商品名称]", "goods", false},
                   {"按[条码]", "tm", false},
                   {"按[自编码]", "zbtm", false}},
                  rule, "SALEDETAILCHAXUN");
        // Clicking a node keeps the lines whose "class" is that node or any class below it; 全部
        // keeps everything.
        setClassTree(CategoryTable::goodsClasses(), "class");
        grid()->addColumn("代号", "goodsid");
        grid()->addColumn("商品名称", "goods");
        grid()->addColumn("数量", "total", "0.00");
        grid()->addFooterItem(SummaryKind::Count, "goods", "记录:0");
        grid()->addFooterItem(SummaryKind::Sum, "total", "0.00");
        setTemplate("销售明细", "销售明细");
    }

    // In drill-down mode 2 with an opener, the detail takes the ranking's dates and current goods
    // instead of the usual first query. setRange must come first, because the statement gets only
    // :c from here and its :a and :b from the form's range.
    void FirstQuery() override
    {
        // saledetailmode is a global; init sets it back to 0, so one test's drill-down mode does
        // not reach the next.
        if (saledetailmode == 2 && opener) {
            setRange(opener->rangeStart().date(), opener->rangeEnd().date());
            runQuery("select * from t_detail where goodsid=:c and (fsrq between :a and :b) and " + SalesKinds,
                     {{":c", opener->dataset()->asInteger("goodsid")}});
            return;
        }
        Tt_reportbase::FirstQuery();
    }
};

// The sales lines grouped by business type, as the goods tracking report does.
class GroupedLines : public Tt_reportbase
{
public:
    GroupedLines()
    {
        setTitle("商品跟踪");
        setDataset(t_dm->detail);
        setStatement({"select * from t_detail", {"(fsrq between :a and :b)", SalesKinds}, QString()});
        // Only two search fields; the key KCFBCHAXUN keeps its remembered choice apart from the
        // detail form's.
        setSearch({{"按[拼音码]", "pym", false}, {"按[代号]", "goodsid", true}}, EmptyKeyRule::NoCondition,
                  "KCFBCHAXUN");
        grid()->addColumn("业务类型", "ywlx");
        grid()->addColumn("代号", "goodsid");
        grid()->addColumn("数量", "total", "0.00");
        grid()->addColumn("金额", "amount", "0.00");
        grid()->addFooterItem(SummaryKind::Count, "goodsid", "记录:0");
        grid()->addFooterItem(SummaryKind::Sum, "total", "0.00");
        // Each group summary format has a second section after ';' for negative values, so the
        // returns group reads "数量:-2.00" rather than a bare number.
        setGrouping("ywlx", "业务类型",
                    {{SummaryKind::Sum, "total", "数量:0.00;数量:-0.00", QString()},
                     {SummaryKind::Sum, "amount", "金额:0.00;金额:-0.00", QString()}});
    }
};

// Records each print, preview and design call with its template name instead of showing anything,
// so printAndDesign can compare the order of calls.
class RecordingPresenter : public PrintTemplates::Presenter
{
public:
    QStringList calls;
    void print(QWidget *, const QDomDocument &, const Dataset *, const QString &name) override { calls << "print " + name; }
    void preview(QWidget *, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << "preview " + name;
    }
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << "design " + name;
    }
};

// The time is fixed at 10:00:00, inside the form's whole-day range of 00:00:00 to 23:59:59.
// today(400) lies well outside both the single-day and the seven-day ranges.
QString today(int daysBack = 0)
{
    return QDate::currentDate().addDays(-daysBack).toString("yyyy-MM-dd") + " 10:00:00";
}

// zbtm, spec, unit and color are stored as empty strings, so only the given fields tell goods
// apart in searches.
void addGoods(int id, const QString &name, const QString &cls, const QString &pym, const QString &tm)
{
    Sql::exec("insert into t_goods_info (goodsid, goods, class, pym, tm, zbtm, spec, unit, color) "
              "values (:id, :g, :c, :p, :tm, '', '', '', '')",
              {{"id", id}, {"g", name}, {"c", cls}, {"p", pym}, {"tm", tm}});
}

// The amount is derived as total times price: addLine(1, "销售退回", …, -1, 25, -5) stores -25.
// bseqid, companyid, userid and jbrid are fixed, because no test looks at them.
void addLine(int goodsid, const QString &kind, const QString &fsrq, double total, double price, double ml)
{
    Sql::exec("insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, companyid, price, total, amount, ml, userid, jbrid) "
              "values (1, :k, :f, :g, 0, :p, :t, :a, :ml, 1, 1)",
              {{"k", kind}, {"f", fsrq}, {"g", goodsid}, {"p", price}, {"t", total}, {"a", total * price}, {"ml", ml}});
}

// Top classes take 全部 as parent, the root node that clickTree selects to show every goods.
void addClass(const QString &name, const QString &parent)
{
    Sql::exec("insert into t_goods_class (class, parentname, IsBase, bz) values (:n, :p, 0, '')", {{"n", name}, {"p", parent}});
}

// Goods classes 饮料 > 汽水, 果汁; 食品; tm. Sales lines of today, one of last
// year, one purchase, and goods 5 whose sale and return cancel out.
void fixture()
{
    addClass("饮料", "全部");
    addClass("汽水", "饮料");
    addClass("果汁", "饮料");
    addClass("食品", "全部");
    addClass("tm", "全部");
    addGoods(1, "可乐", "汽水", "kl", "6901");
    addGoods(2, "橙汁", "果汁", "cz", "6902");
    addGoods(3, "面包", "食品", "mb", "6903");
    addGoods(4, "条码纸", "tm", "tmz", "tm");
    addGoods(5, "雪碧", "汽水", "xb", "6905");
    // Goods 12 sits directly in 饮料 and has pinyin "kk": a fuzzy "k" must find it next to 可乐, and a
    // key search for "1" must not.
    addGoods(12, "可可", "饮料", "kk", "6912");
    addLine(1, "销售出库", today(), 4, 25, 25);      // amount 100, margin 25
    addLine(1, "销售退回", today(), -1, 25, -5);
    addLine(2, "销售出库", today(), 2, 10, 4);
    addLine(3, "销售出库", today(), 1, 5, 1);
    addLine(4, "销售出库", today(), 1, 3, 1);
    addLine(5, "销售出库", today(), 1, 8, 2);
    addLine(5, "销售退回", today(), -1, 8, -2);
    addLine(12, "销售出库", today(), 1, 7, 1);
    addLine(1, "销售出库", today(400), 9, 25, 9);    // outside the range
    addLine(1, "购进入库", today(), 50, 20, 0);     // another kind
}

// The values are sorted as strings, so row order does not matter and "12" sorts before "2". A
// missing field gives a one-item list naming it, so the comparison fails with a readable value.
QStringList column(Dataset *d, const QString &field)
{
    QStringList out;
    const int f = d->fieldIndex(field);
    if (f < 0)
        return {"<no field " + field + ">"};
    for (const auto &row : d->rows())
        out << row.at(f).toString();
    out.sort();
    return out;
}

// Finds the node by exact text at any depth; null when there is none.
QTreeWidgetItem *treeItem(Tt_reportbase &form, const QString &name)
{
    const auto items = form.tv1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// The click handler is called directly after the current item is set, since setting it does not
// click.
void clickTree(Tt_reportbase &form, const QString &name)
{
    form.tv1->setCurrentItem(treeItem(form, name));
    form.tv1Click();
}

} // namespace

class TestReportBase : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init before each test function, so each starts as user 1 with drill-down mode 0.
    void init()
    {
        saledetailmode = 0;
        Session::start(1, "系统管理员", QString(), QString());
    }
    void rankingCarriesTheExampleReport();
    void presetsOnTheForm();
    void searchFieldIsRemembered();
    void firstItemWrittenBackWhenAsked();
    void searchRunsByFieldAndSwitch_data();
    void searchRunsByFieldAndSwitch();
    void emptyKeyIntoTheBox();
    void badKeyShowsErrorAndEmptiesGrid();
    void searchBoxKeys();
    void classTreeFilter();
    void classTreeWithHostileName();
    void drillDownNeedsTheRight();
    void drillDownOpensDetailOnCurrentRow();
    void exportRefusesOtherExtensions();
    void printAndDesign();
    void helpAndCalculator_data();
    void helpAndCalculator();
    void calculatorMissingIsReported();
    void databaseErrorIsShown();
    void longStatementCanBeStopped();
    void rowsReadShowAndStop_data();
    void rowsReadShowAndStop();
    void groupedReport();
};

// A ranking configures no search and no class tree, so pnl5 and tv1 stay hidden, and the first
// period entry selects today as a whole day.
void TestReportBase::rankingCarriesTheExampleReport()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    SaleRanking form;
    form.show();
    QCOMPARE(form.cxlbl5->text(), QStringLiteral("销售出库排行"));
    QCOMPARE(form.windowTitle(), QStringLiteral("销售出库排行"));
    QCOMPARE(form.cbb1->currentIndex(), 0);
    QCOMPARE(form.rangeStart(), QDateTime(QDate::currentDate(), QTime(0, 0, 0)));
    QCOMPARE(form.rangeEnd(), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    QVERIFY(!form.pnl5->isVisible());
    QVERIFY(!form.tv1->isVisible());

    Dataset *d = form.dataset();
    QCOMPARE(column(d, "goodsid"), (QStringList{"1", "12", "2", "3", "4"}));  // 5 cancels out
    d->first();
    while (!d->eof() && d->asInteger("goodsid") != 1)
        d->next();
    QCOMPARE(d->asFloat("sl"), 3.0);
    QCOMPARE(d->asFloat("je"), 75.0);
    QCOMPARE(form.grid()->footerText("goods"), QStringLiteral("记录:5"));
    QCOMPARE(form.grid()->footerText("je"), QStringLiteral("110.00"));
    QCOMPARE(form.grid()->footerText("xsml"), QStringLiteral("27.00"));

    // A goods of amount 100.00 and margin 25.00 shows 25.00%.
    addLine(6, "销售出库", today(), 1, 100, 25);
    // The line for goods 6 goes in first; btn8Click then runs the statement again, so both reach
    // the grid.
    addGoods(6, "酒", "饮料", "j", "6906");
    form.btn8Click();
    const int row = [&] {
        for (int r = 0; r < d->recordCount(); ++r)
            if (d->valueAt(r, d->fieldIndex("goodsid")).toInt() == 6)
                return r;
        return -1;
    }();
    QVERIFY(row >= 0);
    const QModelIndex cell = form.grid()->sourceModel()->index(row, form.grid()->columnIndex("xsmll"));
    QCOMPARE(cell.data().toString(), QStringLiteral("25.00%"));
}

// Choosing a period preset overwrites whatever the date fields held: index 3 covers today and the
// six days before.
void TestReportBase::presetsOnTheForm()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    SaleRanking form;
    form.show();
    form.dtp1->setDateTime(QDateTime(QDate(2020, 1, 5), QTime(8, 30)));
    form.dtp2->setDateTime(QDateTime(QDate(2020, 2, 6), QTime(9, 45)));
    form.cbb1->setCurrentIndex(3);  // 7天
    QCOMPARE(form.rangeStart(), QDateTime(QDate::currentDate().addDays(-6), QTime(0, 0, 0)));
    QCOMPARE(form.rangeEnd(), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    form.dtp1->setDateTime(QDateTime(QDate(2020, 1, 5), QTime(8, 30)));
    form.dtp2->setDateTime(QDateTime(QDate(2020, 2, 6), QTime(9, 45)));
    form.cbb1->setCurrentIndex(0);  // 指定时间段: the dates stay, the times reset
    QCOMPARE(form.rangeStart(), QDateTime(QDate(2020, 1, 5), QTime(0, 0, 0)));
    QCOMPARE(form.rangeEnd(), QDateTime(QDate(2020, 2, 6), QTime(23, 59, 59)));
}

// Changing the search field stores its caption at once, empties the box and puts the focus in it;
// a new form takes the stored caption back.
void TestReportBase::searchFieldIsRemembered()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    const QString ini = tdb.filePath("config.ini");
    QFile::remove(ini);
    {
        SaleDetail form;
        form.show();
        QCOMPARE(form.cbb2->currentIndex(), 0);
        QVERIFY(!QFile::exists(ini));  // reading never creates the file
        form.cxtxtdt1->setText("abc");
        form.cbb2->setCurrentIndex(3);
        QCOMPARE(Config::ini().readString("CHAXUN", "SALEDETAILCHAXUN"), QStringLiteral("按[条码]"));
        QCOMPARE(form.cxtxtdt1->text(), QString());
        QCOMPARE(form.focusWidget(), form.cxtxtdt1);
    }
    {
        SaleDetail form;
        form.show();
        QCOMPARE(form.cbb2->currentText(), QStringLiteral("按[条码]"));
    }
    // An item that no longer exists: no field chosen, "查询" runs nothing.
    Config::ini().writeString("CHAXUN", "SALEDETAILCHAXUN", "按[旧字段]");
    {
        // The dataset is closed first, so an empty dataset afterwards shows that the form ran no
        // query on opening with a stale caption.
        t_dm->detail->close();
        SaleDetail form;
        form.show();
        QCOMPARE(form.cbb2->currentIndex(), -1);
        QCOMPARE(form.dataset()->recordCount(), 0);
        QVERIFY(!form.runSearch());
    }
    QFile::remove(ini);
    {
        SaleDetail form;
        form.show();
        QCOMPARE(form.cbb2->currentIndex(), 0);
        QVERIFY(!QFile::exists(ini));
    }
}

// Without the switch nothing is written until the operator picks a field; with it, showing the
// form writes the first caption and so creates config.ini.
void TestReportBase::firstItemWrittenBackWhenAsked()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QFile::remove(tdb.filePath("config.ini"));
    SaleDetail form;
    form.setWriteFirstSearchField(true);
    form.show();
    QVERIFY(Config::exists());
    QCOMPARE(Config::ini().readString("CHAXUN", "SALEDETAILCHAXUN"), QStringLiteral("按[拼音码]"));
}

void TestReportBase::searchRunsByFieldAndSwitch_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("goods");

    // Eight lines in range: goods 1 and 5 have a sale and a return each, goods 2, 3, 4 and 12 one
    // sale.
    const QStringList all{"1", "1", "12", "2", "3", "4", "5", "5"};
    // Spaces around the text are trimmed; a fuzzy "k" matches the pinyin codes kl and kk.
    QTest::newRow("pinyin fuzzy") << 0 << false << " k " << QStringList{"1", "1", "12"};
    QTest::newRow("pinyin exact") << 0 << true << "kl" << QStringList{"1", "1"};
    // An empty box narrows nothing, fuzzy or exact.
    QTest::newRow("name exact, empty") << 2 << true << "" << all;
    QTest::newRow("barcode fuzzy, empty") << 3 << false << "" << all;
    // The key field matches the number as a whole even when fuzzy: "1" finds goods 1, not 12.
    QTest::newRow("key fuzzy") << 1 << false << "1" << QStringList{"1", "1"};
    QTest::newRow("key exact") << 1 << true << "12" << QStringList{"12"};
    QTest::newRow("empty key fuzzy") << 1 << false << "" << all;
    // A blank key counts as empty and narrows nothing.
    QTest::newRow("empty key exact") << 1 << true << " " << all;
}

void TestReportBase::searchRunsByFieldAndSwitch()
{
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(QStringList, goods);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    SaleDetail form;
    form.show();
    // rb1 is fuzzy search and rb2 exact, as the line below maps them.
    form.cbb2->setCurrentIndex(field);
    (exact ? form.rb2 : form.rb1)->setChecked(true);
    form.cxtxtdt1->setText(text);
    form.btn8Click();
    QCOMPARE(column(form.dataset(), "goodsid"), goods);
}

// ZeroIntoBox writes "0" into the box and searches goods 0, which does not exist. KeyZero searches
// 0 as well but leaves the box empty.
void TestReportBase::emptyKeyIntoTheBox()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    SaleDetail form(EmptyKeyRule::ZeroIntoBox);
    form.show();
    form.cbb2->setCurrentIndex(1);
    form.btn8Click();
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("0"));
    QCOMPARE(form.dataset()->recordCount(), 0);

    SaleDetail zero(EmptyKeyRule::KeyZero);
    zero.show();
    zero.cbb2->setCurrentIndex(1);
    zero.btn8Click();
    QCOMPARE(zero.cxtxtdt1->text(), QString());
    QCOMPARE(zero.dataset()->recordCount(), 0);
}

// The script is set up before the click, so it catches the single message naming the bad text; the
// grid is then emptied, not left on the old rows.
void TestReportBase::badKeyShowsErrorAndEmptiesGrid()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    SaleDetail form;
    form.show();
    QVERIFY(form.dataset()->recordCount() > 0);
    form.cbb2->setCurrentIndex(1);
    form.cxtxtdt1->setText("12a");  // pasted: the digit filter only sees typed keys
    Dialogs::Script script;
    form.btn8Click();
    QCOMPARE(script.shown.size(), 1);
    QVERIFY(script.lastText().contains("12a"));
    QCOMPARE(form.dataset()->recordCount(), 0);
}

// The box is filtered by the search field: a numeric field drops letters and '-', so typing
// "1a2-b" leaves "12".
void TestReportBase::searchBoxKeys()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    SaleDetail form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.cbb2->setCurrentIndex(1);
    form.cxtxtdt1->setFocus();
    // The window must be exposed and the box focused, otherwise the simulated keys do not arrive.
    QTest::keyClicks(form.cxtxtdt1, "1a2-b");
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("12"));
    QTest::keyClick(form.cxtxtdt1, Qt::Key_Backspace);
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("1"));
    QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
    QCOMPARE(column(form.dataset(), "goodsid"), (QStringList{"1", "1"}));
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("1"));

    // Keys that type no character keep their meaning in the numeric field.
    // Delete carries the character 0x7f on X11, as sent here.
    QTest::keyClicks(form.cxtxtdt1, "23");
    // The box holds "123" here; Delete at position 0 removes the 1 and leaves "23", even though
    // the event carries a character.
    form.cxtxtdt1->setCursorPosition(0);
    QTest::sendKeyEvent(QTest::Click, form.cxtxtdt1, Qt::Key_Delete, QString(QChar(0x7f)), Qt::NoModifier);
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("23"));
    QTest::keyClick(form.cxtxtdt1, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != form.cxtxtdt1);
    form.cxtxtdt1->setFocus();
    form.cxtxtdt1->setText("1");

    form.cbb2->setCurrentIndex(2);  // a text field takes any key
    QTest::keyClicks(form.cxtxtdt1, "a1-");
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("a1-"));

    QTest::keyClick(form.cxtxtdt1, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

// The class tree narrows the detail lines together with the search, and 查询 drops the class again.
void TestReportBase::classTreeFilter()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    SaleDetail form;
    form.show();
    QVERIFY(form.tv1->isVisible());
    const QStringList all = column(form.dataset(), "goodsid");

    // 饮料 covers 汽水 and 果汁 below it and goods 12 filed directly under it.
    clickTree(form, "饮料");  // 饮料, 汽水, 果汁
    QCOMPARE(column(form.dataset(), "goodsid"), (QStringList{"1", "1", "12", "2", "5", "5"}));
    clickTree(form, "汽水");  // a leaf
    QCOMPARE(column(form.dataset(), "goodsid"), (QStringList{"1", "1", "5", "5"}));

    // The search narrows the class rows as well.
    form.cbb2->setCurrentIndex(0);
    form.rb2->setChecked(true);
    form.cxtxtdt1->setText("kl");
    clickTree(form, "饮料");
    QCOMPARE(column(form.dataset(), "goodsid"), (QStringList{"1", "1"}));
    form.cxtxtdt1->clear();
    form.rb1->setChecked(true);

    clickTree(form, "全部");
    QCOMPARE(column(form.dataset(), "goodsid"), all);
    clickTree(form, "食品");
    form.btn8Click();  // "查询" drops the class again
    QCOMPARE(column(form.dataset(), "goodsid"), all);

    // No node selected: nothing happens.
    form.tv1->clearSelection();
    // With no current node the click changes nothing, so the closed dataset stays empty.
    form.tv1->setCurrentItem(nullptr);
    form.dataset()->close();
    form.tv1Click();
    QCOMPARE(form.dataset()->recordCount(), 0);
}

void TestReportBase::classTreeWithHostileName()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    SaleDetail form;
    form.show();
    // Goods 4 is in class "tm" and carries "tm" as its barcode; no other goods
    // has a barcode equal to its class, so only goods 4 belongs to the class.
    clickTree(form, "tm");
    QCOMPARE(column(form.dataset(), "goodsid"), QStringList{"4"});
}

// Rights are read at each double-click: the right granted after the form opened counts on the next
// double-click, and no second message appears.
void TestReportBase::drillDownNeedsTheRight()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    Sql::exec("insert into t_user_info (userid, name, userbh) values (7, '张三', '007')");
    Session::start(7, "张三", tdb.path(), QString());
    SaleRanking form;
    int opened = 0;
    form.openDetail = [&] { ++opened; };
    form.show();
    const int rows = form.dataset()->recordCount();
    Dialogs::Script script;
    emit form.grid()->doubleClicked(0);
    QCOMPARE(opened, 0);
    QCOMPARE(script.texts(), QStringList{"您没有[销售出库明细]权限，请联系系统管理赋予权限"});
    QCOMPARE(form.dataset()->recordCount(), rows);

    Sql::exec("insert into t_user_qx (userid, qxmc) values (7, '销售出库明细')");
    emit form.grid()->doubleClicked(0);
    QCOMPARE(opened, 1);
    QCOMPARE(script.shown.size(), 1);
}

// In drill-down mode 2 the detail opens on the ranking's current row and its seven-day range.
void TestReportBase::drillDownOpensDetailOnCurrentRow()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    Sql::exec("insert into t_user_qx (userid, qxmc) values (1, '销售出库明细')");
    SaleRanking ranking;
    std::unique_ptr<SaleDetail> detail;
    ranking.openDetail = [&] {
        // Set inside the callback, as the real drill-down sets the mode before creating the
        // detail, whose FirstQuery reads it.
        saledetailmode = 2;
        detail.reset(new SaleDetail);
        detail->opener = &ranking;
        detail->show();
    };
    ranking.show();
    ranking.cbb1->setCurrentIndex(3);  // the last seven days
    ranking.btn8Click();
    Dataset *d = ranking.dataset();
    int row = 0;
    while (row < d->recordCount() && d->valueAt(row, d->fieldIndex("goodsid")).toInt() != 2)
        ++row;
    emit ranking.grid()->doubleClicked(row);
    QVERIFY(detail);
    QCOMPARE(column(detail->dataset(), "goodsid"), QStringList{"2"});
    QCOMPARE(detail->rangeStart(), QDateTime(QDate::currentDate().addDays(-6), QTime(0, 0, 0)));
    // The summary keeps its rows and current row.
    QCOMPARE(d->asInteger("goodsid"), 2);
}

// The chosen paths are answered in order: first .csv, which is refused with a message and no file,
// then .XLS, which is accepted whatever the case of its extension.
void TestReportBase::exportRefusesOtherExtensions()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    SaleRanking form;
    form.show();
    Dialogs::Script script;
    script.choosePath(tdb.filePath("out.csv"));
    script.choosePath(tdb.filePath("out.XLS"));
    form.btn14Click();
    QCOMPARE(script.lastText(), QStringLiteral("不支持的导出格式"));
    QCOMPARE(script.lastCaption(), QStringLiteral("温馨提示"));
    QVERIFY(!QFile::exists(tdb.filePath("out.csv")));
    form.btn14Click();
    QCOMPARE(script.shown.size(), 1);
    QVERIFY(QFile::exists(tdb.filePath("out.XLS")));
    QCOMPARE(script.fileCaptions.value(0), QStringLiteral("导出为"));
}

// The presenter records what print, preview and design were asked to do with the 销售排行 template.
void TestReportBase::printAndDesign()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    RecordingPresenter presenter;
    PrintTemplates::setPresenter(&presenter);
    SaleRanking form;
    form.show();
    QVERIFY(form.pm1);
    QCOMPARE(form.pm1->designAction(0)->text(), QStringLiteral("<销售排行>设计"));
    QCOMPARE(form.pm1->printAction(0)->text(), QStringLiteral("<销售排行>打印"));

    QFile::remove(tdb.filePath("config.ini"));
    // The print handler reads PRINTS from config.ini: without the file it does nothing, "0"
    // previews and "1" prints.
    form.N3Click();                      // without config.ini: nothing
    form.N1Click();                      // design does not need it
    Config::ini().writeString("PRINTS", "PRINTS", "0");
    form.N3Click();
    Config::ini().writeString("PRINTS", "PRINTS", "1");
    form.N3Click();
    // Reset before the local presenter goes out of scope, so no later test reaches it.
    PrintTemplates::setPresenter(nullptr);
    QCOMPARE(presenter.calls, (QStringList{"design 销售排行", "preview 销售排行", "print 销售排行"}));
}

void TestReportBase::helpAndCalculator_data()
{
    QTest::addColumn<bool>("helpFile");
    QTest::newRow("help file there") << true;
    QTest::newRow("help file missing") << false;
}

// A calculator of our own first on the search path, so that what the machine
// has installed does not count.
void TestReportBase::helpAndCalculator()
{
    QFETCH(bool, helpFile);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QString help = tdb.filePath("help/index.html");
    if (helpFile) {
        QVERIFY(QDir(tdb.folder().path()).mkpath("help"));
        QFile f(help);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }
    const QString bin = tdb.filePath("bin");
    QVERIFY(QDir(tdb.folder().path()).mkpath("bin"));
    QFile calculator(bin + "/galculator");
    QVERIFY(calculator.open(QIODevice::WriteOnly));
    calculator.write("#!/bin/sh\nexit 0\n");
    calculator.close();
    // Made executable so that the search of PATH finds it as a program.
    QVERIFY(calculator.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the test folder, so the calculator found must be the script written above.
    qputenv("PATH", bin.toLocal8Bit());

    SaleRanking form;
    form.show();
    ShellLaunch::Script launch;
    Dialogs::Script script;
    form.btn10Click();
    form.btn12Click();
    // PATH is restored before any comparison, because a failing QCOMPARE returns at once and would
    // leave it changed for later tests.
    qputenv("PATH", path);
    QCOMPARE(launch.programs, QStringList{bin + "/galculator"});
    if (helpFile) {
        QCOMPARE(launch.urls, QList<QUrl>{QUrl::fromLocalFile(help)});
        QCOMPARE(script.texts(), QStringList());
    } else {
        QVERIFY(launch.urls.isEmpty());
        QCOMPARE(script.texts(), QStringList{"找不到帮助文件:" + help});
    }
}

void TestReportBase::calculatorMissingIsReported()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    SaleRanking form;
    form.show();
    ShellLaunch::Script launch;
    Dialogs::Script script;
    // No calculator on the search path.
    const QByteArray path = qgetenv("PATH");
    // A folder that does not exist, so no calculator can be found.
    qputenv("PATH", tdb.filePath("no-programs-here").toLocal8Bit());
    form.btn12Click();
    qputenv("PATH", path);
    QVERIFY(launch.programs.isEmpty());
    QCOMPARE(script.texts(), QStringList{"本机没有找到计算器程序"});
}

void TestReportBase::databaseErrorIsShown()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    SaleRanking form;
    form.show();
    Dialogs::Script script;
    // The wait text is set so that the wait window is created for this statement and shows while
    // it runs.
    form.setWaitText("正在查询数据！请稍候...");
    QVERIFY(!form.runQuery("select * from no_such_table"));
    QCOMPARE(script.shown.size(), 1);
    QCOMPARE(form.dataset()->recordCount(), 0);
    // The wait window came up for the statement and is gone again.
    QVERIFY(FrmWait());
    QVERIFY(!FrmWait()->isVisible());
}

// A statement that runs on gets the wait window with the time so far and
// "停止"; pressing it ends the statement, the grid stays empty and no error is
// shown; the next statement runs as usual.
void TestReportBase::longStatementCanBeStopped()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    SaleRanking form;
    form.show();
    Dialogs::Script script;
    // The operator presses 停止 once the window has shown a second.
    StopPresser stopper([](const QString &progress, qint64) { return progress.startsWith("已用时 1"); });
    QElapsedTimer clock;
    clock.start();
    // The recursive statement never ends, and `x < 0` matches no row, so it runs, producing
    // nothing, until 停止 is pressed.
    QVERIFY(!form.runQuery("with recursive n(x) as (select 1 union all select x + 1 from n) "
                           "select x from n where x < 0"));
    stopper.stop();
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY2(stopper.progress.startsWith("已用时 1"), qPrintable(stopper.progress));
    QVERIFY(stopper.modal);
    QVERIFY(script.shown.isEmpty());
    // The stopped statement leaves the dataset closed rather than holding part of the rows.
    QVERIFY(!form.dataset()->isActive());
    QVERIFY(!FrmWait()->isVisible());
    QVERIFY(!FrmWait()->isModal());
    QVERIFY(form.runQuery("select * from t_detail"));
    QVERIFY(form.dataset()->recordCount() > 0);
}

void TestReportBase::rowsReadShowAndStop_data()
{
    QTest::addColumn<bool>("addedUp");
    QTest::newRow("rows into the grid") << false;
    QTest::newRow("rows added up by a row source") << true;
}

void TestReportBase::rowsReadShowAndStop()
{
    QFETCH(bool, addedUp);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    SaleRanking form;
    form.show();
    if (addedUp) {
        form.setRowSource([](Dataset *d) {
            // The row source reads the statement itself through GroupedSums and then loads an
            // empty set of columns x and n; its reading must report rows read as well.
            GroupedSums::read(Sql::connection(), d->sql(), d->params(), {GroupedSums::Fold::Sum});
            d->load({"x", "n"}, {});
        });
    }
    Dialogs::Script script;
    // The operator presses 停止 once the window counts rows (or, when it
    // never does, after three seconds).
    StopPresser stopper([](const QString &progress, qint64 ms) { return progress.contains("已读") || ms > 3000; });
    QElapsedTimer clock;
    clock.start();
    // Rows without end, a few thousand a millisecond.
    QVERIFY(!form.runQuery("with recursive n(x) as (select 1 union all select x + 1 from n) "
                           "select x % 7, x from n where x % 50 = 0"));
    stopper.stop();
    QVERIFY(clock.elapsed() < 10000);
    // The wait window shows the rows read as "已读 N 行"; N must be above zero in both rows of the
    // data.
    const QRegularExpressionMatch rows = QRegularExpression("已读 (\\d+) 行").match(stopper.progress);
    QVERIFY2(rows.hasMatch() && rows.captured(1).toLongLong() > 0, qPrintable(stopper.progress));
    QVERIFY(script.shown.isEmpty());
    QVERIFY(!form.dataset()->isActive());
    QVERIFY(!FrmWait()->isVisible());
}

void TestReportBase::groupedReport()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    GroupedLines form;
    form.show();
    DataGrid *grid = form.grid();
    GridGroupModel *groups = grid->groupModel();
    QVERIFY(grid->isGrouped());
    // Grouped by ywlx: one group for sale-outs and one for returns.
    QCOMPARE(groups->groupCount(), 2);
    // Sales 10 pieces for 143.00; returns -2 pieces for -33.00, through the negative section.
    QCOMPARE(groups->groupText(0), QStringLiteral("业务类型 : 销售出库 (数量:10.00, 金额:143.00)"));
    QCOMPARE(groups->groupText(1), QStringLiteral("业务类型 : 销售退回 (数量:-2.00, 金额:-33.00)"));
    QCOMPARE(grid->footerText("goodsid"), QStringLiteral("记录:8"));
    QCOMPARE(grid->footerText("total"), QStringLiteral("8.00"));
    // Eight numbered rows between two group rows; the returns are rows 7 and 8.
    QCOMPARE(grid->viewRowCount(), 8);
    // Ten view rows: eight lines and two group rows. Position -1 marks a group row; row 7 is the
    // returns group after six sales lines, and row 8 is the first return, at dataset row 6.
    QCOMPARE(groups->rowCount(), 10);
    QCOMPARE(groups->position(0), -1);
    QCOMPARE(groups->position(7), -1);
    QCOMPARE(groups->position(8), 6);
    for (int v = 6; v < 8; ++v)
        QCOMPARE(form.dataset()->valueAt(grid->datasetRow(v), form.dataset()->fieldIndex("ywlx")).toString(),
                 QStringLiteral("销售退回"));

    // A search keeps the grouping: only goods 1 leaves one line in each group.
    form.cbb2->setCurrentIndex(1);
    // Exact key 1 leaves goods 1's sale (4 pieces, 100.00) and return (-1 piece, -25.00), one in
    // each group.
    form.cxtxtdt1->setText("1");
    form.rb2->setChecked(true);
    form.btn8Click();
    QCOMPARE(groups->groupCount(), 2);
    QCOMPARE(groups->groupText(1), QStringLiteral("业务类型 : 销售退回 (数量:-1.00, 金额:-25.00)"));

    // The export writes the group rows expanded, each before its lines.
    Dialogs::Script script;
    // A .txt path is accepted for export without a message.
    script.choosePath(tdb.filePath("grouped.txt"));
    form.btn14Click();
    QCOMPARE(script.shown.size(), 0);
    QFile f(tdb.filePath("grouped.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Lines end with CRLF, so the split ends with an empty string after the last line. The header
    // joins the column captions, and each group row comes before its lines, with the numbers in
    // their column formats.
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
    QCOMPARE(lines, (QStringList{"业务类型代号数量金额", "业务类型 : 销售出库 (数量:4.00, 金额:100.00)",
                                 "销售出库14.00100.00", "业务类型 : 销售退回 (数量:-1.00, 金额:-25.00)",
                                 "销售退回1-1.00-25.00", ""}));
}

// Creates the application object and runs each private slot in turn, with init before each test.
QTEST_MAIN(TestReportBase)
#include "tst_reportbase.moc"
