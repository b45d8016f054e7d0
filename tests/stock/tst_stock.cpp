/*
 * Drives the stock query form Tt_stock against a fresh TestDatabase in each test function. Each
 * test seeds goods, stock, classes or config, builds the form and acts on its widgets. It then
 * checks the goods ids listed by t_dm->stockdetail, table counts, config values and the texts
 * captured by Dialogs::Script. The helpers in the anonymous namespace seed the three goods most
 * tests share, read the listed ids in sorted order, and select tree nodes or grid rows. Tests that
 * open child forms install a modal runner through FormRegistry, and cleanup removes it and clears
 * the session after every test, so no lambda over a finished test's locals is kept.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "app/callermodes.h"
#include "app/f_login.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "stock/f_stock.h"
#include "stock/f_store_fb.h"
#include "stock/stocklists.h"
#include "stockfixture.h"
#include "testdatabase.h"
#include "waitrecorder.h"

using namespace StockFixture;

namespace {

// Reads the goodsid column of every row of the stock detail dataset and sorts the ids ascending,
// so the checks do not depend on the grid's order. An inactive dataset gives an empty list, the
// same result as an active one with no rows.
QList<int> listedGoods()
{
    QList<int> ids;
    Dataset *q = t_dm->stockdetail;
    if (!q->isActive())
        return ids;
    for (const DatasetRow &row : q->rows())
        ids << row.at(q->fieldIndex("goodsid")).toInt();
    // The sort is numeric: 7, 12, 112, not the text order 112, 12, 7.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Seeds three goods so that every search mode has a near miss. "12" is contained in 112, 可乐 is a
// prefix of 可乐零度, barcode 6901 lies inside 16901, pinyin KL starts KLLD, and own code Z1 starts
// both Z12 and Z112 but not Z7. Goods 12 and 112 are in class 饮料, goods 7 in 汽水.
void threeGoods()
{
    addGoods({12, "可乐", "饮料", "KL", "6901", "Z12"});
    addGoods({112, "雪碧", "饮料", "XB", "6902", "Z112"});
    addGoods({7, "可乐零度", "汽水", "KLLD", "16901", "Z7"});
    // Each goods gets 10 units, so the total footer over all three is 30.00.
    for (int id : {12, 112, 7})
        addStock(id, 10);
}

// Searches the whole tree, nested levels included, for an item whose text equals the name exactly.
// Returns the first match or nullptr; the nullptr lets a test check that a node was removed.
QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &name)
{
    const auto items = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// Makes the named node both current and selected, then calls the form's tv1Click handler directly.
// The selection matters: deleteActsOnTheSelectedNodeNotTheTypedName shows that deletion is refused
// once the selection is cleared. A missing node records a failure with the name as message, and
// that failure returns only from this helper.
void clickNode(Tt_stock &form, const QString &name)
{
    QTreeWidgetItem *node = findNode(form.tv1, name);
    QVERIFY2(node, qPrintable(name));
    form.tv1->setCurrentItem(node);
    node->setSelected(true);
    form.tv1Click();
}

// Puts the grid on the goods' row.
void selectGoods(Tt_stock &form, int goodsId)
{
    // Walks the dataset rows with moveTo, so the dataset stays current on the matched row. It then
    // maps that dataset row to the grid's view row before making it current, since the grid's view
    // order is looked up rather than assumed equal to the dataset's.
    for (int row = 0; row < t_dm->stockdetail->recordCount(); ++row) {
        t_dm->stockdetail->moveTo(row);
        if (t_dm->stockdetail->asInteger("goodsid") == goodsId) {
            form.cxgrd1->setCurrentViewRow(form.cxgrd1->viewRow(row));
            return;
        }
    }
    // Reached only when no listed row carries the id.
    QFAIL("goods not listed");
}

} // namespace

class TestStock : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        FormRegistry::setModalRunner(nullptr);
        Session::clear();
    }

    void opensOnAllStockWithTheColumnsInOrder()
    {
        TestDatabase tdb;
        threeGoods();
        Tt_stock form;
        form.show();
        QCOMPARE(listedGoods(), QList<int>({7, 12, 112}));
        QStringList captions;
        for (const GridColumn &c : form.cxgrd1->visibleColumns())
            captions << c.caption;
        QCOMPARE(captions, QStringList({"分类", "代号", "商品名称", "规格", "单位", "厂家/产地", "数量", "成本", "金额",
                                        "上限", "下限", "颜色", "备注"}));
        // The goods footer counts records (3), while the total footer sums the quantity column
        // with two decimals: 10 + 10 + 10 = 30.00.
        QCOMPARE(form.cxgrd1->footerText("goods"), QString("记录:3"));
        QCOMPARE(form.cxgrd1->footerText("total"), QString("30.00"));
        // The class maintenance panel starts hidden and the class name box read-only until btn11
        // and btn17 open them, as classMaintenanceWithHostileNames shows.
        QVERIFY(form.pnl19->isHidden());
        QVERIFY(form.edt11->isReadOnly());
        // Focus lands in the search text box on opening.
        QCOMPARE(form.focusWidget(), form.cxtxtdt1);
    }

    // item is the cbb2 index (0 pinyin, 1 code, 2 name, 3 barcode, 4 own code, as the row names
    // show); exact picks rb2 over rb1. Fuzzy is a substring match, so "6901" finds 6901 and 16901,
    // and lower-case "kl" finds KL and KLLD. Exact needs the whole value. The code search is no
    // substring match: "12" finds only 12, and " 112 " is trimmed. An empty fuzzy code lists
    // everything, an empty exact one nothing, and a quote in a name matches nothing.
    void search_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("goods");
        QTest::newRow("pinyin fuzzy") << 0 << false << "kl" << QList<int>{7, 12};
        QTest::newRow("pinyin exact") << 0 << true << "KL" << QList<int>{12};
        QTest::newRow("code fuzzy 12 is not 112") << 1 << false << "12" << QList<int>{12};
        QTest::newRow("code fuzzy empty lists all") << 1 << false << "" << QList<int>{7, 12, 112};
        QTest::newRow("code exact empty lists none") << 1 << true << "" << QList<int>{};
        QTest::newRow("code exact") << 1 << true << " 112 " << QList<int>{112};
        QTest::newRow("name fuzzy") << 2 << false << "可乐" << QList<int>{7, 12};
        QTest::newRow("name exact") << 2 << true << "可乐" << QList<int>{12};
        QTest::newRow("barcode fuzzy") << 3 << false << "6901" << QList<int>{7, 12};
        QTest::newRow("barcode exact") << 3 << true << "6901" << QList<int>{12};
        QTest::newRow("own code fuzzy") << 4 << false << "Z1" << QList<int>{12, 112};
        QTest::newRow("own code exact") << 4 << true << "Z7" << QList<int>{7};
        QTest::newRow("quote in the text") << 2 << false << "可'乐" << QList<int>{};
    }
    void search()
    {
        QFETCH(int, item);
        QFETCH(bool, exact);
        QFETCH(QString, text);
        QFETCH(QList<int>, goods);
        TestDatabase tdb;
        threeGoods();
        Tt_stock form;
        form.show();
        form.cbb2->setCurrentIndex(item);
        (exact ? form.rb2 : form.rb1)->setChecked(true);
        form.cxtxtdt1->setText(text);
        // Return in the search box runs the query; no button press is needed.
        QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
        QCOMPARE(listedGoods(), goods);
    }

    void codeSearchTakesDigitsOnlyAndRefusesOtherText()
    {
        TestDatabase tdb;
        threeGoods();
        Dialogs::Script script;
        Tt_stock form;
        form.show();
        form.cbb2->setCurrentIndex(1);
        form.cxtxtdt1->setFocus();
        // In code mode the box filters keystrokes, so the letter in "1a2" never arrives and the
        // text reads "12".
        QTest::keyClicks(form.cxtxtdt1, "1a2");
        QCOMPARE(form.cxtxtdt1->text(), QString("12"));
        // setText bypasses the keystroke filter. The search button then shows the
        // integer-conversion message for "1a" itself and leaves nothing listed.
        form.cxtxtdt1->setText("1a");  // pasted
        form.btn8->click();
        QCOMPARE(script.lastText(), QString("\"1a\"不是有效的整数"));
        QCOMPARE(listedGoods(), QList<int>());
    }

    void searchItemIsRememberedInConfig()
    {
        TestDatabase tdb;
        {
            Tt_stock form;
            form.show();
            form.cxtxtdt1->setText("x");
            // Changing the search item clears the text typed for the old one.
            form.cbb2->setCurrentIndex(2);
            QCOMPARE(form.cxtxtdt1->text(), QString());
        }
        // The choice is written to config only when the form is destroyed at the end of the inner
        // scope. It is stored as the item's text, not its index, and the next form maps that text
        // back to index 2.
        QCOMPARE(Config::ini().readString("CHAXUN", "STOCKCHAXUN"), QString("按[商品名称]"));
        Tt_stock again;
        again.show();
        QCOMPARE(again.cbb2->currentIndex(), 2);
    }

    // Lower lists stock at or below the lower limit: goods 1 (0 ≤ 0), 2 (5 ≤ 5) and 7 (−2 ≤ 0),
    // but not 3, 4, 5 or 6. Upper lists stock strictly above the upper limit: 5 (11 > 10) and 6 (3
    // > 0), but not 4 (10 = 10) or 7 (−2 > −1 fails). Ticking the box drops goods whose limit is
    // 0, which leaves only 2 for lower and only 5 for upper.
    void alarms_data()
    {
        QTest::addColumn<bool>("lower");
        QTest::addColumn<bool>("skipZero");
        QTest::addColumn<QList<int>>("goods");
        QTest::newRow("lower, zero limits too") << true << false << QList<int>{1, 2, 7};
        QTest::newRow("lower, no zero limits") << true << true << QList<int>{2};
        QTest::newRow("upper, zero limits too") << false << false << QList<int>{5, 6};
        QTest::newRow("upper, no zero limits") << false << true << QList<int>{5};
    }
    void alarms()
    {
        QFETCH(bool, lower);
        QFETCH(bool, skipZero);
        QFETCH(QList<int>, goods);
        TestDatabase tdb;
        // Both keys are set to 0 so each box starts unticked; alarmBoxesFollowConfig shows that an
        // absent key means ticked.
        tdb.folder().writeConfig("[BAOJING]\nXIAXIAN=0\nSHANGXIAN=0\n");
        // Adds one goods with lower limit kcxx, upper limit kcsx and the given quantity on hand.
        auto add = [](int id, double low, double high, double total) {
            Goods g{id, QString("商品%1").arg(id)};
            g.kcxx = low;
            g.kcsx = high;
            addGoods(g);
            addStock(id, total);
        };
        add(1, 0, 0, 0);     // no limits, nothing on hand
        add(2, 5, 20, 5);    // at the lower limit
        add(3, 5, 20, 6);    // above it
        add(4, 5, 10, 10);   // at the upper limit
        add(5, 5, 10, 11);   // above it
        add(6, 0, 0, 3);     // no limits, some on hand
        add(7, 0, -1, -2);   // below zero
        WaitRecorder waits;
        Tt_stock form;
        form.show();
        QVERIFY(!form.cxchckbx1->isChecked() && !form.cxchckbx2->isChecked());
        // Clicking the box writes its state. btn2 then runs the lower query and btn4 the upper
        // one.
        QCheckBox *box = lower ? form.cxchckbx1 : form.cxchckbx2;
        if (skipZero)
            box->click();
        (lower ? form.btn2 : form.btn4)->click();
        QCOMPARE(listedGoods(), goods);
        // Exactly one wait message is shown for the query.
        QCOMPARE(waits.texts, QStringList({"正在查询数据！请稍候..."}));
        // The default passed is the opposite of the expected value, so the check passes only if
        // the click was written to config, never merely because the key is missing.
        QCOMPARE(Config::ini().readBool("BAOJING", lower ? "XIAXIAN" : "SHANGXIAN", !skipZero), skipZero);
    }

    // The main window's tab 库存下限报警 keeps the goods at or below their
    // lower limit when the stock list has listed every goods since.
    void alarmTabKeepsItsRowsAfterTheStockList()
    {
        TestDatabase tdb;
        threeGoods();
        // Goods 12 has 10 on hand, so a lower limit of 10 puts it, and only it, at its limit.
        Sql::exec("update t_goods_info set kcxx=10 where goodsid=12");
        Dialogs::Script script;
        // The session is opened through LoginRules first. The main window's own login step is then
        // replaced by loginRunner, so FormShow proceeds without a dialog.
        QVERIFY(LoginRules::attempt(tdb.path(), "admin", "", QDate::currentDate()).outcome
                == LoginRules::Result::LoggedIn);
        Tt_main main;
        main.loginRunner = [](Tt_main *) { return Tt_main::LoginOutcome::LoggedIn; };
        main.FormShow();
        // The alarm grid is found among the main window's children by its object name cxgrd2.
        auto *alarms = main.findChild<DataGrid *>("cxgrd2");
        QVERIFY(alarms);
        QCOMPARE(alarms->footerText("goods"), QStringLiteral("记录:1"));

        Tt_stock form;
        form.show();
        // Opening the stock form and listing all goods must leave the alarm grid's dataset alone:
        // still one row, on goods 12.
        QCOMPARE(listedGoods(), QList<int>({7, 12, 112}));
        QCOMPARE(alarms->footerText("goods"), QStringLiteral("记录:1"));
        QCOMPARE(alarms->dataset()->asInteger("goodsid"), 12);
    }

    void alarmBoxesFollowConfig()
    {
        TestDatabase tdb;
        {
            Tt_stock form;  // no config.ini: both unchecked
            form.show();
            QVERIFY(!form.cxchckbx1->isChecked() && !form.cxchckbx2->isChecked());
        }
        // Only SHANGXIAN is written; XIAXIAN stays absent to show its default.
        tdb.folder().writeConfig("[BAOJING]\nSHANGXIAN=0\n");
        Tt_stock form;
        form.show();
        QVERIFY(form.cxchckbx1->isChecked());  // absent: true
        QVERIFY(!form.cxchckbx2->isChecked());
    }

    // Only a total of exactly 0 lets btn3 go on: 0.001 is refused with no message at all. A zero
    // row still held in t_store is refused with a message before any question. Otherwise the
    // question is asked, and only Yes deletes.
    void zeroStockDelete_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("warehouseRow");
        QTest::addColumn<int>("answer");  // Dialogs::Answer
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("deleted");
        const QString question = "确定删除该条库存记录吗？\r\r删除成功后请查询刷新[库存查询]";
        QTest::newRow("not quite zero") << 0.001 << false << int(Dialogs::Answer::Yes) << QStringList() << false;
        QTest::newRow("still in a warehouse") << 0.0 << true << int(Dialogs::Answer::Yes)
                                              << QStringList{"请首先删除[库存分布]中同一商品记录"} << false;
        QTest::newRow("no") << 0.0 << false << int(Dialogs::Answer::No) << QStringList{question} << false;
        QTest::newRow("yes") << 0.0 << false << int(Dialogs::Answer::Yes) << QStringList{question} << true;
    }
    void zeroStockDelete()
    {
        QFETCH(double, total);
        QFETCH(bool, warehouseRow);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(bool, deleted);
        TestDatabase tdb;
        addGoods({5, "面包"});
        addGoods({6, "牛奶"});
        addStock(5, total);
        // Goods 6 also has zero stock and survives every row, which shows that the delete touches
        // only the selected goods.
        addStock(6, 0);
        if (warehouseRow)
            addStore("一号仓", 5, 0);
        Dialogs::Script script;
        script.answer(Dialogs::Answer(answer));
        Tt_stock form;
        form.show();
        selectGoods(form, 5);
        form.btn3->click();
        QCOMPARE(script.texts(), shown);
        // The caption is checked only in the rows where the question was asked.
        if (!shown.isEmpty() && shown.first().startsWith("确定"))
            QCOMPARE(script.lastCaption(), QString("温馨提示"));
        QCOMPARE(count("select count(*) from t_stock where goodsid=5"), deleted ? 0 : 1);
        QCOMPARE(count("select count(*) from t_stock where goodsid=6"), 1);
        QCOMPARE(listedGoods(), QList<int>({5, 6}));  // not refreshed
    }

    void classFilterTakesTheSubtree()
    {
        TestDatabase tdb;
        // The tree is 全部 > 饮料 > 汽水 and 全部 > 零食; each addNode call gives table, column, name and
        // parent.
        addNode("t_goods_class", "class", "饮料", "全部");
        addNode("t_goods_class", "class", "汽水", "饮料");
        addNode("t_goods_class", "class", "零食", "全部");
        threeGoods();
        addGoods({20, "薯片", "零食"});
        addStock(20, 1);
        Tt_stock form;
        form.show();
        // Clicking 饮料 lists its own goods 12 and 112 plus goods 7 from its child 汽水, but not goods
        // 20 under 零食. edt11 shows the class and edt17 its parent.
        clickNode(form, "饮料");
        QCOMPARE(listedGoods(), QList<int>({7, 12, 112}));
        QCOMPARE(form.edt11->text(), QString("饮料"));
        QCOMPARE(form.edt17->text(), QString("全部"));
        // 汽水 alone has only goods 7.
        clickNode(form, "汽水");
        QCOMPARE(listedGoods(), QList<int>({7}));
        // The root lists every goods and shows no parent.
        clickNode(form, "全部");
        QCOMPARE(listedGoods(), QList<int>({7, 12, 20, 112}));
        QCOMPARE(form.edt17->text(), QString());
    }

    void classMaintenanceWithHostileNames()
    {
        TestDatabase tdb;
        logIn(1);
        Sql::exec("delete from t_goods_class");
        Dialogs::Script script;
        Tt_stock form;
        form.show();
        // btn11 opens the class panel pnl19.
        form.btn11->click();
        QVERIFY(!form.pnl19->isHidden());
        // The first save into an empty table makes the root, whatever was typed.
        form.btn17->click();
        // The first press of btn17 only switches to entry mode: the button reads 保存 and edt11
        // becomes editable. The second press saves.
        QCOMPARE(form.btn17->text(), QString("保存"));
        QVERIFY(!form.edt11->isReadOnly());
        form.edt11->setText("饮料");
        form.btn17->click();
        QCOMPARE(count("select count(*) from t_goods_class"), 1);
        QCOMPARE(count("select count(*) from t_goods_class where class='全部' and IsBase=1"), 1);
        QCOMPARE(form.btn17->text(), QString("新增"));
        QVERIFY(form.pnl19->isHidden());  // the opening steps ran

        // The name holds both kinds of quote, an or-condition and a comment marker. The count
        // below binds it as :c, so it passes only if exactly this text was stored.
        const QString hostile = "饮\"料' or 1=1 --";
        form.btn17->click();
        form.edt11->setText(hostile);
        // edt17 names the parent of the new class.
        form.edt17->setText("全部");
        form.btn17->click();
        QCOMPARE(count("select count(*) from t_goods_class where class=:c and parentname='全部'", {{"c", hostile}}), 1);
        // Goods 9 is named 汽水 but filed under the odd class. threeGoods adds goods under 饮料 and
        // 汽水, so listing only 9 shows the node filtered on the odd class exactly.
        addGoods({9, "汽水", hostile});
        addStock(9, 3);
        threeGoods();
        clickNode(form, hostile);
        QCOMPARE(listedGoods(), QList<int>({9}));

        // Under a parent that does not exist: refused, the table unchanged.
        form.btn17->click();
        form.edt11->setText("零食");
        form.edt17->setText("没有的");
        form.btn17->click();
        QCOMPARE(script.lastText(), QString("该上级不存在！！请查阅后重新输入"));
        // Still only the root and the odd-named class.
        QCOMPARE(count("select count(*) from t_goods_class"), 2);

        // A child under the hostile name; then the hostile node is renamed and
        // the child follows; deleting it is refused while it has the child.
        form.btn17->click();
        form.edt11->setText("汽水");
        form.edt17->setText(hostile);
        form.btn17->click();
        clickNode(form, hostile);
        // btn18 works like btn17: the first press opens edt11 for the new name, and the second
        // saves the rename.
        form.btn18->click();
        form.edt11->setText("饮料");
        form.btn18->click();
        QCOMPARE(count("select count(*) from t_goods_class where parentname='饮料' and class='汽水'"), 1);
        QCOMPARE(count("select count(*) from t_goods_class where class=:c", {{"c", hostile}}), 0);
        QCOMPARE(count("select count(*) from t_goods_info where class=:c", {{"c", hostile}}), 1);  // goods untouched
        clickNode(form, "饮料");
        // Deleting a class that still has a child is refused, and the row stays.
        form.btn19->click();
        QCOMPARE(script.lastText(), QString("对不起! 不能删除含有子类的分类！"));
        QCOMPARE(count("select count(*) from t_goods_class where class='饮料'"), 1);
        clickNode(form, "汽水");
        form.btn19->click();
        QCOMPARE(script.lastText(), QString("\n删除成功"));
        QCOMPARE(count("select count(*) from t_goods_class where class='汽水'"), 0);
        // A successful delete also removes the node from tv1, not only the table row.
        QVERIFY(!findNode(form.tv1, "汽水"));
    }

    void deleteActsOnTheSelectedNodeNotTheTypedName()
    {
        TestDatabase tdb;
        logIn(1);
        addNode("t_goods_class", "class", "饮料", "全部");
        addNode("t_goods_class", "class", "零食", "全部");
        Dialogs::Script script;
        Tt_stock form;
        form.show();
        clickNode(form, "零食");
        form.edt11->setText("饮料");  // typed over, as after 修改 was pressed
        form.btn19->click();
        // The selected 零食 is deleted even though edt11 says 饮料.
        QCOMPARE(count("select count(*) from t_goods_class where class='零食'"), 0);
        QCOMPARE(count("select count(*) from t_goods_class where class='饮料'"), 1);
        // Nothing selected: refused.
        form.tv1->clearSelection();
        form.edt11->setText("饮料");
        form.btn19->click();
        QCOMPARE(script.lastText(), QString("\n请选择将要删除的分类！"));
        QCOMPARE(count("select count(*) from t_goods_class where class='饮料'"), 1);
    }

    void childFormsOpenForTheCurrentGoods()
    {
        TestDatabase tdb;
        threeGoods();
        addStore("一号仓", 112, 4);
        addStore("二号仓", 112, 6);
        addStore("一号仓", 12, 1);
        logIn(6);
        QStringList opened;
        QStringList listed;  // warehouse:goods of the stock per warehouse while it is open
        // Records each dialog's class and, while the dialog is shown, the warehouse:goods pairs
        // held by the per-warehouse stock dataset. The lambda captures locals by reference;
        // cleanup's reset keeps it from outliving the test.
        FormRegistry::setModalRunner([&](QDialog *d) {
            opened << d->metaObject()->className();
            d->show();
            Dataset *q = t_dm->storedetail;
            for (const DatasetRow &row : q->rows())
                listed << row.at(q->fieldIndex("store")).toString() + ":" + row.at(q->fieldIndex("goodsid")).toString();
        });
        // Linking the stock per warehouse registers it.
        const bool hadStoreFb = !Tt_store_fb::layoutFile().isEmpty() && FormRegistry::contains("Tt_store_fb");
        Dialogs::Script script;
        Tt_stock form;
        form.show();
        // btn6 is enabled because Tt_store_fb is registered; the user's right is checked only when
        // it is clicked.
        QVERIFY(hadStoreFb && form.btn6->isEnabled());
        selectGoods(form, 112);
        form.btn6->click();
        QCOMPARE(script.lastText(), QString("您没有[库存分布]权限，请联系系统管理赋予权限"));
        QVERIFY(opened.isEmpty());
        grant(6, "库存分布");
        // storefbmode is zeroed so that the check below proves the click set it to 1 before
        // opening.
        storefbmode = 0;
        form.btn6->click();
        QCOMPARE(opened, QStringList({"Tt_store_fb"}));
        QCOMPARE(storefbmode, 1);
        // Only goods 112's rows are listed, from both warehouses; goods 12's row in 一号仓 is left
        // out.
        QCOMPARE(listed, QStringList({"一号仓:112", "二号仓:112"}));

        // 库存分布 on an empty list: nothing, not even the right check.
        Sql::exec("delete from t_user_qx");
        // A name search with no match empties the list.
        form.cbb2->setCurrentIndex(2);
        form.cxtxtdt1->setText("没有这个");
        form.btn8->click();
        // The number of boxes shown is compared before and after the click. This proves btn6 does
        // nothing on an empty list, not even the right check, although t_user_qx is now empty.
        const int boxes = script.shown.size();
        form.btn6->click();
        QCOMPARE(script.shown.size(), boxes);
        // 价格维护 checks the right first, also on an empty list.
        if (form.btn7->isEnabled()) {
            form.btn7->click();
            QCOMPARE(script.lastText(), QString("您没有[价格维护]权限，请联系系统管理赋予权限"));
        }
    }

    // 库存新增 opens the goods editor, which creates goods and posts opening
    // stock: only with 直接入库. The class panel asks for 商品信息.
    void stockEntryAndClassUpkeepNeedTheirRights()
    {
        TestDatabase tdb;
        threeGoods();
        logIn(6);
        grant(6, "库存查询");
        QStringList opened;
        // Records the opened dialog's class without showing it.
        FormRegistry::setModalRunner([&](QDialog *d) { opened << d->metaObject()->className(); });
        Dialogs::Script script;
        Tt_stock form;
        form.show();
        // btn5 is enabled although the user lacks 直接入库.
        QVERIFY(form.btn5->isEnabled());
        // goodswhmode is zeroed so that an unchanged 0 shows the refusal set no mode.
        goodswhmode = 0;
        form.btn5->click();
        QCOMPARE(script.texts(), QStringList{"您没有[直接入库]权限，请联系系统管理赋予权限"});
        QVERIFY(opened.isEmpty());
        QCOMPARE(goodswhmode, 0);

        form.btn11->click();
        clickNode(form, "全部");
        // A snapshot of all class names, compared after the three refused presses to show nothing
        // was written.
        const QString classes = Sql::scalar("select group_concat(class) from t_goods_class").toString();
        // Each of btn17, btn18 and btn19 refuses with the same 商品信息 message and leaves edt11
        // read-only, so no entry mode starts.
        for (QPushButton *b : {form.btn17, form.btn18, form.btn19}) {
            script.shown.clear();
            b->click();
            QCOMPARE(script.texts(), QStringList{"您没有[商品信息]权限，请联系系统管理赋予权限"});
            QVERIFY(form.edt11->isReadOnly());
        }
        QCOMPARE(Sql::scalar("select group_concat(class) from t_goods_class").toString(), classes);

        grant(6, "直接入库");
        // Granting 直接入库 is enough; 库存查询 was granted at the start. The same click then opens
        // Tt_goods_wh and sets goodswhmode to 4.
        form.btn5->click();
        QCOMPARE(opened, QStringList{"Tt_goods_wh"});
        QCOMPARE(goodswhmode, 4);
    }

    void buttonsOfUnregisteredFormsAreDisabled()
    {
        TestDatabase tdb;
        // btn1's enabled state follows whether Tt_kcfb is registered, read live: adding the
        // factory enables the button without rebuilding the form.
        FormRegistry::remove("Tt_kcfb");
        Tt_stock form;
        QVERIFY(!form.btn1->isEnabled());
        FormRegistry::add("Tt_kcfb", [](QWidget *p) -> QDialog * { return new QDialog(p); });
        QVERIFY(form.btn1->isEnabled());
        // Removed again so the stub factory does not stay registered after this test.
        FormRegistry::remove("Tt_kcfb");
    }
};

QTEST_MAIN(TestStock)
#include "tst_stock.moc"
