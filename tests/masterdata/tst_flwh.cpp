/*
 * Tests for Tt_flwh, the tree form that maintains and picks department, warehouse, class and
 * reason nodes. The global flwhmode chooses the table, the captions and the form and controls that
 * a pick writes into. Every test assigns flwhmode before it constructs or opens the form. It then
 * builds a TestDatabase, adds rows with addNode or Sql::exec, and drives the form through its
 * click methods or real mouse and key events. Dialogs::Script collects the messages the form
 * shows, so a test reads them with texts() and lastText().
 */
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "masterdata/f_flwh.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

// A stand-in for the purchase receipt: the controls the warehouse picker fills.
class StandIn_Tt_buy_rk : public QDialog
{
    Q_OBJECT
public:
    // Gives the dialog the object name "Tt_buy_rk" and its two controls the names "cbb1" and
    // "cxtxtdt4". pickWritesAndFocuses expects mode 6 to fill cbb1 and focus cxtxtdt4. The combo
    // box has no items, so a picked name can appear in currentText only because the box is
    // editable.
    StandIn_Tt_buy_rk()
    {
        setObjectName("Tt_buy_rk");
        // The layout is parented to the dialog, and addWidget reparents both controls to it, so
        // the dialog owns and deletes them.
        auto *layout = new QVBoxLayout(this);
        cbb1 = new QComboBox;
        cbb1->setEditable(true);
        cbb1->setObjectName("cbb1");
        cxtxtdt4 = new QLineEdit;
        cxtxtdt4->setObjectName("cxtxtdt4");
        layout->addWidget(cbb1);
        layout->addWidget(cxtxtdt4);
    }
    // Receives the picked node's name; tests read it back with currentText().
    QComboBox *cbb1;
    // Tests expect this box to hold the dialog's focus after a pick.
    QLineEdit *cxtxtdt4;
};

namespace {

// Inserts a non-base node (IsBase 0) under parent. The table and column names are formatted into
// the SQL text, while the name, parent and remark are bound as parameters.
void addNode(const QString &table, const QString &column, const QString &name, const QString &parent,
             const QString &bz = QString())
{
    Sql::exec(QStringLiteral("insert into %1 (%2, parentname, IsBase, bz) values (:n, :p, 0, :bz)").arg(table, column),
              {{"n", name}, {"p", parent}, {"bz", bz}});
}

// Finds the first item anywhere in tv1 whose text equals name, makes it current and calls
// tv1Click, as a click on it would. If no item matches, it returns nullptr and leaves the current
// selection unchanged.
QTreeWidgetItem *select(Tt_flwh &form, const QString &name)
{
    const auto items = form.tv1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    if (items.isEmpty())
        return nullptr;
    form.tv1->setCurrentItem(items.first());
    form.tv1Click();
    return items.first();
}

// Lists every item's text in pre-order, so a child follows its parent. For example, 全部 > 酒水 > 果汁
// gives {"全部", "酒水", "果汁"}. The iterator visits collapsed items too, and it takes a non-const
// tree, which is why the const_cast is there.
QStringList treeNames(const QTreeWidget *tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
        out << (*it)->text(0);
    return out;
}

} // namespace

// QtTest runs init before each slot and runs a slot once per row that its _data slot supplies.
class TestFlwh : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Resets the mode to 0, which modeInfo rejects, so a test that forgets to set a mode gets
        // no tree rather than the previous test's mode.
        flwhmode = 0;
        // User 1 is the session's user; maintenanceNeedsTheTreeRight restarts the session as user
        // 7.
        Session::start(1, "系统管理员", QString(), QString());  // holds every right
    }
    void modes_data();
    void modes();
    void modeZeroLoadsNothing();
    void clickShowsTheNode();
    void twoPressAdd();
    void addRefusedKeepsSave();
    void secondNameReplacesTheFirst_data();
    void secondNameReplacesTheFirst();
    void modifyRenamesWithChildren();
    void deleteActsOnTheSelectedNode();
    void deleteRefusals();
    void pickWritesAndFocuses();
    void pickWithoutSelectionOnlyCloses();
    void clicksPickTheNodeUnderTheMouse();
    void typedCharacterPicks();
    void mainMenuModeDoesNotPick();
    void escCloses();
    void openedByName();
    void maintenanceNeedsTheTreeRight_data();
    void maintenanceNeedsTheTreeRight();
    void warehouseRenameRefusedWhileInUse();
    void warehouseDeleteRefusedWhileInUse_data();
    void warehouseDeleteRefusedWhileInUse();
};

// Each row maps a mode to its table, window title, two label texts, the lbl1 prefix, and the pick
// target written as "form.control.focus". Modes 1 and 4 share t_bmfl but pick into different
// forms.
void TestFlwh::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("nameLabel");
    QTest::addColumn<QString>("parentLabel");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("target");

    QTest::newRow("1") << 1 << "t_bmfl" << "部门维护" << "部门名称" << "上级部门名称" << "您操作的部门名称是:" << "Tt_user_wh.cbb2.";
    // The target ".." means form, control and focus are all empty: mode 2 has nowhere to pick
    // into, which mainMenuModeDoesNotPick relies on.
    QTest::newRow("2") << 2 << "t_store_info" << "仓库维护" << "仓库名称" << "上级仓库名称" << "您操作的仓库是:" << "..";
    QTest::newRow("3") << 3 << "t_kh_class" << "类别维护" << "类别名称" << "上级类别名称" << "您操作的客户分类是:" << "Tt_company_wh.cbb2.";
    QTest::newRow("4") << 4 << "t_bmfl" << "部门维护" << "部门名称" << "上级部门名称" << "您操作的部门名称是:" << "Tt_company_fz.cbb2.";
    QTest::newRow("5") << 5 << "t_goods_class" << "类别维护" << "类别名称" << "上级类别名称" << "您操作的商品分类是:" << "Tt_goods_wh.cbb2.";
    QTest::newRow("8") << 8 << "t_store_info" << "仓库维护" << "仓库名称" << "上级仓库名称" << "您操作的仓库是:" << "Tt_goods_wh.cxtxtdt10.cxclcdt1";
    QTest::newRow("10") << 10 << "t_store_info" << "仓库维护" << "仓库名称" << "上级仓库名称" << "您操作的仓库是:" << "Tt_sale_th.cbb1.cxclcdt1";
    QTest::newRow("13") << 13 << "t_store_info" << "仓库维护" << "仓库名称" << "上级仓库名称" << "您操作的仓库是:" << "Tt_sale_ls_th.cbb2.cxtxtdt4";
    QTest::newRow("17") << 17 << "t_store_info" << "仓库维护" << "仓库名称" << "上级仓库名称" << "您操作的仓库是:" << "Tt_store_yd.cxtxtdt2.cxtxtdt3";
    QTest::newRow("18") << 18 << "t_ydyy" << "异动原因" << "异动原因" << "上级异动原因" << "您操作的异动原因是:" << "Tt_yd_ck.cxtxtdt2.cxtxtdt4";
    QTest::newRow("19") << 19 << "t_ydyy" << "异动原因" << "异动原因" << "上级异动原因" << "您操作的异动原因是:" << "Tt_yd_rk.cxtxtdt2.cxtxtdt4";
    QTest::newRow("21") << 21 << "t_store_info" << "仓库维护" << "仓库名称" << "上级仓库名称" << "您操作的仓库是:" << "Tt_cfkb.cbb7.cxtxtdt3";
}

// Checks the static mode table first, then what a form built in that mode shows. That covers the
// title, the labels, a tree that holds only the root in a new database, read-only edit boxes, and
// lbl1 staying hidden until a node is selected.
void TestFlwh::modes()
{
    QFETCH(int, mode);
    QFETCH(QString, table);
    QFETCH(QString, caption);
    QFETCH(QString, nameLabel);
    QFETCH(QString, parentLabel);
    QFETCH(QString, prefix);
    QFETCH(QString, target);

    Tt_flwh::Mode m;
    QVERIFY(Tt_flwh::modeInfo(mode, &m));
    QCOMPARE(m.table.table, table);
    // Joins the three target parts with dots to compare against the row, e.g. "Tt_sale_th" + "." +
    // "cbb1" + "." + "cxclcdt1" for mode 10.
    QCOMPARE(m.target.form + '.' + m.target.control + '.' + m.target.focus, target);

    // A fresh database per test, so rows added by one test never reach another; if it fails to
    // open, the test stops with its error text.
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    flwhmode = mode;
    Tt_flwh form;
    form.show();
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(form.lbl11->text(), nameLabel);
    QCOMPARE(form.lbl17->text(), parentLabel);
    // A new database's partner classes also hold the class of the fixed partner.
    QCOMPARE(treeNames(form.tv1), (table == "t_kh_class" ? QStringList{"全部", "期初新增"} : QStringList{"全部"}));
    // All three boxes stay read-only until the add or modify button arms them.
    QVERIFY(form.edt11->isReadOnly() && form.edt17->isReadOnly() && form.edt18->isReadOnly());
    QVERIFY(!form.lbl1->isVisible());
    select(form, "全部");
    // For mode 2 this expects "您操作的仓库是:全部": the mode's prefix joined directly to the selected
    // node's name.
    QCOMPARE(form.lbl1->text(), prefix + "全部");
    QVERIFY(form.lbl1->isVisible());
}

void TestFlwh::modeZeroLoadsNothing()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // modeInfo returns false for 0 and for 22, the first number past the last mode in modes_data;
    // a null output pointer is accepted for these.
    QVERIFY(!Tt_flwh::modeInfo(0, nullptr));
    QVERIFY(!Tt_flwh::modeInfo(22, nullptr));
    flwhmode = 22;
    Tt_flwh form;
    form.show();
    // An unknown mode still builds and shows the form, but the tree stays empty.
    QCOMPARE(form.tv1->topLevelItemCount(), 0);
}

void TestFlwh::clickShowsTheNode()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // The node gets a remark so edt18 can be checked after the click.
    addNode("t_goods_class", "class", "饮料", "全部", "喝的");
    flwhmode = 5;
    Tt_flwh form;
    form.show();
    select(form, "饮料");
    QCOMPARE(form.edt11->text(), QStringLiteral("饮料"));
    QCOMPARE(form.edt17->text(), QStringLiteral("全部"));
    QCOMPARE(form.edt18->text(), QStringLiteral("喝的"));
    select(form, "全部");
    // The root has no parent, so selecting it empties the parent box.
    QCOMPARE(form.edt17->text(), QString());
}

// The add button works in two presses. The first turns it into a red "保存" and makes the boxes
// editable; the second saves and turns it back.
void TestFlwh::twoPressAdd()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    flwhmode = 5;
    Tt_flwh form;
    form.show();
    // Created after the form exists; from here on, messages the form shows are recorded in
    // script.shown.
    Dialogs::Script script;

    form.btn1Click();
    QCOMPARE(form.btn1->text(), QStringLiteral("保存"));
    QVERIFY(form.btn1->styleSheet().contains("red"));
    QVERIFY(!form.edt11->isReadOnly());
    // The name and remark carry spaces, yet the query below finds class '饮料' with bz '喝的', so both
    // are trimmed before the insert.
    form.edt11->setText(" 饮料 ");
    form.edt17->setText("全部");
    form.edt18->setText(" 喝的 ");
    form.btn1Click();
    // An empty shown list means the save raised no message at all.
    QVERIFY(script.shown.isEmpty());
    QCOMPARE(form.btn1->text(), QStringLiteral("新增"));
    QVERIFY(!form.btn1->styleSheet().contains("red"));
    // After a save the parent box is cleared and the boxes go back to read-only.
    QCOMPARE(form.edt17->text(), QString());
    QVERIFY(form.edt11->isReadOnly());
    QCOMPARE(treeNames(form.tv1), (QStringList{"全部", "饮料"}));
    QCOMPARE(Sql::scalar("select bz from t_goods_class where class='饮料'").toString(), QStringLiteral("喝的"));
}

// Two nodes added one after the other: 新增 selects the name box's text, so
// the second name typed replaces the first instead of joining it. A partner
// or goods class without a parent goes below "全部", so that 全部 in their
// lists covers it; the other trees keep the new node at the top level.
void TestFlwh::secondNameReplacesTheFirst_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("placed");  // IsBase|parentname of a new node
    QTest::newRow("warehouses") << 2 << "t_store_info" << "store" << "1|";
    QTest::newRow("goods classes") << 5 << "t_goods_class" << "class" << "0|全部";
    QTest::newRow("partner classes") << 3 << "t_kh_class" << "khmc" << "0|全部";
}

// Uses real mouse clicks and a key event instead of btn1Click, because the replacing behaviour
// depends on where focus lands and on the name box's selected text.
void TestFlwh::secondNameReplacesTheFirst()
{
    QFETCH(int, mode);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, placed);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    flwhmode = mode;
    Tt_flwh form;
    form.show();
    // The window is activated and awaited so that focusWidget reports edt11 and the key event
    // reaches it as typed input.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Dialogs::Script script;
    for (const QString &name : {QStringLiteral("主仓库"), QStringLiteral("门店仓")}) {
        QTest::mouseClick(form.btn1, Qt::LeftButton);
        QCOMPARE(form.focusWidget(), form.edt11);
        // One key press with Qt::Key_unknown carrying the whole name as its text inserts the name
        // at once, without a key code for each character.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, name);
        QApplication::sendEvent(form.edt11, &typed);
        QCOMPARE(form.edt11->text(), name);
        QTest::mouseClick(form.btn1, Qt::LeftButton);
        // On failure, the last message text is printed to show why the save was refused.
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
    }
    // ifnull turns a null parent into '', so a top-level warehouse reads "1|" and a class under
    // the root reads "0|全部".
    for (const QString &name : {QStringLiteral("主仓库"), QStringLiteral("门店仓")})
        QCOMPARE(Sql::scalar(QStringLiteral("select IsBase || '|' || ifnull(parentname, '') from %1 where %2=:n")
                                 .arg(table, column),
                             {{"n", name}})
                     .toString(),
                 placed);
    // Counts every row but the root: the two names added here, plus 期初新增 for partner classes,
    // which gives 3.
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from %1 where %2<>'全部'").arg(table, column)).toInt(),
             table == "t_kh_class" ? 3 : 2);  // the partner classes also hold 期初新增
}

// Uses mode 18 (t_ydyy). A name of only spaces counts as empty: the message appears and the button
// stays "保存", so the operator can correct the name and press again.
void TestFlwh::addRefusedKeepsSave()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    flwhmode = 18;
    Tt_flwh form;
    form.show();
    Dialogs::Script script;
    form.btn1Click();
    form.edt11->setText("  ");
    form.btn1Click();
    QCOMPARE(script.lastText(), QStringLiteral("\n请输入异动原因！"));
    QCOMPARE(form.btn1->text(), QStringLiteral("保存"));

    form.edt11->setText("报损");
    form.edt17->setText("没有的");
    // An unknown parent is refused differently: the button falls back to "新增" and the parent box
    // is cleared.
    form.btn1Click();
    QCOMPARE(script.lastText(), QStringLiteral("该上级不存在！！请查阅后重新输入"));
    QCOMPARE(form.btn1->text(), QStringLiteral("新增"));
    QCOMPARE(form.edt17->text(), QString());
    // One row remains, so neither refused save inserted anything.
    QCOMPARE(Sql::scalar("select count(*) from t_ydyy").toInt(), 1);
}

// Renaming a node keeps its children under it: after 饮料 becomes 酒水, the pre-order list shows 果汁
// right after 酒水.
void TestFlwh::modifyRenamesWithChildren()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addNode("t_goods_class", "class", "饮料", "全部");
    addNode("t_goods_class", "class", "果汁", "饮料");
    flwhmode = 5;
    Tt_flwh form;
    form.show();
    Dialogs::Script script;
    select(form, "饮料");
    form.btn2Click();
    QCOMPARE(form.btn2->text(), QStringLiteral("保存"));
    form.edt11->setText("酒水");
    form.btn2Click();
    QVERIFY(script.shown.isEmpty());
    QCOMPARE(form.btn2->text(), QStringLiteral("修改"));
    QCOMPARE(treeNames(form.tv1), (QStringList{"全部", "酒水", "果汁"}));

    // Moving a node below its own child is refused.
    select(form, "酒水");
    form.btn2Click();
    form.edt17->setText("果汁");
    form.btn2Click();
    QCOMPARE(script.lastText(), QStringLiteral("不能修改自身为自身的子类！！"));
    // This refusal keeps the button at "保存" and leaves the tree as it was.
    QCOMPARE(form.btn2->text(), QStringLiteral("保存"));
    QCOMPARE(treeNames(form.tv1), (QStringList{"全部", "酒水", "果汁"}));
}

// Deletion follows the tree's selection, not the name box: edt11 is changed to another existing
// name, yet 一号仓 is the one removed.
void TestFlwh::deleteActsOnTheSelectedNode()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addNode("t_store_info", "store", "一号仓", "全部");
    addNode("t_store_info", "store", "二号仓", "全部");
    flwhmode = 2;
    Tt_flwh form;
    form.show();
    Dialogs::Script script;
    select(form, "一号仓");
    form.edt11->setText("二号仓");  // the name box no longer names the selection
    form.btn3Click();
    // Exactly one message is recorded for the delete, the success text.
    QCOMPARE(script.texts(), QStringList{"\n删除成功"});
    QCOMPARE(treeNames(form.tv1), (QStringList{"全部", "二号仓"}));
}

// Three refusals in turn, using mode 1 (t_bmfl): no node selected, a node that has a child, and
// the root.
void TestFlwh::deleteRefusals()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addNode("t_bmfl", "bmmc", "销售部", "全部");
    addNode("t_bmfl", "bmmc", "门店", "销售部");
    flwhmode = 1;
    Tt_flwh form;
    form.show();
    Dialogs::Script script;
    form.btn3Click();
    QCOMPARE(script.lastText(), QStringLiteral("\n请选择将要删除的分类！"));
    select(form, "销售部");
    form.btn3Click();
    QCOMPARE(script.lastText(), QStringLiteral("对不起! 不能删除含有子类的分类！"));
    // The rows are removed behind the form's back, so FormShow is called again to make the tree
    // match the table before the root is selected.
    Sql::exec("delete from t_bmfl where bmmc<>'全部'");
    form.FormShow();
    select(form, "全部");
    form.btn3Click();
    QCOMPARE(script.lastText(), QStringLiteral("对不起! 不能删除[全部]！"));
    // The root refusal leaves the root in place as the only row.
    QCOMPARE(Sql::scalar("select count(*) from t_bmfl").toInt(), 1);
}

// Mode 6 picks into the dialog named Tt_buy_rk. The opener is shown before the form, and the test
// expects the pick to fill cbb1, move the focus to cxtxtdt4 and hide the form.
void TestFlwh::pickWritesAndFocuses()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addNode("t_store_info", "store", "一号仓", "全部");
    StandIn_Tt_buy_rk opener;
    opener.show();
    flwhmode = 6;
    Tt_flwh form;
    form.show();
    select(form, "一号仓");
    form.btn5Click();
    QCOMPARE(opener.cbb1->currentText(), QStringLiteral("一号仓"));
    QCOMPARE(opener.focusWidget(), opener.cxtxtdt4);
    QVERIFY(!form.isVisible());

    // "全部" is picked like any other node.
    Tt_flwh again;
    again.show();
    select(again, "全部");
    again.tv1DblClick();
    QCOMPARE(opener.cbb1->currentText(), QStringLiteral("全部"));
}

// With no node selected, btn5 hides the form and writes nothing into the opener.
void TestFlwh::pickWithoutSelectionOnlyCloses()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    StandIn_Tt_buy_rk opener;
    opener.show();
    flwhmode = 6;
    Tt_flwh form;
    form.show();
    form.btn5Click();
    QCOMPARE(opener.cbb1->currentText(), QString());
    QVERIFY(!form.isVisible());
}

// The first click shows the node's note above the tree; the tree stays where
// it was, so the double click that follows picks the node the operator
// pointed at, not the one that slid under the mouse.
void TestFlwh::clicksPickTheNodeUnderTheMouse()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    for (const char *name : {"一号仓", "二号仓", "三号仓"})
        addNode("t_store_info", "store", name, "全部");
    StandIn_Tt_buy_rk opener;
    opener.show();
    flwhmode = 6;
    Tt_flwh form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.tv1->expandAll();
    // Records tv1's rectangle in form coordinates before the first click, to prove the click does
    // not move it.
    const QRect before(form.tv1->mapTo(&form, QPoint(0, 0)), form.tv1->size());
    const auto items = form.tv1->findItems("二号仓", Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(items.size(), 1);
    const QPoint at = form.tv1->visualItemRect(items.first()).center();
    QTest::mouseClick(form.tv1->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(form.lbl1->isVisible());
    // Pending layout events run first, so a shift caused by lbl1 appearing would show up in the
    // comparison.
    QApplication::processEvents();
    QCOMPARE(QRect(form.tv1->mapTo(&form, QPoint(0, 0)), form.tv1->size()), before);
    // The same point still lies on 二号仓, so the double click lands on it.
    QCOMPARE(form.tv1->itemAt(at), items.first());
    QTest::mouseDClick(form.tv1->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(opener.cbb1->currentText(), QStringLiteral("二号仓"));
}

// Arrow keys move the selection without picking, and Return picks the current node. The keys
// tested here that carry a printable character also pick.
void TestFlwh::typedCharacterPicks()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addNode("t_store_info", "store", "一号仓", "全部");
    StandIn_Tt_buy_rk opener;
    opener.show();
    flwhmode = 6;
    Tt_flwh form;
    form.show();
    select(form, "全部");
    // Moving from 全部 down reaches 一号仓, and the form stays open with the opener untouched.
    QTest::keyClick(form.tv1, Qt::Key_Down);
    QVERIFY(form.isVisible());
    QCOMPARE(form.tv1->currentItem()->text(0), QStringLiteral("一号仓"));
    QCOMPARE(opener.cbb1->currentText(), QString());
    // Keys that carry a control character type nothing and pick nothing
    // (on X11 Delete carries 0x7f, Backspace 0x08).
    QTest::sendKeyEvent(QTest::Click, form.tv1, Qt::Key_Delete, QString(QChar(0x7f)), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, form.tv1, Qt::Key_Backspace, QString(QChar(0x08)), Qt::NoModifier);
    QVERIFY(form.isVisible());
    QCOMPARE(opener.cbb1->currentText(), QString());
    QTest::keyClick(form.tv1, Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QCOMPARE(opener.cbb1->currentText(), QStringLiteral("一号仓"));

    // A letter picks as Enter does.
    Tt_flwh again;
    again.show();
    select(again, "全部");
    // Q is a printable key, so it picks the current node (全部) and hides the form.
    QTest::keyClick(again.tv1, Qt::Key_Q);
    QVERIFY(!again.isVisible());
    QCOMPARE(opener.cbb1->currentText(), QStringLiteral("全部"));
}

// Mode 2's target is empty, so btn5 neither closes the form nor writes into the open dialog named
// Tt_buy_rk.
void TestFlwh::mainMenuModeDoesNotPick()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    StandIn_Tt_buy_rk opener;
    opener.show();
    flwhmode = 2;
    Tt_flwh form;
    form.show();
    select(form, "全部");
    form.btn5Click();
    QVERIFY(form.isVisible());
    QCOMPARE(opener.cbb1->currentText(), QString());
}

void TestFlwh::escCloses()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    flwhmode = 5;
    Tt_flwh form;
    form.show();
    // Waits until the window is exposed and gives tv1 focus, so the key press is delivered to the
    // tree.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.tv1->setFocus();
    QTest::keyClick(form.tv1, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

// Opens the form through FormRegistry by its class name. The modal runner is replaced with one
// that shows the form, reads its title and closes it, so the test never blocks in a modal loop.
void TestFlwh::openedByName()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    flwhmode = 2;
    QString caption;
    FormRegistry::setModalRunner([&](QDialog *form) {
        form->show();
        caption = form->windowTitle();
        form->close();
    });
    QVERIFY(FormRegistry::openModal("Tt_flwh", nullptr));
    // Restores the default runner so later tests open modal forms normally.
    FormRegistry::setModalRunner(nullptr);
    // The title "仓库维护" matches mode 2's row in modes_data.
    QCOMPARE(caption, QStringLiteral("仓库维护"));
}

// An operator holding only 零售退回 reaches the warehouse tree from the return
// screen's picker (and the other trees from their editors' pickers): picking
// works, but adding, modifying and deleting ask for the tree's menu right and
// change nothing.
void TestFlwh::maintenanceNeedsTheTreeRight_data()
{
    // Each row pairs a mode with the menu right its refusal names; mode 19's reasons ask for the
    // same right as warehouses do.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("right");
    QTest::newRow("return screen's warehouses") << 13 << "t_store_info" << "store" << "仓库维护";
    QTest::newRow("goods editor's classes") << 5 << "t_goods_class" << "class" << "商品信息";
    QTest::newRow("partner editor's classes") << 3 << "t_kh_class" << "khmc" << "客户管理";
    QTest::newRow("contact's departments") << 4 << "t_bmfl" << "bmmc" << "用户维护";
    QTest::newRow("stock-in reasons") << 19 << "t_ydyy" << "ydyy" << "仓库维护";
}

void TestFlwh::maintenanceNeedsTheTreeRight()
{
    QFETCH(int, mode);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, right);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addNode(table, column, "一号", "全部");
    // User 7 is given only 零售退回, and the session is restarted as that user on this test's
    // database.
    Sql::exec("insert into t_user_qx (userid, qxmc) values (7, '零售退回')");
    Session::start(7, "收银员", tdb.path(), QString());
    // Snapshots the table as "name<parent" pairs, e.g. "全部<,一号<全部", so any change made by a
    // refused press shows up.
    const QString before = Sql::scalar(QStringLiteral("select group_concat(%1 || '<' || ifnull(parentname, ''), ',') from %2")
                                           .arg(column, table))
                               .toString();
    flwhmode = mode;
    Tt_flwh form;
    form.show();
    Dialogs::Script script;
    const QString refusal = QStringLiteral("您没有[%1]权限，请联系系统管理赋予权限").arg(right);
    select(form, "一号");
    for (QPushButton *button : {form.btn1, form.btn2, form.btn3}) {
        // Clears the recorded messages before each press, so texts() holds only that press's
        // refusal.
        script.shown.clear();
        const QString caption = button->text();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{refusal});
        QCOMPARE(button->text(), caption);  // no second press armed
        QVERIFY(form.edt11->isReadOnly() && form.edt17->isReadOnly() && form.edt18->isReadOnly());
    }
    QCOMPARE(Sql::scalar(QStringLiteral("select group_concat(%1 || '<' || ifnull(parentname, ''), ',') from %2")
                             .arg(column, table))
                 .toString(),
             before);
    // For partner classes, 期初新增 comes after 一号 in the expected list.
    QCOMPARE(treeNames(form.tv1), (QStringList{"全部", "一号"} + (table == "t_kh_class" ? QStringList{"期初新增"} : QStringList{})));

    // With the right the same press arms the save.
    Sql::exec("insert into t_user_qx (userid, qxmc) values (7, :r)", {{"r", right}});
    QTest::mouseClick(form.btn1, Qt::LeftButton);
    QCOMPARE(form.btn1->text(), QStringLiteral("保存"));
    QVERIFY(!form.edt11->isReadOnly());
}

// A warehouse that holds stock, or that lines waiting to be posted name,
// keeps its name: those rows would stay under a name the tree no longer has.
// Its remark and parent may change; an empty warehouse is renamed.
void TestFlwh::warehouseRenameRefusedWhileInUse()
{
    // 一号仓 has stock and a child 货架, 二号仓 is named by a t_sale_ls_th line, and the test checks that
    // renames of both are refused while a remark change alone goes through.
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addNode("t_store_info", "store", "一号仓", "全部");
    addNode("t_store_info", "store", "货架", "一号仓");
    addNode("t_store_info", "store", "二号仓", "全部");
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('一号仓', 5, 10, 25, 2.5)");
    Sql::exec("insert into t_sale_ls_th (goodsid, goods, store, price, total, amount, workstation) "
              "values (5, '盐', '二号仓', 2.5, 1, 2.5, 'another')");
    flwhmode = 2;
    Tt_flwh form;
    form.show();
    Dialogs::Script script;
    // Selects the node, arms modify, sets the name and remark, then presses again to save.
    const auto rename = [&](const QString &from, const QString &to, const QString &remark) {
        select(form, from);
        QTest::mouseClick(form.btn2, Qt::LeftButton);
        form.edt11->setText(to);
        form.edt18->setText(remark);
        QTest::mouseClick(form.btn2, Qt::LeftButton);
    };
    rename("一号仓", "二号库", "");
    QCOMPARE(script.lastText(), QStringLiteral("仓库[一号仓]中还有库存，不能改名"));
    // Unlike the self-child refusal in modifyRenamesWithChildren, this refusal returns the button
    // to "修改".
    QCOMPARE(form.btn2->text(), QStringLiteral("修改"));
    rename("二号仓", "三号仓", "");
    QCOMPARE(script.lastText(), QStringLiteral("仓库[二号仓]中还有未处理的单据明细，不能改名"));
    QCOMPARE(Sql::scalar("select group_concat(store || '<' || ifnull(parentname, ''), ',') from t_store_info").toString(),
             QStringLiteral("全部<,一号仓<全部,货架<一号仓,二号仓<全部"));
    // The stock row still names 一号仓, since the refused rename touched nothing.
    QCOMPARE(Sql::scalar("select store from t_store").toString(), QStringLiteral("一号仓"));

    script.shown.clear();
    // Keeping the name and changing only the remark is allowed even though stock remains.
    rename("一号仓", "一号仓", "主仓");
    QVERIFY(script.shown.isEmpty());
    QCOMPARE(Sql::scalar("select bz from t_store_info where store='一号仓'").toString(), QStringLiteral("主仓"));

    // Stock sold down to zero: nothing stays behind, the rename goes ahead.
    Sql::exec("update t_store set total=0, amount=0");
    rename("一号仓", "总仓", "");
    QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
    // The child's parentname follows the rename, from 一号仓 to 总仓.
    QCOMPARE(Sql::scalar("select parentname from t_store_info where store='货架'").toString(), QStringLiteral("总仓"));
}

// The same holds for a delete, in the warehouse tree of the main menu and in
// the pickers the documents open: a warehouse that holds stock or that lines
// waiting to be posted name stays; an empty one goes with its empty stock rows.
void TestFlwh::warehouseDeleteRefusedWhileInUse_data()
{
    // Modes 9 and 16 are pickers that modes_data does not list; here they are expected to refuse
    // and allow deletes just as mode 2 does.
    QTest::addColumn<int>("mode");
    QTest::newRow("main menu") << 2;
    QTest::newRow("sales delivery's picker") << 9;
    QTest::newRow("transfer's picker") << 16;
}

// 一号仓 holds stock (total 10), 三号仓 has only a row with total and amount 0, and 二号仓 is named by a
// t_yd_ck line.
void TestFlwh::warehouseDeleteRefusedWhileInUse()
{
    QFETCH(int, mode);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addNode("t_store_info", "store", "一号仓", "全部");
    addNode("t_store_info", "store", "二号仓", "全部");
    addNode("t_store_info", "store", "三号仓", "全部");
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('一号仓', 5, 10, 25, 2.5), "
              "('三号仓', 5, 0, 0, 2.5)");
    Sql::exec("insert into t_yd_ck (goodsid, goods, store, price, total, amount, workstation) "
              "values (5, '盐', '二号仓', 2.5, 1, 2.5, 'another')");
    flwhmode = mode;
    Tt_flwh form;
    form.show();
    Dialogs::Script script;
    select(form, "一号仓");
    form.btn3Click();
    QCOMPARE(script.lastText(), QStringLiteral("仓库[一号仓]中还有库存，不能删除"));
    select(form, "二号仓");
    form.btn3Click();
    QCOMPARE(script.lastText(), QStringLiteral("仓库[二号仓]中还有未处理的单据明细，不能删除"));
    // Both refusals leave all three warehouses; the expected list orders the siblings opposite to
    // their insertion order.
    QCOMPARE(treeNames(form.tv1), (QStringList{"全部", "三号仓", "二号仓", "一号仓"}));

    select(form, "三号仓");
    form.btn3Click();
    QCOMPARE(script.lastText(), QStringLiteral("\n删除成功"));
    QCOMPARE(treeNames(form.tv1), (QStringList{"全部", "二号仓", "一号仓"}));
    // Deleting 三号仓 also removed its zero stock row, so only 一号仓's row remains.
    QCOMPARE(Sql::scalar("select group_concat(store) from t_store").toString(), QStringLiteral("一号仓"));
    // Three rows remain: the root, 一号仓 and 二号仓.
    QCOMPARE(Sql::scalar("select count(*) from t_store_info").toInt(), 3);
}

// Creates the application object the widgets need and runs every slot; the moc include is needed
// because both classes with Q_OBJECT are declared in this file.
QTEST_MAIN(TestFlwh)
#include "tst_flwh.moc"
