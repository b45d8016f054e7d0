/*
 * Exercises the goods-from-stock picker Tt_store_fb in each caller mode it accepts, against the
 * small stock built by stock(). Each test sets the global storefbmode before constructing the
 * picker over an Opener created with the calling form's class name, which carries that form's
 * search and result controls. StorePicker::role maps a mode to its calling form and the names of
 * the controls it searches with and writes to, so one test body serves several modes. Listings are
 * read from t_dm->storedetail. Picks are made by selectRow followed by btn1, Return, a double
 * click or a typed key, and results are read back from the opener's controls.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "app/callermodes.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "stock/f_store_fb.h"
#include "stock/storepicker.h"
#include "stockfixture.h"
#include "testdatabase.h"

using namespace StockFixture;

namespace {

// Returns the listed rows as sorted store:goodsid strings, so comparisons do not depend on query
// order. An inactive dataset gives an empty list.
QStringList listed()
{
    QStringList rows;
    Dataset *q = t_dm->storedetail;
    if (!q->isActive())
        return rows;
    for (const DatasetRow &row : q->rows())
        rows << row.at(q->fieldIndex("store")).toString() + ":" + row.at(q->fieldIndex("goodsid")).toString();
    // Plain string order puts 二号仓:112 before 二号仓:12, because '1' sorts before '2' at the third
    // character; the expected lists are written in that order.
    rows.sort();
    return rows;
}

// Finds the storedetail row of the given warehouse and goods and makes the matching grid row
// current, mapping the dataset row through viewRow. QFAIL returns only from this helper.
void selectRow(Tt_store_fb &form, const QString &store, int goodsId)
{
    Dataset *q = t_dm->storedetail;
    for (int row = 0; row < q->recordCount(); ++row) {
        q->moveTo(row);
        if (q->asInteger("goodsid") == goodsId && q->asString("store") == store) {
            form.cxgrd1->setCurrentViewRow(form.cxgrd1->viewRow(row));
            return;
        }
    }
    QFAIL("row not listed");
}

// Goods 12 可乐 in 一号仓 (cost 2.5) and 二号仓 (cost 3), 112 雪碧 in 二号仓,
// 7 可乐零度 (disabled) in 一号仓, 8 啤酒 (sale barred) in 一号仓.
void stock()
{
    addGoods({12, "可乐", "饮料", "KL", "6901", "Z12"});
    addGoods({112, "雪碧", "饮料", "XB", "6902", "Z112"});
    addGoods({7, "可乐零度", "汽水", "KLLD", "16901", "Z7"}, false, true);
    addGoods({8, "啤酒", "酒", "PJ", "6908", "Z8"}, true, false);
    // 一号仓's cost 2.5 for goods 12 is what mode 8's average-cost strategy shows as 2.50.
    addStore("一号仓", 12, 5, 2.5);
    addStore("二号仓", 12, 6, 3);
    addStore("二号仓", 112, 1);
    addStore("一号仓", 7, 2);
    addStore("一号仓", 8, 2);
    // Goods 12 has a 批发价 of 3.5 and a 换购价 of 1.255. The t_packno zjjj of 4.25 is what the
    // last-purchase-price picks expect; goods 112 has no such row.
    Sql::exec("insert into t_goods_price (goodsid, jgclid, jgcl, price) values (12, 3, '批发价', 3.5)");
    Sql::exec("insert into t_goods_price (goodsid, jgclid, jgcl, price) values (12, 4, '换购价', 1.255)");
    Sql::exec("insert into t_packno (goodsid, packno, zjjj) values (12, 1, 4.25)");
}

} // namespace

class TestStorePicker : public QObject
{
    Q_OBJECT

private slots:
    // Clearing the session keeps logIn and grant from carrying into the next test.
    void cleanup() { Session::clear(); }

    // The picker's field order differs from the list's: barcode, pinyin code,
    // goods name, own code, goods code; barcode and own code are exact.
    void listOnOpening_data()
    {
        // Each row gives the mode, the index chosen in the opener's search combo, the search text,
        // the warehouse for mode 9 and the expected rows.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("rows");
        // Exact barcode: 6901 matches goods 12 in both warehouses but not goods 7's 16901.
        QTest::newRow("5 barcode exact") << 5 << 0 << "6901" << "" << QStringList{"一号仓:12", "二号仓:12"};
        // Fuzzy pinyin: " kl " is trimmed and matched regardless of case, so it finds KL and KLLD.
        QTest::newRow("6 pinyin fuzzy") << 6 << 1 << " kl " << "" << QStringList{"一号仓:12", "一号仓:7", "二号仓:12"};
        QTest::newRow("7 name fuzzy") << 7 << 2 << "碧" << "" << QStringList{"二号仓:112"};
        // Exact own code: Z1 matches none of Z12, Z112, Z7 or Z8.
        QTest::newRow("8 own code exact") << 8 << 3 << "Z1" << "" << QStringList{};
        // Code 12 lists goods 12 only, not 112.
        QTest::newRow("10 code") << 10 << 4 << "12" << "" << QStringList{"一号仓:12", "二号仓:12"};
        QTest::newRow("5 code empty: all") << 5 << 4 << "" << ""
                                           << QStringList{"一号仓:12", "一号仓:7", "一号仓:8", "二号仓:112", "二号仓:12"};
        // Mode 9 reads the warehouse from the opener's cxtxtdt1, trimmed, and lists only that
        // warehouse.
        QTest::newRow("9 code empty: the warehouse only") << 9 << 4 << "" << " 二号仓 " << QStringList{"二号仓:112", "二号仓:12"};
        QTest::newRow("9 pinyin in the warehouse") << 9 << 1 << "KL" << "一号仓" << QStringList{"一号仓:12", "一号仓:7"};
        QTest::newRow("3 cashier barcode") << 3 << 0 << "6902" << "" << QStringList{"二号仓:112"};
    }
    void listOnOpening()
    {
        QFETCH(int, mode);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, warehouse);
        QFETCH(QStringList, rows);
        TestDatabase tdb;
        stock();
        StorePicker::Role role;
        QVERIFY(StorePicker::role(mode, &role));
        Opener opener(role.form);
        opener.show();
        // The opener's combo is set to the field and its text box to the search text before the
        // picker opens, because the picker queries on show.
        opener.search(role.searchField, field, role.searchText, text);
        if (mode == 9)
            opener.control<QLineEdit>("cxtxtdt1")->setText(warehouse);
        storefbmode = mode;
        Tt_store_fb picker(&opener);
        picker.show();
        QCOMPARE(listed(), rows);
        QCOMPARE(picker.cxlbl5->text(), QString("商品信息"));
        // pnl7 is shown only for mode 5.
        QCOMPARE(picker.pnl7->isHidden(), mode != 5);
        QVERIFY(!picker.cxgrd1->isColumnVisible("hgamount"));
        // Focus starts on the grid, so Return or a typed key picks at once.
        QCOMPARE(picker.focusWidget(), picker.cxgrd1->view());
    }

    // An empty box narrows nothing, whichever text field: goods without a
    // pinyin code, barcode or own code are listed with the others.
    void emptyBoxListsEveryGoods_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("barcode") << 0;
        QTest::newRow("pinyin code") << 1;
        QTest::newRow("name") << 2;
        QTest::newRow("own code") << 3;
    }
    void emptyBoxListsEveryGoods()
    {
        QFETCH(int, field);
        TestDatabase tdb;
        stock();
        // Goods 112 loses its pinyin and both barcodes, so an empty search that compared those
        // columns would drop it.
        Sql::exec("update t_goods_info set pym=null, tm=null, zbtm=null where goodsid=112");
        Opener opener("Tt_sale_ck");
        opener.show();
        // A single space is trimmed to nothing and narrows nothing.
        opener.search("cbb3", field, "cxtxtdt4", " ");
        Dialogs::Script script;
        storefbmode = 5;
        Tt_store_fb picker(&opener);
        picker.show();
        QCOMPARE(listed(), (QStringList{"一号仓:12", "一号仓:7", "一号仓:8", "二号仓:112", "二号仓:12"}));
        QVERIFY(script.texts().isEmpty());
    }

    // A search of the opener that finds no stock says so, closes the picker
    // and hands the opener's code back selected for the next scan.
    void nothingFoundHandsTheCodeBack()
    {
        TestDatabase tdb;
        stock();
        Opener opener("Tt_sale_ck");
        opener.show();
        opener.search("cbb3", 0, "cxtxtdt4", "6999");
        Dialogs::Script script;
        storefbmode = 5;
        Tt_store_fb picker(&opener);
        picker.show();
        // The refusal is checked only after processEvents, so it runs from the event loop after
        // show returns.
        QCoreApplication::processEvents();
        QCOMPARE(script.texts(), QStringList{"没有找到符合条件的商品，请检查后重新输入！"});
        QVERIFY(!picker.isVisible());
        QCOMPARE(opener.focusWidget(), opener.control("cxtxtdt4"));
        // The code is handed back selected, so the next scan replaces it.
        QCOMPARE(opener.control<QLineEdit>("cxtxtdt4")->selectedText(), QString("6999"));
    }

    void codeThatIsNoNumberListsNothing()
    {
        TestDatabase tdb;
        stock();
        Opener opener("Tt_sale_ck");
        opener.show();
        // Field 4 searches by goods code, which must parse as an integer. "12a" gives the
        // conversion message and an empty listing.
        opener.search("cbb3", 4, "cxtxtdt4", "12a");
        Dialogs::Script script;
        storefbmode = 5;
        Tt_store_fb picker(&opener);
        picker.show();
        QCOMPARE(script.lastText(), QString("\"12a\"不是有效的整数"));
        QCOMPARE(listed(), QStringList());
    }

    // Each document caller gets the status, goods code, warehouse, price and
    // quantity its mode writes.
    void picks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("goods");
        QTest::addColumn<QString>("strategy");   // cbb2 text (5), or the item index (8)
        QTest::addColumn<bool>("lastPrice");     // cxchckbx2 (6)
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("price");      // the caller's cxclcdt2 afterwards ("9" before)
        QTest::addColumn<QString>("quantity");   // cxclcdt1 or cxclcdt3 afterwards ("5" before)
        // Status text shared by the rows that pick goods 12 from 二号仓.
        const QString op12 = "正在操作仓库\"二号仓\"的商品：[12]可乐...";
        // The strategy text is trimmed before it is matched, so " 批发价 " takes goods 12's 3.5.
        QTest::newRow("5 strategy price") << 5 << "二号仓" << 12 << " 批发价 " << false << op12 << "3.5" << "1";
        // A strategy with no price row for the goods writes 0.
        QTest::newRow("5 no such price") << 5 << "二号仓" << 12 << "零售价" << false << op12 << "0" << "1";
        QTest::newRow("5 disabled goods accepted") << 5 << "一号仓" << 7 << "批发价" << false
                                                   << "正在操作仓库\"一号仓\"的商品：[7]可乐零度..." << "0" << "1";
        // Mode 6 with cxchckbx2 checked writes the last purchase price. Without one (goods 112)
        // the caller's 9 stays, and unchecked it writes 0.
        QTest::newRow("6 last purchase price") << 6 << "二号仓" << 12 << "" << true << op12 << "4.25" << "1";
        QTest::newRow("6 no purchase yet keeps the price") << 6 << "二号仓" << 112 << "" << true
                                                           << "正在操作仓库\"二号仓\"的商品：[112]雪碧..." << "9" << "1";
        QTest::newRow("6 unchecked") << 6 << "二号仓" << 12 << "" << false << op12 << "0" << "1";
        // Mode 7 leaves the caller's price as it was.
        QTest::newRow("7 transfer") << 7 << "二号仓" << 12 << "" << false << "正在移动仓库\"二号仓\"的商品：[12]可乐..."
                                    << "9" << "1";
        // Mode 8 index 0 writes the warehouse's average cost with two places. Index 1 writes the
        // latest purchase price, or 0 if there is none.
        QTest::newRow("8 average cost of the warehouse") << 8 << "一号仓" << 12 << "0" << false
                                                         << "正在操作仓库\"一号仓\"的商品：[12]可乐..." << "2.50" << "1";
        QTest::newRow("8 latest purchase price") << 8 << "二号仓" << 12 << "1" << false << op12 << "4.25" << "1";
        QTest::newRow("8 latest, none") << 8 << "二号仓" << 112 << "1" << false
                                        << "正在操作仓库\"二号仓\"的商品：[112]雪碧..." << "0" << "1";
        QTest::newRow("8 sale-barred goods accepted") << 8 << "一号仓" << 8 << "0" << false
                                                      << "正在操作仓库\"一号仓\"的商品：[8]啤酒..." << "2.00" << "1";
        // Modes 9 and 10 keep the typed quantity 5; the other modes write 1.
        QTest::newRow("9 stocktaking keeps the count") << 9 << "二号仓" << 12 << "" << false
                                                       << "正在盘点仓库\"二号仓\"的商品：[12]可乐..." << "9" << "5";
        QTest::newRow("10 bundle") << 10 << "二号仓" << 12 << "" << false
                                   << "正在处理仓库[二号仓]中参与绑定的商品：[12]可乐..." << "9" << "5";
    }
    void picks()
    {
        QFETCH(int, mode);
        QFETCH(QString, store);
        QFETCH(int, goods);
        QFETCH(QString, strategy);
        QFETCH(bool, lastPrice);
        QFETCH(QString, status);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        TestDatabase tdb;
        stock();
        StorePicker::Role role;
        QVERIFY(StorePicker::role(mode, &role));
        Opener opener(role.form);
        opener.show();
        // An empty code search lists every stocked row.
        opener.search(role.searchField, 4, role.searchText, "");
        if (mode == 9)
            opener.control<QLineEdit>("cxtxtdt1")->setText(store);
        auto *cbb2 = opener.control<QComboBox>("cbb2");
        // Mode 8 chooses its strategy by combo index; the other modes match the combo's edit text.
        if (mode == 8) {
            cbb2->addItems({"平均成本价", "最近进价"});
            cbb2->setCurrentIndex(strategy.toInt());
        } else {
            cbb2->setEditText(strategy);
        }
        opener.control<QCheckBox>("cxchckbx2")->setChecked(lastPrice);
        opener.control<QLineEdit>("cxclcdt2")->setText("9");
        // Mode 10 writes its quantity into cxclcdt3 and the others into cxclcdt1.
        const QString quantityBox = mode == 10 ? "cxclcdt3" : "cxclcdt1";
        opener.control<QLineEdit>(quantityBox)->setText("5");
        storefbmode = mode;
        Tt_store_fb picker(&opener);
        picker.show();
        selectRow(picker, store, goods);
        picker.btn1->click();
        QVERIFY(!picker.isVisible());
        QCOMPARE(opener.text(role.status), status);
        QVERIFY(!opener.control(role.status)->isHidden());
        QCOMPARE(opener.text(role.goodsLabel), QString::number(goods));
        QCOMPARE(opener.text(role.storeLabel), store);
        QCOMPARE(opener.text("cxclcdt2"), price);
        QCOMPARE(opener.text(quantityBox), quantity);
        QCOMPARE(opener.focusWidget(), opener.control(quantityBox));
        // A quantity of 1 is left selected, so typing replaces it.
        if (quantity == "1")
            QCOMPARE(opener.control<QLineEdit>(quantityBox)->selectedText(), QString("1"));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("goods");
        QTest::addColumn<QString>("message");
        // Mode 5 refuses the sale-barred goods 8, and modes 7 to 10 refuse the disabled goods 7.
        // Yet picks shows mode 5 accepting 7 and mode 8 accepting 8.
        QTest::newRow("5 sale barred") << 5 << "一号仓" << 8 << "商品:啤酒已禁销";
        for (int mode : {7, 8, 9, 10})
            QTest::addRow("%d disabled", mode) << mode << "一号仓" << 7 << "商品:可乐零度已停用";
    }
    void refusals()
    {
        QFETCH(int, mode);
        QFETCH(QString, store);
        QFETCH(int, goods);
        QFETCH(QString, message);
        TestDatabase tdb;
        stock();
        StorePicker::Role role;
        StorePicker::role(mode, &role);
        Opener opener(role.form);
        opener.show();
        opener.search(role.searchField, 4, role.searchText, "");
        if (mode == 9)
            opener.control<QLineEdit>("cxtxtdt1")->setText(store);
        Dialogs::Script script;
        storefbmode = mode;
        Tt_store_fb picker(&opener);
        picker.show();
        selectRow(picker, store, goods);
        picker.btn1->click();
        QCOMPARE(script.texts(), QStringList({message}));
        // After a refusal the picker stays open, the opener gets no goods code and its status
        // stays hidden.
        QVERIFY(picker.isVisible());
        QCOMPARE(opener.text(role.goodsLabel), QString());
        QVERIFY(opener.control(role.status)->isHidden());
    }

    // An empty list or a goods that vanished after listing: refused (the
    // purchase return ignores a vanished goods, as it always did).
    void emptyOrVanished_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("vanished");
        QTest::addColumn<QStringList>("shown");
        // 没有 searched as a barcode matches nothing, so the grid is empty when Return is pressed.
        for (int mode : {3, 5, 7, 8, 9, 10, 11})
            QTest::addRow("%d empty list", mode) << mode << false << QStringList{"请选择有效商品！"};
        for (int mode : {5, 7, 8, 9, 10})
            QTest::addRow("%d vanished", mode) << mode << true << QStringList{"请选择有效商品！"};
        // Mode 6 shows no message for a vanished goods and still writes nothing.
        QTest::newRow("6 vanished") << 6 << true << QStringList{};
    }
    void emptyOrVanished()
    {
        QFETCH(int, mode);
        QFETCH(bool, vanished);
        QFETCH(QStringList, shown);
        TestDatabase tdb;
        stock();
        StorePicker::Role role;
        StorePicker::role(mode, &role);
        Opener opener(role.form);
        opener.show();
        // Roles with no search field skip the search.
        if (!role.searchField.isEmpty())
            opener.search(role.searchField, vanished ? 4 : 0, role.searchText, vanished ? "112" : "没有");
        if (mode == 9)
            opener.control<QLineEdit>("cxtxtdt1")->setText("二号仓");
        Dialogs::Script script;
        storefbmode = mode;
        Tt_store_fb picker(&opener);
        picker.show();
        if (mode == 11)
            QCOMPARE(listed(), QStringList());
        if (vanished) {
            QCOMPARE(listed(), QStringList({"二号仓:112"}));
            // Deleting after listing leaves the row in the grid while its goods no longer exists.
            Sql::exec("delete from t_goods_info where goodsid=112");
        }
        picker.cxgrd1->view()->setFocus();
        QTest::keyClick(picker.cxgrd1->view(), Qt::Key_Return);
        QCOMPARE(script.texts(), shown);
        QVERIFY(picker.isVisible());
        QCOMPARE(opener.text(role.goodsLabel), QString());
    }

    void tradeUp()
    {
        TestDatabase tdb;
        stock();
        // Goods 12 becomes a trade-up goods at a threshold of 50 and price 1.3; goods 112 gets a
        // threshold of -1.
        Sql::exec("update t_goods_info set hg=1, hgamount=50, hgprice=1.3 where goodsid=12");
        Sql::exec("update t_goods_info set hg=1, hgamount=-1 where goodsid=112");
        Opener cashier("TFrmLogin");
        cashier.show();
        storefbmode = 11;
        {
            // With no sale grid set up, only goods 112's threshold of -1 lets it be listed.
            Tt_store_fb picker(&cashier);  // an empty sale: only amounts below 0
            picker.show();
            QCOMPARE(listed(), QStringList({"二号仓:112"}));
        }
        // A sale of 60.00 in the cashier's grid footer.
        Dataset sale("sale");
        sale.open("select 60.0 as amount");
        cashier.grid->setDataset(&sale);
        cashier.grid->clearFooterItems();
        for (int i = 0; i < 3; ++i)
            cashier.grid->addFooterItem(SummaryKind::Count, QString(), "0");
        cashier.grid->addFooterItem(SummaryKind::Sum, "amount", "0.00");
        cashier.grid->recomputeFooter();
        QCOMPARE(cashier.grid->footerItemText(3), QString("60.00"));
        // With a 60.00 sale, goods 12's threshold of 50 is reached, so it is listed from both
        // warehouses.
        Tt_store_fb picker(&cashier);
        picker.show();
        QCOMPARE(picker.cxlbl5->text(), QString("商品换购"));
        QVERIFY(picker.cxgrd1->isColumnVisible("hgamount") && picker.cxgrd1->isColumnVisible("hgprice"));
        QVERIFY(!picker.pnl7->isHidden());
        QCOMPARE(picker.focusWidget(), picker.cxtxtdt1);
        QCOMPARE(listed(), QStringList({"一号仓:12", "二号仓:112", "二号仓:12"}));
        selectRow(picker, "二号仓", 12);
        emit picker.cxgrd1->doubleClicked(picker.cxgrd1->currentViewRow());
        QVERIFY(!picker.isVisible());
        // The price written is goods 12's 换购价 of 1.255, not its hgprice of 1.3.
        QCOMPARE(cashier.text("lbl4"), QString("正在按\"换购价\"销售仓库[二号仓]的商品：可乐..."));
        QCOMPARE(cashier.text("lbl2"), QString("12"));
        QCOMPARE(cashier.text("lbl3"), QString("二号仓"));
        QCOMPARE(cashier.text("cxclcdt2"), QString("1.255"));  // with its places, as the line takes it
        QCOMPARE(cashier.text("cxclcdt1"), QString("1"));
    }

    void cashierPickWritesTheEntryAndTheRightSwitchesThePrice()
    {
        TestDatabase tdb;
        stock();
        logIn(6);
        Opener cashier("TFrmLogin");
        cashier.show();
        // The cashier searches by combo index 1 with KL and names its price strategy in cxtxtdt3.
        cashier.search("cbb1", 1, "cxtxtdt4", "KL");
        cashier.control<QLineEdit>("cxtxtdt3")->setText("批发价");
        storefbmode = 3;
        // The first pass runs without the right and the second after grant. The price box is
        // enabled only when the right is held.
        for (bool right : {false, true}) {
            if (right)
                grant(6, "单价折扣调整");
            Tt_store_fb picker(&cashier);
            picker.show();
            selectRow(picker, right ? "二号仓" : "一号仓", 12);
            picker.btn1->click();
            QVERIFY(!picker.isVisible());
            QVERIFY(!cashier.control("lbl4")->isHidden());
            QCOMPARE(cashier.text("lbl2"), QString("12"));
            QCOMPARE(cashier.text("lbl3"), QString(right ? "二号仓" : "一号仓"));
            QCOMPARE(cashier.control("cxclcdt2")->isEnabled(), right);
            QCOMPARE(cashier.text("cxclcdt1"), QString("1"));
            QCOMPARE(cashier.focusWidget(), cashier.control("cxclcdt1"));
            // Priced by the cascade: no promotion, no member, the strategy price.
            QCOMPARE(cashier.text("cxclcdt2"), QString("3.50"));
            QCOMPARE(cashier.text("lbl4"), QString("正在按\"批发价\"销售仓库[%1]的商品：可乐...")
                                                .arg(right ? "二号仓" : "一号仓"));
        }
    }

    // The cashier's pickers refuse goods marked not for sale and stay open.
    void cashierPickersRefuseGoodsNotForSale_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("counter") << 3;
        QTest::newRow("trade-up") << 11;
    }
    void cashierPickersRefuseGoodsNotForSale()
    {
        QFETCH(int, mode);
        TestDatabase tdb;
        stock();
        // Goods 8 is given a trade-up threshold of -1, so mode 11 lists it as well; both modes
        // then refuse it as not for sale.
        Sql::exec("update t_goods_info set hg=1, hgamount=-1 where goodsid=8");
        Opener cashier("TFrmLogin");
        cashier.show();
        cashier.search("cbb1", 4, "cxtxtdt4", "8");
        cashier.control<QLineEdit>("cxtxtdt3")->setText("批发价");
        storefbmode = mode;
        Dialogs::Script script;
        Tt_store_fb picker(&cashier);
        picker.show();
        selectRow(picker, "一号仓", 8);
        picker.btn1->click();
        QCOMPARE(script.texts(), QStringList{"商品:啤酒已禁销"});
        QVERIFY(picker.isVisible());
        QCOMPARE(cashier.text("lbl2"), QString());
    }

    void secondPickReplacesTheFirst()
    {
        TestDatabase tdb;
        stock();
        Opener opener("Tt_sale_ck");
        opener.show();
        opener.search("cbb3", 4, "cxtxtdt4", "");
        opener.control<QComboBox>("cbb2")->setEditText("批发价");
        storefbmode = 5;
        // Two picks on one opener, where the second fills the same controls and replaces the
        // first. Goods 112 has no 批发价, so the price becomes 0.
        for (const auto &row : {qMakePair(QString("二号仓"), 12), qMakePair(QString("二号仓"), 112)}) {
            Tt_store_fb picker(&opener);
            picker.show();
            selectRow(picker, row.first, row.second);
            picker.cxgrd1->view()->setFocus();
            // Down only moves the current row and leaves the picker open.
            QTest::keyClick(picker.cxgrd1->view(), Qt::Key_Down);  // the arrows only move
            QVERIFY(picker.isVisible());
            selectRow(picker, row.first, row.second);
            QTest::keyClick(picker.cxgrd1->view(), 'a');  // any typed key picks
            QVERIFY(!picker.isVisible());
        }
        QCOMPARE(opener.text("lbl1"), QString("正在操作仓库\"二号仓\"的商品：[112]雪碧..."));
        QCOMPARE(opener.text("lbl2"), QString("112"));
        QCOMPARE(opener.text("cxclcdt2"), QString("0"));
    }

    void modesAndTheirCallers()
    {
        // Modes 0, 1, 2, 4 and 12 are not picker modes.
        for (int mode : {1, 2, 4, 0, 12})
            QVERIFY(!StorePicker::isPickerMode(mode));
        // Modes 3 and 11 both belong to TFrmLogin, the cashier: one is the counter pick and the
        // other the trade-up pick.
        const QStringList forms{"TFrmLogin", "Tt_sale_ck", "Tt_buy_th", "Tt_store_yd", "Tt_yd_ck", "Tt_check_ck",
                                "Tt_cfkb", "TFrmLogin"};
        const QList<int> modes{3, 5, 6, 7, 8, 9, 10, 11};
        for (int i = 0; i < modes.size(); ++i) {
            StorePicker::Role role;
            QVERIFY(StorePicker::role(modes.at(i), &role));
            QCOMPARE(role.form, forms.at(i));
        }
    }
};

QTEST_MAIN(TestStorePicker)
#include "tst_storepicker.moc"
