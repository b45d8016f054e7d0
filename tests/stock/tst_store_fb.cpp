/*
 * Tests the Tt_store_fb form against a fresh test database in each test. Each test seeds
 * warehouses, goods and stock rows through the fixture helpers and sets the global storefbmode
 * before it builds the form. It then drives the form's widgets and compares the rows
 * t_dm->storedetail lists, or what the tables hold afterwards. The helpers below read the listed
 * rows as sorted "warehouse:goods" strings, click tree nodes, select grid rows by key, and
 * position the source datasets before the form opens. After every test, cleanup clears the modal
 * runner and the session, so a runner or a login does not carry into the next test.
 */
#include <QtTest>

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTreeWidget>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "common/numbers.h"
#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "stock/f_store_fb.h"
#include "stockfixture.h"
#include "testdatabase.h"

using namespace StockFixture;

namespace {

// The rows listed, as "warehouse:goods", sorted.
QStringList listed()
{
    QStringList rows;
    Dataset *q = t_dm->storedetail;
    // A closed dataset gives an empty list without reading any rows. listRoles closes storedetail
    // before it builds the form, so a role that opens nothing compares equal to an empty list.
    if (!q->isActive())
        return rows;
    for (const DatasetRow &row : q->rows())
        rows << row.at(q->fieldIndex("store")).toString() + ":" + row.at(q->fieldIndex("goodsid")).toString();
    // The sort compares strings code point by code point. So "二号仓:112" comes before "二号仓:12" ('1'
    // before '2' at the fifth character), and 一号仓 < 三号仓 < 二号仓, which is the order every expected
    // list uses.
    rows.sort();
    return rows;
}

// Goods 12 and 7 in two warehouses, goods 112 in one; warehouses 一号仓 and
// its child 二号仓 under 全部, and 三号仓 under 二号仓.
void stockInWarehouses()
{
    addNode("t_store_info", "store", "一号仓", "全部");
    addNode("t_store_info", "store", "二号仓", "一号仓");
    addNode("t_store_info", "store", "三号仓", "二号仓");
    // The fields are read by the search tests as id, name, a third text field, pinyin, barcode and
    // own code. Goods 7's pinyin KLLD and barcode 16901 contain goods 12's KL and 6901, so fuzzy
    // searches for those find both goods.
    addGoods({12, "可乐", "饮料", "KL", "6901", "Z12"});
    addGoods({112, "雪碧", "饮料", "XB", "6902", "Z112"});
    addGoods({7, "可乐零度", "汽水", "KLLD", "16901", "Z7"});
    // This gives five stock rows: 一号仓 holds 12 and 7 (7 at 0 units), 二号仓 holds 12 and 112, and 三号仓
    // holds 7. The unfiltered list of role 2 shows all five.
    addStore("一号仓", 12, 5);
    addStore("二号仓", 12, 6);
    addStore("一号仓", 7, 0);
    addStore("三号仓", 7, 2);
    addStore("二号仓", 112, 1);
}

QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &name)
{
    // MatchRecursive also searches below the top level, which is needed because 二号仓 and 三号仓 are
    // nested nodes. When names repeat, the first match in search order is taken.
    const auto items = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// Setting the current item and the selection before calling tv1Click directly leaves the tree as a
// mouse click would, so the handler reads the intended node. A failed QVERIFY2 returns only from
// this helper, but the test is already marked failed.
void clickNode(Tt_store_fb &form, const QString &name)
{
    QTreeWidgetItem *node = findNode(form.tv1, name);
    QVERIFY2(node, qPrintable(name));
    form.tv1->setCurrentItem(node);
    node->setSelected(true);
    form.tv1Click();
}

// Steps the storedetail cursor until both the store and the goods id match, so the dataset's
// current row is left on that record. It then maps the dataset row to the grid's view row, because
// the view's order may differ from the dataset's.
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

// Opens the query and leaves the cursor on the first row with the given goods id. listRoles
// expects roles 1 and 4 to list only goods 7, which is the goods these cursors are left on.
void positionDataset(Dataset *q, const QString &sql, int goodsId)
{
    q->open(sql);
    for (int row = 0; row < q->recordCount(); ++row) {
        q->moveTo(row);
        if (q->asInteger("goodsid") == goodsId)
            return;
    }
    QFAIL("goods not in the source query");
}

// The first row of a select, its values joined by "|"; empty without a row.
QString rowText(const QString &sql)
{
    // An empty result means no row. A NULL column adds an empty value between the separators.
    QSqlQuery q = Sql::exec(sql);
    QStringList values;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
    return values.join('|');
}

// Returns field names in the order visibleColumns gives. layoutPerRole expects a moved column at
// its new place, so this order follows the header's visual order.
QStringList visibleFields(const DataGrid *grid)
{
    QStringList fields;
    for (const GridColumn &c : grid->visibleColumns())
        fields << c.field;
    return fields;
}

} // namespace

// Each test builds its own TestDatabase, so seeded data does not reach the next test. cleanup does
// not reset storefbmode, goodspricemode or goodspricereadonly, so each test sets the ones it
// reads.
class TestStoreFb : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row. Clearing the runner stops the
    // lambda from priceListOpensReadOnlyWithoutTheRight, which captures a local list by reference,
    // from being called after that list is gone. Session::clear undoes logIn and grant.
    void cleanup()
    {
        FormRegistry::setModalRunner(nullptr);
        Session::clear();
    }

    void listRoles_data()
    {
        // Roles 1 and 4 list goods 7 in both of its warehouses, including 一号仓 at 0 units. Role 2
        // lists all five rows, and role 0 lists none.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("1 from the stock status") << 1 << QStringList{"一号仓:7", "三号仓:7"};
        QTest::newRow("2 main menu") << 2 << QStringList{"一号仓:12", "一号仓:7", "三号仓:7", "二号仓:112", "二号仓:12"};
        QTest::newRow("4 from the goods list") << 4 << QStringList{"一号仓:7", "三号仓:7"};
        QTest::newRow("0 lists nothing") << 0 << QStringList{};
    }
    void listRoles()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, rows);
        TestDatabase tdb;
        stockInWarehouses();
        // The stock rows, and the cursors positioned on goods 7, are the source the roles read.
        // Closing storedetail ensures that only what the form opens is listed.
        addStock(12, 11);
        addStock(7, 2);
        positionDataset(t_dm->stockdetail, "select * from t_stock_detail order by goodsid", 7);
        positionDataset(t_dm->goodsinfo, "select * from t_goods_info order by goodsid", 7);
        t_dm->storedetail->close();
        // storefbmode must be set before the form is constructed, since nothing sets it
        // afterwards.
        storefbmode = mode;
        Tt_store_fb form;
        form.show();
        QCOMPARE(listed(), rows);
        QCOMPARE(form.cxlbl5->text(), QString("库存分布"));
        QCOMPARE(visibleFields(form.cxgrd1),
                 QStringList({"store", "goodsid", "goods", "spec", "unit", "company", "total", "price", "amount", "bz"}));
        if (mode != 0) {
            QVERIFY(!form.pnl7->isHidden());
            // In the listing roles the search box takes the focus.
            QCOMPARE(form.focusWidget(), form.cxtxtdt1);
            // A search replaces what the role listed, with rows of any goods.
            form.cbb2->setCurrentIndex(2);
            form.cxtxtdt1->setText("可乐");
            QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
            QCOMPARE(listed(), QStringList({"一号仓:12", "一号仓:7", "三号仓:7", "二号仓:12"}));
        }
        // The pick does nothing in the list roles.
        Opener opener("Tt_sale_ck");
        form.btn1->click();
        QVERIFY(form.isVisible());
        QCOMPARE(opener.text("lbl2"), QString());
    }

    // The search of the list: pinyin, code, name, barcode, own code.
    void search_data()
    {
        // Item indexes follow the combo order: 0 pinyin, 1 code, 2 name, 3 barcode, 4 own code.
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("pinyin fuzzy") << 0 << false << "KL" << QStringList{"一号仓:12", "一号仓:7", "三号仓:7", "二号仓:12"};
        QTest::newRow("pinyin exact") << 0 << true << "XB" << QStringList{"二号仓:112"};
        // A fuzzy code search for 12 still leaves out 112, so the code search compares whole
        // numbers whichever radio button is set.
        QTest::newRow("code fuzzy 12 is not 112") << 1 << false << "12" << QStringList{"一号仓:12", "二号仓:12"};
        QTest::newRow("code exact 12 in every warehouse") << 1 << true << "12" << QStringList{"一号仓:12", "二号仓:12"};
        // An empty text lists nothing with the exact match and everything with the fuzzy match.
        QTest::newRow("code exact empty") << 1 << true << "" << QStringList{};
        QTest::newRow("code fuzzy empty") << 1 << false << ""
                                          << QStringList{"一号仓:12", "一号仓:7", "三号仓:7", "二号仓:112", "二号仓:12"};
        QTest::newRow("name exact") << 2 << true << "雪碧" << QStringList{"二号仓:112"};
        QTest::newRow("barcode fuzzy") << 3 << false << "6901" << QStringList{"一号仓:12", "一号仓:7", "三号仓:7", "二号仓:12"};
        QTest::newRow("own code exact") << 4 << true << "Z7" << QStringList{"一号仓:7", "三号仓:7"};
    }
    void search()
    {
        QFETCH(int, item);
        QFETCH(bool, exact);
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        TestDatabase tdb;
        stockInWarehouses();
        storefbmode = 2;
        Tt_store_fb form;
        form.show();
        form.cbb2->setCurrentIndex(item);
        (exact ? form.rb2 : form.rb1)->setChecked(true);
        form.cxtxtdt1->setText(text);
        // btn8 runs the same search that Return runs in the other tests.
        form.btn8->click();
        QCOMPARE(listed(), rows);
    }

    // 模糊查询 finds the text anywhere in the field with "%", "_" and "\"
    // taken as typed, next to goods they would match as wildcards.
    void fuzzySearchTakesWildcardsAsTyped_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        // Each text would reach extra goods if read as a LIKE pattern: % alone would match every
        // goods, and G_Z would also match GWZ. Only the goods holding the literal characters may
        // be listed.
        QTest::newRow("pinyin %") << 0 << "%" << QStringList{"一号仓:4"};
        QTest::newRow("pinyin G_Z is not GWZ") << 0 << "G_Z" << QStringList{"一号仓:5"};
        QTest::newRow("name %") << 2 << "%" << QStringList{"一号仓:4"};
        QTest::newRow("name 果_汁 is not 果味汁") << 2 << "果_汁" << QStringList{"一号仓:5"};
        // Goods 6's barcode 69901 contains 990, which 9_0 would match as a pattern. Only goods 5's
        // 69_01 holds the literal 9_0.
        QTest::newRow("barcode 9_0 is not 990") << 3 << "9_0" << QStringList{"一号仓:5"};
        QTest::newRow("own code backslash") << 4 << "\\" << QStringList{"一号仓:8"};
        QTest::newRow("own code % alone") << 4 << "%" << QStringList{"一号仓:4"};
    }
    void fuzzySearchTakesWildcardsAsTyped()
    {
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        TestDatabase tdb;
        stockInWarehouses();
        addGoods({4, "50%果汁", "饮料", "50%GZ", "69%01", "Z%1"});
        addGoods({5, "果_汁", "饮料", "G_Z", "69_01", "Z_1"});
        addGoods({6, "果味汁", "饮料", "GWZ", "69901", "ZX1"});
        addGoods({8, "斜杠汁", "饮料", "XGZ", "6908", "Z\\8"});
        // One unit each in 一号仓 gives every added goods exactly one listed row.
        for (int goods : {4, 5, 6, 8})
            addStore("一号仓", goods, 1);
        storefbmode = 2;
        Tt_store_fb form;
        form.show();
        form.cbb2->setCurrentIndex(item);
        form.rb1->setChecked(true);
        form.cxtxtdt1->setText(text);
        QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
        QCOMPARE(listed(), rows);
    }

    void codeSearchWithOtherTextKeepsTheList()
    {
        TestDatabase tdb;
        stockInWarehouses();
        Dialogs::Script script;
        storefbmode = 2;
        Tt_store_fb form;
        form.show();
        form.cbb2->setCurrentIndex(3);
        form.cxtxtdt1->setText("6902");
        form.btn8->click();
        QCOMPARE(listed(), QStringList({"二号仓:112"}));
        form.cbb2->setCurrentIndex(1);
        // Changing the search item stores the choice in the ini file under CHAXUN/STOREFBCHAXUN as
        // text, not as an index.
        QCOMPARE(Config::ini().readString("CHAXUN", "STOREFBCHAXUN"), QString("按[代号]"));
        form.cxtxtdt1->setFocus();
        // With the code item chosen, typed keys that are not digits are dropped, so x7y leaves 7.
        QTest::keyClicks(form.cxtxtdt1, "x7y");
        QCOMPARE(form.cxtxtdt1->text(), QString("7"));
        // setText bypasses the key filter, as a paste does. The search then shows a message naming
        // 7y as not a valid integer and keeps the earlier list.
        form.cxtxtdt1->setText("7y");  // pasted
        form.btn8->click();
        QCOMPARE(script.lastText(), QString("\"7y\"不是有效的整数"));
        QCOMPARE(listed(), QStringList({"二号仓:112"}));
    }

    void warehouseFilterTakesTheSubtree()
    {
        TestDatabase tdb;
        stockInWarehouses();
        storefbmode = 2;
        Tt_store_fb form;
        form.show();
        // A warehouse node filters to itself and every node below it. 二号仓 brings 三号仓's row but not
        // 一号仓's.
        clickNode(form, "二号仓");
        QCOMPARE(listed(), QStringList({"三号仓:7", "二号仓:112", "二号仓:12"}));
        // edt11 receives the node's name and edt17 its parent's name, which the add and rename
        // steps below rely on.
        QCOMPARE(form.edt11->text(), QString("二号仓"));
        QCOMPARE(form.edt17->text(), QString("一号仓"));
        clickNode(form, "全部");
        QCOMPARE(listed().size(), 5);
    }

    void warehouseMaintenance()
    {
        TestDatabase tdb;
        logIn(1);
        // Starting from an empty warehouse table, the sequence below ends with 全部 as the only row.
        Sql::exec("delete from t_store_info");
        Dialogs::Script script;
        storefbmode = 2;
        Tt_store_fb form;
        form.show();
        form.btn11->click();
        form.btn17->click();
        form.edt11->setText("一号仓");
        form.btn17->click();
        QCOMPARE(count("select count(*) from t_store_info where store='全部'"), 1);
        QCOMPARE(count("select count(*) from t_store_info"), 1);

        // A hostile name filters as any other.
        const QString hostile = "A仓\" or store<>\"";
        // Each add here takes two clicks on btn17: one before the name and parent fields are
        // filled and one after.
        form.btn17->click();
        form.edt11->setText(hostile);
        form.edt17->setText("全部");
        form.btn17->click();
        form.btn17->click();
        form.edt11->setText("A1");
        form.edt17->setText(hostile);
        form.btn17->click();
        addGoods({1, "盐"});
        addStore(hostile, 1, 3);
        addStore("A1", 1, 4);
        addStore("B仓", 1, 5);
        // The name carries a double quote and a comparison. Clicking it must list only itself and
        // its child A1, not B仓, so the name reaches the filter as a value rather than as text of
        // the condition.
        clickNode(form, hostile);
        QCOMPARE(listed(), QStringList({"A1:1", hostile + ":1"}));

        // A warehouse that holds stock keeps its name (its stock rows would
        // stay under a name the tree no longer has); once its stock is gone
        // the rename goes ahead and moves the children.
        form.btn18->click();
        form.edt11->setText("B仓");
        form.btn18->click();
        QCOMPARE(script.lastText(), QString("仓库[%1]中还有库存，不能改名").arg(hostile));
        // After the refusal, the name and the link of its child A1 are unchanged.
        QCOMPARE(count("select count(*) from t_store_info where store=:s", {{"s", hostile}}), 1);
        QCOMPARE(count("select count(*) from t_store_info where store='A1' and parentname=:s", {{"s", hostile}}), 1);
        Sql::exec("update t_store set total=0, amount=0 where store=:s", {{"s", hostile}});
        // After the refused rename, btn18 has gone back to its 修改 caption, so the next click
        // starts a new edit.
        QCOMPARE(form.btn18->text(), QString("修改"));
        clickNode(form, hostile);
        form.btn18->click();
        form.edt11->setText("B仓");
        form.btn18->click();
        QCOMPARE(count("select count(*) from t_store_info where store='A1' and parentname='B仓'"), 1);
        // The renamed warehouse's zero stock row stays under the old name. Only the tree rows
        // change.
        QCOMPARE(count("select count(*) from t_store where store=:s", {{"s", hostile}}), 1);
        clickNode(form, "B仓");
        // B仓:1 is the row added before any node carried that name. It is listed once the renamed
        // node does.
        QCOMPARE(listed(), QStringList({"A1:1", "B仓:1"}));

        // A rename to a name already in use is refused at the top level as
        // below a parent: names are the tree's keys, a delete would take both.
        Sql::exec("update t_store set total=0, amount=0 where store='A1'");
        clickNode(form, "A1");
        form.btn18->click();
        form.edt11->setText("全部");
        form.edt17->setText("");
        // An empty parent makes the rename target a top-level node. The name is refused because 全部
        // exists, and neither row changes.
        form.btn18->click();
        QCOMPARE(script.lastText(), QString("所修改的类名称已经存在！"));
        QCOMPARE(count("select count(*) from t_store_info where store='全部'"), 1);
        QCOMPARE(count("select count(*) from t_store_info where store='A1'"), 1);
        QCOMPARE(form.btn18->text(), QString("修改"));
        clickNode(form, "A1");
        form.btn18->click();
        form.edt11->setText("C仓");
        form.edt17->setText("");
        form.btn18->click();
        // With an empty parent field, the renamed node is stored with IsBase=1.
        QCOMPARE(count("select count(*) from t_store_info where store='C仓' and IsBase=1"), 1);

        // A warehouse that holds stock is not deleted; once its stock is gone
        // it is, with its empty stock rows.
        QCOMPARE(count("select count(*) from t_store_info where store='B仓' and parentname='全部'"), 1);
        clickNode(form, "B仓");
        form.btn19->click();
        QCOMPARE(script.lastText(), QString("仓库[B仓]中还有库存，不能删除"));
        QCOMPARE(count("select count(*) from t_store_info where store='B仓'"), 1);
        QCOMPARE(count("select count(*) from t_store where store='B仓'"), 1);
        Sql::exec("update t_store set total=0, amount=0 where store='B仓'");
        clickNode(form, "B仓");
        form.btn19->click();
        // A successful delete removes both the tree row and that warehouse's t_store rows.
        QCOMPARE(script.lastText(), QString("\n删除成功"));
        QCOMPARE(count("select count(*) from t_store_info where store='B仓'"), 0);
        QCOMPARE(count("select count(*) from t_store where store='B仓'"), 0);
    }

    // The zero-stock 删除 is warehouse upkeep: it asks for the right of the
    // warehouse tree's maintenance in every role, the pickers that documents
    // and the counter open without a right included.
    void zeroStockDelete_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("right");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("deleted");
        // At 0.001 units the row is not treated as zero: there is no question and no delete, even
        // with the right.
        QTest::newRow("not quite zero") << 2 << true << 0.001 << int(Dialogs::Answer::Yes) << false << false;
        QTest::newRow("no") << 2 << true << 0.0 << int(Dialogs::Answer::No) << true << false;
        QTest::newRow("yes") << 2 << true << 0.0 << int(Dialogs::Answer::Yes) << true << true;
        // Without the right, the only dialog is the refusal, and nothing is asked or deleted.
        QTest::newRow("without the right") << 2 << false << 0.0 << int(Dialogs::Answer::Yes) << false << false;
        QTest::newRow("picker, yes") << 7 << true << 0.0 << int(Dialogs::Answer::Yes) << true << true;
        QTest::newRow("picker without the right") << 7 << false << 0.0 << int(Dialogs::Answer::Yes) << false << false;
        // Role 3 is opened with a TFrmLogin opener and still needs the right.
        QTest::newRow("counter's picker without the right")
            << 3 << false << 0.0 << int(Dialogs::Answer::Yes) << false << false;
    }
    void zeroStockDelete()
    {
        QFETCH(int, mode);
        QFETCH(bool, right);
        QFETCH(double, total);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, deleted);
        TestDatabase tdb;
        logIn(6);
        if (right)
            grant(6, "仓库维护");
        addGoods({5, "面包", "饮料", "MB", "6905"});
        addStore("一号仓", 5, total);
        // 二号仓's zero row is never selected. It shows that only the selected row goes.
        addStore("二号仓", 5, 0);
        addStock(5, total);
        // The picker roles list what the opener's search finds: goods name 面包.
        Opener opener(mode == 3 ? "TFrmLogin" : "Tt_store_yd");
        opener.search(mode == 3 ? "cbb1" : "cbb3", 2, "cxtxtdt4", "面包");
        opener.show();
        Dialogs::Script script;
        script.answer(Dialogs::Answer(answer));
        storefbmode = mode;
        // The form is given the opener as its parent, and the picker roles list what the opener's
        // search finds.
        Tt_store_fb form(&opener);
        form.show();
        selectRow(form, "一号仓", 5);
        // btn4 is the zero-stock delete.
        form.btn4->click();
        if (!right) {
            QCOMPARE(script.texts(), QStringList{"您没有[仓库维护]权限，请联系系统管理赋予权限"});
        } else {
            // With the right held, the question is the only dialog possible, and it appears only
            // at exactly zero units.
            QCOMPARE(script.shown.size(), asked ? 1 : 0);
        }
        if (asked) {
            QCOMPARE(script.lastText(), QString("确定删除该条库存记录吗？\r\r删除成功后请查询刷新[库存分布]"));
            QCOMPARE(script.lastCaption(), QString("温馨提示"));
        }
        QCOMPARE(count("select count(*) from t_store where store='一号仓'"), deleted ? 0 : 1);
        QCOMPARE(count("select count(*) from t_store where store='二号仓'"), 1);
        // Deleting a warehouse row leaves the goods' t_stock row in place.
        QCOMPARE(count("select count(*) from t_stock"), 1);
    }

    // A warehouse row at 0 units that still holds a value (an older file's)
    // goes with its value: it comes off the goods' t_stock and t_jxc amounts,
    // so the warehouses still add up to the goods' row. What is deleted and
    // taken off is the row as it stands when the delete runs, not as listed.
    void zeroStockDeleteTakesItsValueOff_data()
    {
        QTest::addColumn<bool>("beside");        // 一号仓 holds 3 units valued 30.02
        QTest::addColumn<QVariant>("held");      // 二号仓's value at 0 units, as listed
        QTest::addColumn<bool>("jxc");           // the goods has a t_jxc row
        QTest::addColumn<QString>("meanwhile");  // another workstation, between listing and delete
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("stock");      // t_stock afterwards: total|amount|price
        QTest::addColumn<QString>("jxcAmount");  // empty: no t_jxc row
        QTest::addColumn<QString>("refusal");    // after the question; empty: none
        // Worked example: t_stock holds 30.02 + 13.687306 = 43.707306. Taking 13.687306 off leaves
        // 30.02, and the price is recomputed as 30.02 / 3 = 10.006667, rounded to six places.
        QTest::newRow("value beside stock") << true << QVariant(13.687306) << true << "" << true
                                            << "3|30.02|10.006667" << "30.02" << "";
        // A negative held value goes the same way: 16.332694 minus -13.687306 leaves 30.02.
        QTest::newRow("negative value") << true << QVariant(-13.687306) << true << "" << true
                                        << "3|30.02|10.006667" << "30.02" << "";
        QTest::newRow("no t_jxc row") << true << QVariant(13.687306) << false << "" << true
                                      << "3|30.02|10.006667" << "" << "";
        // Nothing left anywhere: the value goes, the price stays.
        QTest::newRow("goods at 0 units") << false << QVariant(13.687306) << true << "" << true
                                          << "0|0|9.99" << "0" << "";
        // 30.020004 loses its 0.000004 and lands on 30.02, so even a value below a cent is taken
        // off.
        QTest::newRow("below a cent") << true << QVariant(0.000004) << true << "" << true
                                      << "3|30.02|10.006667" << "30.02" << "";
        // The row now holds 5, and t_stock 35.02. The delete takes off the 5 read when it runs,
        // not the 13.687306 listed, and still leaves 30.02.
        QTest::newRow("value changed meanwhile")
            << true << QVariant(13.687306) << true
            << "update t_store set amount=5 where store='二号仓';update t_stock set amount=35.02;"
               "update t_jxc set amount=35.02"
            << true << "3|30.02|10.006667" << "30.02" << "";
        // A row that has units again is not deleted and shows no refusal, and t_stock keeps
        // 4|34.52|8.63.
        QTest::newRow("units came back meanwhile")
            << true << QVariant(13.687306) << true
            << "update t_store set total=1, amount=4.5 where store='二号仓';"
               "update t_stock set total=4, amount=34.52, price=8.63;update t_jxc set amount=34.52"
            << false << "4|34.52|8.63" << "34.52" << "";
        // A text value is refused after the question. t_stock keeps its price 9.99, because
        // nothing was recomputed.
        QTest::newRow("value no number") << true << QVariant("abc") << true << "" << false << "3|30.02|9.99"
                                         << "30.02" << "商品【面包】在仓库【二号仓】的库存金额不是数字";
    }
    void zeroStockDeleteTakesItsValueOff()
    {
        QFETCH(bool, beside);
        QFETCH(QVariant, held);
        QFETCH(bool, jxc);
        QFETCH(QString, meanwhile);
        QFETCH(bool, deleted);
        QFETCH(QString, stock);
        QFETCH(QString, jxcAmount);
        QFETCH(QString, refusal);
        TestDatabase tdb;
        logIn(6);
        grant(6, "仓库维护");
        addGoods({5, "面包", "饮料", "MB", "6905"});
        addNode("t_store_info", "store", "一号仓", "全部");
        addNode("t_store_info", "store", "二号仓", "全部");
        if (beside)
            Sql::exec("insert into t_store (store, goodsid, total, amount, price) "
                      "values ('一号仓', 5, 3, 30.02, 10.006667)");
        Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('二号仓', 5, 0, :a, 4.5)",
                  {{"a", held}});
        // The seeded goods value uses the same six-place rounding as the expected figures. A text
        // value counts as 0 here.
        const double value = RoundTo6((beside ? 30.02 : 0) + (held.type() == QVariant::String ? 0 : held.toDouble()));
        // The seeded price 9.99 is not 30.02 / 3, so a recomputed price shows as 10.006667.
        Sql::exec("insert into t_stock (goodsid, total, amount, price) values (5, :t, :a, 9.99)",
                  {{"t", beside ? 3 : 0}, {"a", value}});
        if (jxc)
            Sql::exec("insert into t_jxc (goodsid, total, amount, totalcg) values (5, :t, :a, 3)",
                      {{"t", beside ? 3 : 0}, {"a", value}});

        Dialogs::Script script;
        script.answer(Dialogs::Answer::Yes);
        storefbmode = 2;
        Tt_store_fb form;
        form.show();
        selectRow(form, "二号仓", 5);
        // The meanwhile statements run after the row is selected and before btn4 is clicked.
        for (const QString &sql : meanwhile.split(';', Qt::SkipEmptyParts))
            Sql::exec(sql);
        form.btn4->click();

        QStringList shown{"确定删除该条库存记录吗？\r\r删除成功后请查询刷新[库存分布]"};
        if (!refusal.isEmpty())
            shown << refusal;
        QCOMPARE(script.texts(), shown);
        QCOMPARE(count("select count(*) from t_store where store='二号仓'"), deleted ? 0 : 1);
        QCOMPARE(count("select count(*) from t_store where store='一号仓'"), beside ? 1 : 0);
        QCOMPARE(rowText("select total, amount, price from t_stock"), stock);
        QCOMPARE(rowText("select amount from t_jxc"), jxcAmount);
        // Only the value moves.
        QCOMPARE(rowText("select total, totalcg from t_jxc"), jxc ? QString("%1|3").arg(beside ? 3 : 0) : QString());
        if (held.type() != QVariant::String) {
            // The warehouses add up to the goods' row, in units and to the cent.
            QCOMPARE(rowText("select coalesce(sum(total), 0), round(coalesce(sum(amount), 0), 2) from t_store"),
                     rowText("select total, round(amount, 2) from t_stock"));
        }
    }

    // The layout is stored on closing and restored at the next opening; the
    // trade-up columns follow the role that opens, whatever was stored.
    void layoutPerRole()
    {
        TestDatabase tdb;
        stockInWarehouses();
        // No layout file exists at the start, so the first opening uses no stored layout.
        QVERIFY(!QFile::exists(Tt_store_fb::layoutFile()));
        storefbmode = 2;
        {
            Tt_store_fb form;
            form.show();
            form.cxgrd1->setColumnWidth("goods", 222);
            // Moves the total column to visual position 1, which later openings must show right
            // after store.
            form.cxgrd1->view()->horizontalHeader()->moveSection(
                form.cxgrd1->view()->horizontalHeader()->visualIndex(form.cxgrd1->columnIndex("total")), 1);
            form.close();
        }
        // Closing writes the layout to Layout/Tt_store_fbcxgrd1.ini.
        QVERIFY(QFile::exists(tdb.filePath("Layout/Tt_store_fbcxgrd1.ini")));

        storefbmode = 11;
        Opener cashier("TFrmLogin");
        cashier.show();
        {
            Tt_store_fb form(&cashier);
            form.show();
            QCOMPARE(form.cxgrd1->columnWidth("goods"), 222);
            // Role 11, opened from TFrmLogin, shows hgamount and hgprice and keeps the stored
            // width and order.
            QVERIFY(form.cxgrd1->isColumnVisible("hgamount") && form.cxgrd1->isColumnVisible("hgprice"));
            QCOMPARE(visibleFields(form.cxgrd1).mid(0, 3), QStringList({"store", "total", "goodsid"}));
            form.cxgrd1->setColumnWidth("hgprice", 99);
            form.close();
        }
        storefbmode = 2;
        {
            Tt_store_fb form;
            form.show();
            // Role 2 hides those columns again even though role 11 saved the file last. Width and
            // order still persist.
            QVERIFY(!form.cxgrd1->isColumnVisible("hgamount") && !form.cxgrd1->isColumnVisible("hgprice"));
            QCOMPARE(form.cxgrd1->columnWidth("goods"), 222);
            QCOMPARE(visibleFields(form.cxgrd1).mid(0, 3), QStringList({"store", "total", "goodsid"}));
            form.close();
        }
        storefbmode = 11;
        Tt_store_fb form(&cashier);
        form.show();
        // Role 11 shows them again after role 2 saved, so visibility follows the role and not the
        // file.
        QVERIFY(form.cxgrd1->isColumnVisible("hgamount") && form.cxgrd1->isColumnVisible("hgprice"));
    }

    void unreadableLayoutGivesBestFit()
    {
        TestDatabase tdb;
        QDir().mkpath(tdb.filePath("Layout"));
        QFile f(Tt_store_fb::layoutFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file holds junk and an unrelated [other] section, with no section of the form.
        f.write("\xff\xfe garbage\r\n[other]\r\nx=1\r\n");
        f.close();
        storefbmode = 2;
        Tt_store_fb form;
        form.show();
        QVERIFY(form.cxgrd1->isColumnVisible("goods"));
        form.close();
        // Opening still shows the columns, and closing writes the form's own section into that
        // file.
        QVERIFY(IniFile(Tt_store_fb::layoutFile()).sectionExists(Tt_store_fb::layoutSection()));
    }

    void columnChooserNeedsTheRight()
    {
        TestDatabase tdb;
        stockInWarehouses();
        logIn(6);
        storefbmode = 2;
        {
            Tt_store_fb form;
            form.show();
            // Without the right, the header offers no context menu, so columns cannot be chosen.
            QCOMPARE(form.cxgrd1->view()->horizontalHeader()->contextMenuPolicy(), Qt::NoContextMenu);
        }
        grant(6, "[库存分布]");
        {
            Tt_store_fb form;
            form.show();
            QCOMPARE(form.cxgrd1->view()->horizontalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);
            // This has the same effect as unticking spec in the header's menu. Closing stores it.
            form.cxgrd1->setColumnVisible("spec", false);  // as chosen from the header
            form.close();
        }
        Tt_store_fb form;
        form.show();
        // The next opening restores spec as hidden.
        QVERIFY(!form.cxgrd1->isColumnVisible("spec"));
    }

    void priceListOpensReadOnlyWithoutTheRight()
    {
        TestDatabase tdb;
        stockInWarehouses();
        logIn(6);
        const bool added = !FormRegistry::contains("Tt_goods_price");
        // A plain QDialog is registered under Tt_goods_price only if no form is registered there,
        // and it is removed at the end only in that case.
        if (added)
            FormRegistry::add("Tt_goods_price", [](QWidget *p) -> QDialog * { return new QDialog(p); });
        QList<int> readOnly;
        // The runner records goodspricereadonly at each opening instead of running a dialog.
        FormRegistry::setModalRunner([&](QDialog *) { readOnly << goodspricereadonly; });
        storefbmode = 2;
        Tt_store_fb form;
        form.show();
        QVERIFY(form.btn7->isEnabled());
        selectRow(form, "二号仓", 112);
        goodspricemode = 0;
        form.btn7->click();
        // The click sets goodspricemode to 3 and leaves storedetail on the selected goods 112.
        QCOMPARE(goodspricemode, 3);
        QCOMPARE(t_dm->storedetail->asInteger("goodsid"), 112);
        grant(6, "价格维护");
        form.btn7->click();
        // The first opening, without 价格维护, is read-only (1). After the grant it is not (0).
        QCOMPARE(readOnly, QList<int>({1, 0}));
        // An empty list opens nothing.
        form.cbb2->setCurrentIndex(2);
        form.cxtxtdt1->setText("没有");
        form.btn8->click();
        form.btn7->click();
        // A search that lists nothing leaves btn7 opening no dialog, so the count stays at 2.
        QCOMPARE(readOnly.size(), 2);
        if (added)
            FormRegistry::remove("Tt_goods_price");
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestStoreFb)
#include "tst_store_fb.moc"
