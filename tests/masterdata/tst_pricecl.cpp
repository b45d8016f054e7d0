/*
 * Drives the Tt_price_cl form through its widgets on a fresh TestDatabase per test, covering both
 * the maintenance mode and the picker modes. Each test sets the global priceclmode before
 * constructing the form, and init() puts it back to 0 so no mode carries over between tests or
 * data rows. Helpers find controls by object name, map a grid record to its view row and click it.
 * Dialogs::Script records every message box raised during a test, and failOn makes one kind of
 * statement on one table fail. Results are checked in the database through Sql, in the shared
 * t_dm->adopricecl dataset, in the opener's control and in config.ini.
 */
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "faults.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "masterdata/f_price_cl.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

// The strategy list as maintenance form and as the picker of the sales and
// cashier forms, driven through its controls.
namespace {

// A stand-in for an opener: a window of that name with the one control the
// picker fills (a combo box or a line edit).
class Opener : public QDialog
{
public:
    // The object name is what identifies this window as a given opener, and the single control
    // carries the name the picker fills. The combo box is made editable so that currentText()
    // reports a text that is not one of its items.
    Opener(const QString &formName, const QString &controlName, bool combo)
    {
        setObjectName(formName);
        auto *layout = new QVBoxLayout(this);
        if (combo) {
            auto *box = new QComboBox;
            box->setEditable(true);
            control = box;
        } else {
            control = new QLineEdit;
        }
        control->setObjectName(controlName);
        layout->addWidget(control);
    }
    // Reads back whichever control the constructor built; anything that is not a QComboBox is
    // taken as the QLineEdit, the only other type created.
    QString text() const
    {
        if (auto *box = qobject_cast<QComboBox *>(control))
            return box->currentText();
        return static_cast<QLineEdit *>(control)->text();
    }
    QWidget *control = nullptr;
};

// Looks up a descendant of form by type and object name through findChild, which searches
// recursively and gives nullptr when nothing matches.
template <class W>
W *child(QWidget *form, const char *name)
{
    return form->findChild<W *>(QString::fromLatin1(name));
}

// Scans the dataset in record order for the first record whose jgcl equals name, then converts
// that record index through grid->viewRow so the click lands on the row displayed for it. Returns
// -1 when no record has the name.
int viewRowOf(DataGrid *grid, const QString &name)
{
    Dataset *ds = grid->dataset();
    for (int row = 0; row < ds->recordCount(); ++row)
        if (ds->valueAt(row, ds->fieldIndex("jgcl")).toString() == name)
            return grid->viewRow(row);
    return -1;
}

// Rectangle of the first column's cell in viewport coordinates, which is where the mouse helpers
// must aim.
QRect cellOf(DataGrid *grid, int viewRow)
{
    return grid->view()->visualRect(grid->view()->model()->index(viewRow, 0));
}

// A failing QVERIFY returns from this helper only: the failure is recorded while the calling test
// continues.
void clickRow(DataGrid *grid, const QString &name)
{
    const int row = viewRowOf(grid, name);
    QVERIFY(row >= 0);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cellOf(grid, row).center());
}

// Ordered by jgclid, so a comparison checks the names and also the order of their keys.
QStringList strategyNames()
{
    QStringList names;
    QSqlQuery q = Sql::exec("select jgcl from t_price_cl order by jgclid");
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Adds keys 4 and 5 beside the three base strategies, giving 5 strategies. It also adds four price
// rows: two for 批发价 and one each for 团购价 and 零售价. The later counts of 5, 4 and 2 start from these
// figures.
void addShop()
{
    Sql::exec("insert into t_price_cl (jgclid, jgcl, bz) values (4, '批发价', '大客户'), (5, '团购价', '')");
    Sql::exec("insert into t_goods_info (goodsid, goods) values (1, '苹果'), (2, '梨')");
    Sql::exec("insert into t_goods_price (goodsid, jgclid, jgcl, price) values "
              "(1, 4, '批发价', 3), (2, 4, '批发价', 4), (1, 5, '团购价', 2), (1, 1, '零售价', 5)");
}


// First column of the first result row as an int, used for the count(*) queries.
int count(const QString &statement)
{
    return Sql::scalar(statement).toInt();
}

} // namespace

class TestPriceCl : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before each test function and before each data row, so every form starts
    // from mode 0 unless the test sets another.
    void init() { priceclmode = 0; }
    void panels_data();
    void panels();
    void pick_data();
    void pick();
    void pickOnEmptyListDoesNothing();
    void clickFillsBoxes();
    void addStrategy();
    void addRefusals_data();
    void addRefusals();
    void renameTakesTheCurrentRow();
    void renameRefusedForFixedNames();
    void failedRenameReported();
    void deleteBaseStrategyRefusedBeforeQuestion();
    void deleteStrategyWithPrices();
    void deleteAnswerNoKeepsAll();
    void failedDeleteReported();
    void openedByName();
};

// Mode 1 is the only row where pnl6 must be visible; modes 2 to 5 are the picker modes.
void TestPriceCl::panels_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("editing");
    QTest::newRow("price dialog") << 1 << true;
    QTest::newRow("sales delivery") << 2 << false;
    QTest::newRow("cashier") << 3 << false;
    QTest::newRow("retail return") << 4 << false;
    QTest::newRow("sales return") << 5 << false;
}

// Without addShop the dataset holds just the three base strategies. The grid must be bound to the
// shared t_dm->adopricecl dataset itself, and keyboard focus must land on the grid's view once the
// window is exposed.
void TestPriceCl::panels()
{
    QFETCH(int, mode);
    QFETCH(bool, editing);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    priceclmode = mode;
    Tt_price_cl form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(child<QWidget>(&form, "pnl3")->isVisible());
    QCOMPARE(child<QWidget>(&form, "pnl6")->isVisible(), editing);
    auto *grid = child<DataGrid>(&form, "cxgrd1");
    QCOMPARE(grid->dataset(), t_dm->adopricecl);
    QCOMPARE(grid->dataset()->recordCount(), 3);
    QCOMPARE(form.focusWidget(), grid->view());
}

// Each row names the opener window and its control, and says whether that control is a combo box.
// It also gives the config.ini section and key the pick is stored under, and how the pick is made:
// the btn1 button, Return in the grid, or a double-click.
void TestPriceCl::pick_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("combo");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("how");

    QTest::newRow("sales delivery, button") << 2 << "Tt_sale_ck" << "cbb2" << true << "SALECK" << "JIAGECELUE" << "button";
    QTest::newRow("cashier, button") << 3 << "TFrmLogin" << "cxtxtdt3" << false << "SALE" << "JIAGECELUE" << "button";
    QTest::newRow("retail return, button") << 4 << "Tt_sale_ls_th" << "cxtxtdt3" << false << "SALE" << "THJIAGECELUE" << "button";
    QTest::newRow("sales return, button") << 5 << "Tt_sale_th" << "cbb2" << true << "SALE" << "XSTHJIAGECELUE" << "button";
    QTest::newRow("cashier, Enter") << 3 << "TFrmLogin" << "cxtxtdt3" << false << "SALE" << "JIAGECELUE" << "enter";
    QTest::newRow("sales delivery, double-click") << 2 << "Tt_sale_ck" << "cbb2" << true << "SALECK" << "JIAGECELUE" << "double";
}

// config.ini must not exist beforehand, so the final checks prove the pick creates it. The opener
// is shown before the form is built. For every way of picking, a single click first makes 批发价 the
// current row.
void TestPriceCl::pick()
{
    QFETCH(int, mode);
    QFETCH(QString, opener);
    QFETCH(QString, control);
    QFETCH(bool, combo);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, how);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    QVERIFY(!Config::exists());
    Opener caller(opener, control, combo);
    caller.show();

    priceclmode = mode;
    Tt_price_cl form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *grid = child<DataGrid>(&form, "cxgrd1");
    const int row = viewRowOf(grid, "批发价");
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cellOf(grid, row).center());
    if (how == "button") {
        child<QPushButton>(&form, "btn1")->click();
    } else if (how == "enter") {
        // The window is activated and the view focused so the Return key arrives the way it would
        // from the operator.
        form.activateWindow();
        grid->view()->setFocus();
        QTest::keyClick(grid->view(), Qt::Key_Return);
    } else {
        QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, cellOf(grid, row).center());
    }
    // After a pick the form is hidden and the opener's control shows the chosen name.
    QVERIFY(!form.isVisible());
    QCOMPARE(caller.text(), QString("批发价"));
    // The choice is remembered in config.ini, which is created for it.
    QVERIFY(Config::exists());
    QCOMPARE(Config::ini().readString(section, key), QString("批发价"));
}

// With t_price_cl emptied there is no current row. btn1 must therefore leave the form open, the
// opener's control empty and config.ini uncreated.
void TestPriceCl::pickOnEmptyListDoesNothing()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("delete from t_price_cl");
    Opener caller("TFrmLogin", "cxtxtdt3", false);
    caller.show();
    priceclmode = 3;
    Tt_price_cl form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    child<QPushButton>(&form, "btn1")->click();
    QVERIFY(form.isVisible());
    QCOMPARE(caller.text(), QString());
    QVERIFY(!Config::exists());
}

// Before any click cbb1 is empty. Clicking 批发价 copies its jgcl into cbb1, its bz into cxtxtdt1 and
// its key 4 into cxtxtdt2, which stays hidden.
void TestPriceCl::clickFillsBoxes()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    priceclmode = 1;
    Tt_price_cl form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(child<QComboBox>(&form, "cbb1")->currentText(), QString());
    clickRow(child<DataGrid>(&form, "cxgrd1"), "批发价");
    QCOMPARE(child<QComboBox>(&form, "cbb1")->currentText(), QString("批发价"));
    QCOMPARE(child<QLineEdit>(&form, "cxtxtdt1")->text(), QString("大客户"));
    QCOMPARE(child<QLineEdit>(&form, "cxtxtdt2")->text(), QString("4"));
    QVERIFY(!child<QLineEdit>(&form, "cxtxtdt2")->isVisible());
}

// The typed name and note carry spaces on both sides to prove they are trimmed before storing. The
// new key is 6, one above the highest key 5 from addShop. Success shows no dialog, reloads the
// dataset to 6 records and clears both inputs.
void TestPriceCl::addStrategy()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    priceclmode = 1;
    Tt_price_cl form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Dialogs::Script script;
    child<QComboBox>(&form, "cbb1")->setEditText(" 员工价 ");
    child<QLineEdit>(&form, "cxtxtdt1")->setText(" 内部 ");
    child<QPushButton>(&form, "btn5")->click();
    QCOMPARE(script.shown.size(), 0);
    QSqlQuery q = Sql::exec("select jgclid, bz from t_price_cl where jgcl='员工价'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 6);
    QCOMPARE(q.value(1).toString(), QString("内部"));
    QCOMPARE(t_dm->adopricecl->recordCount(), 6);
    QCOMPARE(child<QComboBox>(&form, "cbb1")->currentText(), QString());
    QCOMPARE(child<QLineEdit>(&form, "cxtxtdt1")->text(), QString());
}

void TestPriceCl::addRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "  " << "请输入价格策略名称";
    QTest::newRow("existing") << "团购价" << "\"团购价\"已经存在,请重新输入";
}

// Two spaces count as an empty name, and an existing name is quoted in the message. Either refusal
// shows exactly one dialog and leaves the 5 strategies as they were. Focus must return to cbb1;
// the test accepts either the combo box or the line edit inside it as holding focus.
void TestPriceCl::addRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    priceclmode = 1;
    Tt_price_cl form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Dialogs::Script script;
    auto *cbb1 = child<QComboBox>(&form, "cbb1");
    cbb1->setEditText(name);
    child<QPushButton>(&form, "btn5")->click();
    QCOMPARE(script.texts(), QStringList{message});
    QCOMPARE(count("select count(*) from t_price_cl"), 5);
    QVERIFY(form.focusWidget() == cbb1 || form.focusWidget() == cbb1->lineEdit());
}

// Clicking 团购价 and then pressing Up makes 批发价 (key 4) current without a click, so the rename must
// act on the current record, not the last clicked one.
void TestPriceCl::renameTakesTheCurrentRow()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    priceclmode = 1;
    Tt_price_cl form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *grid = child<DataGrid>(&form, "cxgrd1");
    clickRow(grid, "团购价");
    // The operator then moves to 批发价 with the keyboard and renames it.
    form.activateWindow();
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Up);
    QCOMPARE(t_dm->adopricecl->asString("jgcl"), QString("批发价"));
    Dialogs::Script script;
    child<QComboBox>(&form, "cbb1")->setEditText("大客户价");
    child<QLineEdit>(&form, "cxtxtdt1")->setText("年度合同");
    child<QPushButton>(&form, "btn6")->click();
    // Only key 4 is renamed and given the new note. Its two price rows take the new name, while
    // key 5's single row keeps 团购价. The order of names is unchanged because the key is untouched.
    // Afterwards cbb1 is cleared and the dataset stays on the renamed record.
    QCOMPARE(script.shown.size(), 0);
    QCOMPARE(strategyNames(), (QStringList{"零售价", "会员价", "换购价", "大客户价", "团购价"}));
    QCOMPARE(Sql::scalar("select bz from t_price_cl where jgclid=4").toString(), QString("年度合同"));
    QCOMPARE(count("select count(*) from t_goods_price where jgclid=4 and jgcl='大客户价'"), 2);
    QCOMPARE(count("select count(*) from t_goods_price where jgclid=5 and jgcl='团购价'"), 1);
    QCOMPARE(child<QComboBox>(&form, "cbb1")->currentText(), QString());
    QCOMPARE(t_dm->adopricecl->asString("jgcl"), QString("大客户价"));
}

// Each of the three base strategies is selected in turn and refused with the same message. Exactly
// three dialogs are shown, and no name or price row changes.
void TestPriceCl::renameRefusedForFixedNames()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    priceclmode = 1;
    Tt_price_cl form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Dialogs::Script script;
    for (const QString name : {"零售价", "会员价", "换购价"}) {
        clickRow(child<DataGrid>(&form, "cxgrd1"), name);
        child<QComboBox>(&form, "cbb1")->setEditText("普通价");
        child<QPushButton>(&form, "btn6")->click();
        QCOMPARE(script.lastText(), QString("零售价、会员价和换购价是基本的价格策略,不能修改名称"));
    }
    QCOMPARE(script.shown.size(), 3);
    QCOMPARE(strategyNames(), (QStringList{"零售价", "会员价", "换购价", "批发价", "团购价"}));
    QCOMPARE(count("select count(*) from t_goods_price where jgcl='零售价'"), 1);
}

// failOn makes the update of t_goods_price fail, so the rename raises exactly one dialog, with the
// Critical icon and text beginning 修改失败！.
void TestPriceCl::failedRenameReported()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    failOn("update", "t_goods_price");
    priceclmode = 1;
    Tt_price_cl form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickRow(child<DataGrid>(&form, "cxgrd1"), "批发价");
    Dialogs::Script script;
    child<QComboBox>(&form, "cbb1")->setEditText("大客户价");
    child<QPushButton>(&form, "btn6")->click();
    QCOMPARE(script.shown.size(), 1);
    QVERIFY2(script.lastText().startsWith("修改失败！"), qPrintable(script.lastText()));
    QCOMPARE(script.shown.first().icon, Dialogs::Icon::Critical);
    // Neither the strategy nor its prices took the new name.
    QCOMPARE(strategyNames(), (QStringList{"零售价", "会员价", "换购价", "批发价", "团购价"}));
    QCOMPARE(count("select count(*) from t_goods_price where jgcl='批发价'"), 2);
}

// Deleting 零售价 or 会员价 is refused before any yes/no question. The script sees only the two refusal
// messages, and the 5 strategies and 4 price rows stay.
void TestPriceCl::deleteBaseStrategyRefusedBeforeQuestion()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    priceclmode = 1;
    Tt_price_cl form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Dialogs::Script script;
    for (const QString name : {"零售价", "会员价"}) {
        clickRow(child<DataGrid>(&form, "cxgrd1"), name);
        child<QPushButton>(&form, "btn7")->click();
    }
    QCOMPARE(script.texts(), (QStringList{"零售价和会员价是基本的价格策略,不能删除",
                                          "零售价和会员价是基本的价格策略,不能删除"}));
    QCOMPARE(count("select count(*) from t_price_cl"), 5);
    QCOMPARE(count("select count(*) from t_goods_price"), 4);
}

// Only one dialog is shown: the yes/no question with the 小提示 caption. No answer() is set on the
// script, and the deletion goes ahead. It removes 批发价 and its two price rows, taking the price
// rows from 4 to 2 and leaving 4 records in the dataset.
void TestPriceCl::deleteStrategyWithPrices()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    priceclmode = 1;
    Tt_price_cl form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickRow(child<DataGrid>(&form, "cxgrd1"), "批发价");
    Dialogs::Script script;
    child<QPushButton>(&form, "btn7")->click();
    QCOMPARE(script.shown.size(), 1);
    QCOMPARE(script.lastText(), QString("确定删除价格策略\"批发价\"信息吗?所有已有该策略的价格信息将同时删除"));
    QCOMPARE(script.lastCaption(), QString("小提示"));
    QCOMPARE(script.shown.first().buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(strategyNames(), (QStringList{"零售价", "会员价", "换购价", "团购价"}));
    QCOMPARE(count("select count(*) from t_goods_price where jgcl='批发价'"), 0);
    QCOMPARE(count("select count(*) from t_goods_price"), 2);
    QCOMPARE(t_dm->adopricecl->recordCount(), 4);
}

// Answering No to the question leaves all 5 strategies and 4 price rows in place.
void TestPriceCl::deleteAnswerNoKeepsAll()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    priceclmode = 1;
    Tt_price_cl form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickRow(child<DataGrid>(&form, "cxgrd1"), "团购价");
    Dialogs::Script script;
    script.answer(Dialogs::Answer::No);
    child<QPushButton>(&form, "btn7")->click();
    QCOMPARE(count("select count(*) from t_price_cl"), 5);
    QCOMPARE(count("select count(*) from t_goods_price"), 4);
}

// The delete from t_price_cl is made to fail, so two dialogs appear: the question, then the
// failure report. The strategy row stays among the 5.
void TestPriceCl::failedDeleteReported()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addShop();
    failOn("delete", "t_price_cl");
    priceclmode = 1;
    Tt_price_cl form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickRow(child<DataGrid>(&form, "cxgrd1"), "批发价");
    Dialogs::Script script;
    child<QPushButton>(&form, "btn7")->click();
    QCOMPARE(script.shown.size(), 2);
    QVERIFY2(script.lastText().startsWith("删除失败！"), qPrintable(script.lastText()));
    // The prices deleted before the strategy row failed are back.
    QCOMPARE(count("select count(*) from t_goods_price where jgcl='批发价'"), 2);
    QCOMPARE(count("select count(*) from t_price_cl"), 5);
}

// Checks only the form registry under the three names; no database or window is needed.
void TestPriceCl::openedByName()
{
    QVERIFY(FormRegistry::contains("Tt_price_cl"));
    QVERIFY(FormRegistry::contains("Tt_goods_price"));
    QVERIFY(FormRegistry::contains("Tt_goods_price_wh"));
}

// Creates the application object the widgets need and runs every private slot. The moc include
// that follows is required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPriceCl)
#include "tst_pricecl.moc"
