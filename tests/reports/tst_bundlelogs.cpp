/*
 * Tests the bundling and splitting log report Tt_bundle_log against a fresh TestDatabase in which
 * postBundleAndSplit has posted one bundling of ten gift boxes and one split of three. Each test
 * runs as user 1 (set in init), posts through BundlePosting, then builds the form for one Kind and
 * drives it through its date pickers, the field combo cbb2, the search box cxtxtdt1 and the
 * buttons btn8 and btn30. Results are read from the form's dataset and grid footers. Windows the
 * form opens are caught by an OpenRecorder, which reduces each one to goodsid:total pairs through
 * goodsAndTotals.
 */
#include <QtTest>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/callermodes.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "promotions/bundleposting.h"
#include "../promotions/promotionfixture.h"
#include "reportkit.h"
#include "reports/bundlelogs.h"
#include "testdatabase.h"

using namespace ReportKit;

namespace {

// Keys returned by the two postings: the bundle goods' goodsid and the bseqid of the bundling and
// of the split. They are filled only when both postings succeed.
struct Posted
{
    int bundleGoods = 0;
    int bundle = 0;
    int split = 0;
};

// Ten gift boxes of 2 商品A and 1 商品B each, then 3 of them split again.
bool postBundleAndSplit(Posted *p, QString *error)
{
    // The gift box gets two components: goods 11 twice from 仓库X and goods 12 once from 仓库Y. For
    // ten boxes, the openers test expects these back as 11:-20 and 12:-10.
    PromotionFixture::load();
    PromotionFixture::addComponent(11, 2, "仓库X");
    PromotionFixture::addComponent(12, 1, "仓库Y");
    const PromotionResult bundle = BundlePosting(Sql::connection()).approve(PromotionFixture::giftBox());
    // On failure the result's message and error are joined into *error and p is left untouched, so
    // callers must check the return value before reading p.
    if (!bundle.done()) {
        *error = bundle.message + " " + bundle.error;
        return false;
    }
    // The split request names the bundle by its goods key and its bundling number, both as text,
    // and takes 3 of the 10 boxes back out in 仓库X.
    SplitRequest s;
    s.bundleGoods = QString::number(bundle.goodsid);
    s.bundleNumber = QString::number(bundle.bseqid);
    s.quantityText = "3";
    s.warehouse = "仓库X";
    s.handler = "张三";
    s.remark = "拆开";
    s.operatorId = 1;
    const PromotionResult split = BundlePosting(Sql::connection()).split(s);
    if (!split.done()) {
        *error = split.message + " " + split.error;
        return false;
    }
    p->bundleGoods = bundle.goodsid;
    p->bundle = bundle.bseqid;
    p->split = split.bseqid;
    return true;
}

// Passed to OpenRecorder so that each opened window is compared only by its lines, written as
// goodsid:total.
QStringList goodsAndTotals(Tt_reportbase *r)
{
    return pairs(r->dataset(), "goodsid", "total");
}

} // namespace

class TestBundleLogs : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts as user 1 with empty path arguments; openers later restarts the session as
    // user 7 to test a missing right.
    void init() { Session::start(1, "系统管理员", QString(), QString()); }
    void logsListTodaysPostings_data();
    void logsListTodaysPostings();
    void searchByKey_data();
    void searchByKey();
    void noFieldWithoutConfig();
    void openers();
    void failedSearchLeavesTrackingEmpty();
};

// Each Kind shows its own title and the quantity of today's single posting: 10 boxes bundled or 3
// boxes split.
void TestBundleLogs::logsListTodaysPostings_data()
{
    QTest::addColumn<bool>("bundling");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("quantity");
    QTest::newRow("bundling") << true << "捆绑商品" << "10.00";
    QTest::newRow("splitting") << false << "拆分商品" << "3.00";
}

void TestBundleLogs::logsListTodaysPostings()
{
    QFETCH(bool, bundling);
    QFETCH(QString, title);
    QFETCH(QString, quantity);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Posted p;
    QString error;
    QVERIFY2(postBundleAndSplit(&p, &error), qPrintable(error));
    // The Kind decides the title label, which date picker must exist and which total column is
    // read below: t_goods_kb_detail.total for bundling, t_goods_cf.total for splitting.
    Tt_bundle_log form(bundling ? Tt_bundle_log::Kind::Bundling : Tt_bundle_log::Kind::Splitting);
    form.show();
    QCOMPARE(form.cxlbl5->text(), title);
    QVERIFY(form.findChild<QComboBox *>("cbb5") && form.findChild<QComboBox *>("cbb1"));
    QVERIFY(form.findChild<QDateTimeEdit *>(bundling ? "dtp1" : "dtp3"));
    // Either log lists exactly one row, the bundle goods, because one bundling and one split were
    // posted today.
    QCOMPARE(column(form.dataset(), "goodsid"), QStringList{QString::number(p.bundleGoods)});
    QCOMPARE(cell(form.grid(), 0, bundling ? "t_goods_kb_detail.total" : "t_goods_cf.total"), quantity);
    // One box costs 2 x 1.5 + 4.
    QCOMPARE(cell(form.grid(), 0, "price"), QStringLiteral("7.00"));
    // The goods footer carries the record count; the t_stock.total footer is checked only on the
    // bundling log.
    QCOMPARE(form.grid()->footerText("goods"), QStringLiteral("记录:1"));
    if (bundling)
        QCOMPARE(form.grid()->footerText("t_stock.total"), QStringLiteral("7.00"));
    // Yesterday has none.
    form.cbb2->setCurrentIndex(0);
    form.dtp1->setDate(QDate::currentDate().addDays(-1));
    form.dtp2->setDate(QDate::currentDate().addDays(-1));
    // After field index 0 is chosen, btn8 reruns the query over yesterday's range, so the count
    // drops to 记录:0.
    form.btn8->click();
    QCOMPARE(form.grid()->footerText("goods"), QStringLiteral("记录:0"));
    // The print menu lists printing first, then designing.
    const QString log = bundling ? QStringLiteral("捆绑记录") : QStringLiteral("拆分记录");
    // Separators are recorded as "-" so that the comparison checks the order of the entries as
    // well as their texts.
    QStringList items;
    for (QAction *a : form.printMenu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{"<" + log + ">打印", "-", "<" + log + ">设计"}));
}

// The text "box" stands for the bundle goods' key, which is known only after posting. Empty text
// matches the single posting in both fuzzy and exact mode, while key 11, a component, matches no
// bundling row.
void TestBundleLogs::searchByKey_data()
{
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");  // "box": the bundle goods' key
    QTest::addColumn<int>("rows");
    QTest::newRow("empty, fuzzy") << false << "" << 1;
    QTest::newRow("empty, exact: every posting too") << true << "" << 1;
    QTest::newRow("the key, fuzzy") << false << "box" << 1;
    QTest::newRow("the key, exact") << true << "box" << 1;
    QTest::newRow("another key") << false << "11" << 0;
}

void TestBundleLogs::searchByKey()
{
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(int, rows);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Posted p;
    QString error;
    QVERIFY2(postBundleAndSplit(&p, &error), qPrintable(error));
    Tt_bundle_log form(Tt_bundle_log::Kind::Bundling);
    form.show();
    // The search runs on field index 1 with the exact column choosing rb2 or rb1; Return in the
    // search box starts it.
    form.cbb2->setCurrentIndex(1);
    (exact ? form.rb2 : form.rb1)->setChecked(true);
    form.cxtxtdt1->setText(text == "box" ? QString::number(p.bundleGoods) : text);
    QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
    QCOMPARE(form.dataset()->recordCount(), rows);
}

void TestBundleLogs::noFieldWithoutConfig()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // Without config.ini there is no remembered field, so cbb2 opens with no selection (index -1),
    // yet the opening query still lists today's split.
    QFile::remove(tdb.filePath("config.ini"));
    Posted p;
    QString error;
    QVERIFY2(postBundleAndSplit(&p, &error), qPrintable(error));
    Tt_bundle_log form(Tt_bundle_log::Kind::Splitting);
    form.show();
    QCOMPARE(form.cbb2->currentIndex(), -1);
    QCOMPARE(form.dataset()->recordCount(), 1);
    // 查询 runs nothing until a field is chosen.
    form.dtp1->setDate(QDate::currentDate().addDays(-3));
    form.dtp2->setDate(QDate::currentDate().addDays(-3));
    form.btn8->click();
    // Still 1 row: btn8 ran no query over the range three days back, so the earlier result stays.
    QCOMPARE(form.dataset()->recordCount(), 1);
    // Choosing field index 2 recreates config.ini, storing 按[商品名称] under GOODSCX/CFJLCHAXUN. The
    // next btn8 then searches the three-day-old range and finds nothing.
    form.cbb2->setCurrentIndex(2);
    QVERIFY(QFile::exists(tdb.filePath("config.ini")));
    QCOMPARE(Config::ini().readString("GOODSCX", "CFJLCHAXUN"), QStringLiteral("按[商品名称]"));
    form.btn8->click();
    QCOMPARE(form.dataset()->recordCount(), 0);
}

void TestBundleLogs::openers()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Posted p;
    QString error;
    QVERIFY2(postBundleAndSplit(&p, &error), qPrintable(error));
    // Every window either form opens is recorded with its class name and its rows as
    // goodsid:total.
    OpenRecorder recorder(goodsAndTotals);
    Tt_bundle_log bundling(Tt_bundle_log::Kind::Bundling);
    bundling.show();
    // The components the bundling took out.
    doubleClickRow(bundling.grid(), 0);
    // The double-click opens Tt_bill_detail in mode 4 with the components taken out as negative
    // totals: 2 × 10 = 20 of goods 11 and 1 × 10 = 10 of goods 12.
    QCOMPARE(recorder.opened.size(), 1);
    QCOMPARE(recorder.opened[0].form, QStringLiteral("Tt_bill_detail"));
    QCOMPARE(billdetailmode, 4);
    QCOMPARE(recorder.opened[0].rows, (QStringList{"11:-20", "12:-10"}));
    // Every line of the bundle goods, whatever the date.
    bundling.btn30->click();
    // btn30 opens Tt_kcfb in mode 8 with both lines of the bundle goods: +10 from the bundling and
    // -3 from the split.
    QCOMPARE(recorder.opened.size(), 2);
    QCOMPARE(recorder.opened[1].form, QStringLiteral("Tt_kcfb"));
    QCOMPARE(kcfbmode, 8);
    const QString box = QString::number(p.bundleGoods);
    QCOMPARE(recorder.opened[1].rows, (QStringList{box + ":-3", box + ":10"}));

    Tt_bundle_log splitting(Tt_bundle_log::Kind::Splitting);
    splitting.show();
    splitting.btn30->click();
    // The splitting log opens the same window in mode 9 and lists the same two lines.
    QCOMPARE(kcfbmode, 9);
    QCOMPARE(recorder.opened.last().rows, (QStringList{box + ":-3", box + ":10"}));
    // On an empty log the goods key read is 0: no rows.
    splitting.dtp1->setDate(QDate::currentDate().addDays(-3));
    splitting.dtp2->setDate(QDate::currentDate().addDays(-3));
    splitting.btn8->click();
    splitting.btn30->click();
    QVERIFY(recorder.opened.last().rows.isEmpty());
    // Without the right nothing opens.
    Sql::exec("insert into t_user_info (userid, name, userbh) values (7, '王五', '007')").finish();
    Session::start(7, "王五", tdb.path(), QString());
    Dialogs::Script script;
    // The count is taken right before the click, so an unchanged count proves the click opened
    // nothing.
    const int before = recorder.opened.size();
    splitting.btn30->click();
    QCOMPARE(recorder.opened.size(), before);
    QCOMPARE(script.texts(), QStringList{"您没有[商品跟踪]权限，请联系系统管理赋予权限"});
}

// A report gives its rows back when it closes and starts from its own empty
// result: after a search that cannot run (letters under 按[代号]) 商品跟踪
// opens empty, without another report's lines and without an error.
void TestBundleLogs::failedSearchLeavesTrackingEmpty()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Posted p;
    QString error;
    QVERIFY2(postBundleAndSplit(&p, &error), qPrintable(error));
    OpenRecorder recorder(goodsAndTotals);
    Tt_bundle_log bundling(Tt_bundle_log::Kind::Bundling);
    bundling.show();
    doubleClickRow(bundling.grid(), 0);
    QCOMPARE(recorder.opened.size(), 1);
    QCOMPARE(recorder.opened[0].rows.size(), 2);
    // 单据明细 closed: the shared line query holds nothing.
    QVERIFY(!t_dm->detail->isActive());
    QCOMPARE(t_dm->detail->recordCount(), 0);
    // Lines another report left in it.
    t_dm->detail->open("select * from t_detail");
    QVERIFY(t_dm->detail->recordCount() > 0);

    // 按[代号] is a key field, so the pasted letters make the search fail with one message and leave
    // the dataset empty.
    bundling.cbb2->setCurrentIndex(bundling.cbb2->findText("按[代号]"));
    bundling.cxtxtdt1->setText("abc");  // pasted: typed letters are dropped in a key field
    Dialogs::Script script;
    QTest::keyClick(bundling.cxtxtdt1, Qt::Key_Return);
    QCOMPARE(script.texts().size(), 1);
    QCOMPARE(bundling.dataset()->recordCount(), 0);

    // btn30 then works from the empty result and opens Tt_kcfb with no rows. The message count
    // stays at 1, and the shared detail query no longer holds the lines opened into it above.
    bundling.btn30->click();
    QCOMPARE(recorder.opened.size(), 2);
    QCOMPARE(recorder.opened[1].form, QStringLiteral("Tt_kcfb"));
    QVERIFY(recorder.opened[1].rows.isEmpty());
    QCOMPARE(script.texts().size(), 1);  // no message of a missing field
    QCOMPARE(t_dm->detail->recordCount(), 0);
}

QTEST_MAIN(TestBundleLogs)
#include "tst_bundlelogs.moc"
