/*
 * Drives the stocktaking form Tt_check_ck and the surplus form Tt_check_rk, both StockCountForm,
 * from header entry through line entry to approval, against the posting fixture's shop. Pickers
 * stands in for every modal picker. The header pickers hand a value back through Pick::deliver,
 * while the goods pickers are shown for real and the wanted row is chosen in them. fillHeader and
 * addLine walk the Enter chain as a user would and check focus at each step. Results are read from
 * t_store, t_stock, t_jxc, t_bill_detail, t_bill_header and the scratch tables with rowsText, as
 * rows joined by ';' and columns by '|'.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../documents/postingfixture.h"
#include "app/callermodes.h"
#include "database/workstationlines.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/f_xg.h"
#include "masterdata/f_goods_info.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "stock/f_check_ck.h"
#include "stock/f_check_rk.h"
#include "stock/f_store_fb.h"
#include "formdriving.h"
#include "testdatabase.h"

#include <memory>

namespace {

// The shop of the posting tests with barcodes:
//   goods 1 商品甲 6901: 仓库A 10 / 50 / 5, t_stock 10 / 50 / 5, latest purchase price 5
//   goods 2 商品乙 6902: no stock
//   goods 3 商品丙 6903: 仓库A 2 / 12 / 6, 仓库B 2 / 18 / 9, t_stock 4 / 30 / 7.5, latest purchase price 7
void shop(const TestDatabase &tdb)
{
    loadPostingFixture();
    Sql::exec("update t_goods_info set tm='6901', pym='spj' where goodsid=1");
    Sql::exec("update t_goods_info set tm='6902', pym='spy' where goodsid=2");
    Sql::exec("update t_goods_info set tm='6903', pym='spb' where goodsid=3");
    // The session is user 2, 张三, which is also the handler the header picker hands back, so posted
    // headers record 2 as both jbrid and userid.
    Session::start(2, "张三", tdb.path(), QString());
}

// The header pickers hand back a value as they do (Pick::deliver); the goods
// pickers are the real ones (the stock picker for the stocktaking, the goods
// list for the surplus), picking the row of `goods` among those they list.
struct Pickers
{
    // The document form's object name; Pick::deliver targets and backTo find the form by it.
    QString form;
    // The class names of every dialog run, in order; lookupRefusals checks that it stays empty.
    QStringList opened;
    // The caller-mode global each picker class reads, captured as that picker opens, so tests can
    // check how the form opened it.
    QList<int> modes;
    // The values the header pickers hand back; a test changes warehouse to pick a different one.
    QString warehouse = "仓库A", handler = "张三";
    // The goodsid the goods pickers choose; addLine sets it before each look-up.
    int goods = 1;
    // Cleared each time a goods picker opens, so it holds only the last picker's listing.
    QStringList listed;   // what the goods picker listed: "goodsid" or "store:goodsid"

    // Installs the runner for this object's lifetime. The lambda captures this, so the destructor
    // has to remove it.
    explicit Pickers(const QString &formName) : form(formName)
    {
        FormRegistry::setModalRunner([this](QDialog *d) {
            const QString cls = d->metaObject()->className();
            opened << cls;
            if (cls == "Tt_flwh") {
                modes << flwhmode;
                // The warehouse delivery also names cxtxtdt3. fillHeader shows that focus reaches
                // the handler box after one Enter, while the handler delivery names no box.
                Pick::deliver({form, "cxtxtdt1", "cxtxtdt3"}, warehouse);
            } else if (cls == "Tt_user_info") {
                modes << userinfomode;
                Pick::deliver({form, "cxtxtdt3", ""}, handler);
            } else if (cls == "Tt_store_fb") {
                modes << storefbmode;
                // The cast follows the class-name check just made.
                auto *picker = static_cast<Tt_store_fb *>(d);
                picker->show();
                listed.clear();
                Dataset *q = t_dm->storedetail;
                int found = -1;
                // Lists every row the picker's dataset holds and notes the last row of the wanted
                // goods. The cursor is moved along because asString reads the current row.
                for (int row = 0; row < q->recordCount(); ++row) {
                    q->moveTo(row);
                    listed << q->asString("store") + ":" + q->asString("goodsid");
                    if (q->asInteger("goodsid") == goods)
                        found = row;
                }
                // If the goods is not listed, nothing is picked; the picker still closes.
                if (found >= 0) {
                    q->moveTo(found);
                    // Both the dataset cursor and the grid's current view row are put on the found
                    // row before btn1Click confirms the pick.
                    picker->cxgrd1->setCurrentViewRow(picker->cxgrd1->viewRow(found));
                    picker->btn1Click();
                }
                backTo(picker);
            } else if (cls == "Tt_goods_info") {
                modes << goodsinfomode;
                auto *picker = static_cast<Tt_goods_info *>(d);
                picker->show();
                listed.clear();
                Dataset *q = t_dm->goodsinfo;
                int found = -1;
                for (int row = 0; row < q->recordCount(); ++row) {
                    // valueAt reads by row without moving the cursor; only the found row is made
                    // current before btn21Click confirms it.
                    const int id = q->valueAt(row, q->fieldIndex("goodsid")).toInt();
                    listed << QString::number(id);
                    if (id == goods)
                        found = row;
                }
                if (found >= 0) {
                    q->moveTo(found);
                    picker->btn21Click();
                }
                backTo(picker);
            }
        });
    }
    ~Pickers() { FormRegistry::setModalRunner(nullptr); }

    // Back to the document form, as when the modal picker closes.
    void backTo(QDialog *picker)
    {
        picker->hide();
        // Activating the document form again lets the focus checks and Enter handling that follow
        // work on it.
        activateWindow(Pick::findForm(form));
    }
};

// Any name other than Tt_check_ck opens the surplus form Tt_check_rk. The window is activated so
// that focus moves and focusName checks work on it, and the caller owns the form through the
// unique_ptr.
std::unique_ptr<StockCountForm> openForm(const QString &name)
{
    std::unique_ptr<StockCountForm> form;
    if (name == "Tt_check_ck")
        form.reset(new Tt_check_ck);
    else
        form.reset(new Tt_check_rk);
    activateWindow(form.get());
    return form;
}

// Header by the Enter chain: the empty warehouse and handler boxes open their
// pickers, the strategy is chosen from its list.
void fillHeader(StockCountForm &form, int strategy)
{
    form.cxtxtdt1->setFocus();
    // Enter in the empty warehouse box opens the warehouse picker, whose delivery also moves focus
    // to cxtxtdt3.
    enter(form.cxtxtdt1);
    QCOMPARE(focusName(&form), QStringLiteral("cxtxtdt3"));
    // The first Enter in the empty handler box opens the handler picker and fills the box. The
    // second Enter, now in a filled box, moves on to the strategy combo.
    enter(form.cxtxtdt3);
    enter(form.cxtxtdt3);
    QCOMPARE(focusName(&form), QStringLiteral("cbb2"));
    // strategy is a cbb2 index; Enter on cbb2 moves to the code box cxtxtdt4.
    form.cbb2->setCurrentIndex(strategy);
    enter(form.cbb2);
    QCOMPARE(focusName(&form), QStringLiteral("cxtxtdt4"));
}

// Looks the code up in the chosen search mode, picks pickers.goods and adds
// it with the quantity typed.
void addLine(StockCountForm &form, Pickers &pickers, int goods, const QString &code, const QString &quantity)
{
    pickers.goods = goods;
    form.cxtxtdt4->setFocus();
    form.cxtxtdt4->clear();
    QTest::keyClicks(form.cxtxtdt4, code);
    // Enter looks the code up in cbb3's mode and runs the goods picker. On a pick, lbl2 shows the
    // goods id, lbl1 becomes visible and focus moves to the quantity box.
    enter(form.cxtxtdt4);
    QCOMPARE(focusName(&form), QStringLiteral("cxclcdt1"));
    QCOMPARE(form.lbl2->text(), QString::number(goods));
    QVERIFY(form.lbl1->isVisible());
    QTest::keyClicks(form.cxclcdt1, quantity);
    enter(form.cxclcdt1);
    QCOMPARE(focusName(&form), QStringLiteral("btn11"));
    // Enter on btn11 adds the line, clears lbl2, hides lbl1 and returns focus to the code box for
    // the next goods.
    enter(form.btn11);
    QCOMPARE(focusName(&form), QStringLiteral("cxtxtdt4"));
    QVERIFY(form.lbl2->text().isEmpty());
    QVERIFY(!form.lbl1->isVisible());
}

// Sees the voucher instead of the print dialog or the preview.
struct VoucherSeen : PrintTemplates::Presenter
{
    QStringList names;
    QString lines;
    // Keeps the name of every voucher shown. From the last voucher only, it keeps goodsid|total of
    // each row, joined by ';'.
    void seen(const Dataset *data, const QString &name)
    {
        names << name;
        QStringList rows;
        for (int row = 0; row < data->recordCount(); ++row)
            rows << data->valueAt(row, data->fieldIndex("goodsid")).toString() + "|"
                        + data->valueAt(row, data->fieldIndex("total")).toString();
        lines = rows.join(";");
    }
    // Printing and previewing are recorded alike, so the check does not depend on which one the
    // form chooses; design does nothing.
    void print(QWidget *, const QDomDocument &, const Dataset *data, const QString &name) override { seen(data, name); }
    void preview(QWidget *, const QDomDocument &, const Dataset *data, const QString &name) override { seen(data, name); }
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *, const QString &) override {}
};

// Names the scratch table where each form's lines wait until approval. As in openForm, any name
// other than Tt_check_ck maps to the surplus table.
QString scratchTable(const QString &form)
{
    return form == "Tt_check_ck" ? "t_check_ck" : "t_check_rk";
}

} // namespace

class TestStockCount : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Session::clear(); }

    // Stocktaking from an empty scratch table to the posted document, under
    // each price strategy. Goods 3 is counted in both warehouses; its line in
    // 仓库B keeps the warehouse of the picked stock row.
    void stocktaking_data()
    {
        // Worked for 平均成本价: goods 3 counted 0 in 仓库A loses 2 at its row price 6 (−12), and counted
        // 5 in 仓库B gains 3 at 9 (+27). So t_stock goes from 4/30 to 5/45 at 9, and t_jxc shows +1
        // unit and +15. Goods 1 loses 2 at 5 (−10), so the header amount is −10 − 12 + 27 = 5.
        QTest::addColumn<int>("strategy");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("jxc");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("header");
        // Worked for 最近进价: the 3 units of goods 3 found in 仓库B enter at the latest purchase price
        // 7 (+21), giving 仓库B 5/39 at 7.8. The losses are as above, so t_stock holds 5/39 for
        // goods 3, t_jxc shows +9, and the header amount is −10 − 12 + 21 = −1.
        QTest::addColumn<QString>("cost");
        // C 8 against B 10 at 5; C 0 against B 2 at P; C 5 against B 2 at P.
        QTest::newRow("平均成本价") << 0 << "仓库A|1|8|40|5;仓库A|3|0|0|6;仓库B|3|5|45|9"
                               << "1|8|40|5;3|5|45|9" << "1|-2|-10|8|40;3|1|15|1|15"
                               << "1|-2|10|5|-10|仓库A;3|-2|2|6|-12|仓库A;3|3|2|9|27|仓库B"
                               << "盘点盈亏|1|5||月末盘点|2|2" << "1|5;3|9";
        // Units found at the latest price move both rows, whose prices are
        // then the moving average; missing units leave at their carrying
        // cost, and a count of 0 takes what the row held.
        QTest::newRow("最近进价") << 1 << "仓库A|1|8|40|5;仓库A|3|0|0|6;仓库B|3|5|39|7.8"
                              << "1|8|40|5;3|5|39|7.8" << "1|-2|-10|8|40;3|1|9|1|9"
                              << "1|-2|10|5|-10|仓库A;3|-2|2|6|-12|仓库A;3|3|2|7|21|仓库B"
                              << "盘点盈亏|1|-1||月末盘点|2|2" << "1|5;3|7.8";
    }
    void stocktaking()
    {
        QFETCH(int, strategy);
        TestDatabase tdb;
        shop(tdb);
        Pickers pickers("Tt_check_ck");
        Dialogs::Script script;
        auto form = openForm("Tt_check_ck");
        QCOMPARE(form->cxlbl5->text(), QStringLiteral("库存盈亏"));
        QCOMPARE(form->cxlbl1->text(), QStringLiteral("盈亏仓库"));
        QCOMPARE(form->btn8->text(), QStringLiteral("盈亏审核(F8)"));
        QCOMPARE(form->btn11->text(), QStringLiteral("加入盈亏单"));
        // cbb3 offers five search modes. Index 1 is the exact pinyin search, and index 0 is the
        // barcode search used below.
        QCOMPARE(form->cbb3->count(), 5);
        QCOMPARE(form->cbb3->itemText(1), QStringLiteral("按[拼音码]精确查询"));

        fillHeader(*form, strategy);
        // The warehouse picker and then the handler picker opened, each with the caller mode
        // shown.
        QCOMPARE(pickers.modes, QList<int>({11, 6}));
        form->cbb3->setCurrentIndex(0);  // barcode
        form->cxtxtdt2->setText("月末盘点");

        addLine(*form, pickers, 1, "6901", "8");
        // The goods look-up ran the per-warehouse stock picker Tt_store_fb with mode 9.
        QCOMPARE(pickers.modes.last(), 9);
        // The picker lists only the header warehouse's rows of the scanned goods, although goods 3
        // also has a row in 仓库B.
        QCOMPARE(pickers.listed, QStringList({"仓库A:1"}));
        addLine(*form, pickers, 3, "6903", "");  // a blank count is a count of 0
        QCOMPARE(pickers.listed, QStringList({"仓库A:3"}));
        // Goods 3 again, counted in the other warehouse.
        pickers.warehouse = "仓库B";
        // Three backspaces from the end clear the three characters of 仓库A. Enter in the now empty
        // box opens the warehouse picker again, which hands back 仓库B.
        form->cxtxtdt1->setFocus();
        QTest::keyClick(form->cxtxtdt1, Qt::Key_End);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(form->cxtxtdt1, Qt::Key_Backspace);
        QVERIFY(form->cxtxtdt1->text().isEmpty());
        enter(form->cxtxtdt1);
        QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("仓库B"));
        addLine(*form, pickers, 3, "6903", "5");
        QCOMPARE(pickers.listed, QStringList({"仓库B:3"}));
        // No dialog so far; if one appeared, its last text becomes the failure message.
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select goodsid, goods, store, total, bz from t_check_ck"),
                 QStringLiteral("1|商品甲|仓库A|8|;3|商品丙|仓库A|0|;3|商品丙|仓库B|5|"));
        // Footer item 0 sums the counted quantities, 8 + 0 + 5 = 13.00, and item 2 counts the
        // lines.
        QCOMPARE(form->cxgrd1->footerItemText(0), QStringLiteral("13.00"));
        QCOMPARE(form->cxgrd1->footerItemText(2), QStringLiteral("记录:3"));

        // F8 in the code box approves. The scratch table and the form's dataset are emptied, while
        // the header is kept for the next document.
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select count(*) from t_check_ck"), QStringLiteral("0"));
        QCOMPARE(form->scratch()->recordCount(), 0);
        QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("仓库B"));  // the header stays

        QTEST(rowsText("select store, goodsid, total, amount, price from t_store order by store, goodsid"), "store");
        QTEST(rowsText("select goodsid, total, amount, price from t_stock order by goodsid"), "stock");
        QTEST(rowsText("select goodsid, totalyk, amountyk, total, amount from t_jxc order by goodsid"), "jxc");
        QTEST(rowsText("select goodsid, total, pdqtotal, price, amount, store from t_bill_detail order by ID"), "detail");
        // Every posted line carries the ywlx, companyid and bseqid of the single header.
        QCOMPARE(rowsText("select distinct ywlx || '|' || companyid || '|' || bseqid from t_bill_detail"),
                 rowsText("select ywlx || '|' || companyid || '|' || bseqid from t_bill_header"));
        QTEST(rowsText("select ywlx, companyid, amount, store, bz, jbrid, userid from t_bill_header"), "header");
        QTEST(rowsText("select goodsid, pjcb from t_packno order by goodsid"), "cost");
        // Partner key 1 of the document is the fixed partner, not a supplier.
        QCOMPARE(rowsText("select distinct c.companyinfo from t_bill_header h "
                          "join t_company_info c on c.companyid=h.companyid"),
                 QStringLiteral("临时往来单位"));
    }

    // The surplus from a remembered configuration to the posted document. The
    // warehouse is changed after the lines were added: every line posts to the
    // new one, where goods 1 has no row yet.
    void surplus()
    {
        TestDatabase tdb;
        shop(tdb);
        // Remembered choices: the latest-price strategy, the exact code search and the print box
        // off.
        IniFile ini = Config::ini();
        ini.writeString("CHECKRK", "JIAGECELUE", "最近进价");
        ini.writeString("CHECKRK", "CHAXUN", "按[商品代号]精确查询");
        ini.writeBool("PRINTS", "CHECKRKPRINTS", false);
        Pickers pickers("Tt_check_rk");
        Dialogs::Script script;
        auto form = openForm("Tt_check_rk");
        QCOMPARE(form->cxlbl5->text(), QStringLiteral("库存报溢"));
        QCOMPARE(form->cxlbl1->text(), QStringLiteral("报溢仓库"));
        QCOMPARE(form->btn8->text(), QStringLiteral("报溢审核(F8)"));
        QCOMPARE(form->btn11->text(), QStringLiteral("加入报溢单"));
        QCOMPARE(form->cbb2->currentText(), QStringLiteral("最近进价"));
        // Index 4 is the exact code search, read back from CHAXUN.
        QCOMPARE(form->cbb3->currentIndex(), 4);
        QVERIFY(!form->cxchckbx1->isChecked());

        fillHeader(*form, 1);
        // The surplus form opens the same two header pickers with caller modes of its own.
        QCOMPARE(pickers.modes, QList<int>({12, 7}));
        // The surplus looks goods up in the goods list Tt_goods_info rather than in per-warehouse
        // stock; the exact code "1" lists only goods 1.
        addLine(*form, pickers, 1, "1", "3");
        QCOMPARE(pickers.modes.last(), 7);
        QCOMPARE(pickers.listed, QStringList({"1"}));
        QCOMPARE(form->lbl1->text(), QString());
        // Goods 3 is added with "0", stored as 1. Footer item 0 is then 3 + 1 = 4.00, and this
        // form counts lines in item 1.
        addLine(*form, pickers, 3, "3", "0");  // a surplus of 0 is taken as 1
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select goodsid, store, total from t_check_rk"), QStringLiteral("1|仓库A|3;3|仓库A|1"));
        QCOMPARE(form->cxgrd1->footerItemText(0), QStringLiteral("4.00"));
        QCOMPARE(form->cxgrd1->footerItemText(1), QStringLiteral("记录:2"));

        // The warehouse is switched to 仓库B without the picker, after both lines were added while
        // the header said 仓库A.
        Pick::deliver({"Tt_check_rk", "cxtxtdt1", ""}, "仓库B");
        form->btn8->click();
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select count(*) from t_check_rk"), QStringLiteral("0"));
        // Goods 1: a new row in 仓库B valued S 3 at 5.
        // Goods 3: 仓库B 2 / 18 / 9 plus S 1 at 7; both prices the moving average.
        QCOMPARE(rowsText("select store, goodsid, total, amount, price from t_store order by store, goodsid"),
                 QStringLiteral("仓库A|1|10|50|5;仓库A|3|2|12|6;仓库B|1|3|15|5;仓库B|3|3|25|8.333333"));
        // t_stock adds across warehouses. Goods 1: 10 + 3 = 13 units and 50 + 15 = 65. Goods 3: 4
        // + 1 = 5 units and 30 + 7 = 37, at a price of 37 / 5 = 7.4.
        QCOMPARE(rowsText("select goodsid, total, amount, price from t_stock order by goodsid"),
                 QStringLiteral("1|13|65|5;3|5|37|7.4"));
        QCOMPARE(rowsText("select goodsid, totalby, amountby, total, amount from t_jxc order by goodsid"),
                 QStringLiteral("1|3|15|13|65;3|1|7|1|7"));
        // byqtotal is what the warehouse held before: 0 for goods 1, which had no 仓库B row, and 2
        // for goods 3.
        QCOMPARE(rowsText("select goodsid, total, byqtotal, price, amount, store, companyid from t_bill_detail order by ID"),
                 QStringLiteral("1|3|0|5|15|仓库B|1;3|1|2|7|7|仓库B|1"));
        // Header amount 15 + 7 = 22, posted to 仓库B with handler 2.
        QCOMPARE(rowsText("select ywlx, companyid, amount, store, jbrid from t_bill_header"),
                 QStringLiteral("库存报溢|1|22|仓库B|2"));
    }

    // Approving with the strategy box emptied (a missing config.ini, a
    // remembered text that is neither strategy) is refused as the look-up is:
    // nothing posts at a price of 0.
    void approvalWithoutStrategy_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("message");
        QTest::newRow("盈亏审核") << "Tt_check_ck" << "请选择一种盘点成本价格策略";
        QTest::newRow("报溢审核") << "Tt_check_rk" << "请选择一种报溢成本价格策略";
    }
    void approvalWithoutStrategy()
    {
        QFETCH(QString, form);
        QFETCH(QString, message);
        TestDatabase tdb;
        shop(tdb);
        Pickers pickers(form);
        Dialogs::Script script;
        auto f = openForm(form);
        fillHeader(*f, 0);
        f->cbb3->setCurrentIndex(4);
        addLine(*f, pickers, 1, "1", "3");
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        const QString stock = rowsText("select store, goodsid, total, amount, price from t_store order by store, goodsid");
        // Index −1 empties the strategy box after the line was added, as a missing or unknown
        // remembered strategy does on opening (see rememberedChoices).
        f->cbb2->setCurrentIndex(-1);
        f->btn8->click();
        QCOMPARE(script.texts(), QStringList({message}));
        // The refusal puts focus on the strategy box and writes nothing: stock, headers and the
        // scratch line stay as they were.
        QCOMPARE(focusName(f.get()), QStringLiteral("cbb2"));
        QCOMPARE(rowsText("select store, goodsid, total, amount, price from t_store order by store, goodsid"), stock);
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));
        QCOMPARE(rowsText("select count(*) from " + scratchTable(form)), QStringLiteral("1"));
    }

    // The look-up needs the warehouse and the strategy first; Enter in an
    // empty strategy box says so too. No picker opens.
    void lookupRefusals_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<int>("strategy");
        QTest::addColumn<bool>("byEnterInStrategy");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("ck no warehouse") << "Tt_check_ck" << "" << 0 << false << "请选择盘点仓库" << "cxtxtdt1";
        QTest::newRow("ck no strategy") << "Tt_check_ck" << "仓库A" << -1 << false << "请选择一种盘点成本价格策略" << "cbb2";
        QTest::newRow("ck Enter, no strategy") << "Tt_check_ck" << "仓库A" << -1 << true << "请选择一种盈亏成本价格策略" << "cbb2";
        QTest::newRow("rk no warehouse") << "Tt_check_rk" << "" << 0 << false << "请选择报溢仓库" << "cxtxtdt1";
        QTest::newRow("rk no strategy") << "Tt_check_rk" << "仓库A" << -1 << false << "请选择一种报溢成本价格策略" << "cbb2";
        QTest::newRow("rk Enter, no strategy") << "Tt_check_rk" << "仓库A" << -1 << true << "请选择一种报溢成本价格策略" << "cbb2";
    }
    void lookupRefusals()
    {
        QFETCH(QString, form);
        QFETCH(QString, warehouse);
        QFETCH(int, strategy);
        QFETCH(bool, byEnterInStrategy);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase tdb;
        shop(tdb);
        Pickers pickers(form);
        Dialogs::Script script;
        auto f = openForm(form);
        // Rows with an empty warehouse deliver an empty text, leaving the box empty.
        Pick::deliver({form, "cxtxtdt1", ""}, warehouse);
        f->cbb2->setCurrentIndex(strategy);
        f->cbb3->setCurrentIndex(4);
        // The strategy check is reached in two ways: Enter in the strategy box, or a code look-up
        // from cxtxtdt4.
        if (byEnterInStrategy) {
            f->cbb2->setFocus();
            enter(f->cbb2);
        } else {
            f->cxtxtdt4->setFocus();
            QTest::keyClicks(f->cxtxtdt4, "1");
            enter(f->cxtxtdt4);
        }
        QCOMPARE(script.texts(), QStringList({message}));
        QCOMPARE(focusName(f.get()), focus);
        // The refusal comes before any picker opens.
        QVERIFY(pickers.opened.isEmpty());
    }

    // The approval's checks, each before anything is written; a document
    // without lines does nothing. Lines left from an earlier opening are
    // shown when the form opens.
    void approvalRefusals_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("lineStore");   // empty: no lines
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("ck no lines") << "Tt_check_ck" << "" << "" << "" << "" << "cxtxtdt4";
        QTest::newRow("ck no handler") << "Tt_check_ck" << "仓库A" << "仓库A" << "" << "请选择有效【经办人】" << "cxtxtdt3";
        QTest::newRow("ck unknown handler") << "Tt_check_ck" << "仓库A" << "仓库A" << "李四"
                                            << "不存在该经办人，请重新选择有效【经办人】" << "cxtxtdt3";
        // A line whose warehouse is gone falls back to the header's, which must exist.
        QTest::newRow("ck no warehouse to post to") << "Tt_check_ck" << "仓库X" << "" << "张三"
                                                    << "请选择有效【盈亏仓库】" << "cxtxtdt1";
        QTest::newRow("rk no lines") << "Tt_check_rk" << "" << "" << "" << "" << "cxtxtdt4";
        QTest::newRow("rk no warehouse") << "Tt_check_rk" << "仓库A" << "" << "张三" << "请选择有效【报溢仓库】" << "cxtxtdt1";
        QTest::newRow("rk unknown warehouse") << "Tt_check_rk" << "仓库A" << "仓库X" << "张三" << "请选择有效【报溢仓库】"
                                              << "cxtxtdt1";
        QTest::newRow("rk no handler") << "Tt_check_rk" << "仓库A" << "仓库A" << "" << "请选择有效【经办人】" << "cxtxtdt3";
        QTest::newRow("rk unknown handler") << "Tt_check_rk" << "仓库A" << "仓库A" << "李四" << "请选择有效【经办人】"
                                            << "cxtxtdt3";
    }
    void approvalRefusals()
    {
        QFETCH(QString, form);
        QFETCH(QString, lineStore);
        QFETCH(QString, warehouse);
        QFETCH(QString, handler);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase tdb;
        shop(tdb);
        const QString table = scratchTable(form);
        // A line left from an earlier opening; WorkstationLines::params adds the :workstation
        // value next to :s.
        if (!lineStore.isEmpty())
            Sql::exec(QStringLiteral("insert into %1 (goodsid, goods, store, total, bz, workstation) "
                                     "values (1, '商品甲', :s, 7, '', :workstation)")
                          .arg(table),
                      WorkstationLines::params({{"s", lineStore}}));
        Dialogs::Script script;
        auto f = openForm(form);
        // The form loads the leftover line as it opens.
        QCOMPARE(f->scratch()->recordCount(), lineStore.isEmpty() ? 0 : 1);
        Pick::deliver({form, "cxtxtdt1", ""}, warehouse);
        Pick::deliver({form, "cxtxtdt3", ""}, handler);
        f->cbb2->setCurrentIndex(0);
        f->cxtxtdt4->setFocus();
        // Strategy 0 is set, so only the line, warehouse or handler checks can stop the approval.
        QTest::keyClick(f->cxtxtdt4, Qt::Key_F8);
        QCOMPARE(script.texts(), message.isEmpty() ? QStringList() : QStringList({message}));
        QCOMPARE(focusName(f.get()), focus);
        // Nothing is written: the line stays, no header exists, and goods 1 keeps its 10 units in
        // 仓库A.
        QCOMPARE(rowsText("select count(*) from " + table), lineStore.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));
        QCOMPARE(rowsText("select total from t_store where store='仓库A' and goodsid=1"), QStringLiteral("10"));
    }

    // Adding a line: what a blank or zero quantity means, which warehouse the
    // line keeps when the header changes between pick and add (the stocktaking
    // the picked stock row's, the surplus the header's), and the refusals when
    // nothing was picked or the picked goods is gone.
    void addingLines_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<bool>("goodsGone");
        QTest::addColumn<bool>("warehouseChanged");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("message");
        // For the stocktaking, a blank count and 0 both store a count of 0.
        QTest::newRow("ck blank") << "Tt_check_ck" << true << false << false << "" << "1|0|仓库A" << "";
        QTest::newRow("ck 0") << "Tt_check_ck" << true << false << false << "0" << "1|0|仓库A" << "";
        QTest::newRow("ck 2.5") << "Tt_check_ck" << true << false << false << "2.5" << "1|2.5|仓库A" << "";
        // Quantities are kept to six decimals: 1.23456789 is stored as 1.234568.
        QTest::newRow("ck rounded") << "Tt_check_ck" << true << false << false << "1.23456789" << "1|1.234568|仓库A" << "";
        QTest::newRow("ck warehouse changed") << "Tt_check_ck" << true << false << true << "4" << "1|4|仓库A" << "";
        QTest::newRow("ck nothing picked") << "Tt_check_ck" << false << false << false << "3" << "" << "请重新选择商品信息！";
        QTest::newRow("ck goods gone") << "Tt_check_ck" << true << true << false << "3" << "" << "请检查商品信息后重新录入！";
        // For the surplus, a blank quantity and 0 both store a surplus of 1.
        QTest::newRow("rk blank") << "Tt_check_rk" << true << false << false << "" << "1|1|仓库A" << "";
        QTest::newRow("rk 0") << "Tt_check_rk" << true << false << false << "0" << "1|1|仓库A" << "";
        QTest::newRow("rk 2.5") << "Tt_check_rk" << true << false << false << "2.5" << "1|2.5|仓库A" << "";
        QTest::newRow("rk warehouse changed") << "Tt_check_rk" << true << false << true << "4" << "1|4|仓库B" << "";
        QTest::newRow("rk nothing picked") << "Tt_check_rk" << false << false << false << "3" << "" << "请重新选择商品信息！";
        QTest::newRow("rk goods gone") << "Tt_check_rk" << true << true << false << "3" << "" << "请检查商品信息后重新录入！";
    }
    void addingLines()
    {
        QFETCH(QString, form);
        QFETCH(bool, pick);
        QFETCH(bool, goodsGone);
        QFETCH(bool, warehouseChanged);
        QFETCH(QString, typed);
        QFETCH(QString, rows);
        QFETCH(QString, message);
        TestDatabase tdb;
        shop(tdb);
        Pickers pickers(form);
        Dialogs::Script script;
        auto f = openForm(form);
        Pick::deliver({form, "cxtxtdt1", ""}, "仓库A");
        f->cbb2->setCurrentIndex(0);
        f->cbb3->setCurrentIndex(4);
        // Code 1 in exact code mode picks goods 1, which lbl2 then shows.
        if (pick) {
            f->cxtxtdt4->setFocus();
            QTest::keyClicks(f->cxtxtdt4, "1");
            enter(f->cxtxtdt4);
            QCOMPARE(f->lbl2->text(), QStringLiteral("1"));
        }
        // Deleted after the pick, so the add finds the picked goods gone and refuses.
        if (goodsGone)
            Sql::exec("delete from t_goods_info where goodsid=1");
        if (warehouseChanged)
            Pick::deliver({form, "cxtxtdt1", ""}, "仓库B");
        f->cxclcdt1->setFocus();
        QTest::keyClicks(f->cxclcdt1, typed);
        // btn11 is clicked directly rather than reached by Enter. Focus returns to cxtxtdt4
        // whether or not the line was added.
        f->btn11->click();
        QCOMPARE(script.texts(), message.isEmpty() ? QStringList() : QStringList({message}));
        QCOMPARE(rowsText("select goodsid, total, store from " + scratchTable(form)), rows);
        QCOMPARE(focusName(f.get()), QStringLiteral("cxtxtdt4"));
    }

    // Strategy, search mode and print box are remembered in config.ini; a
    // strategy text that is neither strategy shows as none. Without
    // config.ini the combos start empty and the box unticked.
    void rememberedChoices_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("printKey");
        QTest::newRow("stocktaking") << "Tt_check_ck" << "CHECKCK" << "CHECKCKPRINTS";
        QTest::newRow("surplus") << "Tt_check_rk" << "CHECKRK" << "CHECKRKPRINTS";
    }
    void rememberedChoices()
    {
        QFETCH(QString, form);
        QFETCH(QString, section);
        QFETCH(QString, printKey);
        TestDatabase tdb;
        shop(tdb);
        {
            auto f = openForm(form);
            QCOMPARE(f->cbb2->currentIndex(), -1);
            QCOMPARE(f->cbb3->currentIndex(), -1);
            QVERIFY(!f->cxchckbx1->isChecked());
            // Opening the form and reading its choices creates no config.ini.
            QVERIFY(!Config::exists());

            f->cxtxtdt4->setFocus();
            QTest::keyClicks(f->cxtxtdt4, "abc");
            // Switching the search mode keeps both the typed text and the focus.
            f->cbb3->setCurrentIndex(2);
            QCOMPARE(f->cxtxtdt4->text(), QStringLiteral("abc"));  // kept for the new mode
            QCOMPARE(focusName(f.get()), QStringLiteral("cxtxtdt4"));
            f->cbb2->setFocus();
            f->cbb2->setCurrentIndex(0);
            // The strategy is chosen from the list, not typed.
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("最"));
            // A typed character does not select the strategy that starts with it; the index stays
            // 0.
            QApplication::sendEvent(f->cbb2, &typed);
            QCOMPARE(f->cbb2->currentIndex(), 0);
            f->cbb2->setCurrentIndex(1);
            f->cxchckbx1->setChecked(true);
            QCOMPARE(focusName(f.get()), QStringLiteral("cbb2"));  // the print box moves no focus
        }
        // The choices are written when the form is destroyed at the end of the scope: the strategy
        // and the search mode as item texts, the print box as "1".
        IniFile ini = Config::ini();
        QCOMPARE(ini.readString(section, "JIAGECELUE"), QStringLiteral("最近进价"));
        QCOMPARE(ini.readString(section, "CHAXUN"), QStringLiteral("按[商品名称]精确查询"));
        QCOMPARE(ini.readString("PRINTS", printKey), QStringLiteral("1"));
        {
            auto f = openForm(form);
            QCOMPARE(f->cbb2->currentText(), QStringLiteral("最近进价"));
            QCOMPARE(f->cbb3->currentText(), QStringLiteral("按[商品名称]精确查询"));
            QVERIFY(f->cxchckbx1->isChecked());
        }
        // 会员价 is neither strategy and shows as index −1. An empty CHAXUN instead falls back to the
        // first search mode, index 0.
        ini.writeString(section, "JIAGECELUE", "会员价");
        ini.writeString(section, "CHAXUN", "");
        auto f = openForm(form);
        QCOMPARE(f->cbb2->currentIndex(), -1);
        QCOMPARE(f->cbb3->currentIndex(), 0);
    }

    // F10 deletes the current line after asking, F11 voids the document; No
    // changes nothing.
    void deleteAndVoid_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("voidQuestion");
        QTest::newRow("stocktaking") << "Tt_check_ck" << "确定作废本次盈亏单据吗？";
        QTest::newRow("surplus") << "Tt_check_rk" << "确定作废本次报溢单据吗？";
    }
    void deleteAndVoid()
    {
        QFETCH(QString, form);
        QFETCH(QString, voidQuestion);
        TestDatabase tdb;
        shop(tdb);
        const QString table = scratchTable(form);
        // Three leftover lines for this workstation. Row 1, made current below, is 商品丙.
        Sql::exec(QStringLiteral("insert into %1 (goodsid, goods, store, total, bz, workstation) values "
                                 "(1, '商品甲', '仓库A', 7, '', :workstation), (3, '商品丙', '仓库A', 2, '', :workstation), "
                                 "(2, '商品乙', '仓库A', 1, '', :workstation)")
                      .arg(table),
                  WorkstationLines::params());
        Dialogs::Script script;
        auto f = openForm(form);
        f->scratch()->moveTo(1);
        // F10 is pressed first with No and then with Yes. Both presses ask the same question
        // naming the current line's goods, and only the second deletes.
        script.answer(Dialogs::Answer::No);
        QTest::keyClick(f->cxtxtdt4, Qt::Key_F10);
        script.answer(Dialogs::Answer::Yes);
        QTest::keyClick(f->cxtxtdt4, Qt::Key_F10);
        QCOMPARE(script.texts(), QStringList({"确定删除商品丙吗？", "确定删除商品丙吗？"}));
        QCOMPARE(script.lastCaption(), QStringLiteral("小提示"));
        // Goods 1 and 2 remain.
        QCOMPARE(rowsText("select goodsid from " + table), QStringLiteral("1;2"));

        // Voiding: F11 with No keeps both lines; with Yes it empties the scratch table and the
        // form's dataset.
        script.shown.clear();
        script.answer(Dialogs::Answer::No);
        QTest::keyClick(f->cxtxtdt4, Qt::Key_F11);
        QCOMPARE(rowsText("select count(*) from " + table), QStringLiteral("2"));
        script.answer(Dialogs::Answer::Yes);
        QTest::keyClick(f->cxtxtdt4, Qt::Key_F11);
        QCOMPARE(script.texts(), QStringList({voidQuestion, voidQuestion}));
        QCOMPARE(rowsText("select count(*) from " + table), QStringLiteral("0"));
        QCOMPARE(f->scratch()->recordCount(), 0);
    }

    // F9 opens the line editor in the form's mode on the current line; the
    // approval prints the voucher over the document's lines when the print
    // box is ticked.
    void lineEditorAndVoucher_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("printKey");
        QTest::addColumn<QString>("voucher");
        QTest::addColumn<QString>("lines");   // goodsid|total of the posted lines
        // Voucher lines: the stocktaking posts 9 counted against 10 on hand, a line of −1, and the
        // surplus posts the 9 edited units.
        QTest::newRow("stocktaking") << "Tt_check_ck" << 6 << "CHECKCKPRINTS" << "库存盈亏" << "1|-1";
        QTest::newRow("surplus") << "Tt_check_rk" << 5 << "CHECKRKPRINTS" << "库存报溢" << "1|9";
    }
    void lineEditorAndVoucher()
    {
        QFETCH(QString, form);
        QFETCH(int, mode);
        QFETCH(QString, printKey);
        QFETCH(QString, voucher);
        QFETCH(QString, lines);
        TestDatabase tdb;
        shop(tdb);
        const QString table = scratchTable(form);
        // One leftover line of 7 units of goods 1 in 仓库A.
        Sql::exec(QStringLiteral("insert into %1 (goodsid, goods, store, total, bz, workstation) "
                                 "values (1, '商品甲', '仓库A', 7, '', :workstation)")
                      .arg(table),
                  WorkstationLines::params());
        // The print box is ticked through config, so approval prints through the presenter.
        Config::ini().writeBool("PRINTS", printKey, true);
        VoucherSeen presenter;
        PrintTemplates::setPresenter(&presenter);
        int openedMode = -1;
        // Only the line editor Tt_xg is handled: its mode is recorded, the quantity is set to 9
        // and confirmed, and the editor closes. Other dialogs return without being shown.
        FormRegistry::setModalRunner([&](QDialog *d) {
            if (QString(d->metaObject()->className()) != "Tt_xg")
                return;
            openedMode = xgmode;
            auto *xg = static_cast<Tt_xg *>(d);
            xg->show();
            xg->cxclcdt7->setText("9");
            xg->btn1Click();
            xg->close();
        });
        Dialogs::Script script;
        auto f = openForm(form);
        QVERIFY(f->cxchckbx1->isChecked());
        QTest::keyClick(f->cxtxtdt4, Qt::Key_F9);
        QCOMPARE(openedMode, mode);
        QCOMPARE(script.texts(), QStringList({"修改成功！"}));
        // The edit reached the scratch table, and the footer now sums 9.00.
        QCOMPARE(rowsText("select total from " + table), QStringLiteral("9"));
        QCOMPARE(f->cxgrd1->footerItemText(0), QStringLiteral("9.00"));

        script.shown.clear();
        Pick::deliver({form, "cxtxtdt1", ""}, "仓库A");
        Pick::deliver({form, "cxtxtdt3", ""}, "张三");
        f->cbb2->setCurrentIndex(0);
        // Approval with warehouse, handler and strategy 0 set; the ticked box sends the voucher to
        // the presenter.
        QTest::keyClick(f->cxtxtdt4, Qt::Key_F8);
        // Both are reset before any check can return early, since the presenter and the lambda's
        // captures are locals of this test.
        PrintTemplates::setPresenter(nullptr);
        FormRegistry::setModalRunner(nullptr);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(presenter.names, QStringList({voucher}));
        QCOMPARE(presenter.lines, lines);
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestStockCount)
#include "tst_stockcount.moc"
