/*
 * Checks the four sales reports (ranking, per-day summary, per-handler summary and line detail)
 * against one set of documents. Each test builds its own TestDatabase and posts the documents
 * through postSales. It then opens a form and compares dataset rows, formatted grid cells and
 * footers with totals worked out from those documents. Drill-downs and menu items are watched
 * through OpenRecorder, which records the class of the opened form, the global saledetailmode at
 * that moment and the form's rows. init runs before every test function and resets that global,
 * because the detail form's behaviour depends on it.
 */
#include <QtTest>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/mainmenu.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printmenu.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "reports/f_jb_detail.h"
#include "reports/f_rxs_detail.h"
#include "reports/f_sale_detail.h"
#include "reports/f_sale_hz.h"
#include "salefixture.h"
#include "testdatabase.h"

namespace {

// day(6) to day(0) spans the seven calendar days that the report ranges cover, counted back from
// the machine's current date.
QDate day(int daysBack) { return QDate::currentDate().addDays(-daysBack); }

// Today (0): 客户乙 / 张三 buys goods 1, 2, 3 and returns one of goods 1; goods 5
// is sold at 0.10 and 0.20 and returned at 0.30, which nets to a hair off
// zero in doubles; a purchase of goods 1. Yesterday (1): 客户丙 / 李四 buys
// goods 4 and 2 and returns goods 4. Ten days ago: 客户丙 / 李四 buys goods 1.
bool postSales(QString *error)
{
    // The && chain stops at the first document that fails to post, so error holds that document's
    // message and the later documents are not posted.
    loadReportShop();
    return postDocument("销售出库", "客户乙", "张三", 0, {"1|仓库A|25|4", "2|仓库A|10|2", "3|仓库A|10|10"}, error)
        && postDocument("销售退回", "客户乙", "张三", 0, {"1|仓库A|25|1"}, error)
        && postDocument("销售出库", "客户乙", "张三", 0, {"5|仓库A|0.1|1", "5|仓库A|0.2|1"}, error)
        && postDocument("销售退回", "客户乙", "张三", 0, {"5|仓库A|0.3|1"}, error)
        && postDocument("购进入库", "供应商甲", "张三", 0, {"1|仓库A|20|10"}, error)
        && postDocument("销售出库", "客户丙", "李四", 1, {"4|仓库A|8|1", "2|仓库A|10|1"}, error)
        && postDocument("销售退回", "客户丙", "李四", 1, {"4|仓库A|8|1"}, error)
        && postDocument("销售出库", "客户丙", "李四", 10, {"1|仓库A|25|2"}, error);
}

// The rows as "goodsid:quantity", sorted.
QStringList lines(const Dataset *d)
{
    // Totals go through QString::number on a double, so 4.0 prints as "4" and a return line prints
    // with a negative quantity such as "1:-1". Sorting makes the result independent of the order
    // the query returns rows in, and duplicate lines such as two "5:1" are kept.
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r)
        out << d->valueAt(r, d->fieldIndex("goodsid")).toString() + ":" +
                   QString::number(d->valueAt(r, d->fieldIndex("total")).toDouble());
    out.sort();
    return out;
}

// The values are sorted so that tests compare the set of values regardless of row order;
// duplicates stay.
QStringList column(const Dataset *d, const QString &field)
{
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r)
        out << d->valueAt(r, d->fieldIndex(field)).toString();
    out.sort();
    return out;
}

// The values are compared as strings, so the int 1 matches a goodsid of "1" and a date-time field
// matches its "yyyy-MM-dd 00:00:00" text. It returns the first matching row, or -1 when none
// matches.
int rowOf(const Dataset *d, const QString &field, const QVariant &value)
{
    for (int r = 0; r < d->recordCount(); ++r)
        if (d->valueAt(r, d->fieldIndex(field)).toString() == value.toString())
            return r;
    return -1;
}

QString cell(DataGrid *grid, int row, const QString &field)
{
    // Reads through the grid's source model, so the result is the grid's formatted text, such as
    // "25.00" or "25.00%", not the raw dataset value.
    return grid->sourceModel()->index(row, grid->columnIndex(field)).data().toString();
}

// What a drill-down or menu item opened: the form, the mode it found and its rows.
struct Opened
{
    QString form;
    // -1 means the runner never filled this entry.
    int mode = -1;
    // Stays empty when the form is not a Tt_reportbase, or when it has no active dataset with a
    // total field.
    QStringList rows;
    QDateTime start, end;
};

// Installs a modal runner in its constructor and removes it in its destructor, so the recording
// covers only the scope of one test. Entries are appended in the order the forms are opened.
class OpenRecorder
{
public:
    QList<Opened> opened;
    OpenRecorder()
    {
        // The runner shows the form instead of running it modally, so the test continues and can
        // read the form's state right after the open.
        FormRegistry::setModalRunner([this](QDialog *form) {
            Opened o;
            o.form = form->metaObject()->className();
            // The mode is read from the global at the moment the form opens, which is how a test
            // sees the mode that the caller set before opening it.
            o.mode = saledetailmode;
            form->show();
            if (auto *report = qobject_cast<Tt_reportbase *>(form)) {
                if (report->dataset() && report->dataset()->isActive() &&
                    report->dataset()->fieldIndex("total") >= 0)
                    o.rows = lines(report->dataset());
                o.start = report->rangeStart();
                o.end = report->rangeEnd();
            }
            opened << o;
        });
    }
    // Clearing the runner lets later code fall back to the registry's own runner.
    ~OpenRecorder() { FormRegistry::setModalRunner(nullptr); }
};

// A document form that opens the sales detail for the partner in its box.
class StandIn_DocumentForm : public QWidget
{
public:
    // The window's object name is set to a document form's class name, and a child line edit
    // cxtxtdt1 holds the partner. The detail tests in modes 5 to 7 expect the detail form to take
    // the partner from this window.
    explicit StandIn_DocumentForm(const QString &name, const QString &partner)
    {
        setObjectName(name);
        auto *box = new QLineEdit(partner, this);
        box->setObjectName("cxtxtdt1");
    }
};

// Records each call as text instead of rendering anything. print records the row count it was
// given and design records the template's file name, so a test can check which template was used
// and how many rows were printed.
class RecordingPresenter : public PrintTemplates::Presenter
{
public:
    QStringList calls;
    void print(QWidget *, const QDomDocument &, const Dataset *data, const QString &name) override
    {
        // Dereferences data without a check, so each print call must pass a dataset.
        calls << "print " + name + " " + QString::number(data->recordCount());
    }
    void preview(QWidget *, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << "preview " + name;
    }
    void design(QWidget *, const QString &path, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << "design " + name + " " + QFileInfo(path).fileName();
    }
};

} // namespace

class TestSaleReports : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function, so every test starts with mode 0 and user 1
    // logged in.
    void init()
    {
        saledetailmode = 0;
        Session::start(1, "系统管理员", QString(), QString());
    }
    void rankingNetsSalesAndReturns();
    void daySummaryCoversTheLastWeek();
    void handlerSummaryCarriesTheMargin();
    void drillDowns_data();
    void drillDowns();
    void detailFromDocumentForms_data();
    void detailFromDocumentForms();
    void detailSearch_data();
    void detailSearch();
    void overallMargin();
    void titlesAndTemplates_data();
    void titlesAndTemplates();
    void menuOpensTheReports_data();
    void menuOpensTheReports();
};

// Today's sales net as follows: goods 1 gives 4-1=3 at 25 = 75, goods 2 gives 2 at 10 = 20, goods
// 3 gives 10 at 10 = 100, and goods 5 gives 0.1+0.2-0.3, which is close to zero.
void TestSaleReports::rankingNetsSalesAndReturns()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postSales(&error), qPrintable(error));
    // The sale and return of goods 5 leave a sum that is not exactly zero.
    QVERIFY(Sql::scalar("select sum(amount) from t_bill_detail where goodsid=5").toDouble() != 0.0);

    Tt_sale_hz form;
    form.show();
    QCOMPARE(form.cxlbl5->text(), QStringLiteral("销售出库排行"));
    Dataset *d = form.dataset();
    // The form fills the data module's shared detaildetail dataset, not one of its own.
    QCOMPARE(d, t_dm->detaildetail);
    // Goods 5 cancels out; the purchase of goods 1 is no sale; goods 4 sold yesterday.
    QCOMPARE(column(d, "goodsid"), (QStringList{"1", "2", "3"}));
    const int one = rowOf(d, "goodsid", 1);
    QCOMPARE(d->valueAt(one, d->fieldIndex("sl")).toDouble(), 3.0);
    QCOMPARE(d->valueAt(one, d->fieldIndex("je")).toDouble(), 75.0);
    QCOMPARE(cell(form.grid(), one, "company"), QStringLiteral("甲厂"));
    QCOMPARE(cell(form.grid(), one, "zdjj"), QStringLiteral("25.00"));
    // Amount 100.00 at a margin of 25.00.
    QCOMPARE(cell(form.grid(), rowOf(d, "goodsid", 3), "xsmll"), QStringLiteral("25.00%"));
    // The footer counts 3 records, the amount is 75+20+100 = 195.00 and the quantity is 3+2+10 =
    // 15.00. Goods 5's near-zero remainder adds no row.
    QCOMPARE(form.grid()->footerText("goods"), QStringLiteral("记录:3"));
    QCOMPARE(form.grid()->footerText("je"), QStringLiteral("195.00"));
    QCOMPARE(form.grid()->footerText("sl"), QStringLiteral("15.00"));

    // Over the week goods 4 is sold and returned: still no row; goods 2 adds yesterday.
    form.cbb1->setCurrentIndex(3);
    form.btn8->click();
    QCOMPARE(column(d, "goodsid"), (QStringList{"1", "2", "3"}));
    // Goods 2 now totals 2 today plus 1 yesterday = 3. Goods 4's sale and return yesterday cancel
    // out, so it has no row.
    QCOMPARE(d->valueAt(rowOf(d, "goodsid", 2), d->fieldIndex("sl")).toDouble(), 3.0);
}

void TestSaleReports::daySummaryCoversTheLastWeek()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postSales(&error), qPrintable(error));

    Tt_rxs_detail form;
    form.show();
    QCOMPARE(form.cxlbl5->text(), QStringLiteral("销售出库日汇总"));
    QCOMPARE(form.cbb1->currentIndex(), 0);
    // Combo index 0 covers day(6) at 00:00:00 through today at 23:59:59, which is seven calendar
    // days.
    QCOMPARE(form.rangeStart(), QDateTime(day(6), QTime(0, 0, 0)));
    QCOMPARE(form.rangeEnd(), QDateTime(day(0), QTime(23, 59, 59)));
    Dataset *d = form.dataset();
    QCOMPARE(d->recordCount(), 2);  // today and yesterday; ten days ago is outside
    // Day rows are keyed by the date at midnight, while the grid shows only the date part.
    const int today = rowOf(d, "fsrq", day(0).toString("yyyy-MM-dd") + " 00:00:00");
    const int yesterday = rowOf(d, "fsrq", day(1).toString("yyyy-MM-dd") + " 00:00:00");
    QVERIFY(today >= 0 && yesterday >= 0);
    QCOMPARE(cell(form.grid(), today, "fsrq"), day(0).toString("yyyy-MM-dd"));
    // Today's quantity is goods 1 (4-1) + goods 2 (2) + goods 3 (10) + goods 5 (1+1-1) = 16.
    // Yesterday's is 1+1-1 = 1, at 8+10-8 = 10.00.
    QCOMPARE(cell(form.grid(), today, "xssl"), QStringLiteral("16.00"));
    QCOMPARE(cell(form.grid(), today, "xsje"), QStringLiteral("195.00"));
    QCOMPARE(cell(form.grid(), yesterday, "xssl"), QStringLiteral("1.00"));
    QCOMPARE(cell(form.grid(), yesterday, "xsje"), QStringLiteral("10.00"));
    // The expected cost is summed from the bill lines themselves, with returns negated, from
    // day(6) on. It is formatted to two decimals, so the footer must match the stored costs rather
    // than a fixed number.
    const QString cost = QString::number(
        Sql::scalar("select sum(case when ywlx='销售退回' then -cb else cb end) from t_bill_detail "
                    "where ywlx in ('销售出库','销售退回') and fsrq>=:d",
                    {{"d", day(6).toString("yyyy-MM-dd")}}).toDouble(), 'f', 2);
    QCOMPARE(form.grid()->footerText("xscb"), cost);
    QCOMPARE(form.grid()->footerText("fsrq"), QStringLiteral("记录:2"));
    // The commission sum reaches the template's data but has no column.
    QVERIFY(d->fieldIndex("xstc") >= 0);
    QCOMPARE(form.grid()->columnIndex("xstc"), -1);
}

void TestSaleReports::handlerSummaryCarriesTheMargin()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postSales(&error), qPrintable(error));
    // The handler's margin is summed with returns negated from the given day back, and formatted
    // like the grid's cells. Handler ids 2 and 3 are the ones compared with the rows of 张三 and 李四.
    const auto margin = [](int jbrid, int from) {
        return QString::number(Sql::scalar("select sum(case when ywlx='销售退回' then -ml else ml end) from t_bill_detail "
                                           "where jbrid=:j and fsrq>=:d and "
                                           "ywlx in ('销售出库','销售退回')",
                                           {{"j", jbrid}, {"d", day(from).toString("yyyy-MM-dd")}})
                                   .toDouble(),
                               'f', 2);
    };

    Tt_jb_detail form;
    form.show();
    QCOMPARE(form.cxlbl5->text(), QStringLiteral("经办人销售汇总"));
    Dataset *d = form.dataset();
    QCOMPARE(d, t_dm->jbrdetail);
    // The opening range leaves out yesterday's lines, so only 张三 has a row.
    QCOMPARE(column(d, "name"), QStringList{"张三"});
    QCOMPARE(cell(form.grid(), 0, "cgsl"), QStringLiteral("16.00"));
    QCOMPARE(cell(form.grid(), 0, "cgje"), QStringLiteral("195.00"));
    QCOMPARE(cell(form.grid(), 0, "xsml"), margin(2, 0));
    QVERIFY(!cell(form.grid(), 0, "xsml").isEmpty());
    // No record count in this footer.
    QCOMPARE(form.grid()->footerText("name"), QString());

    form.cbb1->setCurrentIndex(3);
    form.btn8->click();
    // Under the week range 李四 appears with yesterday's 8+10-8 = 10.00, and the footer becomes 195
    // + 10 = 205.00.
    QCOMPARE(column(d, "name"), (QStringList{"张三", "李四"}));
    const int li = rowOf(d, "name", "李四");
    QCOMPARE(cell(form.grid(), li, "cgje"), QStringLiteral("10.00"));
    QCOMPARE(cell(form.grid(), li, "xsml"), margin(3, 6));
    QCOMPARE(form.grid()->footerText("cgje"), QStringLiteral("205.00"));
}

// Each summary's double-click opens the detail in its mode over the current row.
void TestSaleReports::drillDowns_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("startBack");
    QTest::addColumn<int>("endBack");

    // The summaries run over the last seven days before the double-click.
    QTest::newRow("ranking: the goods in the ranking's range")
        << "Tt_sale_hz" << "goodsid" << "2" << 2 << QStringList{"2:1", "2:2"} << 6 << 0;
    QTest::newRow("handler: his lines in the range, not the older one")
        << "Tt_jb_detail" << "name" << "李四" << 3 << QStringList{"2:1", "4:-1", "4:1"} << 6 << 0;
    QTest::newRow("day summary: that day only")
        << "Tt_rxs_detail" << "fsrq" << day(1).toString("yyyy-MM-dd") + " 00:00:00" << 4
        << QStringList{"2:1", "4:-1", "4:1"} << 1 << 1;
}

void TestSaleReports::drillDowns()
{
    QFETCH(QString, summary);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, mode);
    QFETCH(QStringList, rows);
    QFETCH(int, startBack);
    QFETCH(int, endBack);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postSales(&error), qPrintable(error));
    // User 1 is granted the detail report's right before the double-click.
    Sql::exec("insert into t_user_qx (userid, qxmc) values (1, '销售出库明细')");

    std::unique_ptr<QDialog> created(FormRegistry::create(summary, nullptr));
    auto *form = qobject_cast<Tt_reportbase *>(created.get());
    QVERIFY(form);
    form->show();
    form->cbb1->setCurrentIndex(3);  // 7天
    // Reruns the summary with the seven-day range, so that yesterday's rows exist before the test
    // looks up the row to click.
    form->btn8Click();
    Dataset *d = form->dataset();
    const int row = rowOf(d, field, value);
    QVERIFY(row >= 0);
    const int before = d->recordCount();

    OpenRecorder recorder;
    // Emits the grid's signal directly with the row index instead of simulating mouse clicks.
    emit form->grid()->doubleClicked(row);
    QCOMPARE(recorder.opened.size(), 1);
    const Opened &o = recorder.opened.first();
    QCOMPARE(o.form, QStringLiteral("Tt_sale_detail"));
    QCOMPARE(o.mode, mode);
    QCOMPARE(o.rows, rows);
    QCOMPARE(o.start, QDateTime(day(startBack), QTime(0, 0, 0)));
    QCOMPARE(o.end, QDateTime(day(endBack), QTime(23, 59, 59)));
    // The summary keeps its rows and its current row.
    QCOMPARE(d->recordCount(), before);
    QCOMPARE(d->value(field).toString(), value);
}

void TestSaleReports::detailFromDocumentForms_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QStringList>("rows");

    // Every sales line of the partner, whatever its date.
    const QStringList bing{"1:2", "2:1", "4:-1", "4:1"};
    QTest::newRow("delivery") << 5 << "Tt_sale_ck" << "客户丙" << bing;
    QTest::newRow("return, blanks around the name") << 6 << "Tt_sale_th" << " 客户丙 " << bing;
    QTest::newRow("order") << 7 << "Tt_sale_dd" << "客户丙" << bing;
    QTest::newRow("a partner no line carries") << 5 << "Tt_sale_ck" << "客户丁" << QStringList();
    QTest::newRow("the supplier's purchase is no sale") << 5 << "Tt_sale_ck" << "供应商甲" << QStringList();
}

void TestSaleReports::detailFromDocumentForms()
{
    QFETCH(int, mode);
    QFETCH(QString, opener);
    QFETCH(QString, partner);
    QFETCH(QStringList, rows);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postSales(&error), qPrintable(error));
    StandIn_DocumentForm document(opener, partner);
    document.show();
    saledetailmode = mode;
    Tt_sale_detail form;
    form.show();
    QCOMPARE(lines(form.dataset()), rows);
    // The range starts today even though the partner's rows reach back ten days.
    QCOMPARE(form.rangeStart(), QDateTime(day(0), QTime(0, 0, 0)));

    // "查询" drops the partner and lists today's range.
    form.btn8->click();
    // Today has seven sales lines: goods 1 sold and returned, goods 2, goods 3, and goods 5 sold
    // twice and returned once.
    QCOMPARE(form.dataset()->recordCount(), 7);
}

void TestSaleReports::detailSearch_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("treeClass");
    QTest::addColumn<QStringList>("rows");

    // A field of -1 means no search is set up. An empty key, fuzzy or exact, keeps today's full
    // list. The two class rows pick a tree node instead of pressing Return.
    const QStringList today{"1:-1", "1:4", "2:2", "3:10", "5:-1", "5:1", "5:1"};
    QTest::newRow("opening: today's sales lines") << -1 << false << "" << "" << today;
    QTest::newRow("empty key, fuzzy") << 1 << false << "" << "" << today;
    QTest::newRow("empty key, exact") << 1 << true << "" << "" << today;
    QTest::newRow("key 1") << 1 << true << "1" << "" << QStringList{"1:-1", "1:4"};
    QTest::newRow("pinyin fuzzy k") << 0 << false << "k" << "" << QStringList{"1:-1", "1:4", "5:-1", "5:1", "5:1"};
    QTest::newRow("barcode exact") << 3 << true << "6903" << "" << QStringList{"3:10"};
    QTest::newRow("own code fuzzy") << 4 << false << "z0" << "" << today;
    QTest::newRow("name exact, nothing") << 2 << true << "可" << "" << QStringList();
    QTest::newRow("class 饮料 with its children") << 0 << false << "" << "饮料" << QStringList{"1:-1", "1:4", "2:2"};
    QTest::newRow("class 食品 and pinyin") << 0 << false << "kx" << "食品" << QStringList{"5:-1", "5:1", "5:1"};
}

void TestSaleReports::detailSearch()
{
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(QString, treeClass);
    QFETCH(QStringList, rows);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postSales(&error), qPrintable(error));
    saledetailmode = 1;
    Tt_sale_detail form;
    form.show();
    QCOMPARE(form.cxlbl5->text(), QStringLiteral("销售出库明细"));
    QCOMPARE(form.focusWidget(), form.cxtxtdt1);
    // With a field of -1 the test checks the rows the form shows when it opens, without starting
    // any search.
    if (field >= 0) {
        form.cbb2->setCurrentIndex(field);
        (exact ? form.rb2 : form.rb1)->setChecked(true);
        form.cxtxtdt1->setText(text);
        // Without a class, Return in the search box runs the search. With a class, the matching
        // tree node must be unique, anywhere in the tree, and is clicked through tv1Click.
        if (treeClass.isEmpty()) {
            QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
        } else {
            const auto items = form.tv1->findItems(treeClass, Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(items.size(), 1);
            form.tv1->setCurrentItem(items.first());
            form.tv1Click();
        }
    }
    QCOMPARE(lines(form.dataset()), rows);
    // The footer counts the rows shown, for example "记录:2" for the "key 1" row.
    QCOMPARE(form.grid()->footerText("goods"), QStringLiteral("记录:%1").arg(rows.size()));
}

void TestSaleReports::overallMargin()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postSales(&error), qPrintable(error));
    saledetailmode = 1;
    Tt_sale_detail form;
    form.show();
    // An exact search on barcode 6903 leaves only goods 3: amount 100.00 and margin 25.00, giving
    // 25.00%.
    form.cbb2->setCurrentIndex(3);
    form.rb2->setChecked(true);
    form.cxtxtdt1->setText("6903");
    form.btn8->click();
    // Script captures the message texts that the margin button shows.
    Dialogs::Script script;
    form.btn11->click();
    QCOMPARE(script.texts(), QStringList{"金额合计: 100.00\n毛利合计: 25.00\n综合毛利率: 25.00%"});

    form.cxtxtdt1->setText("no such code");
    form.btn8->click();
    form.btn11->click();
    // With no rows the totals are 0.00 and the rate shows 0.00%.
    QCOMPARE(script.lastText(), QStringLiteral("金额合计: 0.00\n毛利合计: 0.00\n综合毛利率: 0.00%"));
}

void TestSaleReports::titlesAndTemplates_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("popupTitle");
    QTest::addColumn<QString>("file");

    QTest::newRow("ranking") << "Tt_sale_hz" << "销售出库排行" << "销售排行" << "销售排行.kreport";
    QTest::newRow("per day") << "Tt_rxs_detail" << "销售出库日汇总" << "日销售统计汇总" << "日统计汇总.kreport";
    QTest::newRow("per handler") << "Tt_jb_detail" << "经办人销售汇总" << "经办人销售汇总" << "经办人销售汇总.kreport";
    QTest::newRow("detail") << "Tt_sale_detail" << "销售出库明细" << "销售明细" << "销售明细.kreport";
}

// The print items name the report's template and print the rows shown.
void TestSaleReports::titlesAndTemplates()
{
    QFETCH(QString, form);
    QFETCH(QString, title);
    QFETCH(QString, popupTitle);
    QFETCH(QString, file);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postSales(&error), qPrintable(error));
    saledetailmode = 1;
    std::unique_ptr<QDialog> created(FormRegistry::create(form, nullptr));
    auto *report = qobject_cast<Tt_reportbase *>(created.get());
    QVERIFY(report);
    report->show();
    QCOMPARE(report->cxlbl5->text(), title);
    QCOMPARE(report->windowTitle(), title);
    // The popup menu items wrap the popup title in angle brackets and differ from the form title
    // for three of the four reports.
    QCOMPARE(report->pm1->designAction(0)->text(), "<" + popupTitle + ">设计");
    QCOMPARE(report->pm1->printAction(0)->text(), "<" + popupTitle + ">打印");
    RecordingPresenter presenter;
    PrintTemplates::setPresenter(&presenter);
    // The PRINTS setting is written as "1" before N3Click, which the print call's expectation
    // below relies on.
    Config::ini().writeString("PRINTS", "PRINTS", "1");
    report->N1Click();
    report->N3Click();
    // The presenter is removed before presenter goes out of scope, so later code does not call a
    // destroyed object.
    PrintTemplates::setPresenter(nullptr);
    const int rows = report->dataset()->recordCount();
    QVERIFY(rows > 0);
    QCOMPARE(presenter.calls.size(), 2);
    QVERIFY2(presenter.calls.at(0).startsWith("design ") && presenter.calls.at(0).endsWith(" " + file),
             qPrintable(presenter.calls.at(0)));
    // The print call must receive exactly the rows the report is showing.
    QVERIFY2(presenter.calls.at(1).endsWith(" " + QString::number(rows)), qPrintable(presenter.calls.at(1)));
}

void TestSaleReports::menuOpensTheReports_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("mode");

    // Only the detail item sets mode 1; the summaries open with mode 0.
    QTest::newRow("ranking") << "N507" << "销售出库排行" << "Tt_sale_hz" << 0;
    QTest::newRow("per day") << "N518" << "销售出库日统计" << "Tt_rxs_detail" << 0;
    QTest::newRow("per handler") << "N522" << "经办人销售出库汇总" << "Tt_jb_detail" << 0;
    QTest::newRow("detail") << "N503" << "销售出库明细" << "Tt_sale_detail" << 1;
}

void TestSaleReports::menuOpensTheReports()
{
    QFETCH(QString, item);
    QFETCH(QString, right);
    QFETCH(QString, form);
    QFETCH(int, mode);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postSales(&error), qPrintable(error));
    // The right named for the item is granted before the menu opens it.
    Sql::exec("insert into t_user_qx (userid, qxmc) values (1, :r)", {{"r", right}});
    OpenRecorder recorder;
    // open must return true and open exactly one form through the recorder's runner.
    QVERIFY(MainMenu::open(item, nullptr));
    QCOMPARE(recorder.opened.size(), 1);
    QCOMPARE(recorder.opened.first().form, form);
    QCOMPARE(recorder.opened.first().mode, mode);
}

QTEST_MAIN(TestSaleReports)
#include "tst_salereports.moc"
