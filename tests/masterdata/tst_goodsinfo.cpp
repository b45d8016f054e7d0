/*
 * Tests the goods list form Tt_goods_info against a fresh TestDatabase, both as a picker opened by
 * entry forms and as the list opened from the main menu. Each test seeds goods with addGoods, sets
 * the global goodsinfomode and only then builds the form. In picker modes the form finds the
 * opener dialog by object name and reads its text box, kind combo and warehouse box, which
 * GoodsList::pickerMode names for that mode. A pick writes back into the opener's labels and
 * boxes. Dialogs::Script, ShellLaunch::Script and FormRegistry::setModalRunner capture messages,
 * launches and modal forms, so each test runs without a user and checks what would have been
 * shown.
 */
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "operatorrights.h"
#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "app/mainmenu.h"
#include "app/rights.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "masterdata/f_goods_info.h"
#include "masterdata/f_goods_wh.h"
#include "masterdata/goodslabels.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/printmenu.h"
#include "platform/dialogs.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

// Stand-ins for the forms that open the goods picker, with the controls the
// picker reads and writes. Each carries the real form's name as its object
// name, which the picker finds as it finds the class name of the real one.
class StandInOpener : public QDialog
{
    Q_OBJECT
public:
    // Builds one QLineEdit per box name, one QComboBox per combo name and one hidden QLabel per
    // label name, stacked in a vertical layout. Each name becomes the widget's object name, which
    // is how box, combo and label find it again. The layout is parented to the dialog and
    // addWidget reparents each widget, so the dialog owns them all.
    explicit StandInOpener(const QStringList &boxes, const QStringList &combos, const QStringList &labels)
    {
        auto *layout = new QVBoxLayout(this);
        for (const QString &name : boxes) {
            auto *e = new QLineEdit;
            e->setObjectName(name);
            layout->addWidget(e);
        }
        for (const QString &name : combos) {
            auto *c = new QComboBox;
            c->setObjectName(name);
            // The item order sets the meaning of each index that the tests choose: 0 barcode, 1
            // pinyin, 2 name, 3 own code and 4 key, as the rows of callerListing_data trace.
            c->addItems({"按[条码]精确查询", "按[拼音码]模糊查询", "按[商品名称]模糊查询", "按[自编码]精确查询", "按[商品代号]精确查询"});
            layout->addWidget(c);
        }
        for (const QString &name : labels) {
            auto *l = new QLabel;
            l->setObjectName(name);
            // Labels start hidden because pickWritesIntoTheOpener checks that a pick shows the
            // status label again.
            l->setVisible(false);
            layout->addWidget(l);
        }
    }
    // findChild searches all descendants by object name and returns the first QLineEdit whose name
    // matches.
    QLineEdit *box(const QString &name) const { return findChild<QLineEdit *>(name); }
    QComboBox *combo(const QString &name) const { return findChild<QComboBox *>(name); }
    QLabel *label(const QString &name) const { return findChild<QLabel *>(name); }
};

class StandIn_Tt_buy_rk : public StandInOpener
{
    Q_OBJECT
public:
    // Each subclass only chooses the control names for its form and sets the object name that the
    // picker looks for. The purchase receipt, purchase order and sales order forms share the same
    // layout.
    StandIn_Tt_buy_rk() : StandInOpener(QStringList{"cxtxtdt4", "cxclcdt1"}, QStringList{"cbb3"}, QStringList{"lbl1", "lbl2"}) { setObjectName("Tt_buy_rk"); }
};

class StandIn_Tt_sale_th : public StandInOpener
{
    Q_OBJECT
public:
    StandIn_Tt_sale_th() : StandInOpener(QStringList{"cxtxtdt4", "cxclcdt1", "cxclcdt2"}, QStringList{"cbb3", "cbb2"}, QStringList{"lbl1", "lbl2"}) { setObjectName("Tt_sale_th"); }
};

class StandIn_Tt_check_rk : public StandInOpener
{
    Q_OBJECT
public:
    StandIn_Tt_check_rk() : StandInOpener(QStringList{"cxtxtdt4", "cxtxtdt1", "cxclcdt1"}, QStringList{"cbb3"}, QStringList{"lbl1", "lbl2"}) { setObjectName("Tt_check_rk"); }
};

class StandIn_Tt_yd_rk : public StandInOpener
{
    Q_OBJECT
public:
    StandIn_Tt_yd_rk() : StandInOpener(QStringList{"cxtxtdt4", "cxclcdt1", "cxclcdt2"}, QStringList{"cbb3", "cbb2", "cbb1"}, QStringList{"lbl1", "lbl2"}) { setObjectName("Tt_yd_rk"); }
};

class StandIn_Tt_sale_ls_th : public StandInOpener
{
    Q_OBJECT
public:
    // The retail return form has no cbb3 and shifts its labels to lbl2 and lbl3. Mode 8 in
    // pickWritesIntoTheOpener therefore expects its status in lbl2 and the goodsid in lbl3.
    StandIn_Tt_sale_ls_th() : StandInOpener(QStringList{"cxtxtdt4", "cxtxtdt3", "cxclcdt1", "cxclcdt2"}, QStringList{"cbb1"}, QStringList{"lbl2", "lbl3"}) { setObjectName("Tt_sale_ls_th"); }
};

class StandIn_Tt_cfkb : public StandInOpener
{
    Q_OBJECT
public:
    // The default opener for modes 14 and 16 in the switch statements below; its status label is
    // lbl3.
    StandIn_Tt_cfkb() : StandInOpener(QStringList{"cxtxtdt8", "cxclcdt5", "cxtxtdt1", "cxtxtdt7", "cxclcdt2"}, QStringList{"cbb4"}, QStringList{"lbl3", "lbl15"}) { setObjectName("Tt_cfkb"); }
};

class StandIn_Tt_tmdy : public StandInOpener
{
    Q_OBJECT
public:
    // The label form has a single text box and no combos or labels, so the picker has no kind to
    // read there.
    StandIn_Tt_tmdy() : StandInOpener({"cxtxtdt4"}, {}, {}) { setObjectName("Tt_tmdy"); }
};

class StandIn_Tt_buy_dd : public StandInOpener
{
    Q_OBJECT
public:
    StandIn_Tt_buy_dd() : StandInOpener(QStringList{"cxtxtdt4", "cxclcdt1"}, QStringList{"cbb3"}, QStringList{"lbl1", "lbl2"}) { setObjectName("Tt_buy_dd"); }
};

class StandIn_Tt_sale_dd : public StandInOpener
{
    Q_OBJECT
public:
    StandIn_Tt_sale_dd() : StandInOpener(QStringList{"cxtxtdt4", "cxclcdt1"}, QStringList{"cbb3"}, QStringList{"lbl1", "lbl2"}) { setObjectName("Tt_sale_dd"); }
};

namespace {

// Goods 1 可口可乐, 2 a bundle, 3 disabled, 4 purchase-forbidden, 12 with a 13-digit barcode.
void addGoods()
{
    // Goods 12's barcode starts with 6901 like goods 1's. An exact search for 6901 therefore finds
    // only 1, while a fuzzy 690123 finds only 12. Own codes Z1 and Z12 make a fuzzy Z1 match both.
    Sql::exec("insert into t_goods_info (goodsid, goods, pym, tm, zbtm, class, kb, ty, spjr) values "
              "(1, '可口可乐', 'kkkl', '6901', 'Z1', '碳酸饮料', 0, 0, 0),"
              "(2, '可乐礼盒', 'kllh', '6902', 'Z2', '礼盒', 1, 0, 0),"
              "(3, '雪碧', 'xb', '6903', 'Z3', '碳酸饮料', 0, 1, 0),"
              "(4, '矿泉水', 'kqs', '6904', 'Z4', '饮料', 0, 0, 1),"
              "(12, '百事可乐', 'bskl', '6901234567890', 'Z12', '果汁', 0, 0, 0)");
    // 饮料 sits under 全部 and holds 碳酸饮料 and 果汁, so clicking 饮料 covers goods 1, 3, 4 and 12, while 礼盒
    // (goods 2) hangs directly under 全部.
    Sql::exec("insert into t_goods_class (class, parentname, IsBase) values ('饮料', '全部', 0), "
              "('碳酸饮料', '饮料', 0), ('礼盒', '全部', 0), ('果汁', '饮料', 0)");
    // Warehouse stock for the mode 7 tests: 一号仓 holds goods 1 and 3, 二号仓 only goods 12.
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('一号仓', 1, 5, 10, 2), ('一号仓', 3, 1, 1, 1), "
              "('二号仓', 12, 1, 1, 1)");
}

// Returns the goodsid of every row in the shared goods dataset, sorted so comparisons do not
// depend on query order. A closed dataset yields an empty list, which is how a picker that opened
// no query reads.
QList<int> listed()
{
    QList<int> keys;
    Dataset *ds = t_dm->goodsinfo;
    // A dataset that is closed counts as an empty listing.
    if (!ds->isActive())
        return keys;
    for (int row = 0; row < ds->recordCount(); ++row)
        keys << ds->valueAt(row, ds->fieldIndex("goodsid")).toInt();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Selects the goods in the list, as a click on its row does.
void selectGoods(Tt_goods_info &form, int goodsid)
{
    // goodsid is unique in the seed data, so at most one row matches and the cursor ends on it.
    // Nothing moves if the goods is absent.
    Dataset *ds = t_dm->goodsinfo;
    for (int row = 0; row < ds->recordCount(); ++row)
        if (ds->valueAt(row, ds->fieldIndex("goodsid")).toInt() == goodsid)
            ds->moveTo(row);
    // The form reacts to the new cursor row as it would to a mouse click, for example by updating
    // the stock line.
    form.cxgrd1Click();
}

} // namespace

class TestGoodsInfo : public QObject
{
    Q_OBJECT

private slots:
    // Checks that the editor has a layout for mode 1 and that the registry knows it as
    // Tt_goods_wh. Later tests expect buttons to open it by that name.
    void initTestCase()
    {
        // The editor registers itself with the form registry when it is linked in.
        QVERIFY(Tt_goods_wh::modeLayout(1, nullptr));
        QVERIFY(FormRegistry::contains("Tt_goods_wh"));
    }
    void init()
    {
        // Each test starts in mode 0 with user 5 signed in. Tests expect refusals for guarded
        // actions until they call grant for that user.
        goodsinfomode = 0;
        Session::start(5, "员工", QString(), QString());
    }
    void cleanup()
    {
        // The modal runners capture test locals by reference, so they are dropped here before
        // another test can trigger them.
        FormRegistry::setModalRunner(nullptr);
        Session::clear();
    }

    void callerListing_data();
    void callerListing();
    void badKeyFromTheCaller();
    void ownSearch_data();
    void ownSearch();
    void searchFieldIsRemembered();
    void keyFieldTakesOnlyDigits();
    void classTreeListsTheSubtree();
    void stockLine();
    void pickWritesIntoTheOpener_data();
    void pickWritesIntoTheOpener();
    void pickRefusals();
    void labelPickerStaysOpen();
    void popupQueuesRealLabels();
    void mainMenuModeDoesNotPick();
    void deleteRefusedOrConfirmed();
    void maintenanceInPickerNeedsTheRight();
    void editorOpensWithItsMode();
    void otherFormsOpenWithTheirRight_data();
    void otherFormsOpenWithTheirRight();
    void shortcutListings();
    void classPanelAddsAClass();
    void exportHelpAndCalculator();
    void menuItemAndButtonsOpenWithTheirRight();
};

// Each picker mode lists what its opener's search asks for.
void TestGoodsInfo::callerListing_data()
{
    // kind is the opener combo's index, text the opener box's contents, keys the expected sorted
    // listing, and boxAfter what the opener's box must hold afterwards.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("boxAfter");

    // The spaces do not stop the barcode from matching goods 1, and the opener's box keeps them.
    QTest::newRow("1 barcode") << 1 << 0 << " 6901 " << "" << QList<int>{1} << " 6901 ";
    // k matches pinyin kkkl, kllh, kqs and bskl. Mode 1 drops the bundle, goods 2, which mode 5
    // keeps in the next row.
    QTest::newRow("1 pinyin, no bundles") << 1 << 1 << "k" << "" << QList<int>{1, 4, 12} << "k";
    QTest::newRow("5 pinyin, bundles too") << 5 << 1 << "k" << "" << QList<int>{1, 2, 4, 12} << "k";
    QTest::newRow("11 name, no bundles") << 11 << 2 << "可乐" << "" << QList<int>{1, 12} << "可乐";
    QTest::newRow("12 name, no bundles") << 12 << 2 << "可乐" << "" << QList<int>{1, 12} << "可乐";
    QTest::newRow("13 name, bundles too") << 13 << 2 << "可乐" << "" << QList<int>{1, 2, 12} << "可乐";
    QTest::newRow("8 own code") << 8 << 3 << "Z3" << "" << QList<int>{3} << "Z3";
    QTest::newRow("1 key") << 1 << 4 << "12" << "" << QList<int>{12} << "12";
    // In mode 1 an empty key is written back as 0, and no goods has key 0. In mode 14, on the next
    // row, an empty key lists everything and the box stays empty.
    QTest::newRow("1 empty key is 0") << 1 << 4 << "" << "" << QList<int>{} << "0";
    QTest::newRow("14 empty key lists all") << 14 << 4 << "" << "" << QList<int>{1, 2, 3, 4, 12} << "";
    // Index -1 means no kind is selected, so the picker lists nothing and leaves the text
    // untouched.
    QTest::newRow("14 no kind chosen") << 14 << -1 << "k" << "" << QList<int>{} << "k";
    // The warehouse box narrows the listing to goods stocked in 一号仓, which are goods 1 and 3 in
    // t_store.
    QTest::newRow("7 warehouse") << 7 << 1 << "" << "一号仓" << QList<int>{1, 3} << "";
    // Barcode 6901 is goods 1, which has no row in 二号仓, so the two conditions together leave
    // nothing.
    QTest::newRow("7 other warehouse") << 7 << 0 << "6901" << "二号仓" << QList<int>{} << "6901";
    QTest::newRow("16 empty") << 16 << 0 << "" << "" << QList<int>{1, 2, 3, 4, 12} << "";
    // An empty box narrows nothing, fuzzy or exact.
    QTest::newRow("1 barcode, empty box") << 1 << 0 << " " << "" << QList<int>{1, 3, 4, 12} << " ";
    QTest::newRow("7 own code, empty box, in the warehouse") << 7 << 3 << "" << "一号仓" << QList<int>{1, 3} << "";
    // Mode 16 matches free text against pinyin or name: kl hits kkkl, kllh and bskl, giving goods
    // 1, 2 and 12.
    QTest::newRow("16 pinyin or name") << 16 << 0 << "kl" << "" << QList<int>{1, 2, 12} << "kl";
    QTest::newRow("16 key") << 16 << 0 << "4" << "" << QList<int>{4} << "4";
    // The full 13-digit barcode picks out goods 12 rather than being read as a key.
    QTest::newRow("16 13-digit barcode") << 16 << 0 << "6901234567890" << "" << QList<int>{12} << "6901234567890";
}

void TestGoodsInfo::callerListing()
{
    QFETCH(int, mode);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, warehouse);
    QFETCH(QList<int>, keys);
    QFETCH(QString, boxAfter);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods();
    // Closes any query left from seeding, so only the picker's own query can fill the listing.
    t_dm->goodsinfo->close();
    GoodsPickerMode m;
    // pickerMode supplies the opener's control names for this mode. An empty kindCombo or
    // warehouseBox means the mode reads no such control.
    QVERIFY(GoodsList::pickerMode(mode, &m));
    std::unique_ptr<StandInOpener> opener;
    // Modes 14 and 16 fall through to the Tt_cfkb opener.
    switch (mode) {
    case 1: opener.reset(new StandIn_Tt_buy_rk); break;
    case 5: opener.reset(new StandIn_Tt_sale_th); break;
    case 7: opener.reset(new StandIn_Tt_check_rk); break;
    case 8: opener.reset(new StandIn_Tt_sale_ls_th); break;
    case 11: opener.reset(new StandIn_Tt_yd_rk); break;
    case 12: opener.reset(new StandIn_Tt_buy_dd); break;
    case 13: opener.reset(new StandIn_Tt_sale_dd); break;
    default: opener.reset(new StandIn_Tt_cfkb); break;
    }
    opener->show();
    if (!m.kindCombo.isEmpty())
        opener->combo(m.kindCombo)->setCurrentIndex(kind);
    opener->box(m.textBox)->setText(text);
    if (!m.warehouseBox.isEmpty())
        opener->box(m.warehouseBox)->setText(warehouse);

    goodsinfomode = mode;
    Tt_goods_info form;
    form.show();
    // The listing is checked right after show, so the picker runs its query while it opens.
    QCOMPARE(listed(), keys);
    QCOMPARE(opener->box(m.textBox)->text(), boxAfter);
    // Picker modes show the pick button btn21 and hide pnl7; mainMenuModeDoesNotPick checks the
    // reverse.
    QVERIFY(form.btn21->isVisible());
    QVERIFY(!form.pnl7->isVisible());
}

void TestGoodsInfo::badKeyFromTheCaller()
{
    TestDatabase tdb;
    addGoods();
    t_dm->goodsinfo->close();
    StandIn_Tt_buy_rk opener;
    // Index 4 asks for an exact key, and 12a is not an integer.
    opener.combo("cbb3")->setCurrentIndex(4);
    opener.box("cxtxtdt4")->setText("12a");
    // The script is installed before the form is shown, so it captures the message raised while
    // the form opens.
    Dialogs::Script script;
    goodsinfomode = 1;
    Tt_goods_info form;
    form.show();
    QCOMPARE(script.lastText(), QStringLiteral("\"12a\"不是有效的整数"));
    // The bad key produces a message instead of a query, so the dataset stays closed.
    QVERIFY(listed().isEmpty());
}

void TestGoodsInfo::ownSearch_data()
{
    // field is the form's own cbb2 index (0 pinyin, 1 key, 2 name, 3 barcode, 4 own code), and
    // exact chooses rb2 over rb1. message is the last dialog text, or empty when none is shown.
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("message");

    QTest::newRow("pinyin fuzzy") << 0 << false << "kl" << QList<int>{1, 2, 12} << "";
    QTest::newRow("pinyin exact") << 0 << true << "kkkl" << QList<int>{1} << "";
    // Upper-case KL still finds the lower-case pinyin, so the pinyin search ignores case.
    QTest::newRow("pinyin fuzzy, upper case") << 0 << false << "KL" << QList<int>{1, 2, 12} << "";
    QTest::newRow("key fuzzy") << 1 << false << "12" << QList<int>{12} << "";
    QTest::newRow("key exact") << 1 << true << "1" << QList<int>{1} << "";
    QTest::newRow("key empty lists all") << 1 << false << "" << QList<int>{1, 2, 3, 4, 12} << "";
    // A non-numeric key shows the error and leaves the full listing opened by the test in place.
    QTest::newRow("key not a number") << 1 << true << "1x" << QList<int>{1, 2, 3, 4, 12} << "\"1x\"不是有效的整数";
    QTest::newRow("name fuzzy") << 2 << false << "可乐" << QList<int>{1, 2, 12} << "";
    // No goods is named exactly 可乐, so the exact name search lists nothing.
    QTest::newRow("name exact") << 2 << true << "可乐" << QList<int>{} << "";
    QTest::newRow("barcode fuzzy") << 3 << false << "690123" << QList<int>{12} << "";
    QTest::newRow("barcode exact") << 3 << true << "6901" << QList<int>{1} << "";
    QTest::newRow("own code fuzzy") << 4 << false << "Z1" << QList<int>{1, 12} << "";
    QTest::newRow("own code exact") << 4 << true << "Z1" << QList<int>{1} << "";
    QTest::newRow("empty text fuzzy") << 2 << false << "" << QList<int>{1, 2, 3, 4, 12} << "";
    // With no field chosen the search does nothing and the full listing stays.
    QTest::newRow("no field chosen") << -1 << false << "kl" << QList<int>{1, 2, 3, 4, 12} << "";
}

// The list's own search, which ignores the caller's restrictions.
void TestGoodsInfo::ownSearch()
{
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(QList<int>, keys);
    QFETCH(QString, message);

    TestDatabase tdb;
    addGoods();
    StandIn_Tt_buy_rk opener;  // bundles left out of its listing, not of the search
    opener.combo("cbb3")->setCurrentIndex(1);
    goodsinfomode = 1;
    Tt_goods_info form;
    form.show();
    // Before its own search, the picker's listing for pinyin k without a text leaves bundle 2 out.
    QCOMPARE(listed(), (QList<int>{1, 3, 4, 12}));
    // Reopens the whole table, so the rows where the search does nothing expect all five goods.
    t_dm->goodsinfo->open("select * from t_goods_info");
    form.cbb2->setCurrentIndex(field);
    (exact ? form.rb2 : form.rb1)->setChecked(true);
    form.cxtxtdt1->setText(text);
    // Created just before Return, so lastText only reflects this search.
    Dialogs::Script script;
    QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
    QCOMPARE(listed(), keys);
    QCOMPARE(script.lastText(), message);
}

void TestGoodsInfo::searchFieldIsRemembered()
{
    TestDatabase tdb;
    addGoods();
    goodsinfomode = 2;
    {
        Tt_goods_info form;
        form.show();
        // The first form shows field 0, pinyin.
        QCOMPARE(form.cbb2->currentIndex(), 0);
        form.cxtxtdt1->setText("x");
        form.cbb2->setCurrentIndex(3);
        // Changing the field clears the search text and stores the field's text in the ini file.
        // Index 3 is 按[条码].
        QVERIFY(form.cxtxtdt1->text().isEmpty());
        QCOMPARE(Config::ini().readString("CHAXUN", "GOODSINFOCHAXUN"), QStringLiteral("按[条码]"));
    }
    {
        Tt_goods_info form;
        form.show();
        // A new form restores the field by its stored text, not by its index.
        QCOMPARE(form.cbb2->currentText(), QStringLiteral("按[条码]"));
    }
    // A stored text that no item carries leaves the combo at -1.
    Config::ini().writeString("CHAXUN", "GOODSINFOCHAXUN", "按[颜色]");
    Tt_goods_info form;
    form.show();
    QCOMPARE(form.cbb2->currentIndex(), -1);
    t_dm->goodsinfo->open("select * from t_goods_info where goodsid=1");
    form.cxtxtdt1->setText("6902");
    // With no field chosen, btn8Click runs no query, so the listing opened just above stays at
    // goods 1.
    form.btn8Click();  // no field: nothing runs
    QCOMPARE(listed(), QList<int>{1});
}

void TestGoodsInfo::keyFieldTakesOnlyDigits()
{
    TestDatabase tdb;
    goodsinfomode = 2;
    Tt_goods_info form;
    form.show();
    form.cbb2->setCurrentIndex(1);
    // With field 1, the key, the box keeps only digits: 1a2-3 becomes 123.
    QTest::keyClicks(form.cxtxtdt1, "1a2-3");
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("123"));
    // Changing the field clears the box, and the name field then takes letters.
    form.cbb2->setCurrentIndex(2);
    QTest::keyClicks(form.cxtxtdt1, "a1");
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("a1"));
}

void TestGoodsInfo::classTreeListsTheSubtree()
{
    TestDatabase tdb;
    addGoods();
    // The class name holds a double quote and a single quote, doubled inside the SQL literal.
    // Clicking it later checks that both survive the class query.
    Sql::exec("insert into t_goods_class (class, parentname, IsBase, bz) values ('含\"引号''的类', '饮料', 0, '说明')");
    Sql::exec("insert into t_goods_info (goodsid, goods, class) values (20, '怪名', '含\"引号''的类')");
    goodsinfomode = 2;
    Tt_goods_info form;
    form.show();
    // Finds a tree item by exact text at any depth, makes it current and runs the form's click
    // handler.
    auto click = [&](const QString &name) {
        const auto items = form.tv1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!items.isEmpty());
        form.tv1->setCurrentItem(items.first());
        form.tv1Click();
    };
    click("饮料");
    // Clicking 饮料 lists its whole subtree, including the new child class holding goods 20, and
    // fills the class and parent fields.
    QCOMPARE(listed(), (QList<int>{1, 3, 4, 12, 20}));
    QCOMPARE(form.edt11->text(), QStringLiteral("饮料"));
    QCOMPARE(form.edt17->text(), QStringLiteral("全部"));
    click("含\"引号'的类");
    QCOMPARE(listed(), QList<int>{20});
    QCOMPARE(form.edt18->text(), QStringLiteral("说明"));
    // 全部 lists every goods and shows no parent.
    click("全部");
    QCOMPARE(listed(), (QList<int>{1, 2, 3, 4, 12, 20}));
    QVERIFY(form.edt17->text().isEmpty());
}

void TestGoodsInfo::stockLine()
{
    TestDatabase tdb;
    addGoods();
    Sql::exec("update t_goods_info set unit='瓶' where goodsid=1");
    // total 12.345 appears in the stock line rounded to two decimals, 12.35, followed by the unit
    // 瓶.
    Sql::exec("insert into t_stock (goodsid, total, amount, price) values (1, 12.345, 20, 1.6)");
    goodsinfomode = 2;
    Tt_goods_info form;
    form.show();
    selectGoods(form, 1);
    QCOMPARE(form.lbl1->text(), QStringLiteral("\"可口可乐\"库存综合数量:12.35瓶"));
    selectGoods(form, 2);
    // A goods without a t_stock row gets the no-stock text instead.
    QCOMPARE(form.lbl1->text(), QStringLiteral("\"可乐礼盒\"无库存记录"));
}

// A pick writes the goods into the opener's named controls, closes the
// picker and moves the focus.
void TestGoodsInfo::pickWritesIntoTheOpener_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("goodsid");
    // statusLabel gets the status text; keyLabel, when set, gets the goodsid; valueBox, when set,
    // gets value; and focus names the opener widget that must have the focus afterwards.
    QTest::addColumn<QString>("statusLabel");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("keyLabel");
    QTest::addColumn<QString>("valueBox");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("focus");

    QTest::newRow("1 purchase receipt") << 1 << 1 << "lbl1" << "正在入库商品：[1]可口可乐..." << "lbl2" << "" << "" << "cxclcdt1";
    // The opener's cbb2 names the price list as  批发价 , and the trimmed name finds 2.75 for goods
    // 1.
    QTest::newRow("5 sales return, strategy price") << 5 << 1 << "lbl1" << "正在入库商品：[1]可口可乐..." << "lbl2" << "cxclcdt2" << "2.75" << "cxclcdt1";
    // Goods 12 has no price row, so the price written is 0.
    QTest::newRow("5 no price") << 5 << 12 << "lbl1" << "正在入库商品：[12]百事可乐..." << "lbl2" << "cxclcdt2" << "0" << "cxclcdt1";
    QTest::newRow("7 stock overflow") << 7 << 1 << "lbl1" << "正在报溢商品：[1]可口可乐..." << "lbl2" << "" << "" << "cxclcdt1";
    QTest::newRow("8 retail return") << 8 << 1 << "lbl2" << "正在入库商品：[1]可口可乐..." << "lbl3" << "cxclcdt2" << "2.75" << "cxclcdt1";
    QTest::newRow("11 other stock-in, average cost") << 11 << 1 << "lbl1" << "正在处理入库商品：[1]可口可乐..." << "lbl2" << "cxclcdt2" << "2.00" << "cxclcdt1";
    QTest::newRow("12 purchase order") << 12 << 1 << "lbl1" << "正在处理订单商品：[1]可口可乐..." << "lbl2" << "" << "" << "cxclcdt1";
    QTest::newRow("13 sales order, bundle") << 13 << 2 << "lbl1" << "正在处理订单商品：[2]可乐礼盒..." << "lbl2" << "" << "" << "cxclcdt1";
    // Mode 14 fills cxclcdt5 with 3, goods 1's 零售价, and leaves the focus there.
    QTest::newRow("14 special price") << 14 << 1 << "lbl3" << "正在处理促销商品：[1]可口可乐..." << "lbl15" << "cxclcdt5" << "3" << "cxclcdt5";
    // A plain goods gets (促) appended to its name for the new bundle, while a bundle keeps its own
    // name in the next row. No key label is written in mode 16.
    QTest::newRow("16 bundle of a plain goods") << 16 << 1 << "lbl3" << "正在处理被捆绑成的新商品:\"可口可乐(促)\"..." << "" << "cxtxtdt7" << "可口可乐(促)" << "cxclcdt2";
    QTest::newRow("16 bundle of a bundle") << 16 << 2 << "lbl3" << "正在处理被捆绑成的新商品:\"可乐礼盒\"..." << "" << "cxtxtdt7" << "可乐礼盒" << "cxclcdt2";
}

void TestGoodsInfo::pickWritesIntoTheOpener()
{
    QFETCH(int, mode);
    QFETCH(int, goodsid);
    QFETCH(QString, statusLabel);
    QFETCH(QString, status);
    QFETCH(QString, keyLabel);
    QFETCH(QString, valueBox);
    QFETCH(QString, value);
    QFETCH(QString, focus);

    TestDatabase tdb;
    addGoods();
    // Two price rows for goods 1: 批发价 2.75 and 零售价 3. Goods 12 has none.
    Sql::exec("insert into t_goods_price (goodsid, jgcl, price) values (1, '批发价', 2.75), (1, '零售价', 3)");
    std::unique_ptr<StandInOpener> opener;
    switch (mode) {
    case 1: opener.reset(new StandIn_Tt_buy_rk); break;
    case 5: opener.reset(new StandIn_Tt_sale_th); break;
    case 7: opener.reset(new StandIn_Tt_check_rk); break;
    case 8: opener.reset(new StandIn_Tt_sale_ls_th); break;
    case 11: opener.reset(new StandIn_Tt_yd_rk); break;
    case 12: opener.reset(new StandIn_Tt_buy_dd); break;
    case 13: opener.reset(new StandIn_Tt_sale_dd); break;
    default: opener.reset(new StandIn_Tt_cfkb); break;
    }
    opener->show();
    GoodsPickerMode m;
    QVERIFY(GoodsList::pickerMode(mode, &m));
    if (!m.kindCombo.isEmpty())
        opener->combo(m.kindCombo)->setCurrentIndex(4);
    opener->box(m.textBox)->setText(QString::number(goodsid));
    if (mode == 7)
        opener->box("cxtxtdt1")->setText(goodsid == 1 ? "一号仓" : "二号仓");
    if (mode == 5) {
        // Made editable so the price list name can be text that is not among the combo's items.
        opener->combo("cbb2")->setEditable(true);
        opener->combo("cbb2")->setEditText(" 批发价 ");
    }
    if (mode == 8)
        opener->box("cxtxtdt3")->setText("批发价");
    // Mode 11 reads its warehouse from the editable cbb1 and something from cbb2, whose first item
    // is chosen here.
    if (mode == 11) {
        opener->combo("cbb1")->setEditable(true);
        opener->combo("cbb1")->setEditText("一号仓");
        opener->combo("cbb2")->setCurrentIndex(0);
    }

    goodsinfomode = mode;
    Tt_goods_info form;
    form.show();
    QCOMPARE(t_dm->goodsinfo->recordCount(), 1);
    Dialogs::Script script;
    // Return on the grid picks the current row.
    QTest::keyClick(form.cxgrd1->view(), Qt::Key_Return);
    // A successful pick shows no dialog, hides the picker and shows the status label in the
    // opener.
    QVERIFY(script.shown.isEmpty());
    QVERIFY(!form.isVisible());
    QLabel *label = opener->label(statusLabel);
    QCOMPARE(label->text(), status);
    QVERIFY(label->isVisibleTo(opener.get()));
    if (!keyLabel.isEmpty())
        QCOMPARE(opener->label(keyLabel)->text(), QString::number(goodsid));
    if (!valueBox.isEmpty())
        QCOMPARE(opener->box(valueBox)->text(), value);
    // The focus must land on the widget named for this mode inside the opener.
    QWidget *focused = opener->findChild<QWidget *>(focus);
    QVERIFY(focused);
    QCOMPARE(opener->focusWidget(), focused);
}

void TestGoodsInfo::pickRefusals()
{
    TestDatabase tdb;
    addGoods();
    StandIn_Tt_buy_rk receipt;
    receipt.show();
    // Index 2 with an empty text lists every goods except bundle 2, so the refused goods 3 and 4
    // can be selected.
    receipt.combo("cbb3")->setCurrentIndex(2);
    receipt.box("cxtxtdt4")->setText("");
    goodsinfomode = 1;
    Tt_goods_info form;
    form.show();
    Dialogs::Script script;
    selectGoods(form, 4);
    form.btn21Click();
    // Goods 4 is refused as purchase-forbidden and goods 3 as disabled. The picker stays open and
    // writes nothing into the opener.
    QCOMPARE(script.lastText(), QStringLiteral("商品:矿泉水已禁入"));
    selectGoods(form, 3);
    form.btn21Click();
    QCOMPARE(script.lastText(), QStringLiteral("商品:雪碧已停用"));
    QVERIFY(form.isVisible());
    QVERIFY(receipt.label("lbl2")->text().isEmpty());
    // A double-click picks as well.
    selectGoods(form, 1);
    // The grid's doubleClicked signal with the current record number picks like the pick button
    // does.
    emit form.cxgrd1->doubleClicked(t_dm->goodsinfo->recNo());
    QCOMPARE(receipt.label("lbl2")->text(), QStringLiteral("1"));

    // A picker whose opener is not open lists nothing.
    goodsinfomode = 13;
    // Mode 13 needs a Tt_sale_dd opener, and none exists here, so the picker opens no listing.
    Tt_goods_info orphan;
    orphan.show();
    QVERIFY(listed().isEmpty());
}

// The label form's picker adds one label per pick and stays open; the list's
// pop-up adds the current goods or every goods.
void TestGoodsInfo::labelPickerStaysOpen()
{
    TestDatabase tdb;
    addGoods();
    QList<int> labels;
    // Replaces the label queue's adder with one that only records the goodsids it receives.
    GoodsLabelQueue::setAdder([&](const QSqlDatabase &, const QVector<int> &goodsids) { labels << goodsids.toList(); });
    StandIn_Tt_tmdy labelForm;
    labelForm.box("cxtxtdt4")->setText("69012");
    goodsinfomode = 3;
    Tt_goods_info form;
    form.show();
    // 69012 appears only in goods 12's barcode, so it is the only goods listed.
    QCOMPARE(listed(), QList<int>{12});
    form.btn21Click();
    QTest::keyClick(form.cxgrd1->view(), Qt::Key_Return);
    emit form.cxgrd1->doubleClicked(0);
    // Button, Return and double-click each add goods 12 once, and the label picker stays open.
    QCOMPARE(labels, (QList<int>{12, 12, 12}));
    QVERIFY(form.isVisible());

    goodsinfomode = 2;
    Tt_goods_info list;
    list.show();
    labels.clear();
    selectGoods(list, 4);
    // N1 adds only the current goods, 4.
    list.N1->trigger();
    QCOMPARE(labels, QList<int>{4});
    // btn16 narrows the list first. N2 then relists every goods and adds all five, giving 1 + 5 =
    // 6 in total.
    list.btn16Click();
    list.N2->trigger();
    QCOMPARE(listed(), (QList<int>{1, 2, 3, 4, 12}));
    QCOMPARE(labels.size(), 6);
    // Restores the registered adder, so later label actions write to t_tmdy again.
    RegisterGoodsLabelQueue();
}

// The list's pop-up is live from start-up: its items queue labels in t_tmdy.
void TestGoodsInfo::popupQueuesRealLabels()
{
    TestDatabase tdb;
    addGoods();
    // Goods 12 gets a 零售价 of 2.5, which the queued label must carry as its price.
    Sql::exec("insert into t_goods_price (goodsid, jgclid, jgcl, price) values (12, 1, '零售价', 2.5)");
    goodsinfomode = 2;
    Tt_goods_info list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    selectGoods(list, 12);
    QCOMPARE(t_dm->goodsinfo->asInteger("goodsid"), qint64(12));
    QTableView *view = list.cxgrd1->view();
    // Emits the context menu request at the centre of the current row, as a right-click there
    // would.
    emit view->customContextMenuRequested(view->visualRect(view->currentIndex()).center());
    QVERIFY(list.pm2->isVisible());
    QVERIFY(list.N1->isEnabled() && list.N2->isEnabled());
    list.N1->trigger();
    list.pm2->close();
    // N1 inserts one t_tmdy row with goods 12's name, barcode and price.
    QCOMPARE(Sql::scalar("select count(*) from t_tmdy").toInt(), 1);
    QCOMPARE(Sql::scalar("select goods from t_tmdy").toString(), QStringLiteral("百事可乐"));
    QCOMPARE(Sql::scalar("select tm from t_tmdy").toString(), QStringLiteral("6901234567890"));
    QCOMPARE(Sql::scalar("select price from t_tmdy").toDouble(), 2.5);
    // The shared label query shows the new row for an open label form.
    QCOMPARE(t_dm->tmdy->recordCount(), 1);

    list.N2->trigger();
    // N2 adds one row per listed goods on top of the one already queued.
    QCOMPARE(Sql::scalar("select count(*) from t_tmdy").toInt(), 1 + int(listed().size()));
}

void TestGoodsInfo::mainMenuModeDoesNotPick()
{
    TestDatabase tdb;
    addGoods();
    goodsinfomode = 2;
    Tt_goods_info form;
    form.show();
    QCOMPARE(listed(), (QList<int>{1, 2, 3, 4, 12}));
    // The goods query never selects the photo column.
    QVERIFY(!t_dm->goodsinfo->hasField("jpg"));  // the list never reads the photos
    // In mode 2 the pick button is hidden, pnl7 is shown and pnl19 stays hidden until btn11 opens
    // it.
    QVERIFY(!form.btn21->isVisible());
    QVERIFY(form.pnl7->isVisible());
    QVERIFY(!form.pnl19->isVisible());
    QVERIFY(form.edt11->isReadOnly());
    selectGoods(form, 1);
    form.cxgrd1->view()->setFocus();
    // Return on the grid does not pick in this mode. The form stays open and moves the focus to
    // the search box.
    QTest::keyClick(form.cxgrd1->view(), Qt::Key_Return);
    QVERIFY(form.isVisible());
    QCOMPARE(form.focusWidget(), form.cxtxtdt1);
    form.btn11Click();
    QVERIFY(form.pnl19->isVisible());
}

void TestGoodsInfo::deleteRefusedOrConfirmed()
{
    TestDatabase tdb;
    addGoods();
    // Goods 2 still has stock, so its delete is refused with a single message and no question.
    Sql::exec("insert into t_stock (goodsid, total, amount, price) values (2, 3, 6, 2)");
    // A goods that was traded, whose stock is gone, may be deleted.
    Sql::exec("insert into t_bill_detail (bseqid, goodsid, ywlx) values (1, 4, '零售出库')");
    goodsinfomode = 2;
    Tt_goods_info form;
    form.show();
    Dialogs::Script script;
    selectGoods(form, 2);
    form.btn7Click();
    // One dialog only: the refusal, with no confirmation asked first.
    QCOMPARE(script.shown.size(), 1);
    QCOMPARE(script.lastText(), QStringLiteral("不能删除商品\"可乐礼盒\"：该商品还有库存。"));
    QCOMPARE(Sql::scalar("select count(*) from t_goods_info where goodsid=2").toInt(), 1);

    selectGoods(form, 4);
    // Goods 4 has trade history but no stock, so it gets a confirmation. The answer No keeps the
    // row.
    script.answer(Dialogs::Answer::No);
    form.btn7Click();
    QCOMPARE(script.lastCaption(), QStringLiteral("小提示"));
    QCOMPARE(script.lastText(), QStringLiteral("确定删除商品\"矿泉水\"信息吗?如果点击“是”,所有关于该商品的记录及业务历程的窗口也将不再显示本商品信息！"));
    QCOMPARE(Sql::scalar("select count(*) from t_goods_info where goodsid=4").toInt(), 1);
    script.answer(Dialogs::Answer::Yes);
    form.btn7Click();
    QCOMPARE(Sql::scalar("select count(*) from t_goods_info where goodsid=4").toInt(), 0);
    QCOMPARE(listed(), (QList<int>{1, 2, 3, 12}));
    // After the delete, t_detail still yields the name 矿泉水 for goodsid 4.
    QCOMPARE(Sql::scalar("select goods from t_detail where goodsid=4").toString(), QStringLiteral("矿泉水"));
}

void TestGoodsInfo::maintenanceInPickerNeedsTheRight()
{
    TestDatabase tdb;
    addGoods();
    QStringList opened;
    // Records the class of each modal form instead of running it.
    FormRegistry::setModalRunner([&](QDialog *d) { opened << d->metaObject()->className(); });
    StandIn_Tt_buy_rk receipt;
    receipt.combo("cbb3")->setCurrentIndex(2);
    goodsinfomode = 1;
    Tt_goods_info form;
    form.show();
    // Makes a class current so the class panel buttons have an item to act on.
    form.tv1->setCurrentItem(form.tv1->topLevelItem(0));
    const QString classes = Sql::scalar("select group_concat(class) from t_goods_class").toString();
    Dialogs::Script script;
    // The goods and the class panel (新增/修改/删除).
    for (QPushButton *b : {form.btn5, form.btn6, form.btn1, form.btn7, form.btn17, form.btn18, form.btn19}) {
        script.shown.clear();
        b->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("您没有[商品信息]权限，请联系系统管理赋予权限")});
        QVERIFY(form.edt11->isReadOnly());
    }
    QVERIFY(opened.isEmpty());
    QCOMPARE(Sql::scalar("select count(*) from t_goods_info").toInt(), 5);
    QCOMPARE(Sql::scalar("select group_concat(class) from t_goods_class").toString(), classes);
    // With the right, btn5 opens the editor in mode 1.
    grant(5, "商品信息");
    form.btn5->click();
    QCOMPARE(opened, QStringList{"Tt_goods_wh"});
    QCOMPARE(goodswhmode, 1);
}

void TestGoodsInfo::editorOpensWithItsMode()
{
    TestDatabase tdb;
    QList<int> modes;
    // Records goodswhmode at the moment each editor would run.
    FormRegistry::setModalRunner([&](QDialog *) { modes << goodswhmode; });
    goodsinfomode = 2;
    Tt_goods_info form;
    form.show();
    // On an empty list btn6 and btn1 open nothing, while btn5 still opens the editor in mode 1.
    // With goods loaded, btn6 opens it in mode 2 and btn1 in mode 3.
    form.btn6->click();  // empty list: nothing
    form.btn1->click();
    form.btn5->click();
    addGoods();
    t_dm->goodsinfo->open("select * from t_goods_info");
    form.btn6->click();
    form.btn1->click();
    QCOMPARE(modes, (QList<int>{1, 2, 3}));
}

// Buttons that open forms of other parts: the right first, then the caller
// mode and the form by its registered name.
void TestGoodsInfo::otherFormsOpenWithTheirRight_data()
{
    // mode names the caller-mode variable that the button sets before opening, and value is what
    // it must hold. An empty mode means that form has no such variable.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("value");
    QTest::newRow("价格维护") << "btn2" << "价格维护" << "您没有[价格维护]权限，请联系系统管理赋予权限" << "Tt_goods_price" << "goodspricemode" << 1;
    QTest::newRow("价格一览") << "btn3" << "价格查询" << "您没有[价格查询]权限，请联系系统管理赋予权限" << "Tt_goods_price_detail" << "" << 0;
    QTest::newRow("库存分布") << "btn4" << "库存分布" << "您没有[库存分布]权限，请联系系统管理赋予权限" << "Tt_store_fb" << "storefbmode" << 4;
    QTest::newRow("数据导入") << "btn20" << "数据导入" << "您没有[数据导入]权限，请联系系统管理员赋予权限" << "Tt_qcdr" << "qcdrmode" << 1;
}

void TestGoodsInfo::otherFormsOpenWithTheirRight()
{
    QFETCH(QString, button);
    QFETCH(QString, right);
    QFETCH(QString, refusal);
    QFETCH(QString, form);
    QFETCH(QString, mode);
    QFETCH(int, value);

    TestDatabase tdb;
    addGoods();
    // Registers a plain QDialog under the form's name only when no real form is registered, and
    // removes it again at the end.
    const bool had = FormRegistry::contains(form);
    if (!had)
        FormRegistry::add(form, [](QWidget *parent) { return new QDialog(parent); });
    QStringList opened;
    FormRegistry::setModalRunner([&](QDialog *) { opened << form; });
    // Sets the caller mode to -1 so the final check shows the button wrote the value itself.
    int *modeVar = mode.isEmpty() ? nullptr : MainMenu::callerMode(mode);
    if (modeVar)
        *modeVar = -1;
    goodsinfomode = 2;
    Tt_goods_info list;
    list.show();
    auto *b = list.findChild<QPushButton *>(button);
    // Each button must be enabled in mode 2, so the click reaches its rights check.
    QVERIFY(b && b->isEnabled());
    Dialogs::Script script;
    b->click();
    QCOMPARE(script.lastText(), refusal);
    QVERIFY(opened.isEmpty());
    grant(5, right);
    b->click();
    QCOMPARE(opened, QStringList{form});
    if (modeVar)
        QCOMPARE(*modeVar, value);
    if (!had)
        FormRegistry::remove(form);
}

void TestGoodsInfo::shortcutListings()
{
    TestDatabase tdb;
    addGoods();
    // Goods 4 is flagged hg=1 and goods 3 gets a t_stock row. With this data btn15, btn16 and
    // btn22 each list exactly one goods.
    Sql::exec("update t_goods_info set hg=1 where goodsid=4");
    Sql::exec("insert into t_stock (goodsid, total, amount, price) values (3, 1, 1, 1)");
    goodsinfomode = 2;
    Tt_goods_info form;
    form.show();
    form.btn15->click();
    QCOMPARE(listed(), QList<int>{3});
    form.btn16->click();
    QCOMPARE(listed(), QList<int>{2});
    form.btn22->click();
    QCOMPARE(listed(), QList<int>{4});
}

void TestGoodsInfo::classPanelAddsAClass()
{
    TestDatabase tdb;
    addGoods();
    goodsinfomode = 2;
    Tt_goods_info form;
    form.show();
    // btn11 opens the class panel first.
    form.btn11Click();
    Dialogs::Script script;
    // The first btn17 press switches to editing: it relabels the button 保存 and unlocks the class
    // field. The second press saves the class under the parent typed into edt17.
    form.btn17Click();
    QCOMPARE(form.btn17->text(), QStringLiteral("保存"));
    QVERIFY(!form.edt11->isReadOnly());
    form.edt11->setText("茶饮");
    form.edt17->setText("饮料");
    form.btn17Click();
    QCOMPARE(Sql::scalar("select parentname from t_goods_class where class='茶饮'").toString(), QStringLiteral("饮料"));
    QCOMPARE(form.btn17->text(), QStringLiteral("新增"));
    // The new class appears in the tree, and the goods listing is unchanged.
    QVERIFY(!form.tv1->findItems("茶饮", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    QCOMPARE(listed(), (QList<int>{1, 2, 3, 4, 12}));
}

void TestGoodsInfo::exportHelpAndCalculator()
{
    TestDatabase tdb;
    addGoods();
    goodsinfomode = 2;
    Tt_goods_info form;
    form.show();
    Dialogs::Script script;
    const QString file = tdb.filePath("goods.html");
    // The file dialog returns this path, and btn14 writes the listing there as HTML, including the
    // goods names and the 商品名称 header.
    script.choosePath(file);
    form.btn14Click();
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    QVERIFY(html.contains("百事可乐") && html.contains("商品名称"));

    ShellLaunch::Script launches;
    form.btn10Click();
    form.btn12Click();
    // The help and calculator buttons either launch something or show a message. Each of the two
    // must produce at least one of these.
    QVERIFY(launches.urls.size() + launches.programs.size() + script.shown.size() >= 2);
    QCOMPARE(form.pm1->designAction(0)->text(), QStringLiteral("<商品信息表>设计"));
    QCOMPARE(form.pm1->printAction(0)->text(), QStringLiteral("<商品信息表>打印"));
}

void TestGoodsInfo::menuItemAndButtonsOpenWithTheirRight()
{
    TestDatabase tdb;
    // A user row and a session on the database path, since the main menu and the main window work
    // through them.
    Sql::exec("insert into t_user_info (userid, name, userbh, pass) values (5, '员工', '员工', '')");
    Session::start(5, "员工", tdb.path(), QString());
    QStringList opened;
    QList<int> modes;
    FormRegistry::setModalRunner([&](QDialog *d) {
        opened << d->metaObject()->className();
        modes << (opened.last() == "Tt_goods_info" ? goodsinfomode : goodswhmode);
    });
    Dialogs::Script script;
    // The menu item N103 is live but refused until the 商品信息 right is granted, and btn34 on the
    // main window opens nothing either.
    QVERIFY(MainMenu::isLive(*MainMenu::find("N103")));
    QVERIFY(!MainMenu::open("N103", nullptr));
    QCOMPARE(script.lastText(), QStringLiteral("您没有[商品信息]权限，请联系系统管理赋予权限"));
    Tt_main main;
    main.findChild<QAbstractButton *>("btn34")->click();
    QVERIFY(opened.isEmpty());
    grant(5, "商品信息");
    // Reset to 0, so the recorded mode 2 proves that the menu item and btn34 set it.
    goodsinfomode = 0;
    QVERIFY(MainMenu::open("N103", nullptr));
    main.findChild<QAbstractButton *>("btn34")->click();
    // "新增入库" (menu, tool bar, dashboard) creates goods and posts opening
    // stock: it opens the editor only with the right 直接入库.
    const int before = opened.size();
    // The two buttons and menu item N205 are refused until the 直接入库 right is granted. After the
    // grant all three open the editor in mode 5.
    for (const char *button : {"btn94", "btn86"}) {
        script.shown.clear();
        main.findChild<QAbstractButton *>(button)->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("您没有[直接入库]权限，请联系系统管理赋予权限")});
    }
    QVERIFY(!MainMenu::open("N205", nullptr));
    QCOMPARE(opened.size(), before);
    grant(5, "直接入库");
    for (const char *button : {"btn94", "btn86"})
        main.findChild<QAbstractButton *>(button)->click();
    QVERIFY(MainMenu::open("N205", nullptr));
    QCOMPARE(opened, (QStringList{"Tt_goods_info", "Tt_goods_info", "Tt_goods_wh", "Tt_goods_wh", "Tt_goods_wh"}));
    QCOMPARE(modes, (QList<int>{2, 2, 5, 5, 5}));
}

// QTEST_MAIN supplies main, which creates the application and runs each private slot with init and
// cleanup around it. The moc include is needed because Q_OBJECT classes are defined in this .cpp.
QTEST_MAIN(TestGoodsInfo)
#include "tst_goodsinfo.moc"
