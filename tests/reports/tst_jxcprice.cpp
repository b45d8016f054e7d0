/*
 * Checks the stock-flow summary form, the margin message text and the goods price query form
 * against a freshly built test database. Most tests post a few documents or insert rows with
 * Sql::exec, then show the form. They set the search field, the exact or fuzzy radio button and
 * the search text, and run the query by button, tree node or Return key. The results are compared
 * through the dataset's goodsid or goodsid:jgcl columns, grid cells and footer texts.
 * Dialogs::Script collects the texts of messages shown and OpenRecorder the forms opened, so
 * margin buttons and drill-downs are checked without a user.
 */
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/callermodes.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "reportkit.h"
#include "reports/f_goods_price_detail.h"
#include "reports/f_jxc.h"
#include "reports/marginmessage.h"
#include "salefixture.h"
#include "testdatabase.h"

using namespace ReportKit;

namespace {

// Goods 1 (汽水) bought 10 at 20, sold 4 and 1 returned at 25; goods 3 (食品)
// sold 10 at 10; goods 2 (果汁) reported as overflow 2 at 4. The other goods
// have no running totals.
bool postDocuments(QString *error)
{
    loadReportShop();
    // The chain stops at the first document that fails, leaving its reason in error. Goods 1 nets
    // 3 sold for 75 and goods 3 nets 10 sold for 100, so sales total 175.
    return postDocument("购进入库", "供应商甲", "张三", 0, {"1|仓库A|20|10"}, error)
        && postDocument("销售出库", "客户乙", "张三", 0, {"1|仓库A|25|4", "3|仓库A|10|10"}, error)
        && postDocument("销售退回", "客户乙", "张三", 0, {"1|仓库A|25|1"}, error)
        && postDocument("库存报溢", "", "张三", 0, {"2|仓库A|4|2"}, error, QString(), "平均成本价");
}

// field is a row index of cbb2. rb2 selects exact matching and rb1 fuzzy matching, as the data
// rows name them.
void choose(Tt_reportbase &form, int field, bool exact, const QString &text)
{
    form.cbb2->setCurrentIndex(field);
    (exact ? form.rb2 : form.rb1)->setChecked(true);
    form.cxtxtdt1->setText(text);
}

// Captions for the margin, amount and rate lines in retail wording; btn3 in jxcMarginButtons shows
// the same rate caption.
const MarginWords Retail{"当前零售总毛利统计：", "当前零售总金额统计：", "当前零售总毛利率统计："};

} // namespace

class TestJxcPrice : public QObject
{
    Q_OBJECT

private slots:
    void init() { Session::start(1, "系统管理员", QString(), QString()); }
    void marginMessage_data();
    void marginMessage();
    void jxcListsTheRunningTotals();
    void jxcSearchAndTree_data();
    void jxcSearchAndTree();
    void jxcMarginButtons();
    void jxcDrillDownNeedsTheRight();
    void priceQuery_data();
    void priceQuery();
    void priceStrategiesRefill();
    void priceQueryFromTheGoodsList();
};

void TestJxcPrice::marginMessage_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QVariant>("margin");
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("text");
    // No rows, or an amount of zero, give an empty text rather than a rate.
    QTest::newRow("no rows") << 0 << QVariant(30.0) << QVariant(120.0) << QString();
    QTest::newRow("30 over 120") << 3 << QVariant(30.0) << QVariant(120.0)
                                 << "当前零售总毛利统计：30.00\n\n当前零售总金额统计：120.00\n\n当前零售总毛利率统计：25.00%";
    QTest::newRow("amount zero") << 2 << QVariant(0.0) << QVariant(0.0) << QString();
    // A sale and its return leave a hair in doubles; the footer shows 0.00.
    QTest::newRow("amount zero to the cent") << 2 << QVariant(0.3) << QVariant(0.1 + 0.2 - 0.3) << QString();
    // With a sum missing, only the rate line is left, and it reads 0.00%.
    QTest::newRow("no value in a sum") << 2 << QVariant() << QVariant(120.0) << "当前零售总毛利率统计：0.00%";
    // -5 over 20 gives -25.00%; a negative margin keeps its sign in all three lines.
    QTest::newRow("negative margin") << 1 << QVariant(-5.0) << QVariant(20.0)
                                     << "当前零售总毛利统计：-5.00\n\n当前零售总金额统计：20.00\n\n当前零售总毛利率统计：-25.00%";
}

void TestJxcPrice::marginMessage()
{
    QFETCH(int, rows);
    QFETCH(QVariant, margin);
    QFETCH(QVariant, amount);
    QFETCH(QString, text);
    QCOMPARE(MarginRateMessage(rows, margin, amount, Retail), text);
}

void TestJxcPrice::jxcListsTheRunningTotals()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postDocuments(&error), qPrintable(error));

    Tt_jxc form;
    form.show();
    QCOMPARE(form.cxlbl5->text(), QStringLiteral("进销存汇总"));
    QVERIFY(!form.pnl3->isVisible());
    Dataset *d = form.dataset();
    // The form works on the shared t_dm->jxcdetail dataset rather than one of its own.
    QCOMPARE(d, t_dm->jxcdetail);
    QCOMPARE(column(d, "goodsid"), (QStringList{"1", "2", "3"}));
    const int one = rowOf(d, "goodsid", 1);
    // Goods 1: 10 bought at 20 is 200. 4 sold less 1 returned is 3, which at 25 is 75.
    QCOMPARE(cell(form.grid(), one, "totalcg"), QStringLiteral("10.00"));
    QCOMPARE(cell(form.grid(), one, "amountcg"), QStringLiteral("200.00"));
    QCOMPARE(cell(form.grid(), one, "totalxs"), QStringLiteral("3.00"));
    QCOMPARE(cell(form.grid(), one, "amountxs"), QStringLiteral("75.00"));
    QCOMPARE(cell(form.grid(), one, "t_goods_info.company"), QStringLiteral("甲厂"));
    // The overflow of 2 for goods 2 appears in totalby.
    QCOMPARE(cell(form.grid(), rowOf(d, "goodsid", 2), "totalby"), QStringLiteral("2.00"));
    // The current stock stands out.
    const QModelIndex stock = form.grid()->sourceModel()->index(one, form.grid()->columnIndex("total"));
    // The stock column is painted blue through the source model's foreground role.
    QCOMPARE(stock.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    QCOMPARE(form.grid()->footerText("goods"), QStringLiteral("记录:3"));
    // 75 for goods 1 plus 10 at 10 for goods 3.
    QCOMPARE(form.grid()->footerText("amountxs"), QStringLiteral("175.00"));
    QCOMPARE(form.grid()->footerText("totalcg"), QStringLiteral("10.00"));
    QVERIFY(form.grid()->footerText("mll").isEmpty());  // rates have no sum
}

void TestJxcPrice::jxcSearchAndTree_data()
{
    // As the row names use them, field 0 is pinyin, 1 the key and 3 the barcode.
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("node");  // empty: "查询"
    QTest::addColumn<QStringList>("goods");
    QTest::addColumn<QString>("box");   // the search box afterwards

    // An empty key with the query button finds no goods and writes 0 into the box. With a tree
    // node instead, the box stays empty and the node alone decides.
    QTest::newRow("key empty: 0 into the box") << 1 << false << "" << "" << QStringList{} << "0";
    QTest::newRow("key empty, 全部 fuzzy: all") << 1 << false << "" << "全部" << QStringList{"1", "2", "3"} << "";
    // Exact matching on an empty key finds nothing, even under 全部 or a class.
    QTest::newRow("key empty, 全部 exact: none") << 1 << true << "" << "全部" << QStringList{} << "";
    QTest::newRow("key empty, class fuzzy") << 1 << false << "" << "饮料" << QStringList{"1", "2"} << "";
    QTest::newRow("key empty, class exact") << 1 << true << "" << "饮料" << QStringList{} << "";
    QTest::newRow("key 1 fuzzy: whole key") << 1 << false << "1" << "" << QStringList{"1"} << "1";
    QTest::newRow("key 3 exact") << 1 << true << "3" << "" << QStringList{"3"} << "3";
    // Fuzzy pinyin z narrows the class 饮料 from goods 1 and 2 down to goods 2.
    QTest::newRow("pinyin fuzzy under a class") << 0 << false << "z" << "饮料" << QStringList{"2"} << "z";
    QTest::newRow("leaf class") << 0 << false << "" << "汽水" << QStringList{"1"} << "";
    QTest::newRow("barcode exact") << 3 << true << "6903" << "" << QStringList{"3"} << "6903";
}

void TestJxcPrice::jxcSearchAndTree()
{
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(QString, node);
    QFETCH(QStringList, goods);
    QFETCH(QString, box);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postDocuments(&error), qPrintable(error));

    Tt_jxc form;
    form.show();
    choose(form, field, exact, text);
    if (node.isEmpty())
        form.btn8->click();
    else
        QVERIFY(clickNode(form, node));
    QCOMPARE(column(form.dataset(), "goodsid"), goods);
    QCOMPARE(form.cxtxtdt1->text(), box);
}

void TestJxcPrice::jxcMarginButtons()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postDocuments(&error), qPrintable(error));
    Tt_jxc form;
    form.show();
    // The script is set up after show, so it catches only the buttons' messages.
    Dialogs::Script script;
    // No retail sales: the retail sums have no value.
    form.btn3->click();
    QCOMPARE(script.texts(), QStringList{"当前零售总毛利率统计：0.00%"});
    // Cleared so the next comparison holds only the sales message.
    script.shown.clear();
    // Margin 3 x (25 - 20) + 10 x (10 - 7.5) = 40 over 175.
    form.btn2->click();
    QCOMPARE(script.texts(), QStringList{"当前销售总毛利统计：40.00\n\n当前销售总金额统计：175.00\n\n"
                                         "当前销售总毛利率统计：22.86%"});
    // Narrowed by the tree, the rate follows the rows shown.
    QVERIFY(clickNode(form, "食品"));
    form.btn2->click();
    // Only goods 3 is left under 食品: 10 x (10 - 7.5) = 25 over 100 gives 25%. last() is used
    // because the earlier sales message is still recorded.
    QCOMPARE(script.texts().last(), QStringLiteral("当前销售总毛利统计：25.00\n\n当前销售总金额统计：100.00\n\n"
                                                   "当前销售总毛利率统计：25.00%"));
}

void TestJxcPrice::jxcDrillDownNeedsTheRight()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postDocuments(&error), qPrintable(error));
    Sql::exec("insert into t_user_info (userid, name, userbh) values (7, '王五', '007')").finish();
    // User 7 may open 进销存汇总 but lacks 商品跟踪, which the double-click needs.
    Sql::exec("insert into t_user_qx (userid, qxmc) values (7, '进销存汇总')").finish();
    Session::start(7, "王五", tdb.path(), QString());
    OpenRecorder recorder;
    Tt_jxc form;
    form.show();
    Dialogs::Script script;
    doubleClickRow(form.grid(), 0);
    QVERIFY(recorder.opened.isEmpty());
    QCOMPARE(script.texts(), QStringList{"您没有[商品跟踪]权限，请联系系统管理赋予权限"});
}

void TestJxcPrice::priceQuery_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<QStringList>("rows");  // goodsid:jgcl

    // Listed in string order, as rows.sort() would put them, so 10 comes before 2.
    const QStringList all{"1:会员价", "1:零售价", "10:零售价", "2:零售价", "21:会员价", "3:零售价"};
    QTest::newRow("barcode fuzzy, empty: all") << 0 << false << "" << "" << all;
    QTest::newRow("member price, empty barcode") << 0 << false << "" << "会员价" << QStringList{"1:会员价", "21:会员价"};
    // Fuzzy key matching takes any key containing the digit, so 10 and 21 come in with 1.
    QTest::newRow("key fuzzy 1: every key with a 1") << 4 << false << "1" << ""
                                                     << QStringList{"1:会员价", "1:零售价", "10:零售价", "21:会员价"};
    QTest::newRow("key exact 1") << 4 << true << "1" << "" << QStringList{"1:会员价", "1:零售价"};
    QTest::newRow("key exact 1, retail") << 4 << true << "1" << "零售价" << QStringList{"1:零售价"};
    QTest::newRow("key fuzzy, empty: all") << 4 << false << "" << "" << all;
    // Exact matching on empty text finds nothing, while fuzzy matching finds all.
    QTest::newRow("key exact, empty: none") << 4 << true << "" << "" << QStringList{};
    QTest::newRow("barcode exact") << 0 << true << "6902" << "" << QStringList{"2:零售价"};
    // Exact barcode matching needs the whole code; 690 is only its start.
    QTest::newRow("barcode exact, a part finds nothing") << 0 << true << "690" << "" << QStringList{};
    // Goods 10 has only a retail price, so under 会员价 goods 1 alone is left.
    QTest::newRow("name fuzzy, member price") << 2 << false << "可" << "会员价" << QStringList{"1:会员价"};
}

void TestJxcPrice::priceQuery()
{
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(QString, strategy);
    QFETCH(QStringList, rows);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadReportShop();
    // Goods 10 and 21 have keys that contain a 1, which tells fuzzy key matching apart from exact.
    Sql::exec("insert into t_goods_info (goodsid, goods, class, pym, tm) values (10, '可可', '饮料', 'kk', '6910'), "
              "(21, '汽水王', '汽水', 'qsw', '6921')").finish();
    Sql::exec("insert into t_price_cl (jgclid, jgcl) values (1, '零售价'), (2, '会员价')").finish();
    // Six prices: goods 1 has both strategies, goods 21 only the member price, and the others only
    // the retail price.
    Sql::exec("insert into t_goods_price (goodsid, jgclid, jgcl, price) values (1, 1, '零售价', 3), "
              "(1, 2, '会员价', 2.8), (2, 1, '零售价', 5), (3, 1, '零售价', 4), (10, 1, '零售价', 9), "
              "(21, 2, '会员价', 1.5)").finish();

    Tt_goods_price_detail form;
    form.show();
    // The combo boxes keep their object names cbb1 and cbb2 behind the searchField and strategy
    // members.
    QCOMPARE(form.findChild<QComboBox *>("cbb1"), form.searchField);
    QCOMPARE(form.findChild<QComboBox *>("cbb2"), form.strategy);
    QCOMPARE(pairs(form.dataset(), "goodsid", "jgcl").size(), 6);  // every price at first
    QCOMPARE(form.strategy->currentText(), QString());

    form.searchField->setCurrentIndex(field);
    (exact ? form.rb2 : form.rb1)->setChecked(true);
    form.cxtxtdt1->setText(text);
    if (!strategy.isEmpty()) {
        // The strategy list is filled on drop-down, so findText can only find a strategy after
        // this call.
        form.cbb2DropDown();
        form.strategy->setCurrentIndex(form.strategy->findText(strategy));
        QCOMPARE(form.strategy->currentText(), strategy);
    }
    // Return in the search box runs the query.
    QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
    // Sorted before the comparison, so the data rows may list their pairs in any order.
    rows.sort();
    QCOMPARE(pairs(form.dataset(), "goodsid", "jgcl"), rows);
    // The footer counts the rows left after filtering.
    QCOMPARE(form.grid()->footerText("goods"), QStringLiteral("记录:%1").arg(rows.size()));
}

void TestJxcPrice::priceStrategiesRefill()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Tt_goods_price_detail form;
    form.show();
    form.cbb2DropDown();
    const int before = form.strategy->count();
    QVERIFY(form.strategy->findText("批发新价") < 0);
    Sql::exec("insert into t_price_cl (jgclid, jgcl) values (99, '批发新价')").finish();
    // Each drop-down reads t_price_cl again, so the new strategy appears without opening a new
    // form.
    form.cbb2DropDown();
    QCOMPARE(form.strategy->count(), before + 1);
    QVERIFY(form.strategy->findText("批发新价") >= 0);
    // While the key field is chosen only digits reach the box.
    form.searchField->setCurrentIndex(4);
    QTest::keyClicks(form.cxtxtdt1, "1a2");
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("12"));
    // btn2 is the exit button, labelled with its Esc shortcut.
    QCOMPARE(form.btn2->text(), QStringLiteral("退出(Esc)"));
}

void TestJxcPrice::priceQueryFromTheGoodsList()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // Both forms are registered by class name, so they can be opened by name elsewhere.
    QVERIFY(FormRegistry::contains("Tt_goods_price_detail"));
    QVERIFY(FormRegistry::contains("Tt_jxc"));
    OpenRecorder recorder;
    // Opened modally with no parent, the form is caught by the recorder as exactly one opened
    // form.
    QVERIFY(FormRegistry::openModal("Tt_goods_price_detail", nullptr));
    QCOMPARE(recorder.opened.size(), 1);
}

QTEST_MAIN(TestJxcPrice)
#include "tst_jxcprice.moc"
