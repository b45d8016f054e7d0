/*
 * Drives the line editor Tt_xg against a throwaway database in every caller mode. Each test
 * inserts a goods master row and scratch lines, lets a StandInCaller open the mode's scratch query
 * on the shared t_dm and host the editor, sets the global xgmode, builds the editor, then types
 * into its boxes and clicks save. Results are read back three ways: the stored line through
 * storedLine, the messages Dialogs::Script records, and the caller's boxes, which start at 999 so
 * that a box the save never wrote stays visible. init starts every test as operator 7, and grant
 * decides whether that operator may change the cashier's price.
 */
#include <QtTest>
#include <QTableView>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

#include "operatorrights.h"
#include "app/callermodes.h"
#include "database/workstationlines.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/f_xg.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "modaloperator.h"
#include "testdatabase.h"

// A stand-in for a form that edits its lines with the line editor: its line
// grid over the shared scratch query, with the document forms' footer (0 sum
// of 数量, 1 a sum without column, 2 the count, 3 sum of 金额), the settled
// amount box, the cashier's 共计/品规 boxes and the cashier's price strategy.
class StandInCaller : public QDialog
{
    Q_OBJECT
public:
    StandInCaller(const QString &formName, Dataset *lines)
    {
        setObjectName(formName);
        auto *layout = new QVBoxLayout(this);
        // The grid is created without a parent; layout->addWidget below reparents it to this
        // dialog, which then owns and deletes it.
        grid = new DataGrid;
        grid->setObjectName("cxgrd1");
        grid->view()->setObjectName("cxgrdbtblvwGrid1DBTableView1");  // as the document forms name it
        grid->addColumn("商品名称", "goods");
        grid->addColumn("数量", "total", "0.00");
        grid->addColumn("金额", "amount", "0.00");
        grid->addFooterItem(SummaryKind::Sum, "total", "0.00");
        grid->addFooterItem(SummaryKind::Sum, QString(), "0.00", "total");
        grid->addFooterItem(SummaryKind::Count, "goods", "记录:0");
        grid->addFooterItem(SummaryKind::Sum, "amount", "0.00");
        grid->setDataset(lines);
        layout->addWidget(grid);
        // Every box starts at 999. After a save, a box still showing 999 proves that the editor
        // left it alone. modeTable_data spells this value as none.
        for (const char *name : {"cxclcdt3", "cxtxtdt8", "cxtxtdt9", "cxtxtdt3"}) {
            auto *box = new QLineEdit("999");
            box->setObjectName(name);
            layout->addWidget(box);
        }
        box("cxtxtdt3")->setText("零售价");  // the cashier's price strategy
    }
    // Looks a box up by object name. It returns null for a name the constructor did not create.
    QLineEdit *box(const QString &name) const { return findChild<QLineEdit *>(name); }
    DataGrid *grid;
};

namespace {

// The goods id shared by the master row and by the lines that addLine writes.
const int Goods = 1001;

// Master values differ from the line's old ones (新名称 against 旧名称, 袋 against 个), so a save that
// copies the master fields into the line shows up in storedLine. goodsCard reads these same
// figures back in their displayed formats, for example kcsx 100 as "100.00" and cksj 12.345 with
// its three places. jpgbs is empty, so no photo is flagged.
void addGoods(int goodsid = Goods)
{
    Sql::exec("insert into t_goods_info (goodsid, goods, spec, unit, company, class, tm, zbtm, color, gtbh, "
              "jjtc, kcsx, kcxx, dpjfqy, dpjf, spjr, spjx, fkc, ckjj, cksj, bz, jpgbs) values (:id, '新名称', "
              "'500g', '袋', '新厂家', '食品', '6901234567892', 'ZB01', '红', 'A-3', 1.5, 100, 5, 1, 2, 0, 1, 0, "
              "8.8, 12.345, '商品备注', '')",
              {{"id", goodsid}});
}

// One price row for the named strategy, with jgclid always 1. The cashier tests add 零售价 as the
// list price and 会员价 as a strategy the editor must ignore.
void addStrategyPrice(const QString &strategy, double price, int goodsid = Goods)
{
    Sql::exec("insert into t_goods_price (goodsid, jgclid, jgcl, price) values (:g, 1, :s, :p)",
              {{"g", goodsid}, {"s", strategy}, {"p", price}});
}

// The store is written with a trailing space ("一号库 "), so modeTable can tell a mode that saves the
// store (trimmed to "一号库") from one that leaves it as it was. WorkstationLines::params supplies
// the :workstation value the statement binds, together with the given figures.
void addLine(const QString &table, double price, double total, double amount, int goodsid = Goods)
{
    Sql::exec(QString("insert into %1 (goodsid, goods, spec, unit, company, color, store, price, total, amount, bz, "
                      "workstation) values (:g, '旧名称', '旧规格', '个', '旧厂家', '蓝', '一号库 ', :p, :t, :a, '行备注', "
                      ":workstation)")
                  .arg(table),
              WorkstationLines::params({{"g", goodsid}, {"p", price}, {"t", total}, {"a", amount}}));
}

// Returns every column of the row with that ID as name to value, or an empty map when the row is
// gone. Tests compare whole maps taken before and after a refused save to prove that nothing was
// written. The default ID 1 is the first line a test inserts into its fresh table.
QVariantMap storedLine(const QString &table, int id = 1)
{
    QSqlQuery q = Sql::exec(QString("select * from %1 where ID=:id").arg(table), {{"id", id}});
    QVariantMap row;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
    return row;
}

// The caller's scratch query opened on its table, standing on the first line.
Dataset *openLines(const XgMode &m)
{
    Dataset *ds = t_dm->query(m.query);
    ds->open("select * from " + m.scratch);
    ds->first();
    return ds;
}

} // namespace

class TestXg : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs as operator 7. The cashier tests grant 单价折扣调整 to 7, and
    // cashierWithoutTheRight grants it to 8 instead.
    void init() { Session::start(7, "收银员", QString(), QString()); }
    void cleanup() { Session::clear(); }

    void registered() { QVERIFY(FormRegistry::contains("Tt_xg")); }
    void modeTable_data();
    void modeTable();
    void goodsCard();
    void lineSavedUnchangedKeepsItsFigures();
    void untouchedBoxesKeepTheLine_data();
    void untouchedBoxesKeepTheLine();
    void priceAdjustmentShowsTheAbsoluteSum_data();
    void priceAdjustmentShowsTheAbsoluteSum();
    void cashierPriceAndDiscount_data();
    void cashierPriceAndDiscount();
    void cashierFocusLeavingRecomputes();
    void cashierWithoutTheRight();
    void cashierDiscountBoxTakesDigitsOnly();
    void cashierDiscountIsAWholePerCent_data();
    void cashierDiscountIsAWholePerCent();
    void enterMovesThroughTheBoxes();
    void invalidNumberLeavesTheLine_data();
    void invalidNumberLeavesTheLine();
    void documentModesTakeFiguresInRange_data();
    void documentModesTakeFiguresInRange();
    void documentLineAmountInWholeCents_data();
    void documentLineAmountInWholeCents();
    void vanishedGoodsLeavesTheLine();
    void goodsMissingWhenShown();
    void photo_data();
    void photo();
    void unknownModeDoesNothing_data();
    void unknownModeDoesNothing();
    void savingTwiceWritesTwice();
    void priceAndQuantityTakeNumbersOnly();
    void lineGoneIsReported();
};

// Every mode from the opening to the stored line and the caller's boxes.
void TestXg::modeTable_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("scratch");
    QTest::addColumn<bool>("priceSaved");   // price and amount
    QTest::addColumn<bool>("storeSaved");
    QTest::addColumn<bool>("bzSaved");
    QTest::addColumn<QString>("remarkShown");
    QTest::addColumn<QString>("focus");
    // The caller's boxes after the save: settled amount, 共计, 品规.
    QTest::addColumn<QString>("settled");
    QTest::addColumn<QString>("cashierTotal");
    QTest::addColumn<QString>("cashierCount");

    // Two lines: the edited one becomes 5 x 2.50 = 12.50, the other is 1 x 7.50.
    const QString none = "999";
    // Document modes that carry a price. The edited line becomes 2.5 × 5 = 12.50, and adding the
    // other line's 7.50 gives the settled box 20.00.
    QTest::newRow("1 purchase receipt") << 1 << "Tt_buy_rk" << "t_buy_rk" << true << true << true << "商品备注" << "cxclcdt6" << "20.00" << none << none;
    QTest::newRow("2 purchase return") << 2 << "Tt_buy_th" << "t_buy_th" << true << true << true << "商品备注" << "cxclcdt6" << "20.00" << none << none;
    QTest::newRow("3 sales delivery") << 3 << "Tt_sale_ck" << "t_sale_ck" << true << true << true << "商品备注" << "cxclcdt6" << "20.00" << none << none;
    QTest::newRow("4 sales return") << 4 << "Tt_sale_th" << "t_sale_th" << true << true << true << "商品备注" << "cxclcdt6" << "20.00" << none << none;
    // The modes without a price show 0 in the price box and keep the stored 3.456 and 10.368.
    // Their focus starts on the quantity box cxclcdt7, and the caller's settled box is not
    // refreshed.
    QTest::newRow("5 surplus") << 5 << "Tt_check_rk" << "t_check_rk" << false << true << true << "商品备注" << "cxclcdt7" << none << none << none;
    QTest::newRow("6 stocktaking") << 6 << "Tt_check_ck" << "t_check_ck" << false << true << true << "商品备注" << "cxclcdt7" << none << none << none;
    // At the cashier the remark box is the discount box, showing dpzk 100. The save refreshes 共计
    // to 12.50 + 7.50 = 20.00 and 品规 to the quantity sum 5 + 1 = 6.00, and leaves the settled box
    // alone.
    QTest::newRow("7 cashier") << 7 << "TFrmLogin" << "t_sale" << true << true << false << "100" << "cxclcdt6" << none << "20.00" << "6.00";
    QTest::newRow("8 retail return") << 8 << "Tt_sale_ls_th" << "t_sale_ls_th" << true << true << false << "商品备注" << "cxclcdt6" << none << "20.00" << "6.00";
    QTest::newRow("9 transfer") << 9 << "Tt_store_yd" << "t_store_yd" << false << true << true << "商品备注" << "cxclcdt7" << none << none << none;
    // Orders save price and amount but neither the store nor the remark, and refresh none of the
    // caller's boxes.
    QTest::newRow("10 purchase order") << 10 << "Tt_buy_dd" << "t_buy_dd" << true << false << false << "商品备注" << "cxclcdt6" << none << none << none;
    QTest::newRow("11 other stock-in") << 11 << "Tt_yd_rk" << "t_yd_rk" << true << true << false << "商品备注" << "cxclcdt6" << "20.00" << none << none;
    QTest::newRow("12 sales order") << 12 << "Tt_sale_dd" << "t_sale_dd" << true << false << false << "商品备注" << "cxclcdt6" << none << none << none;
    QTest::newRow("13 other stock-out") << 13 << "Tt_yd_ck" << "t_yd_ck" << true << true << false << "商品备注" << "cxclcdt6" << "20.00" << none << none;
    // The price adjustment shows no remark; its price box is captioned 差价.
    QTest::newRow("14 price adjustment") << 14 << "Tt_bill_zk" << "t_buy_tj" << true << true << false << "" << "cxclcdt6" << "20.00" << none << none;
}

void TestXg::modeTable()
{
    QFETCH(int, mode);
    QFETCH(QString, caller);
    QFETCH(QString, scratch);
    QFETCH(bool, priceSaved);
    QFETCH(bool, storeSaved);
    QFETCH(bool, bzSaved);
    QFETCH(QString, remarkShown);
    QFETCH(QString, focus);
    QFETCH(QString, settled);
    QFETCH(QString, cashierTotal);
    QFETCH(QString, cashierCount);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    addGoods(Goods + 1);
    grant(7, "单价折扣调整");
    addLine(scratch, 3.456, 3, 10.368);
    addLine(scratch, 7.5, 1, 7.5, Goods + 1);
    // The cashier line's stored discount is set to 100, so the discount box opens on 100, the
    // figure in the remarkShown column.
    if (mode == 7)
        Sql::exec("update t_sale set dpzk = 100");

    const XgMode *m = Tt_xg::modeOf(mode);
    QVERIFY(m);
    QCOMPARE(m->caller, caller);
    QCOMPARE(m->scratch, scratch);
    StandInCaller callerForm(caller, openLines(*m));
    callerForm.show();

    // The editor takes its mode from the global xgmode, so the global must be set before the form
    // is constructed.
    xgmode = mode;
    Tt_xg form(&callerForm);
    form.show();

    // What the form shows of the line.
    QCOMPARE(form.cxtxtdt9->text(), QString::number(Goods));
    QCOMPARE(form.cxclcdt6->text(), priceSaved ? "3.456" : "0");
    QCOMPARE(form.cxclcdt7->text(), "3.00");
    QCOMPARE(form.cxtxtdt10->text(), storeSaved ? "一号库 " : "");
    QCOMPARE(form.cxtxtdt3->text(), remarkShown);
    // The remark box is read-only wherever the remark is not saved, except at the cashier, where
    // the same box holds the editable discount.
    QCOMPARE(form.cxtxtdt3->isReadOnly(), !bzSaved && mode != 7);
    QCOMPARE(form.cxlbl15->text(), mode == 14 ? "差价" : "单价");
    QCOMPARE(form.cxlbl32->text(), mode == 7 ? "折扣" : "备注");
    QCOMPARE(form.focusWidget() ? form.focusWidget()->objectName() : QString(), focus);

    // The operator changes the figures and the remark (or discount).
    form.cxclcdt6->setText("2.5");
    // Padded with spaces: the stored total of 5.0 shows the quantity is trimmed before it is read.
    form.cxclcdt7->setText(" 5 ");
    if (!form.cxtxtdt3->isReadOnly())
        form.cxtxtdt3->setText(mode == 7 ? "90" : " 新备注 ");
    Dialogs::Script script;
    form.btn1->click();
    // After a successful save the editor stays open and moves focus to btn2.
    QCOMPARE(script.texts(), QStringList{"修改成功！"});
    QVERIFY(form.isVisible());
    QCOMPARE(form.focusWidget(), form.btn2);

    const QVariantMap line = storedLine(scratch);
    QCOMPARE(line.value("goods").toString(), "新名称");
    QCOMPARE(line.value("spec").toString(), "500g");
    QCOMPARE(line.value("unit").toString(), "袋");
    QCOMPARE(line.value("company").toString(), "新厂家");
    QCOMPARE(line.value("color").toString(), "蓝");
    QCOMPARE(line.value("total").toDouble(), 5.0);
    QCOMPARE(line.value("price").toDouble(), priceSaved ? 2.5 : 3.456);
    // Modes without a price keep the old amount 10.368 even though the quantity changed to 5.
    QCOMPARE(line.value("amount").toDouble(), priceSaved ? 12.5 : 10.368);
    QCOMPARE(line.value("store").toString(), storeSaved ? "一号库" : "一号库 ");
    QCOMPARE(line.value("bz").toString(), bzSaved ? "新备注" : "行备注");
    if (mode == 7)
        QCOMPARE(line.value("dpzk").toInt(), 90);
    // The other line is untouched.
    QCOMPARE(storedLine(scratch, 2).value("goods").toString(), "旧名称");
    // The shared query must not be left in edit state after the save, or the caller's next write
    // to it would meet an unfinished edit.
    QVERIFY(!t_dm->query(m->query)->isEditing());

    QCOMPARE(callerForm.box("cxclcdt3")->text(), settled);
    QCOMPARE(callerForm.box("cxtxtdt8")->text(), cashierTotal);
    QCOMPARE(callerForm.box("cxtxtdt9")->text(), cashierCount);
}

// Checks the goods card the editor fills from the master row: each figure in its display format,
// the checkboxes, the strategy prices, and which boxes are read-only.
void TestXg::goodsCard()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    addStrategyPrice("零售价", 12.5);
    addLine("t_buy_rk", 3, 2, 6);
    StandInCaller callerForm("Tt_buy_rk", openLines(*Tt_xg::modeOf(1)));
    callerForm.show();

    xgmode = 1;
    Tt_xg form(&callerForm);
    form.show();
    QCOMPARE(form.cxtxtdt1->text(), "新名称");
    QCOMPARE(form.cxtxtdt2->text(), "500g");
    QCOMPARE(form.cxtxtdt4->text(), "袋");
    QCOMPARE(form.cxtxtdt5->text(), "新厂家");
    QCOMPARE(form.cbb2->currentText(), "食品");
    QCOMPARE(form.cxtxtdt6->text(), "6901234567892");
    QCOMPARE(form.cxtxtdt7->text(), "ZB01");
    QCOMPARE(form.cxtxtdt8->text(), "红");
    QCOMPARE(form.cxclcdt4->text(), "100.00");
    QCOMPARE(form.cxclcdt5->text(), "5.00");
    QVERIFY(form.cxchckbx4->isChecked());
    QCOMPARE(form.cxtxtdt12->text(), "2");
    QVERIFY(!form.cxchckbx1->isChecked());
    QVERIFY(form.cxchckbx2->isChecked());
    QCOMPARE(form.cxtxtdt11->text(), "A-3");
    QCOMPARE(form.cxclcdt10->text(), "8.80");
    QCOMPARE(form.cxclcdt11->text(), "12.345");
    QCOMPARE(form.cxclcdt3->text(), "1.50");
    QCOMPARE(form.cxclcdt1->text(), "12.50");  // 零售价
    QCOMPARE(form.cxclcdt2->text(), "0.00");   // no 会员价
    QVERIFY(form.cxtxtdt1->isReadOnly());
    QVERIFY(form.cxclcdt10->isReadOnly());
    QCOMPARE(form.rzpgcntrl1->tabText(0), "基本信息");
    QCOMPARE(form.rzpgcntrl1->tabText(1), "图片信息");

    // The retail return shows no purchase price.
    Sql::exec("insert into t_sale_ls_th (goodsid, goods, price, total, amount) values (:g, 'x', 1, 1, 1)",
              {{"g", Goods}});
    // Mode 8 opens on its own scratch table t_sale_ls_th, filled by the insert above.
    StandInCaller retailReturn("Tt_sale_ls_th", openLines(*Tt_xg::modeOf(8)));
    xgmode = 8;
    Tt_xg retail(&retailReturn);
    retail.show();
    QCOMPARE(retail.cxtxtdt1->text(), "新名称");
    // The retail return leaves the purchase price box empty, where mode 1 showed 8.80.
    QCOMPARE(retail.cxclcdt10->text(), "");
}

// A line saved as it opened keeps its price and quantity with all their
// places; its amount follows them by the line rule.
void TestXg::lineSavedUnchangedKeepsItsFigures()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    // Worked case: 3.456 × 3 = 10.368. Saved untouched, the line keeps price 3.456 and amount
    // becomes 10.37 by half-up rounding to cents. The caller's settled box shows the same 10.37.
    addLine("t_buy_rk", 3.456, 3, 10.368);
    StandInCaller callerForm("Tt_buy_rk", openLines(*Tt_xg::modeOf(1)));
    callerForm.show();
    xgmode = 1;
    Tt_xg form(&callerForm);
    form.show();
    QCOMPARE(form.cxclcdt6->text(), "3.456");
    Dialogs::Script script;
    form.btn1->click();
    const QVariantMap line = storedLine("t_buy_rk");
    QCOMPARE(line.value("price").toDouble(), 3.456);
    QCOMPARE(line.value("total").toDouble(), 3.0);
    QCOMPARE(line.value("amount").toDouble(), 10.37);
    QCOMPARE(callerForm.box("cxclcdt3")->text(), "10.37");
}

// In every document mode and the retail return the boxes show the line's
// figures with their places; a box the operator tabs through, or types back
// as it shows, saves the line's own figure, and the amount follows the line
// rule. A line an older version left with its amount rounded otherwise is
// brought to the rule. The modes without a price keep the line's price and
// amount; the retail return keeps its refund price in cents.
void TestXg::untouchedBoxesKeepTheLine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("typedBack");  // each box typed over with what it shows
    QTest::addColumn<double>("price");    // the line as stored
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("shown");   // the price box|the quantity box
    QTest::addColumn<double>("amountAfter");

    // One stored line: its figures, the text the price and quantity boxes are expected to show,
    // and the amount after saving in a priced mode.
    struct Line
    {
        const char *name;
        double price, quantity, amount;
        const char *shownPrice, *shownQuantity;
        double amountAfter;
    };
    // Worked amounts: 0.333333 × 999999 = 333332.666667 → 333332.67; 2 × 1.255 = 2.51; the older
    // line's 0.012345 × 1000 = 12.345 was stored as 12.34 and is brought to 12.35.
    const Line lines[] = {
        {"0.0049 x 10000", 0.0049, 10000, 49, "0.0049", "10000.00", 49},
        {"0.333333 x 999999", 0.333333, 999999, 333332.67, "0.333333", "999999.00", 333332.67},
        {"2 x 1.255", 2, 1.255, 2.51, "2.00", "1.255", 2.51},
        {"older 0.012345 x 1000 = 12.34", 0.012345, 1000, 12.34, "0.012345", "1000.00", 12.35},
    };
    // Every mode from the table. The cashier (7) is skipped, and the retail return (8) gets only
    // the rows added after the loop.
    for (const XgMode &m : Tt_xg::modes()) {
        if (m.mode == 7)
            continue;  // the counter's own test
        for (const Line &l : lines) {
            // Leaves the inner loop at once, so mode 8 takes none of these generic lines.
            if (m.mode == 8)
                break;
            for (bool typedBack : {false, true})
                QTest::addRow("%d %s, %s", m.mode, l.name, typedBack ? "typed back" : "tabbed through")
                    << m.mode << typedBack << l.price << l.quantity << l.amount
                    << QString("%1|%2").arg(m.price ? l.shownPrice : "0", l.shownQuantity)
                    << (m.price ? l.amountAfter : l.amount);
        }
    }
    // Retail return: 2.5 × 1.255 = 3.1375 → 3.14. The price box shows 2.50, in cents.
    for (bool typedBack : {false, true})
        QTest::addRow("8 retail return 2.5 x 1.255, %s", typedBack ? "typed back" : "tabbed through")
            << 8 << typedBack << 2.5 << 1.255 << 3.14 << "2.50|1.255" << 3.14;
}

void TestXg::untouchedBoxesKeepTheLine()
{
    QFETCH(int, mode);
    QFETCH(bool, typedBack);
    QFETCH(double, price);
    QFETCH(double, quantity);
    QFETCH(double, amount);
    QFETCH(QString, shown);
    QFETCH(double, amountAfter);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    const XgMode *m = Tt_xg::modeOf(mode);
    addLine(m->scratch, price, quantity, amount);
    StandInCaller callerForm(m->caller, openLines(*m));
    callerForm.show();
    xgmode = mode;
    Tt_xg form(&callerForm);
    activateWindow(&form);
    QCOMPARE(form.cxclcdt6->text() + "|" + form.cxclcdt7->text(), shown);
    // Typing back puts the displayed text, such as "10000.00" or "0.0049", into each box. The save
    // must still write the line's own stored figure and not a value parsed back from that text.
    if (typedBack) {
        for (QLineEdit *box : {form.cxclcdt6, form.cxclcdt7}) {
            const QString text = box->text();
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, text);
        }
    }
    // Three tabs from the price box carry focus through the boxes without editing them, so any
    // handler run on leaving a box runs here too.
    form.cxclcdt6->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Dialogs::Script script;
    QTest::mouseClick(form.btn1, Qt::LeftButton);
    QCOMPARE(script.texts(), QStringList{"修改成功！"});
    const QVariantMap line = storedLine(m->scratch);
    QCOMPARE(line.value("price").toDouble(), price);
    QCOMPARE(line.value("total").toDouble(), quantity);
    QCOMPARE(line.value("amount").toDouble(), amountAfter);
}

void TestXg::priceAdjustmentShowsTheAbsoluteSum_data()
{
    QTest::addColumn<double>("otherAmount");
    QTest::addColumn<QString>("settled");
    // The edited line becomes 1 x -2.50.
    QTest::newRow("negative sum") << -10.0 << "12.5";
    QTest::newRow("positive sum") << 10.0 << "7.50";
    QTest::newRow("zero sum") << 2.5 << "0";
}

void TestXg::priceAdjustmentShowsTheAbsoluteSum()
{
    QFETCH(double, otherAmount);
    QFETCH(QString, settled);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    addLine("t_buy_tj", 1, 1, 1);
    addLine("t_buy_tj", otherAmount, 1, otherAmount);
    StandInCaller callerForm("Tt_bill_zk", openLines(*Tt_xg::modeOf(14)));
    callerForm.show();
    xgmode = 14;
    Tt_xg form(&callerForm);
    form.show();
    form.cxclcdt6->setText("-2.5");
    form.cxclcdt7->setText("1");
    Dialogs::Script script;
    form.btn1->click();
    QCOMPARE(script.lastText(), "修改成功！");
    QCOMPARE(storedLine("t_buy_tj").value("amount").toDouble(), -2.5);
    QCOMPARE(callerForm.box("cxclcdt3")->text(), settled);
}

// Leaving the price or the discount box at the cashier recomputes the other
// from the list price of the cashier's price strategy.
void TestXg::cashierPriceAndDiscount_data()
{
    QTest::addColumn<QString>("listPrice");  // empty: no price of the strategy
    QTest::addColumn<QString>("leave");      // the box left: price or discount
    QTest::addColumn<QString>("price");      // typed before leaving
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("priceAfter");
    QTest::addColumn<QString>("discountAfter");

    // 85 % of the list price 20 is 17.00. A price of 15 is 15 / 20 = 75 % of the list price.
    QTest::newRow("discount 85 gives the price") << "20" << "discount" << "20.00" << "85" << "17.00" << "85";
    QTest::newRow("price 15 gives the discount") << "20" << "price" << "15" << "100" << "15" << "75";
    // An emptied price box becomes price 0, and the discount recomputes to 0.
    QTest::newRow("emptied price") << "20" << "price" << "" << "100" << "0" << "0";
    // An emptied discount is no discount: it changes no price (saving refuses it).
    QTest::newRow("emptied discount") << "20" << "discount" << "20.00" << "" << "20.00" << "";
    // Half a cent rounds up, as every amount: 90 % of 1.05 is 0.95, not the
    // binary 0.945's 0.94.
    QTest::newRow("90 % of 1.05") << "1.05" << "discount" << "1.05" << "90" << "0.95" << "90";
    // 1.15 × 0.9 = 1.035, which rounds half up to 1.04.
    QTest::newRow("90 % of 1.15") << "1.15" << "discount" << "1.15" << "90" << "1.04" << "90";
    // The box holds a whole per cent from 1 to 100, so a price above the list
    // price saves as no discount and a small price as 1 %.
    QTest::newRow("price above the list price") << "20" << "price" << "25" << "100" << "25" << "100";
    QTest::newRow("price below 1 %") << "20" << "price" << "0.04" << "100" << "0.04" << "1";
    // A list price of 0 gives no per cent to compute, so leaving the price box resets the discount
    // to 100.
    QTest::newRow("list price 0") << "0" << "price" << "15" << "85" << "15" << "100";
    QTest::newRow("no list price, price left") << "" << "price" << "15" << "85" << "15" << "100";
    // Without a list price, leaving the discount box changes neither box.
    QTest::newRow("no list price, discount left") << "" << "discount" << "15" << "85" << "15" << "85";
}

void TestXg::cashierPriceAndDiscount()
{
    QFETCH(QString, listPrice);
    QFETCH(QString, leave);
    QFETCH(QString, price);
    QFETCH(QString, discount);
    QFETCH(QString, priceAfter);
    QFETCH(QString, discountAfter);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    grant(7, "单价折扣调整");
    if (!listPrice.isEmpty())
        addStrategyPrice("零售价", listPrice.toDouble());
    // Added so a row would fail if the editor read 99 from the wrong strategy instead of 零售价.
    addStrategyPrice("会员价", 99);  // another strategy is not used
    addLine("t_sale", 20, 1, 20);
    StandInCaller cashier("TFrmLogin", openLines(*Tt_xg::modeOf(7)));
    cashier.show();
    xgmode = 7;
    Tt_xg form(&cashier);
    form.show();
    QVERIFY(form.cxclcdt6->isEnabled());
    QCOMPARE(form.focusWidget(), form.cxclcdt6);

    form.cxclcdt6->setText(price);
    form.cxtxtdt3->setText(discount);
    // Calls the exit handlers directly. cashierFocusLeavingRecomputes checks that a real change of
    // focus reaches them too.
    if (leave == "price")
        form.cxclcdt6Exit();
    else
        form.cxtxtdt3Exit();
    QCOMPARE(form.cxclcdt6->text(), priceAfter);
    QCOMPARE(form.cxtxtdt3->text(), discountAfter);
}

// The recomputation runs when the focus really leaves a box.
void TestXg::cashierFocusLeavingRecomputes()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    grant(7, "单价折扣调整");
    addStrategyPrice("零售价", 20);
    addLine("t_sale", 20, 1, 20);
    StandInCaller cashier("TFrmLogin", openLines(*Tt_xg::modeOf(7)));
    cashier.show();
    xgmode = 7;
    Tt_xg form(&cashier);
    form.show();
    QApplication::setActiveWindow(&form);
    form.cxclcdt6->setText("15");
    // Return moves focus out of the price box, so the discount recomputes to 15 / 20 = 75.
    QTest::keyClick(form.cxclcdt6, Qt::Key_Return);
    QCOMPARE(form.cxtxtdt3->text(), "75");
    // The box is focused before its text is set, so moving focus to the quantity box afterwards is
    // a real leave, and the price recomputes to 85 % of 20 = 17.00.
    form.cxtxtdt3->setFocus();
    form.cxtxtdt3->setText("85");
    form.cxclcdt7->setFocus();
    QCOMPARE(form.cxclcdt6->text(), "17.00");
}

void TestXg::cashierWithoutTheRight()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    // Operator 7 lacks the right here. Price and discount boxes are disabled with no message, and
    // focus starts on the quantity box.
    grant(8, "单价折扣调整");  // somebody else's
    addLine("t_sale", 3.456, 2, 6.912);
    Sql::exec("update t_sale set dpzk = 95");
    StandInCaller cashier("TFrmLogin", openLines(*Tt_xg::modeOf(7)));
    cashier.show();
    xgmode = 7;
    Tt_xg form(&cashier);
    Dialogs::Script script;
    form.show();
    QVERIFY(script.shown.isEmpty());
    QVERIFY(!form.cxclcdt6->isEnabled());
    QVERIFY(!form.cxtxtdt3->isEnabled());
    QCOMPARE(form.focusWidget(), form.cxclcdt7);
    // The line's own per cent of the list price, not its stored discount.
    QCOMPARE(form.cxtxtdt3->text(), "100");

    // The line keeps its price with all its places, not the two the box shows.
    form.cxclcdt7->setText("4");
    form.btn1->click();
    QCOMPARE(script.lastText(), "修改成功！");
    const QVariantMap line = storedLine("t_sale");
    QCOMPARE(line.value("price").toDouble(), 3.456);
    // The stored price 3.456 × 4 = 13.824, which rounds to 13.82. The stored discount 95 is left
    // as it was.
    QCOMPARE(line.value("amount").toDouble(), 13.82);
    QCOMPARE(line.value("dpzk").toInt(), 95);
}

void TestXg::cashierDiscountBoxTakesDigitsOnly()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    grant(7, "单价折扣调整");
    addLine("t_sale", 1, 1, 1);
    StandInCaller cashier("TFrmLogin", openLines(*Tt_xg::modeOf(7)));
    cashier.show();
    xgmode = 7;
    Tt_xg form(&cashier);
    form.show();
    form.cxtxtdt3->clear();
    // Letters, the point, the minus sign and the space are dropped as they are typed, leaving
    // "85".
    QTest::keyClicks(form.cxtxtdt3, "8a.5-b ");
    QCOMPARE(form.cxtxtdt3->text(), "85");
    QTest::keyClick(form.cxtxtdt3, Qt::Key_Backspace);
    QCOMPARE(form.cxtxtdt3->text(), "8");

    // Elsewhere the remark box takes any text.
    addLine("t_buy_rk", 1, 1, 1);
    StandInCaller receipt("Tt_buy_rk", openLines(*Tt_xg::modeOf(1)));
    xgmode = 1;
    Tt_xg other(&receipt);
    other.show();
    other.cxtxtdt3->clear();
    QTest::keyClicks(other.cxtxtdt3, "a1");
    QCOMPARE(other.cxtxtdt3->text(), "a1");
}

// The cashier's discount is a whole per cent from 1 to 100 (100: none), as
// at the settlement; 0 is refused whatever the price, and a typed price of 0
// gives nothing away either (a gift line is made by 设为赠品).
void TestXg::cashierDiscountIsAWholePerCent_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<int>("stored");  // -1: refused
    QTest::addColumn<QString>("refusal");
    const QString outside = "折扣必须是1到100之间的整数，请重新输入！";
    // Both the largest 64-bit integer and a 400-digit run are refused with the range message.
    QTest::newRow("19 digits") << "20" << "9223372036854775807" << -1 << outside;
    QTest::newRow("400 digits") << "20" << QString(400, '9') << -1 << outside;
    QTest::newRow("101") << "20" << "101" << -1 << outside;
    QTest::newRow("0") << "20" << "0" << -1 << outside;
    QTest::newRow("empty") << "20" << "" << -1 << outside;
    QTest::newRow("1") << "20" << "1" << 1 << "";
    QTest::newRow("100") << "20" << "100" << 100 << "";
    // "085" is read as 85 and stored as such.
    QTest::newRow("leading zero") << "20" << "085" << 85 << "";
    // With a price of 0 the price refusal comes first, whatever the discount says, and focus goes
    // to the price box.
    QTest::newRow("price 0, discount 0") << "0" << "0" << -1 << "单价必须大于0";
    QTest::newRow("price 0, discount 101") << "0" << "101" << -1 << "单价必须大于0";
}

void TestXg::cashierDiscountIsAWholePerCent()
{
    QFETCH(QString, price);
    QFETCH(QString, discount);
    QFETCH(int, stored);
    QFETCH(QString, refusal);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    grant(7, "单价折扣调整");
    // 20 / 25 = 80 %, so the discount box opens at 80 and not at the stored dpzk 95.
    addStrategyPrice("零售价", 25);  // the line's 20 is 80 % of it
    addLine("t_sale", 20, 1, 20);
    Sql::exec("update t_sale set dpzk = 95");
    StandInCaller cashier("TFrmLogin", openLines(*Tt_xg::modeOf(7)));
    cashier.show();
    xgmode = 7;
    Tt_xg form(&cashier);
    form.show();
    activateWindow(&form);
    QCOMPARE(form.cxtxtdt3->text(), "80");
    // Each box is typed over key by key, and the check confirms that the discount box's digit
    // filter let every character of the row's text through.
    for (const auto &typed : {qMakePair(form.cxclcdt6, price), qMakePair(form.cxtxtdt3, discount)}) {
        typed.first->setFocus();
        typed.first->selectAll();
        QTest::keyClick(typed.first, Qt::Key_Delete);
        QTest::keyClicks(typed.first, typed.second);
        QCOMPARE(typed.first->text(), typed.second);
    }
    // Focus leaves the discount box before the save, as an operator's would.
    form.cxclcdt7->setFocus();
    Dialogs::Script script;
    form.btn1->click();
    if (stored < 0) {
        QCOMPARE(script.texts(), QStringList{refusal});
        // Focus returns to the box the refusal names: the price box for 单价必须大于0, otherwise the
        // discount box.
        QCOMPARE(QApplication::focusWidget(), refusal.startsWith("单价") ? form.cxclcdt6 : form.cxtxtdt3);
        QCOMPARE(storedLine("t_sale").value("dpzk").toInt(), 95);
        QCOMPARE(storedLine("t_sale").value("price").toDouble(), 20.0);
    } else {
        QCOMPARE(script.texts(), QStringList{"修改成功！"});
        QCOMPARE(storedLine("t_sale").value("dpzk").toInt(), stored);
    }
}

void TestXg::enterMovesThroughTheBoxes()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    addLine("t_buy_rk", 1, 1, 1);
    StandInCaller callerForm("Tt_buy_rk", openLines(*Tt_xg::modeOf(1)));
    callerForm.show();
    xgmode = 1;
    Tt_xg form(&callerForm);
    form.show();
    QApplication::setActiveWindow(&form);
    QCOMPARE(form.focusWidget(), form.cxclcdt6);
    // Return in the price box moves to the quantity box with its text selected, ready to be typed
    // over.
    QTest::keyClick(form.cxclcdt6, Qt::Key_Return);
    QCOMPARE(form.focusWidget(), form.cxclcdt7);
    QCOMPARE(form.cxclcdt7->selectedText(), "1.00");
    QTest::keyClick(form.cxclcdt7, Qt::Key_Return);
    QCOMPARE(form.focusWidget(), form.btn1);
    form.cxtxtdt3->setFocus();
    // Enter in the remark box also lands on the save button without saving, and the editor stays
    // open.
    QTest::keyClick(form.cxtxtdt3, Qt::Key_Enter);
    QCOMPARE(form.focusWidget(), form.btn1);
    QVERIFY(form.isVisible());
}

// A box without a number leaves the line as stored, the query not in edit.
void TestXg::invalidNumberLeavesTheLine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("message");

    QTest::newRow("letters as price") << 1 << "abc" << "2" << "" << "单价必须是数字";
    // A price of only spaces counts as empty, so the message asks for a price.
    QTest::newRow("empty price") << 3 << " " << "2" << "" << "请输入单价";
    QTest::newRow("empty quantity") << 1 << "2" << "" << "" << "请输入数量";
    // Mode 5 has no price, so its "0" passes and only the quantity with two points is refused.
    QTest::newRow("two points") << 5 << "0" << "1.2.3" << "" << "数量必须是数字";
    // Mode 14 names its price box 差价 in its message.
    QTest::newRow("empty difference") << 14 << "" << "1" << "" << "请输入差价";
    QTest::newRow("empty discount") << 7 << "2" << "2" << "" << "折扣必须是1到100之间的整数，请重新输入！";
}

void TestXg::invalidNumberLeavesTheLine()
{
    QFETCH(int, mode);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, discount);
    QFETCH(QString, message);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    grant(7, "单价折扣调整");
    const XgMode *m = Tt_xg::modeOf(mode);
    addLine(m->scratch, 3.456, 3, 10.368);
    const QVariantMap before = storedLine(m->scratch);
    StandInCaller callerForm(m->caller, openLines(*m));
    callerForm.show();
    xgmode = mode;
    Tt_xg form(&callerForm);
    form.show();
    form.cxclcdt6->setText(price);
    form.cxclcdt7->setText(quantity);
    if (mode == 7)
        form.cxtxtdt3->setText(discount);
    Dialogs::Script script;
    form.btn1->click();
    QCOMPARE(script.texts(), QStringList{message});
    // After a refusal the stored line is identical, the query is not in edit, and the caller still
    // shows the old name and 999.
    QCOMPARE(storedLine(m->scratch), before);
    QVERIFY(!t_dm->query(m->query)->isEditing());
    QCOMPARE(t_dm->query(m->query)->asString("goods"), "旧名称");
    QCOMPARE(callerForm.box("cxclcdt3")->text(), "999");
    QVERIFY(form.isVisible());
}

// The document modes read price and quantity as the entry row does: a text
// that is no figure in range is refused with a message naming the box, the
// focus on it and the line as stored; a negative figure is kept, 0 only as a
// stocktaking count; full-width digits are digits.
void TestXg::documentModesTakeFiguresInRange_data()
{
    QTest::addColumn<int>("mode");
    // Every mode except those whose refresh updates the cashier totals.
    for (const XgMode &m : Tt_xg::modes())
        if (m.refresh != XgMode::Refresh::CashierTotals)
            QTest::addRow("%d %s", m.mode, qPrintable(m.caller)) << m.mode;
}

void TestXg::documentModesTakeFiguresInRange()
{
    QFETCH(int, mode);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    const XgMode *m = Tt_xg::modeOf(mode);
    addLine(m->scratch, 3.456, 3, 10.368);
    const QVariantMap before = storedLine(m->scratch);
    StandInCaller callerForm(m->caller, openLines(*m));
    callerForm.show();
    xgmode = mode;
    Tt_xg form(&callerForm);
    form.show();
    activateWindow(&form);
    const bool adjustment = mode == 14, count = mode == 6;
    const QString priceCaption = adjustment ? "差价" : "单价";
    auto typeOver = [](QLineEdit *box, const QString &text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, text);
    };

    struct Case
    {
        QLineEdit *box;
        QString text;
        QString says;
    };
    // The quantity is refused past its bound, including "1" followed by 308 zeros and 400 nines. A
    // lone "-" or "." is no number. A zero quantity is refused with a mode-specific message,
    // except in stocktaking, whose empty message marks it as accepted.
    QList<Case> cases{
        {form.cxclcdt7, QString(22, '9'), "数量必须小于1000000"},
        {form.cxclcdt7, "1" + QString(308, '0'), "数量必须小于1000000"},
        {form.cxclcdt7, QString(400, '9'), "数量必须小于1000000"},
        {form.cxclcdt7, "-", "数量必须是数字"},
        {form.cxclcdt7, ".", "数量必须是数字"},
        {form.cxclcdt7, "0.0", adjustment ? "调整数量为0,该商品不需要进行调价操作！" : count ? QString() : "数量不能为0"},
    };
    // Price cases only for priced modes. 309 nines lies past the price bound. "0.0" is refused
    // only in the price adjustment; elsewhere a price of zero is accepted.
    if (m->price)
        cases << Case{form.cxclcdt6, QString(309, '9'), priceCaption + "必须小于100000000"}
              << Case{form.cxclcdt6, "-", priceCaption + "必须是数字"}
              << Case{form.cxclcdt6, "0.0", adjustment ? "差价为0,该商品不需要进行调价操作！" : QString()};
    Dialogs::Script script;
    for (const Case &c : cases) {
        // A case with no message is an accepted figure, so it is not exercised in this refusal
        // loop.
        if (c.says.isEmpty())
            continue;  // a figure the line takes
        // Valid figures go in first, so only the case's box holds something invalid.
        typeOver(form.cxclcdt6, "2");
        typeOver(form.cxclcdt7, "4");
        typeOver(c.box, c.text);
        QCOMPARE(c.box->text(), c.text);
        form.btn1->click();
        QCOMPARE(script.lastText(), c.says);
        QCOMPARE(form.focusWidget(), c.box);
        QCOMPARE(storedLine(m->scratch), before);
        QVERIFY(!t_dm->query(m->query)->isEditing());
    }

    // Full-width digits; a negative quantity kept (a count of -2 as well).
    typeOver(form.cxclcdt6, "２.５");
    typeOver(form.cxclcdt7, "-２");
    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("修改成功！"));
    const QVariantMap line = storedLine(m->scratch);
    QCOMPARE(line.value("total").toDouble(), -2.0);
    QCOMPARE(line.value("price").toDouble(), m->price ? 2.5 : 3.456);
    QCOMPARE(line.value("amount").toDouble(), m->price ? -5.0 : 10.368);
    // Stocktaking alone accepts a zero count.
    if (count) {
        typeOver(form.cxclcdt7, "0.0");
        form.btn1->click();
        QCOMPARE(script.lastText(), QStringLiteral("修改成功！"));
        QCOMPARE(storedLine(m->scratch).value("total").toDouble(), 0.0);
    }
}

void TestXg::documentLineAmountInWholeCents_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("price");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("storedPrice");
    for (const XgMode &m : Tt_xg::modes()) {
        if (m.refresh == XgMode::Refresh::CashierTotals || !m.price)
            continue;
        // 10.005 × 3 = 30.015 → 30.02, half up. 0.001 × 3 = 0.003 → 0. The price is compared as
        // text, so it must keep all its places.
        QTest::addRow("%d %s 10.005 x 3", m.mode, qPrintable(m.caller)) << m.mode << "10.005" << 30.02 << "10.005";
        QTest::addRow("%d %s 0.001 x 3", m.mode, qPrintable(m.caller)) << m.mode << "0.001" << 0.0 << "0.001";
    }
    // A retail return line too: it keeps the price with its places and its
    // amount is the same rule, as the return slip makes it (a return of what
    // was sold pays back what was charged).
    QTest::newRow("8 retail return 10.005 x 3") << 8 << "10.005" << 30.02 << "10.005";
    QTest::newRow("8 retail return 0.001 x 3") << 8 << "0.001" << 0.0 << "0.001";
}

// A document line saved from the editor books its amount in whole cents,
// half up; the price keeps its places.
void TestXg::documentLineAmountInWholeCents()
{
    QFETCH(int, mode);
    QFETCH(QString, price);
    QFETCH(double, amount);
    QFETCH(QString, storedPrice);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    const XgMode *m = Tt_xg::modeOf(mode);
    // The line starts at 2 × 1 = 2, so the typed figures are a real change.
    addLine(m->scratch, 2, 1, 2);
    StandInCaller callerForm(m->caller, openLines(*m));
    callerForm.show();
    xgmode = mode;
    Tt_xg form(&callerForm);
    form.show();
    activateWindow(&form);
    for (const auto &typed : {qMakePair(form.cxclcdt6, price), qMakePair(form.cxclcdt7, QStringLiteral("3"))}) {
        typed.first->setFocus();
        typed.first->selectAll();
        QTest::keyClick(typed.first, Qt::Key_Delete);
        QTest::keyClicks(typed.first, typed.second);
    }
    Dialogs::Script script;
    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("修改成功！"));
    const QVariantMap line = storedLine(m->scratch);
    QCOMPARE(line.value("price").toString(), storedPrice);
    QCOMPARE(line.value("amount").toDouble(), amount);
}

void TestXg::vanishedGoodsLeavesTheLine()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    addLine("t_buy_rk", 3, 2, 6);
    const QVariantMap before = storedLine("t_buy_rk");
    StandInCaller callerForm("Tt_buy_rk", openLines(*Tt_xg::modeOf(1)));
    callerForm.show();
    xgmode = 1;
    Tt_xg form(&callerForm);
    form.show();
    QCOMPARE(form.cxtxtdt1->text(), "新名称");
    // The goods disappear from the master after the form has shown them. The save is refused, the
    // line is kept, and the caller's box stays at 999.
    Sql::exec("delete from t_goods_info where goodsid=:g", {{"g", Goods}});
    form.cxclcdt7->setText("9");
    Dialogs::Script script;
    form.btn1->click();
    QCOMPARE(script.texts(), QStringList{"该商品已不存在，不能修改！请删除此行后重新录入。"});
    QCOMPARE(storedLine("t_buy_rk"), before);
    QCOMPARE(callerForm.box("cxclcdt3")->text(), "999");
}

void TestXg::goodsMissingWhenShown()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // No master row exists, so the form shows empty boxes, zero figures and no photo.
    addLine("t_buy_rk", 3, 2, 6);  // its goods is not in the master
    const QVariantMap before = storedLine("t_buy_rk");
    StandInCaller callerForm("Tt_buy_rk", openLines(*Tt_xg::modeOf(1)));
    callerForm.show();
    xgmode = 1;
    Tt_xg form(&callerForm);
    form.show();
    QCOMPARE(form.cxtxtdt1->text(), "");
    QCOMPARE(form.cxtxtdt9->text(), "");
    QCOMPARE(form.cxclcdt6->text(), "0");
    QCOMPARE(form.cxclcdt7->text(), "0");
    QCOMPARE(form.cxtxtdt10->text(), "");
    QVERIFY(form.image1->pixmap(Qt::ReturnByValue).isNull());

    // The goods return to the master, yet the save is still refused, because the form loads the
    // goods only when it is shown.
    addGoods();  // back in the master, but the form has loaded nothing
    Dialogs::Script script;
    form.btn1->click();
    QCOMPARE(script.texts(), QStringList{"该商品已不存在，不能修改！请删除此行后重新录入。"});
    QCOMPARE(storedLine("t_buy_rk"), before);
}

void TestXg::photo_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("jpgbs");
    QTest::addColumn<bool>("shown");
    // Flags 1 and 0 show the stored picture at its 40×30 size. A flag of 2 or an empty flag shows
    // none, even for a valid image.
    QTest::newRow("bitmap, 1") << "BMP" << "1" << true;
    QTest::newRow("JPEG, 0") << "JPG" << "0" << true;
    QTest::newRow("other flag") << "JPG" << "2" << false;
    QTest::newRow("empty flag") << "JPG" << "" << false;
}

void TestXg::photo()
{
    QFETCH(QString, format);
    QFETCH(QString, jpgbs);
    QFETCH(bool, shown);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The test picture is encoded in the row's format into bytes, which are stored in the jpg
    // column.
    QVERIFY(picture.save(&buffer, qPrintable(format)));
    Sql::exec("update t_goods_info set jpg=:j, jpgbs=:b where goodsid=:g", {{"j", bytes}, {"b", jpgbs}, {"g", Goods}});
    addLine("t_buy_rk", 1, 1, 1);
    StandInCaller callerForm("Tt_buy_rk", openLines(*Tt_xg::modeOf(1)));
    xgmode = 1;
    Tt_xg form(&callerForm);
    form.show();
    const QPixmap pixmap = form.image1->pixmap(Qt::ReturnByValue);
    QCOMPARE(!pixmap.isNull(), shown);
    if (shown)
        QCOMPARE(pixmap.size(), QSize(40, 30));
}

void TestXg::unknownModeDoesNothing_data()
{
    QTest::addColumn<int>("mode");
    // Both numbers lie outside the modes 1 to 14: the form fills nothing, and the save writes
    // nothing and shows no message.
    QTest::newRow("0") << 0;
    QTest::newRow("15") << 15;
}

void TestXg::unknownModeDoesNothing()
{
    QFETCH(int, mode);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    addLine("t_buy_rk", 3, 2, 6);
    const QVariantMap before = storedLine("t_buy_rk");
    StandInCaller callerForm("Tt_buy_rk", openLines(*Tt_xg::modeOf(1)));
    xgmode = mode;
    Tt_xg form(&callerForm);
    form.show();
    QCOMPARE(form.cxtxtdt1->text(), "");
    form.cxclcdt7->setText("5");
    Dialogs::Script script;
    form.btn1->click();
    QVERIFY(script.shown.isEmpty());
    QCOMPARE(storedLine("t_buy_rk"), before);
}

void TestXg::savingTwiceWritesTwice()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    addLine("t_sale_ck", 3, 2, 6);
    StandInCaller callerForm("Tt_sale_ck", openLines(*Tt_xg::modeOf(3)));
    callerForm.show();
    xgmode = 3;
    Tt_xg form(&callerForm);
    form.show();
    Dialogs::Script script;
    form.cxclcdt7->setText("4");
    form.btn1->click();
    // First save: 3 × 4 = 12.00.
    QCOMPARE(callerForm.box("cxclcdt3")->text(), "12.00");
    // Someone changes the line's name in between: the second save writes the whole line again.
    Sql::exec("update t_sale_ck set goods='别名', total=1");
    // The second save writes every field again: the master name returns, the total comes from the
    // quantity box (4), and the amount is 5 × 4 = 20.
    form.cxclcdt6->setText("5");
    form.btn1->click();
    QCOMPARE(script.texts(), (QStringList{"修改成功！", "修改成功！"}));
    const QVariantMap line = storedLine("t_sale_ck");
    QCOMPARE(line.value("goods").toString(), "新名称");
    QCOMPARE(line.value("total").toDouble(), 4.0);
    QCOMPARE(line.value("amount").toDouble(), 20.0);
    QCOMPARE(callerForm.box("cxclcdt3")->text(), "20.00");
}

// The price and quantity boxes take a number only: letters and a second
// point are refused as they are typed; a full-width digit from a Chinese
// input method is a digit. The messages carry the caption "提示".
void TestXg::priceAndQuantityTakeNumbersOnly()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    addLine("t_buy_rk", 3, 2, 6);
    StandInCaller callerForm("Tt_buy_rk", openLines(*Tt_xg::modeOf(1)));
    callerForm.show();
    xgmode = 1;
    Tt_xg form(&callerForm);
    form.show();
    for (QLineEdit *box : {form.cxclcdt6, form.cxclcdt7}) {
        box->clear();
        box->setFocus();
        // Typed "-1a2.5.x" keeps "-12.5": letters and the second point are dropped. The full-width
        // ３ is then taken as the digit 3.
        QTest::keyClicks(box, "-1a2.5.x");
        QKeyEvent fullWidth(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("３"));
        QApplication::sendEvent(box, &fullWidth);
        QCOMPARE(box->text(), QStringLiteral("-12.53"));
    }
    form.cxclcdt7->setText("2");
    Dialogs::Script script;
    form.btn1->click();
    QCOMPARE(script.texts(), QStringList{"修改成功！"});
    QCOMPARE(script.lastCaption(), QStringLiteral("提示"));
    QCOMPARE(storedLine("t_buy_rk").value("price").toDouble(), -12.53);
    // setText bypasses the typing filter, so the text reaches the save's own check, which refuses
    // it.
    form.cxclcdt7->setText("x");
    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("数量必须是数字"));
    QCOMPARE(script.lastCaption(), QStringLiteral("提示"));
}

// The line deleted meanwhile (another workstation voided the document), or
// no line at all: the failure is named and nothing is written.
void TestXg::lineGoneIsReported()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    addLine("t_buy_rk", 3, 2, 6);
    StandInCaller callerForm("Tt_buy_rk", openLines(*Tt_xg::modeOf(1)));
    callerForm.show();
    xgmode = 1;
    Tt_xg form(&callerForm);
    form.show();
    // The line is deleted under the open editor. The save shows exactly one message, the failure
    // text with its reason on the next line, writes nothing, and leaves buyrk out of edit.
    Sql::exec("delete from t_buy_rk");
    Dialogs::Script script;
    form.btn1->click();
    QCOMPARE(script.shown.size(), 1);
    // Our own reason reaches the operator as it is.
    QCOMPARE(script.lastText(), QString("修改失败\n找不到要修改的记录，它可能已被修改或删除"));
    QCOMPARE(Sql::scalar("select count(*) from t_buy_rk").toInt(), 0);
    QVERIFY(!t_dm->buyrk->isEditing());
    QCOMPARE(callerForm.box("cxclcdt3")->text(), "999");

    // Reopened on the now empty table. The second editor is built with xgmode still 1, and its
    // save reports that there is no line to edit.
    t_dm->buyrk->open("select * from t_buy_rk");
    Tt_xg empty(&callerForm);
    empty.show();
    empty.btn1->click();
    QCOMPARE(script.lastText(), "没有可修改的商品记录！");
    QCOMPARE(Sql::scalar("select count(*) from t_buy_rk").toInt(), 0);
}

QTEST_MAIN(TestXg)
#include "tst_xg.moc"
