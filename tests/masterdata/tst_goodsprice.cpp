/*
 * Tests for the goods price list form and the price dialog it opens, with the real strategy picker
 * behind the dialog. Each test builds a TestDatabase, seeds it through addShop and the Sql
 * helpers, stands a source dataset on goods 2, sets the global mode variables and then drives the
 * form by clicking its named controls. Dialogs that FormRegistry would run modally go through
 * ModalForms, which hands each one to the next queued step. Message boxes are caught by
 * Dialogs::Script, which records their texts and gives the answers. Database results are then
 * checked with direct queries and through the t_dm->goodsprice dataset.
 */
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "faults.h"
#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "masterdata/f_goods_price.h"
#include "masterdata/f_goods_price_wh.h"
#include "masterdata/f_price_cl.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/printmenu.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

// The price list of a goods and its price dialog, driven through their
// controls; the strategy picker is the real one.
namespace {

// Runs the forms that FormRegistry opens modally: each is shown, handed to
// the next queued step (which may open further forms) and closed.
class ModalForms
{
public:
    using Step = std::function<void(QDialog *)>;
    // Installs the runner that FormRegistry uses for modal forms. Each form is recorded, shown,
    // waited for until exposed, handed to the first queued step and then closed. A form that finds
    // no step left is closed straight away.
    ModalForms()
    {
        FormRegistry::setModalRunner([this](QDialog *d) {
            // The class name is recorded before the step runs, so a step can count the forms it
            // opens itself; strategyBoxTakesOnlyEnter sees the size go from 1 to 2 inside its own
            // step.
            opened << QString::fromLatin1(d->metaObject()->className());
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
            // takeFirst removes the step before calling it. A form opened from inside that step
            // re-enters this runner and gets the following step, which is how the picker opened
            // from the price dialog is served by the second then().
            if (!steps.isEmpty())
                steps.takeFirst()(d);
            // Closing after the step ends the form's modal run even when the step left it open;
            // the price dialog stays visible after a successful save and is closed here.
            d->close();
        });
    }
    // Clears the runner when the object goes out of scope, so FormRegistry keeps no lambda that
    // captures a destroyed this.
    ~ModalForms() { FormRegistry::setModalRunner(nullptr); }
    // Steps are matched to forms only by the order in which the forms open, not by their class.
    void then(Step step) { steps << std::move(step); }

    QStringList opened;
    QList<Step> steps;
};

// Looks a control up by its object name. When none is found it warns with the name and returns
// null, and callers use the result without a check.
template <class W>
W *child(QWidget *form, const char *name)
{
    W *w = form->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// hgprice defaults to 0; goods 2 is given 3 so that addDuplicate can see whether a save changes
// it.
void addGoods(int goodsid, const QString &name, double hgprice = 0)
{
    Sql::exec("insert into t_goods_info (goodsid, goods, hgprice) values (:a, :n, :h)",
              {{"a", goodsid}, {"n", name}, {"h", hgprice}});
}

// bz defaults to an empty note.
void addPrice(int goodsid, int jgclid, const QString &jgcl, double price, const QString &bz = QString())
{
    Sql::exec("insert into t_goods_price (goodsid, jgclid, jgcl, price, bz) values (:a, :id, :n, :p, :bz)",
              {{"a", goodsid}, {"id", jgclid}, {"n", jgcl}, {"p", price}, {"bz", bz}});
}

// Two goods with prices; the list of goods 2 is the one under test.
void addShop()
{
    // Seeds three t_goods_price rows, one for goods 1 and two for goods 2. Several tests check
    // that this count of 3 is unchanged after a refused or failed action.
    addGoods(1, "苹果");
    addGoods(2, "香蕉", 3);
    addPrice(1, 1, "零售价", 8);
    addPrice(2, 1, "零售价", 5, "常规");
    addPrice(2, 2, "会员价", 4.5);
}

// The goods list standing on goods 2, as the goods list leaves goodsinfo.
void standOnGoods2()
{
    // moveTo takes a zero-based record index: with the rows ordered by goodsid, index 1 is goods
    // 2.
    t_dm->goodsinfo->open("select * from t_goods_info order by goodsid");
    t_dm->goodsinfo->moveTo(1);
}

// Returns a field's values as strings in dataset order, which need not be the grid's display
// order, so ids compare as "2".
QStringList column(Dataset *ds, const QString &field)
{
    QStringList out;
    for (int row = 0; row < ds->recordCount(); ++row)
        out << ds->valueAt(row, ds->fieldIndex(field)).toString();
    return out;
}

// Clicks the centre of the first-column cell of a view row, making that row current.
void clickRow(DataGrid *grid, int viewRow)
{
    QTableView *view = grid->view();
    const QRect cell = view->visualRect(view->model()->index(viewRow, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// Finds the first dataset record whose field equals the value and maps it through viewRow, because
// the row to click is counted in the grid's view; -1 when no record matches.
int viewRowOf(DataGrid *grid, const QString &field, const QString &value)
{
    Dataset *ds = grid->dataset();
    for (int row = 0; row < ds->recordCount(); ++row)
        if (ds->valueAt(row, ds->fieldIndex(field)).toString() == value)
            return grid->viewRow(row);
    return -1;
}


// Picks a strategy in the open strategy list by clicking its row and 策略选择.
ModalForms::Step pickStrategy(const QString &name)
{
    // name is captured by value because the step runs later, inside the click that opens the
    // picker. btn1 takes the selected row as the choice.
    return [name](QDialog *d) {
        QCOMPARE(QString(d->metaObject()->className()), QString("Tt_price_cl"));
        auto *grid = child<DataGrid>(d, "cxgrd1");
        const int row = viewRowOf(grid, "jgcl", name);
        QVERIFY(row >= 0);
        clickRow(grid, row);
        child<QPushButton>(d, "btn1")->click();
    };
}

} // namespace

class TestGoodsPrice : public QObject
{
    Q_OBJECT

private slots:
    // These globals outlive a test and are set by tests and by OpenGoodsPrices, so each is reset
    // before every test; readOnlyList, for example, leaves goodspricereadonly at 1.
    void init()
    {
        goodspricemode = 0;
        goodspricereadonly = 0;
        goodspricewhmode = 0;
        priceclmode = 0;
    }
    void listing_data();
    void listing();
    void addThroughDialogAndPicker();
    void addDuplicate_data();
    void addDuplicate();
    void modify_data();
    void modify();
    void modifyKeepsAPriceChangedMeanwhile();
    void saveRefusals_data();
    void saveRefusals();
    void failedSaveReported();
    void strategyBoxTakesOnlyEnter();
    void deletePrice();
    void deleteAnswerNoKeepsPrice();
    void failedDeleteReported();
    void refreshRereads();
    void openers_data();
    void openers();
    void printMenu();
    void helpBoxWhileDialogOpen();
    void readOnlyList_data();
    void readOnlyList();
};

void TestGoodsPrice::listing_data()
{
    // Each mode picks the source list the form reads its goods from; withCosts decides whether a
    // t_packno cost row exists for goods 2.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withCosts");
    QTest::newRow("goods list") << 1 << true;
    QTest::newRow("stock status") << 2 << false;
    QTest::newRow("stock per warehouse") << 3 << true;
    QTest::newRow("bundle records") << 4 << false;
}

void TestGoodsPrice::listing()
{
    QFETCH(int, mode);
    QFETCH(bool, withCosts);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    if (withCosts)
        Sql::exec("insert into t_packno (goodsid, packno, zjjj, zdjj, zgjj, pjcb) values (2, 3, 3.456, 2.1, 4, 3.005)");
    // Stock, store and bundle rows for both goods, so that every mode's source list has goods 2 as
    // its second record.
    Sql::exec("insert into t_stock (goodsid, total, amount, price) values (1, 1, 1, 1), (2, 5, 15, 3)");
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('总仓', 1, 1, 1, 1), ('总仓', 2, 5, 15, 3)");
    Sql::exec("insert into t_goods_kb_detail (goodsid, total, bseqid) values (1, 1, 7), (2, 1, 8)");
    // Each opener's list stands on goods 2.
    Dataset *source = Tt_goods_price::sourceOf(mode);
    QVERIFY(source);
    // The query is chosen by which dataset sourceOf returned for the mode.
    source->open(source == t_dm->goodsinfo ? "select * from t_goods_info order by goodsid"
                 : source == t_dm->stockdetail ? "select * from t_stock_detail order by goodsid"
                 : source == t_dm->storedetail ? "select * from t_store_detail order by goodsid"
                                               : "select * from t_goods_kb_detail_detail order by goodsid");
    source->moveTo(1);

    goodspricemode = mode;
    Tt_goods_price form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // lbl8 shows the goods name and lbl1 carries its id while staying hidden.
    QCOMPARE(child<QLabel>(&form, "lbl8")->text(), QString("香蕉"));
    QCOMPARE(child<QLabel>(&form, "lbl1")->text(), QString("2"));
    QVERIFY(!child<QLabel>(&form, "lbl1")->isVisible());
    auto *grid = child<DataGrid>(&form, "cxgrd1");
    QCOMPARE(grid->dataset(), t_dm->goodsprice);
    QCOMPARE(column(grid->dataset(), "jgcl"), (QStringList{"零售价", "会员价"}));
    // The stored price of 5 is shown with two decimals in column 1.
    QCOMPARE(grid->sourceModel()->index(0, 1).data().toString(), QString("5.00"));
    const QStringList costs{child<QLabel>(&form, "lbl5")->text(), child<QLabel>(&form, "lbl6")->text(),
                            child<QLabel>(&form, "lbl7")->text()};
    // Expected labels from the t_packno row: zjjj 3.456 shows as "3.46", zdjj 2.1 as "2.10" and
    // pjcb 3.005 as "3.01"; zgjj 4 appears on none of them.
    const QStringList expected = withCosts ? QStringList{"3.46", "2.10", "3.01"} : QStringList{"无", "无", "无"};
    QCOMPARE(costs, expected);
}

void TestGoodsPrice::addThroughDialogAndPicker()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    // A strategy that goods 2 lacks, with id 4, so the picker can offer it and the dialog can copy
    // its id into cxtxtdt4.
    Sql::exec("insert into t_price_cl (jgclid, jgcl, bz) values (4, '批发价', '')");
    standOnGoods2();
    goodspricemode = 1;
    Tt_goods_price form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    Dialogs::Script script;
    ModalForms forms;
    // The first step serves the price dialog. goodspricewhmode 1 is the add mode, with the goods
    // id and name filled in and the price at "0".
    forms.then([&](QDialog *d) {
        QCOMPARE(d->windowTitle(), QString("新增"));
        QCOMPARE(goodspricewhmode, 1);
        QCOMPARE(child<QLineEdit>(d, "cxtxtdt1")->text(), QString("2"));
        QCOMPARE(child<QLineEdit>(d, "cxtxtdt3")->text(), QString("香蕉"));
        QCOMPARE(child<QLineEdit>(d, "cxclcdt1")->text(), QString("0"));
        QVERIFY(child<QPushButton>(d, "btn8")->isVisible());
        // The picker runs inside this click through the second step, so the checks that follow
        // already see its choice.
        child<QPushButton>(d, "btn8")->click();  // 选择策略: the picker below
        QCOMPARE(priceclmode, 1);
        QCOMPARE(child<QComboBox>(d, "cbb2")->currentText(), QString("批发价"));
        QCOMPARE(child<QLineEdit>(d, "cxtxtdt4")->text(), QString("4"));
        QCOMPARE(d->focusWidget(), child<QLineEdit>(d, "cxclcdt1"));
        child<QLineEdit>(d, "cxclcdt1")->setText("4.2");
        // The note is typed with spaces around it; the stored bz is expected trimmed.
        child<QLineEdit>(d, "cxtxtdt2")->setText(" 批发客户 ");
        child<QPushButton>(d, "btn5")->click();
        QCOMPARE(script.lastText(), QString("新增成功"));
        QVERIFY(d->isVisible());  // the dialog stays open after saving
    });
    forms.then([&](QDialog *d) {
        // In the picker's own mode both panels are shown.
        QVERIFY(child<QWidget>(d, "pnl3")->isVisible());
        QVERIFY(child<QWidget>(d, "pnl6")->isVisible());
        pickStrategy("批发价")(d);
        QVERIFY(!d->isVisible());
    });
    // Everything queued above runs inside this one click on the list's 新增.
    child<QPushButton>(&form, "btn5")->click();
    QCOMPARE(forms.opened, (QStringList{"Tt_goods_price_wh", "Tt_price_cl"}));

    QSqlQuery q = Sql::exec("select jgclid, price, bz from t_goods_price where goodsid=2 and jgcl='批发价'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 4);
    QCOMPARE(q.value(1).toDouble(), 4.2);
    QCOMPARE(q.value(2).toString(), QString("批发客户"));
    // The list shows this goods' prices only, the new one included.
    QCOMPARE(column(t_dm->goodsprice, "jgcl"), (QStringList{"零售价", "会员价", "批发价"}));
    QCOMPARE(column(t_dm->goodsprice, "goodsid"), (QStringList{"2", "2", "2"}));
}

void TestGoodsPrice::addDuplicate_data()
{
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<double>("hgprice");
    // 会员价 is already a price of goods 2. For it hgprice stays 3; for 换购价 the entered 2.8 is
    // expected to reach t_goods_info.hgprice even though the price row is refused.
    QTest::newRow("member") << "会员价" << 3.0;
    QTest::newRow("trade-up") << "换购价" << 2.8;
}

void TestGoodsPrice::addDuplicate()
{
    QFETCH(QString, strategy);
    QFETCH(double, hgprice);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    // Gives goods 2 a trade-up price with id 3, so picking 换购价 is also a duplicate.
    addPrice(2, 3, "换购价", 2.5);
    standOnGoods2();
    goodspricemode = 1;
    Tt_goods_price form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    Dialogs::Script script;
    ModalForms forms;
    forms.then([&](QDialog *d) {
        child<QPushButton>(d, "btn8")->click();
        child<QLineEdit>(d, "cxclcdt1")->setText("2.8");
        child<QPushButton>(d, "btn5")->click();
    });
    forms.then(pickStrategy(strategy));
    child<QPushButton>(&form, "btn5")->click();
    QCOMPARE(script.texts(), QStringList{"价格策略重复！"});
    // Still exactly one row of that strategy: the duplicate was not inserted.
    QCOMPARE(Sql::scalar("select count(*) from t_goods_price where goodsid=2 and jgcl=:n", {{"n", strategy}}).toInt(), 1);
    QCOMPARE(Sql::scalar("select hgprice from t_goods_info where goodsid=2").toDouble(), hgprice);
}

void TestGoodsPrice::modify_data()
{
    QTest::addColumn<QString>("how");
    // Three ways of opening the same modify dialog from the list.
    QTest::newRow("修改") << "button";
    QTest::newRow("double-click") << "double";
    QTest::newRow("Enter") << "enter";
}

void TestGoodsPrice::modify()
{
    QFETCH(QString, how);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    standOnGoods2();
    goodspricemode = 1;
    Tt_goods_price form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *grid = child<DataGrid>(&form, "cxgrd1");
    const int row = viewRowOf(grid, "jgcl", "会员价");
    // Makes 会员价 the current row, since the dialog edits whichever price is current.
    clickRow(grid, row);

    Dialogs::Script script;
    ModalForms forms;
    forms.then([&](QDialog *d) {
        // goodspricewhmode 2 is the modify mode. The strategy box is disabled and btn8 hidden, so
        // only the price and note can change; cxtxtdt4 shows jgclid 2 of 会员价.
        QCOMPARE(goodspricewhmode, 2);
        QCOMPARE(d->windowTitle(), QString("修改"));
        auto *cbb2 = child<QComboBox>(d, "cbb2");
        QCOMPARE(cbb2->currentText(), QString("会员价"));
        QVERIFY(!cbb2->isEnabled());
        QVERIFY(!child<QPushButton>(d, "btn8")->isVisible());
        QCOMPARE(child<QLineEdit>(d, "cxclcdt1")->text(), QString("4.5"));
        QCOMPARE(child<QLineEdit>(d, "cxtxtdt4")->text(), QString("2"));
        child<QLineEdit>(d, "cxclcdt1")->setText("4.25");
        child<QLineEdit>(d, "cxtxtdt2")->setText("周末");
        child<QPushButton>(d, "btn5")->click();
    });
    if (how == "button") {
        child<QPushButton>(&form, "btn6")->click();
    } else if (how == "double") {
        const QRect cell = grid->view()->visualRect(grid->view()->model()->index(row, 0));
        QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        // The window is activated and the grid focused so the key event reaches the grid.
        form.activateWindow();
        grid->view()->setFocus();
        QTest::keyClick(grid->view(), Qt::Key_Return);
    }
    QCOMPARE(forms.opened, QStringList{"Tt_goods_price_wh"});
    QCOMPARE(script.texts(), QStringList{"修改成功"});
    QSqlQuery q = Sql::exec("select price, bz from t_goods_price where goodsid=2 and jgcl='会员价'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 4.25);
    QCOMPARE(q.value(1).toString(), QString("周末"));
    // The list shows the change and stays on the changed row.
    QCOMPARE(t_dm->goodsprice->asString("jgcl"), QString("会员价"));
    QCOMPARE(t_dm->goodsprice->asFloat("price"), 4.25);
}

// The goods editor at another workstation raises the price while this
// dialog shows it; the operator changes only the note: the new price stays.
void TestGoodsPrice::modifyKeepsAPriceChangedMeanwhile()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    standOnGoods2();
    goodspricemode = 1;
    Tt_goods_price form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *grid = child<DataGrid>(&form, "cxgrd1");
    clickRow(grid, viewRowOf(grid, "jgcl", "会员价"));

    Dialogs::Script script;
    ModalForms forms;
    forms.then([&](QDialog *d) {
        QCOMPARE(child<QLineEdit>(d, "cxclcdt1")->text(), QString("4.5"));
        // Another connection raises the price from 4.5 to 5.5 while the dialog still shows 4.5.
        // The price field is not touched, and the save is expected to leave 5.5 in place and store
        // only the new note.
        Sql::exec("update t_goods_price set price=5.5 where goodsid=2 and jgcl='会员价'");
        child<QLineEdit>(d, "cxtxtdt2")->setText("周末");
        child<QPushButton>(d, "btn5")->click();
    });
    child<QPushButton>(&form, "btn6")->click();
    QCOMPARE(script.texts(), QStringList{"修改成功"});
    QSqlQuery q = Sql::exec("select price, bz from t_goods_price where goodsid=2 and jgcl='会员价'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 5.5);
    QCOMPARE(q.value(1).toString(), QString("周末"));
}

void TestGoodsPrice::saveRefusals_data()
{
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    // Each row gives the one message expected. "inf" counts as not a number, 1e308 and twenty-two
    // nines exceed the limit, and a negative price is refused for the trade-up strategy too.
    QTest::newRow("no strategy") << "" << "5" << "策略名称不能为空值！";
    QTest::newRow("price not a number") << "批发价" << "5元" << "策略价格必须是数字";
    QTest::newRow("price empty") << "批发价" << " " << "请输入策略价格";
    QTest::newRow("price infinite") << "批发价" << "inf" << "策略价格必须是数字";
    QTest::newRow("price 1e308") << "批发价" << "1e308" << "策略价格必须小于100000000";
    QTest::newRow("price of 22 nines") << "批发价" << QString(22, '9') << "策略价格必须小于100000000";
    QTest::newRow("price negative") << "批发价" << "-5" << "策略价格不能小于0";
    QTest::newRow("trade-up price negative") << "换购价" << "-5" << "策略价格不能小于0";
}

void TestGoodsPrice::saveRefusals()
{
    QFETCH(QString, strategy);
    QFETCH(QString, price);
    QFETCH(QString, message);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    Sql::exec("insert into t_price_cl (jgclid, jgcl, bz) values (4, '批发价', '')");
    standOnGoods2();
    goodspricemode = 1;
    Tt_goods_price form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    Dialogs::Script script;
    ModalForms forms;
    forms.then([&](QDialog *d) {
        // With no strategy the picker is never opened, so no step is queued for it below.
        if (!strategy.isEmpty())
            child<QPushButton>(d, "btn8")->click();
        child<QLineEdit>(d, "cxclcdt1")->setText(price);
        child<QPushButton>(d, "btn5")->click();
    });
    if (!strategy.isEmpty())
        forms.then(pickStrategy(strategy));
    child<QPushButton>(&form, "btn5")->click();
    QCOMPARE(script.texts(), QStringList{message});
    // Still the three rows of addShop: no refusal adds a row.
    QCOMPARE(Sql::scalar("select count(*) from t_goods_price").toInt(), 3);
}

void TestGoodsPrice::failedSaveReported()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    standOnGoods2();
    // Updates of t_goods_info fail. Choosing 换购价 makes the save update the goods' trade-up price,
    // so this add fails.
    failOn("update", "t_goods_info");  // the trade-up price cannot be stored
    goodspricemode = 1;
    Tt_goods_price form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    Dialogs::Script script;
    ModalForms forms;
    forms.then([&](QDialog *d) {
        child<QPushButton>(d, "btn8")->click();
        child<QLineEdit>(d, "cxclcdt1")->setText("2");
        child<QPushButton>(d, "btn5")->click();
    });
    forms.then(pickStrategy("换购价"));
    child<QPushButton>(&form, "btn5")->click();
    // Exactly one message, the critical failure: no success text follows it, and no 换购价 row is
    // left behind.
    QCOMPARE(script.shown.size(), 1);
    QVERIFY2(script.lastText().startsWith("新增失败！"), qPrintable(script.lastText()));
    QCOMPARE(script.shown.first().icon, Dialogs::Icon::Critical);
    QCOMPARE(Sql::scalar("select count(*) from t_goods_price where jgcl='换购价'").toInt(), 0);
}

void TestGoodsPrice::strategyBoxTakesOnlyEnter()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    standOnGoods2();
    goodspricemode = 1;
    Tt_goods_price form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    ModalForms forms;
    forms.then([&](QDialog *d) {
        d->activateWindow();
        auto *cbb2 = child<QComboBox>(d, "cbb2");
        cbb2->setFocus();
        // Typed text and the Down key leave the box empty, and no picker opens (only one form so
        // far); only Enter acts on this box.
        QTest::keyClicks(cbb2, "abc");
        QTest::keyClick(cbb2, Qt::Key_Down);
        QCOMPARE(cbb2->currentText(), QString());
        QCOMPARE(forms.opened.size(), 1);
        // Enter on an empty box opens the picker, served by the step queued after this one.
        QTest::keyClick(cbb2, Qt::Key_Return);  // empty: the picker opens
        QCOMPARE(forms.opened.size(), 2);
        QCOMPARE(cbb2->currentText(), QString("零售价"));
        cbb2->setFocus();
        // Enter with a strategy chosen moves on to the price field, and each further Enter moves
        // focus one field on, ending on btn5.
        QTest::keyClick(cbb2, Qt::Key_Return);  // with a name: on to the price
        QCOMPARE(d->focusWidget(), child<QLineEdit>(d, "cxclcdt1"));
        QTest::keyClick(child<QLineEdit>(d, "cxclcdt1"), Qt::Key_Return);
        QCOMPARE(d->focusWidget(), child<QLineEdit>(d, "cxtxtdt2"));
        QTest::keyClick(child<QLineEdit>(d, "cxtxtdt2"), Qt::Key_Return);
        QCOMPARE(d->focusWidget(), child<QPushButton>(d, "btn5"));
    });
    forms.then(pickStrategy("零售价"));
    child<QPushButton>(&form, "btn5")->click();
    QCOMPARE(forms.opened, (QStringList{"Tt_goods_price_wh", "Tt_price_cl"}));
}

void TestGoodsPrice::deletePrice()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    standOnGoods2();
    goodspricemode = 1;
    Tt_goods_price form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *grid = child<DataGrid>(&form, "cxgrd1");
    clickRow(grid, viewRowOf(grid, "jgcl", "零售价"));

    Dialogs::Script script;
    // Script's default answer lets the deletion go ahead: the Yes/No question is the first message
    // and the success message the second.
    child<QPushButton>(&form, "btn7")->click();
    QCOMPARE(script.shown.size(), 2);
    QCOMPARE(script.shown[0].text, QString("确定删除价格策略\"零售价\"信息吗?"));
    QCOMPARE(script.shown[0].caption, QString("小提示"));
    QCOMPARE(script.shown[0].buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(script.shown[1].text, QString("删除成功！"));
    // Goods 1 keeps its own retail price.
    QCOMPARE(Sql::scalar("select count(*) from t_goods_price where jgcl='零售价'").toInt(), 1);
    QCOMPARE(Sql::scalar("select goodsid from t_goods_price where jgcl='零售价'").toInt(), 1);
    QCOMPARE(column(t_dm->goodsprice, "jgcl"), QStringList{"会员价"});
}

void TestGoodsPrice::deleteAnswerNoKeepsPrice()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    standOnGoods2();
    goodspricemode = 1;
    Tt_goods_price form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Dialogs::Script script;
    // With No as the answer, only the question is shown and all three rows stay.
    script.answer(Dialogs::Answer::No);
    child<QPushButton>(&form, "btn7")->click();
    QCOMPARE(script.shown.size(), 1);
    QCOMPARE(Sql::scalar("select count(*) from t_goods_price").toInt(), 3);
}

void TestGoodsPrice::failedDeleteReported()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    standOnGoods2();
    // Deletes fail: the question and then a failure message, with the database and the list's two
    // rows unchanged.
    failOn("delete", "t_goods_price");
    goodspricemode = 1;
    Tt_goods_price form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Dialogs::Script script;
    child<QPushButton>(&form, "btn7")->click();
    QCOMPARE(script.shown.size(), 2);
    QVERIFY2(script.lastText().startsWith("删除失败！"), qPrintable(script.lastText()));
    QVERIFY(!script.texts().contains("删除成功！"));
    QCOMPARE(Sql::scalar("select count(*) from t_goods_price").toInt(), 3);
    QCOMPARE(t_dm->goodsprice->recordCount(), 2);
}

void TestGoodsPrice::refreshRereads()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    standOnGoods2();
    goodspricemode = 1;
    Tt_goods_price form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Prices written straight to the database after the form opened; the list still holds its two
    // rows until it is refreshed.
    addPrice(2, 3, "换购价", 2);
    addPrice(1, 3, "换购价", 6);
    QCOMPARE(t_dm->goodsprice->recordCount(), 2);
    // On the list, btn8 refreshes; the new price of goods 2 appears, and goods 1's row stays out.
    child<QPushButton>(&form, "btn8")->click();
    QCOMPARE(column(t_dm->goodsprice, "jgcl"), (QStringList{"零售价", "会员价", "换购价"}));
}

void TestGoodsPrice::openers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hasRight");
    QTest::addColumn<bool>("listHasRows");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("message");
    // Rows 1 and 3 show that the right is checked before the list is looked at, so an empty list
    // without the right still gets the refusal. With the right, an empty list opens nothing and
    // says nothing. Mode 3 opens without the right.
    const QString refusal = "您没有[价格维护]权限，请联系系统管理赋予权限";
    QTest::newRow("goods list without right") << 1 << false << true << false << refusal;
    QTest::newRow("goods list with right") << 1 << true << true << true << "";
    QTest::newRow("empty list: right checked, nothing opens") << 1 << false << false << false << refusal;
    QTest::newRow("empty list with right") << 2 << true << false << false << "";
    QTest::newRow("stock status without right") << 2 << false << true << false << refusal;
    QTest::newRow("bundle records without right") << 4 << false << true << false << refusal;
    QTest::newRow("stock per warehouse needs no right") << 3 << false << true << true << "";
}

void TestGoodsPrice::openers()
{
    QFETCH(int, mode);
    QFETCH(bool, hasRight);
    QFETCH(bool, listHasRows);
    QFETCH(bool, opens);
    QFETCH(QString, message);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // User 6 gets the 价格维护 right only when hasRight is set; Session::start makes that user the
    // current one.
    Sql::exec("insert into t_user_info (userid, name, userbh, pass) values (6, '王五', 'ww', '')");
    if (hasRight)
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '价格维护')");
    Session::start(6, "王五", tdb.path(), QString());
    // 9 works as a marker: it stays 9 when nothing opens, and becomes the mode when the form
    // opens.
    goodspricemode = 9;
    Dialogs::Script script;
    ModalForms forms;
    // An empty step, so the opened list form is closed at once.
    forms.then([](QDialog *) {});
    // OpenGoodsPrices returns whether it opened the form.
    QCOMPARE(OpenGoodsPrices(mode, listHasRows, nullptr), opens);
    QCOMPARE(forms.opened, opens ? QStringList{"Tt_goods_price"} : QStringList());
    QCOMPARE(goodspricemode, opens ? mode : 9);
    QCOMPARE(script.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // Ends the session so the user does not carry into the next test.
    Session::clear();
}

void TestGoodsPrice::printMenu()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    goodspricemode = 1;
    Tt_goods_price form;
    // The form's print menu is found by its object name pm1; its first entry uses the 价格信息表
    // template.
    auto *menu = form.findChild<PrintMenu *>("pm1");
    QVERIFY(menu);
    QCOMPARE(menu->designAction(0)->text(), QString("<价格信息表>设计"));
    QCOMPARE(menu->printAction(0)->text(), QString("<价格信息表>打印"));
    QCOMPARE(menu->entries().first().templateName, QString("价格信息表"));
}

// The main window shows the price help box while the price dialog is open.
void TestGoodsPrice::helpBoxWhileDialogOpen()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    Tt_main main;
    // The login runner reports LoggedIn, so FormShow shows the main window without asking for a
    // login.
    main.loginRunner = [](Tt_main *) { return Tt_main::LoginOutcome::LoggedIn; };
    main.FormShow();
    standOnGoods2();
    goodspricemode = 1;
    // The list form is parented to the main window whose help box is checked.
    Tt_goods_price form(&main);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Hidden before the price dialog opens, shown while it runs (checked inside the step) and
    // hidden again after it closes.
    QVERIFY(!HelpBox::isShown("rzgrpbx9"));
    bool shownWhileOpen = false;
    ModalForms forms;
    forms.then([&](QDialog *) { shownWhileOpen = HelpBox::isShown("rzgrpbx9"); });
    child<QPushButton>(&form, "btn5")->click();
    QVERIFY(shownWhileOpen);
    QVERIFY(!HelpBox::isShown("rzgrpbx9"));
}

void TestGoodsPrice::readOnlyList_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("readOnlyFlag");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("stock per warehouse without the right") << 3 << 1 << true;
    QTest::newRow("stock per warehouse with the right") << 3 << 0 << false;
    // The flag belongs to the stock per warehouse: a stale one changes no other opener.
    QTest::newRow("goods list, stale flag") << 1 << 1 << false;
}

// Without the right "价格维护" the stock per warehouse shows the prices for
// reading: no 新增, 修改, 删除, and neither Enter nor a double-click edits.
void TestGoodsPrice::readOnlyList()
{
    QFETCH(int, mode);
    QFETCH(int, readOnlyFlag);
    QFETCH(bool, readOnly);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('总仓', 1, 1, 1, 1), ('总仓', 2, 5, 15, 3)");
    Dataset *source = Tt_goods_price::sourceOf(mode);
    source->open(mode == 3 ? "select * from t_store_detail order by goodsid" : "select * from t_goods_info order by goodsid");
    source->moveTo(1);

    goodspricemode = mode;
    // Set before the form is built, together with the mode.
    goodspricereadonly = readOnlyFlag;
    // Created before the form and with no steps, so any dialog the form opens is recorded and
    // closed straight away.
    ModalForms forms;
    Tt_goods_price form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.readOnly(), readOnly);
    for (const char *name : {"btn5", "btn6", "btn7"})
        QCOMPARE(child<QPushButton>(&form, name)->isVisible(), !readOnly);
    // Reading, exporting and refreshing stay.
    for (const char *name : {"btn8", "btn1", "btn2", "btn4"})
        QVERIFY(child<QPushButton>(&form, name)->isVisible());
    QCOMPARE(column(t_dm->goodsprice, "jgcl"), (QStringList{"零售价", "会员价"}));

    auto *grid = child<DataGrid>(&form, "cxgrd1");
    clickRow(grid, 0);
    grid->view()->setFocus();
    // Enter on the first row opens the modify dialog only when the list is editable.
    QTest::keyClick(grid->view(), Qt::Key_Return);
    QCOMPARE(forms.opened, readOnly ? QStringList() : QStringList{"Tt_goods_price_wh"});
    Dialogs::Script script;
    // The slots are called directly, going round the hidden buttons. When editable, the Yes answer
    // deletes one row (3 to 2) and btn5Click opens the add dialog, which is closed unsaved,
    // bringing the opened forms to 2. When read-only, neither slot does anything.
    script.answer(Dialogs::Answer::Yes);
    form.btn7Click();
    form.btn5Click();
    QCOMPARE(Sql::scalar("select count(*) from t_goods_price").toInt(), readOnly ? 3 : 2);
    QCOMPARE(forms.opened.size(), readOnly ? 0 : 2);
}

// QTEST_MAIN supplies main, with the application object the widgets need, and runs every private
// slot above.
QTEST_MAIN(TestGoodsPrice)
#include "tst_goodsprice.moc"
