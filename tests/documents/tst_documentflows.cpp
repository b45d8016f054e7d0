/*
 * Runs each document form into the real forms it opens and checks the database afterwards. shop()
 * loads the posting fixture and starts a session as operator 2, and post() writes finished
 * documents straight through PostDocument so a test can start from posted receipts or orders. The
 * ModalOperator keeps a step per dialog class name that runs when that dialog opens, and its
 * opened list records which dialogs opened, in order. Dialogs::Script captures every message box
 * and supplies scripted answers. cleanup() clears the modal runner and the session, so no test
 * depends on the one before.
 */
#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "operatorrights.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/f_bill_zk.h"
#include "documents/f_buy_rk.h"
#include "documents/f_sale_ck.h"
#include "documents/f_store_info.h"
#include "documents/f_xg.h"
#include "documents/documentforms.h"
#include "documents/posting.h"
#include "masterdata/f_goods_info.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "postingfixture.h"
#include "reports/f_bill_detail.h"
#include "reports/f_buy_detail.h"
#include "modaloperator.h"
#include "formdriving.h"
#include "testdatabase.h"

#include <functional>
#include <memory>

// The document forms driven into the real forms they open (pickers, the
// register, the line query, the line editor), as the operator goes from one
// to the other; the outcome is read back from the database.

namespace {

void shop(const TestDatabase &tdb)
{
    loadPostingFixture();
    Session::start(2, "张三", tdb.path(), QString());
}

// Posts the lines "goodsid|store|price|quantity" as a document of the kind
// handled by 张三, dated that many days back; the document number.
qint64 post(const QString &ywlx, const QString &partner, const QString &warehouse, const QStringList &lines,
            int daysBack = 0)
{
    // An unknown kind or a failed posting stops the whole run with qFatal, since every later check
    // would rest on the missing document.
    const PostingKind *kind = postingKind(ywlx);
    if (!kind)
        qFatal("no posting kind %s", qPrintable(ywlx));
    // Orders pass lines with an empty store field, e.g. "1||9|2".
    for (const QString &line : lines)
        addScratchLine(kind->scratch, line);
    PostingHeader h;
    h.partner = partner;
    h.warehouse = warehouse;
    h.handler = QStringLiteral("张三");
    h.operatorId = 2;
    // daysBack moves only the business date, which lets a test place a document outside the
    // register's default range.
    h.businessDate = QDate::currentDate().addDays(-daysBack);
    const PostingResult r = PostDocument(*kind, h);
    if (!r.posted())
        qFatal("posting %s failed: %s %s", qPrintable(ywlx), qPrintable(r.message), qPrintable(r.error));
    return r.bseqid;
}

void retype(QLineEdit *box, const QString &text)
{
    // Select-all, Delete and typed keys go through the box's key handling, unlike setText.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// The rows of a query as "field|field..." over the named fields, in its order.
QStringList rowsOf(const Dataset *d, const QStringList &fields)
{
    QStringList out;
    // A missing or inactive dataset yields an empty list, not a crash.
    if (!d || !d->isActive())
        return out;
    for (int r = 0; r < d->recordCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields) {
            const QVariant v = d->valueAt(r, d->fieldIndex(f));
            // Doubles print with 12 significant digits, so binary noise drops out: 0.1 + 0.2
            // prints as 0.3.
            cells << (v.userType() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 12) : v.toString());
        }
        out << cells.join('|');
    }
    return out;
}

// Returns the first dataset row whose field equals value, or -1. Some callers pass the result
// straight to moveTo, so they rely on the row existing.
int rowOf(const Dataset *d, const QString &field, const QVariant &value)
{
    for (int r = 0; r < d->recordCount(); ++r)
        if (d->valueAt(r, d->fieldIndex(field)) == value)
            return r;
    return -1;
}

// Makes the listed document current, as a click on its row does.
bool selectDocument(Tt_store_info &form, qint64 bseqid)
{
    const int row = rowOf(t_dm->billheader, "bseqid", bseqid);
    if (row < 0)
        return false;
    // The row is made current on the dataset itself. The function then reports whether the
    // register's grid followed with a current view row.
    t_dm->billheader->moveTo(row);
    return form.cxgrd1->currentViewRow() >= 0;
}

using Operator = ModalOperator;

} // namespace

class TestDocumentFlows : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // A step map left over from a failed test would otherwise intercept the next test's
        // dialogs.
        FormRegistry::setModalRunner(nullptr);
        Session::clear();
    }

    // The price adjustment picks a line of a posted receipt in the purchase
    // lines, which fills the goods, the warehouse and the quantity; the
    // operator types the difference, adds the line and approves.
    void priceAdjustmentFromAPostedReceiptLine()
    {
        TestDatabase tdb;
        shop(tdb);
        // 2 × 商品丙 into 仓库B at 9, 4 × 商品甲 into 仓库A at 6.
        const qint64 receipt = post("购进入库", "供应商甲", "仓库A", {"3|仓库B|9|2", "1|仓库A|6|4"});
        // The fixture's two units at 9 plus the two received give 4 units worth 36.
        QCOMPARE(rowsText("select total, amount from t_store where store='仓库B' and goodsid=3"), QStringLiteral("4|36"));

        Dialogs::Script script;
        Operator op;
        QStringList listed;
        int mode = 0;
        op.steps["Tt_buy_detail"] = [&](QDialog *d) {
            auto *picker = static_cast<Tt_buy_detail *>(d);
            mode = buydetailmode;
            QVERIFY(picker->btn1->isVisible());
            // Every line shown is captured before the pick, so the test can check that both
            // receipt lines were listed.
            Dataset *lines = picker->dataset();
            listed = rowsOf(lines, {"bseqid", "goodsid", "store", "total", "price"});
            const int row = rowOf(lines, "goodsid", 3);
            QVERIFY(row >= 0);
            // The model row is turned into the grid's view row before it is made current, since
            // the two can differ.
            picker->grid()->setCurrentViewRow(picker->grid()->viewRow(row));
            picker->btn1->click();
            QVERIFY(!picker->isVisible());
        };

        Tt_bill_zk form;
        activateWindow(&form);
        form.cxtxtdt1->setText("供应商甲");
        form.cxtxtdt3->setText("张三");
        // By goods name: both receipt lines are listed.
        form.cbb3->setCurrentIndex(2);
        form.cxtxtdt4->setFocus();
        // The whole text arrives in one key event, which the line edit inserts as typed input.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "商品");
        QApplication::sendEvent(form.cxtxtdt4, &typed);
        QVERIFY(form.btn4->isEnabled());
        form.btn4->click();

        QCOMPARE(op.opened, QStringList{"Tt_buy_detail"});
        // The picker recorded caller mode 8.
        QCOMPARE(mode, 8);
        listed.sort();
        QCOMPARE(listed, QStringList({QString("%1|1|仓库A|4|6").arg(receipt), QString("%1|3|仓库B|2|9").arg(receipt)}));
        QCOMPARE(form.lbl2->text(), QStringLiteral("3"));
        QCOMPARE(form.lbl3->text(), QStringLiteral("仓库B"));
        QVERIFY(form.lbl4->isVisible());
        QCOMPARE(form.lbl4->text(), QStringLiteral("正在调整仓库[仓库B]的商品：商品丙..."));
        // The quantity comes from the picked receipt line, 2.00, and focus moves on to the
        // difference.
        QCOMPARE(form.cxclcdt1->text(), QStringLiteral("2.00"));
        QCOMPARE(focusName(&form), QStringLiteral("cxclcdt2"));

        // 1.5 dearer on the two units received.
        QTest::keyClicks(form.cxclcdt2, "1.5");
        enter(form.cxclcdt2);
        QCOMPARE(focusName(&form), QStringLiteral("btn11"));
        enter(form.btn11);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        // 2 units × 1.5 = 3.
        QCOMPARE(rowsText("select goodsid, store, total, price, amount from t_buy_tj"), QStringLiteral("3|仓库B|2|1.5|3"));
        QCOMPARE(form.cxclcdt3->text(), QStringLiteral("3.00"));
        QVERIFY(form.lbl2->text().isEmpty());

        QTest::keyClick(form.cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select count(*) from t_buy_tj"), QStringLiteral("0"));
        QCOMPARE(rowsText(QString("select ywlx, companyid, amount, yjs, wjs from t_bill_header where bseqid<>%1")
                              .arg(receipt)),
                 QStringLiteral("购进调价|2|3|3|0"));
        QCOMPARE(rowsText(QString("select ywlx, goodsid, store, total, price, amount from t_bill_detail where bseqid<>%1")
                              .arg(receipt)),
                 QStringLiteral("购进调价|3|仓库B|2|1.5|3"));
        // Only the value of 商品丙 in 仓库B moves; the quantities stay.
        QCOMPARE(rowsText("select store, goodsid, total, amount, price from t_store order by store, goodsid"),
                 QStringLiteral("仓库A|1|14|74|5.285714;仓库A|3|2|12|6;仓库B|3|4|39|9.75"));
        QCOMPARE(rowsText("select goodsid, total, amount, price from t_stock order by goodsid"),
                 QStringLiteral("1|14|74|5.285714;3|6|51|8.5"));
        // The receipt stays as it was.
        QCOMPARE(rowsText(QString("select goodsid, total, price from t_bill_detail where bseqid=%1 order by goodsid")
                              .arg(receipt)),
                 QStringLiteral("1|4|6;3|2|9"));
    }

    // The delivery imports a posted sales order of its customer through the
    // register, shows the lines and their amount; a line changed in the line
    // editor; the lines post from the header's warehouse.
    void salesDeliveryImportsAPostedOrder()
    {
        TestDatabase tdb;
        shop(tdb);
        const qint64 order = post("销售订单", "客户乙", "", {"1||9|2", "3||5|1"});
        // An order of another partner, which the register must not list for 客户乙.
        const qint64 otherCustomer = post("销售订单", "供应商甲", "", {"2||4|1"});
        QVERIFY(order != otherCustomer);

        Dialogs::Script script;
        // Yes answers the import question asked after btn3.
        script.answer(Dialogs::Answer::Yes);
        Operator op;
        QList<qint64> listed;
        int mode = 0;
        QString button;
        op.steps["Tt_store_info"] = [&](QDialog *d) {
            auto *reg = static_cast<Tt_store_info *>(d);
            mode = storeinfomode;
            // The caption is read only when the button is visible, so an empty string means it was
            // hidden.
            button = reg->btn3->isVisible() ? reg->btn3->text() : QString();
            for (const QString &id : rowsOf(t_dm->billheader, {"bseqid"}))
                listed << id.toLongLong();
            QVERIFY(selectDocument(*reg, order));
            reg->btn3->click();
        };

        Tt_sale_ck form;
        activateWindow(&form);
        // Fills the header boxes as their pickers do; each call must find the open Tt_sale_ck.
        QVERIFY(Pick::deliver({"Tt_sale_ck", "cxtxtdt1", ""}, "客户乙"));
        QVERIFY(Pick::deliver({"Tt_sale_ck", "cxtxtdt3", ""}, "张三"));
        QVERIFY(Pick::deliver({"Tt_sale_ck", "cbb1", ""}, "仓库A"));
        QVERIFY(form.btn18->isEnabled());
        form.btn18->click();

        QCOMPARE(op.opened, QStringList{"Tt_store_info"});
        // The register recorded caller mode 12.
        QCOMPARE(mode, 12);
        QCOMPARE(button, QStringLiteral("订单出库"));
        QCOMPARE(listed, QList<qint64>{order});
        QCOMPARE(script.texts(), QStringList({QString("确定把[销售订单]:[%1]加入出库单吗？").arg(order), "订单导入成功！"}));
        // Imported lines carry a null store, shown as an empty last field: 2 × 9 = 18 and 1 × 5 =
        // 5, totalling 23.
        QCOMPARE(rowsText("select goodsid, goods, total, price, amount, ifnull(store, '') from t_sale_ck order by ID"),
                 QStringLiteral("1|商品甲|2|9|18|;3|商品丙|1|5|5|"));
        QCOMPARE(rowsOf(form.scratch(), {"goodsid", "amount"}), QStringList({"1|18", "3|5"}));
        QCOMPARE(form.cxclcdt3->text(), QStringLiteral("23.00"));

        // One more 商品甲 in the line editor: the imported line keeps having
        // no warehouse of its own.
        QString editorStore = "?";
        op.steps["Tt_xg"] = [&](QDialog *d) {
            auto *editor = static_cast<Tt_xg *>(d);
            editorStore = editor->cxtxtdt10->text();
            // The quantity goes to 3, so the line is 3 × 9 = 27 and the total 27 + 5 = 32.
            retype(editor->cxclcdt7, "3");
            editor->btn1->click();
            editor->btn2->click();
        };
        // The F9 editor opens on the current scratch row, so the 商品甲 line is made current first.
        form.scratch()->moveTo(rowOf(form.scratch(), "goodsid", 1));
        QTest::keyClick(form.cxtxtdt4, Qt::Key_F9);
        QCOMPARE(op.opened, QStringList({"Tt_store_info", "Tt_xg"}));
        QCOMPARE(editorStore, QString());
        QCOMPARE(rowsText("select goodsid, total, amount, ifnull(store, '') from t_sale_ck order by ID"),
                 QStringLiteral("1|3|27|;3|1|5|"));
        QCOMPARE(form.cxclcdt3->text(), QStringLiteral("32.00"));

        // Approved with the whole amount received in cash: the lines leave
        // from the header's warehouse.
        script.shown.clear();
        QTest::keyClick(form.cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QVERIFY(form.scratch()->isEmpty());
        QCOMPARE(rowsText("select count(*) from t_sale_ck"), QStringLiteral("0"));
        QCOMPARE(rowsText("select ywlx, companyid, amount, yjs, wjs from t_bill_header where ywlx='销售出库'"),
                 QStringLiteral("销售出库|3|32|32|0"));
        // The cost column reads 15 for three units of 商品甲 (5 each) and 6 for the one 商品丙.
        QCOMPARE(rowsText("select goodsid, store, total, price, amount, cb from t_bill_detail where ywlx='销售出库' "
                          "order by goodsid"),
                 QStringLiteral("1|仓库A|3|9|27|15;3|仓库A|1|5|5|6"));
        // Both lines leave 仓库A, the header's warehouse, although the scratch lines have no store.
        QCOMPARE(rowsText("select store, goodsid, total, amount from t_store order by store, goodsid"),
                 QStringLiteral("仓库A|1|7|35;仓库A|3|1|6;仓库B|3|2|18"));
        // Company 3 is the delivery's companyid in the header above; the 32 is booked as both due
        // and settled, with nothing open.
        QCOMPARE(rowsText("select amountys, ysyjs, yswjs from t_company_info where companyid=3"),
                 QStringLiteral("32|32|0"));
        // The orders stay as they were.
        QCOMPARE(rowsText(QString("select count(*) from t_bill_detail where bseqid in (%1, %2)").arg(order).arg(otherCustomer)),
                 QStringLiteral("3"));
    }

    // A double-click on a document of the register opens the document-line
    // query on that document's lines, once the operator has the right; the
    // query shows the register's range.
    void registerDrillsDownIntoTheLines_data()
    {
        QTest::addColumn<QString>("ywlx");
        QTest::addColumn<QStringList>("lines");   // goodsid|store|quantity of the picked document
        QTest::newRow("receipt") << "购进入库" << QStringList{"1|仓库A|4", "3|仓库B|2"};
        QTest::newRow("delivery") << "销售出库" << QStringList{"1|仓库A|1"};
        QTest::newRow("sales order") << "销售订单" << QStringList{"1||2", "2||1", "3||1"};
        // Listed after the operator widens the register's range to it.
        QTest::newRow("return of ten days ago") << "购进退货" << QStringList{"1|仓库A|-2"};
    }
    void registerDrillsDownIntoTheLines()
    {
        QFETCH(QString, ywlx);
        QFETCH(QStringList, lines);
        TestDatabase tdb;
        shop(tdb);
        QMap<QString, qint64> ids;
        ids["购进入库"] = post("购进入库", "供应商甲", "仓库A", {"1|仓库A|6|4", "3|仓库B|9|2"});
        ids["销售出库"] = post("销售出库", "客户乙", "仓库A", {"1|仓库A|8|1"});
        ids["销售订单"] = post("销售订单", "客户乙", "", {"1||9|2", "2||3|1", "3||5|1"});
        // Ten days back, outside the register's default range of today.
        ids["购进退货"] = post("购进退货", "供应商甲", "仓库A", {"1|仓库A|5|2"}, 10);

        Dialogs::Script script;
        Operator op;
        int mode = 0;
        QStringList shown;
        QDate from, to;
        op.steps["Tt_bill_detail"] = [&](QDialog *d) {
            auto *query = static_cast<Tt_bill_detail *>(d);
            mode = billdetailmode;
            from = query->dtp1->date();
            to = query->dtp2->date();
            shown = rowsOf(query->dataset(), {"bseqid", "goodsid", "store", "total"});
            shown.sort();
        };

        // Set before the register is built.
        storeinfomode = 1;
        Tt_store_info reg;
        activateWindow(&reg);
        const QDate today = QDate::currentDate();
        const bool old = ywlx == "购进退货";
        // Only the old return is missing from the register as it opens.
        QCOMPARE(rowOf(t_dm->billheader, "bseqid", ids.value(ywlx)) >= 0, !old);
        if (old) {
            reg.dtp1->setDate(today.addDays(-10));
            reg.cbb2->setCurrentIndex(1);   // 流水号, empty: every document of the range
            // Refreshes the register with the widened range.
            reg.btn8->click();
        }
        QVERIFY(selectDocument(reg, ids.value(ywlx)));
        // Without the 单据明细 right the query does not open and a message names the right.
        doubleClickCurrentRow(reg.cxgrd1);
        QVERIFY(op.opened.isEmpty());
        QCOMPARE(script.lastText(), QStringLiteral("您没有[单据明细]权限，请联系系统管理赋予权限"));

        grant(2, "单据明细");
        doubleClickCurrentRow(reg.cxgrd1);
        QCOMPARE(op.opened, QStringList{"Tt_bill_detail"});
        QCOMPARE(mode, 2);
        // The query opens with the register's range: from ten days back for the old return, today
        // otherwise.
        QCOMPARE(from, old ? today.addDays(-10) : today);
        QCOMPARE(to, today);
        QStringList expected;
        for (const QString &l : lines)
            expected << QString::number(ids.value(ywlx)) + "|" + l;
        QCOMPARE(shown, expected);
    }

    // F9 on a receipt line opens the line editor on it; the changed
    // quantity and price are in the line, the grid and the settled amount,
    // and the receipt posts them.
    void receiptLineChangedInTheLineEditor()
    {
        TestDatabase tdb;
        shop(tdb);
        // Two lines: 2 × 5 = 10 and 1 × 7 = 7, so the settled amount starts at 17.00.
        addScratchLine("t_buy_rk", "1|仓库A|5|2");
        addScratchLine("t_buy_rk", "3|仓库A|7|1");

        Dialogs::Script script;
        Operator op;
        int mode = 0;
        QString before;
        op.steps["Tt_xg"] = [&](QDialog *d) {
            auto *editor = static_cast<Tt_xg *>(d);
            mode = xgmode;
            before = editor->cxtxtdt1->text() + "|" + editor->cxclcdt6->text() + "|" + editor->cxclcdt7->text();
            retype(editor->cxclcdt6, "6.5");
            retype(editor->cxclcdt7, "4");
            editor->btn1->click();
            QCOMPARE(script.lastText(), QStringLiteral("修改成功！"));
            editor->btn2->click();
            QVERIFY(!editor->isVisible());
        };

        Tt_buy_rk form;
        activateWindow(&form);
        QCOMPARE(form.cxclcdt3->text(), QStringLiteral("17.00"));
        form.cxtxtdt1->setText("供应商甲");
        form.cxtxtdt3->setText("张三");
        QVERIFY(Pick::deliver({"Tt_buy_rk", "cbb1", ""}, "仓库A"));
        // Row 1 is the 商品丙 line, which the editor opens on.
        form.scratch()->moveTo(1);
        form.cxtxtdt4->setFocus();
        QTest::keyClick(form.cxtxtdt4, Qt::Key_F9);

        QCOMPARE(op.opened, QStringList{"Tt_xg"});
        QCOMPARE(mode, 1);
        // The editor's name, price and quantity boxes before the change.
        QCOMPARE(before, QStringLiteral("商品丙|7.00|1.00"));
        QCOMPARE(rowsText("select goodsid, total, price, amount from t_buy_rk order by ID"),
                 QStringLiteral("1|2|5|10;3|4|6.5|26"));
        QCOMPARE(rowsOf(form.scratch(), {"goodsid", "total", "amount"}), QStringList({"1|2|10", "3|4|26"}));
        QCOMPARE(form.cxgrd1->footerText("amount"), QStringLiteral("36.00"));
        QCOMPARE(form.cxclcdt3->text(), QStringLiteral("36.00"));

        script.shown.clear();
        QTest::keyClick(form.cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select count(*) from t_buy_rk"), QStringLiteral("0"));
        QCOMPARE(rowsText("select ywlx, amount, yjs, wjs from t_bill_header"), QStringLiteral("购进入库|36|36|0"));
        QCOMPARE(rowsText("select goodsid, total, price, amount from t_bill_detail order by goodsid"),
                 QStringLiteral("1|2|5|10;3|4|6.5|26"));
        QCOMPARE(rowsText("select store, goodsid, total, amount from t_store where store='仓库A' order by goodsid"),
                 QStringLiteral("仓库A|1|12|60;仓库A|3|6|38"));
    }

    // Barcodes scanned one after the other into the receipt: after a line is
    // added the code box holds the last code selected, so the next scan
    // replaces it; a code that finds nothing is named, the picker closes and
    // the code stays selected for the next scan.
    void scansReplaceTheLastCode()
    {
        TestDatabase tdb;
        shop(tdb);
        Sql::exec("update t_goods_info set tm='6901234567890' where goodsid=1");
        Sql::exec("update t_goods_info set tm='6920000000002' where goodsid=3");
        Dialogs::Script script;
        Operator op;
        op.steps["Tt_goods_info"] = [&](QDialog *d) {
            // Picks only when the search found exactly one goods. The unknown code below finds
            // none, so nothing is picked.
            if (d->isVisible() && t_dm->goodsinfo->recordCount() == 1)
                static_cast<Tt_goods_info *>(d)->btn21Click();
        };
        Tt_buy_rk form;
        activateWindow(&form);
        form.cbb3->setCurrentIndex(0);  // 按[条码]精确查询
        auto scan = [&form](const QString &code) {
            // Each scan goes to whichever widget has focus, as a scanner's keystrokes would.
            QWidget *box = form.focusWidget();
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, code);
            QApplication::sendEvent(box, &typed);
            enter(box);
        };

        for (const QString &code : {QStringLiteral("6901234567890"), QStringLiteral("6920000000002")}) {
            QCOMPARE(focusName(&form), QStringLiteral("cxtxtdt4"));
            scan(code);
            QCOMPARE(form.cxtxtdt4->text(), code);
            QCOMPARE(focusName(&form), QStringLiteral("cxclcdt1"));
            enter(form.cxclcdt1);
            enter(form.cxclcdt2);
            QCOMPARE(focusName(&form), QStringLiteral("btn11"));
            enter(form.btn11);
            // After the add, the code box holds the last code selected, so the next scan
            // overwrites it.
            QCOMPARE(form.cxtxtdt4->selectedText(), code);
        }
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select goodsid, total from t_buy_rk order by ID"), QStringLiteral("1|1;3|1"));

        scan("6999999999999");
        // Every scan opened the goods picker, the unmatched one included.
        QCOMPARE(op.opened.size(), 3);
        QCOMPARE(script.texts(), QStringList{"没有找到符合条件的商品，请检查后重新输入！"});
        QCOMPARE(focusName(&form), QStringLiteral("cxtxtdt4"));
        QCOMPARE(form.cxtxtdt4->selectedText(), QStringLiteral("6999999999999"));
        scan("6901234567890");
        QCOMPARE(form.cxtxtdt4->text(), QStringLiteral("6901234567890"));
        QCOMPARE(form.lbl2->text(), QStringLiteral("1"));
    }

    // The settled amount and the discount follow the document total only
    // when the lines change; a refused or failed approval, a line editor or
    // an order register closed without a change, a refused add and a delete
    // answered No leave both as the operator typed them, and the approval
    // then books what was typed.
    void typedSettledAmount_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("settled");   // the box afterwards; "typed": 50 as typed
        QTest::addColumn<QString>("message");   // the last box shown
        QTest::newRow("approval refused") << "Tt_buy_rk" << "refused" << "typed" << "请选择有效【经办人】";
        QTest::newRow("approval failed") << "Tt_buy_rk" << "failed" << "typed" << "入库失败\n数据库操作出错";
        QTest::newRow("line editor closed") << "Tt_buy_rk" << "editor closed" << "typed" << "";
        QTest::newRow("register closed, receipt") << "Tt_buy_rk" << "register closed" << "typed" << "";
        QTest::newRow("register closed, delivery") << "Tt_sale_ck" << "register closed" << "typed" << "";
        QTest::newRow("add refused") << "Tt_buy_rk" << "add refused" << "typed" << "请重新选择商品信息！";
        QTest::newRow("delete answered No") << "Tt_buy_rk" << "delete no" << "typed" << "确定删除商品丙吗？";
        QTest::newRow("line editor saved") << "Tt_buy_rk" << "editor saved" << "140.00" << "修改成功！";
        QTest::newRow("order imported") << "Tt_buy_rk" << "imported" << "130.00" << "订单导入成功！";
        QTest::newRow("order imported, delivery") << "Tt_sale_ck" << "imported" << "130.00" << "订单导入成功！";
        QTest::newRow("line added") << "Tt_buy_rk" << "added" << "110.00" << "";
        QTest::newRow("line deleted") << "Tt_buy_rk" << "deleted" << "60.00" << "确定删除商品丙吗？";
        QTest::newRow("voided") << "Tt_buy_rk" << "voided" << "0" << "确定作废本次入库单据吗？";
    }
    void typedSettledAmount()
    {
        QFETCH(QString, form);
        QFETCH(QString, path);
        QFETCH(QString, settled);
        QFETCH(QString, message);
        TestDatabase tdb;
        shop(tdb);
        const bool receipt = form == "Tt_buy_rk";
        const QString partner = receipt ? "供应商甲" : "客户乙";
        // An order line of 3 × 10 = 30, imported only on the "imported" path.
        const qint64 order = post(receipt ? "采购订单" : "销售订单", partner, "", {"2||10|3"});
        const QString scratch = receipt ? "t_buy_rk" : "t_sale_ck";
        // 60 + 40 gives the document total of 100.00.
        addScratchLine(scratch, "1|仓库A|60|1");
        addScratchLine(scratch, "3|仓库A|40|1");

        Dialogs::Script script;
        Operator op;
        op.steps["Tt_xg"] = [&](QDialog *d) {
            auto *editor = static_cast<Tt_xg *>(d);
            if (path == "editor saved") {
                retype(editor->cxclcdt7, "2");
                editor->btn1->click();
            }
            // Escape closes the editor on both paths, after the save on the "editor saved" path.
            QTest::keyClick(editor, Qt::Key_Escape);
        };
        op.steps["Tt_store_info"] = [&](QDialog *d) {
            auto *reg = static_cast<Tt_store_info *>(d);
            if (path == "imported") {
                QVERIFY(selectDocument(*reg, order));
                script.answer(Dialogs::Answer::Yes);
                reg->btn3->click();
            }
            QTest::keyClick(reg, Qt::Key_Escape);
        };

        std::unique_ptr<DocumentForm> doc;
        if (receipt)
            doc.reset(new Tt_buy_rk);
        else
            doc.reset(new Tt_sale_ck);
        activateWindow(doc.get());
        QCOMPARE(doc->cxclcdt3->text(), QStringLiteral("100.00"));
        QVERIFY(Pick::deliver({form, "cxtxtdt1", ""}, partner));
        QVERIFY(Pick::deliver({form, "cbb1", ""}, "仓库A"));
        // The discount first: typing it sets the settled amount to the rest.
        retype(doc->cxclcdt4, "5");
        QCOMPARE(doc->cxclcdt3->text(), QStringLiteral("95.00"));
        retype(doc->cxclcdt3, "50");
        doc->scratch()->moveTo(rowOf(doc->scratch(), "goodsid", 3));
        // The "refused" path leaves the handler empty so the approval stops at that check.
        if (path != "refused")
            QVERIFY(Pick::deliver({form, "cxtxtdt3", ""}, "张三"));
        if (path == "failed")
            Sql::exec("create trigger refuse_header before insert on t_bill_header "
                      "begin select raise(abort, 'refused'); end");

        if (path == "refused" || path == "failed") {
            QTest::keyClick(doc->cxtxtdt4, Qt::Key_F8);
        } else if (path.startsWith("editor")) {
            QTest::keyClick(doc->cxtxtdt4, Qt::Key_F9);
            QCOMPARE(op.opened, QStringList{"Tt_xg"});
        } else if (path == "register closed" || path == "imported") {
            (receipt ? static_cast<Tt_buy_rk *>(doc.get())->btn16 : static_cast<Tt_sale_ck *>(doc.get())->btn18)->click();
            QCOMPARE(op.opened, QStringList{"Tt_store_info"});
        } else if (path == "add refused" || path == "added") {
            // The goods label "2" picks 商品乙 at 1 × 10; an empty label makes the add refused.
            doc->lbl2->setText(path == "added" ? "2" : "");
            doc->cxclcdt1->setText("1");
            doc->cxclcdt2->setText("10");
            doc->btn11->click();
        } else if (path == "delete no" || path == "deleted") {
            script.answer(path == "deleted" ? Dialogs::Answer::Yes : Dialogs::Answer::No);
            QTest::keyClick(doc->cxtxtdt4, Qt::Key_F10);
        } else if (path == "voided") {
            script.answer(Dialogs::Answer::Yes);
            QTest::keyClick(doc->cxtxtdt4, Qt::Key_F11);
        }
        QCOMPARE(script.lastText(), message);
        const bool typed = settled == "typed";
        // After a line change the box holds the new total, with the discount not subtracted: 60 +
        // 2 × 40 = 140, 100 + 30 = 130, 100 + 10 = 110, 100 − 40 = 60, and 0 after the void.
        QCOMPARE(doc->cxclcdt3->text(), typed ? QStringLiteral("50") : settled);
        QCOMPARE(doc->cxclcdt4->text(), QStringLiteral("5"));
        if (!typed)
            return;

        // Approved afterwards, the document books what the operator typed.
        QCOMPARE(rowsText("select count(*) from " + scratch), QStringLiteral("2"));
        // The trigger is dropped and the handler filled so that the "failed" and "refused" paths
        // can post.
        Sql::exec("drop trigger if exists refuse_header");
        QVERIFY(Pick::deliver({form, "cxtxtdt3", ""}, "张三"));
        script.shown.clear();
        QTest::keyClick(doc->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        const QString ywlx = receipt ? "购进入库" : "销售出库";
        // yjs 55 is the typed 50 plus the discount 5, and wjs 45 is 100 − 55.
        QCOMPARE(rowsText("select amount, yjs, wjs, yhje from t_bill_header where ywlx='" + ywlx + "'"),
                 QStringLiteral("100|55|45|5"));
        QCOMPARE(rowsText("select amount, jsamount, yhje, wjs from t_js_detail"), QStringLiteral("100|50|5|45"));
        QCOMPARE(rowsText(QString("select %1 from t_sz_detail").arg(receipt ? "zc" : "sr")), QStringLiteral("50"));
        QCOMPARE(rowsText(QString("select wjs from %1").arg(receipt ? "t_yfjs_detail" : "t_ysjs_detail")),
                 QStringLiteral("45"));
        // The header keeps its values for the next document.
        QCOMPARE(doc->cxclcdt3->text(), QStringLiteral("50"));
    }

    // F9 on a line nobody changes: the line editor shows the line's figures
    // with their places, the operator tabs through the boxes and clicks 保存,
    // and the document posts the line as it was entered, its amount by the
    // line rule (a return's refund price in cents).
    void untouchedLineIsPostedAsEntered_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("line");    // goodsid|store|price|quantity
        QTest::addColumn<QString>("shown");   // the price box|the quantity box
        QTest::addColumn<QString>("posted");  // t_bill_detail: goodsid|total|price|amount
        QTest::addColumn<QString>("stock");   // t_store of the goods: store|total|amount

        // Line amounts: 10000 × 0.0049 = 49, 1.255 × 2 = 2.51, 999999 × 0.333333 = 333332.666667 →
        // 333332.67, and 1.255 × 2.5 = 3.1375 → 3.14.
        QTest::newRow("receipt 10000 x 0.0049")
            << "Tt_buy_rk" << "2|仓库A|0.0049|10000" << "0.0049|10000.00" << "2|10000|0.0049|49" << "仓库A|10000|49";
        QTest::newRow("receipt 1.255 x 2")
            << "Tt_buy_rk" << "1|仓库A|2|1.255" << "2.00|1.255" << "1|1.255|2|2.51" << "仓库A|11.255|52.51";
        QTest::newRow("delivery 999999 x 0.333333")
            << "Tt_sale_ck" << "2|仓库A|0.333333|999999" << "0.333333|999999.00" << "2|999999|0.333333|333332.67"
            << "仓库A|-999999|0";
        QTest::newRow("delivery 1.255 x 2")
            << "Tt_sale_ck" << "1|仓库A|2|1.255" << "2.00|1.255" << "1|1.255|2|2.51" << "仓库A|8.745|43.725";
        QTest::newRow("count of 1.255")
            << "Tt_check_ck" << "1|仓库A|5|1.255" << "0|1.255" << "1|-8.745|5|-43.725" << "仓库A|1.255|6.275";
        QTest::newRow("transfer of 1.255")
            << "Tt_store_yd" << "1|仓库A|5|1.255" << "0|1.255" << "1|-1.255|5|-6.275;1|1.255|5|6.275"
            << "仓库A|8.745|43.725;仓库B|1.255|6.275";
        QTest::newRow("retail return of 1.255 x 2.5")
            << "Tt_sale_ls_th" << "1|仓库A|2.5|1.255" << "2.50|1.255" << "1|-1.255|2.5|-3.14" << "仓库A|11.255|56.275";
    }
    void untouchedLineIsPostedAsEntered()
    {
        QFETCH(QString, form);
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QFETCH(QString, posted);
        QFETCH(QString, stock);
        TestDatabase tdb;
        shop(tdb);
        Sql::exec("update t_jbsz set ZHENGDAN=0, DANPIN=0").finish();  // no member points at the return
        std::unique_ptr<QDialog> doc(FormRegistry::create(form, nullptr));
        QVERIFY(doc);
        // The retail return's scratch table is named here; the other forms take theirs from
        // DocumentForms.
        const QString scratch = form == "Tt_sale_ls_th" ? QStringLiteral("t_sale_ls_th")
                                                        : DocumentForms::info(form)->scratch;
        addScratchLine(scratch, line);
        // The line as the forms enter it: its amount by the line rule.
        Sql::exec("update " + scratch + " set amount=:a",
                  {{"a", LineFigures::amount(line.section('|', 3, 3).toDouble(), line.section('|', 2, 2).toDouble())}})
            .finish();

        Dialogs::Script script;
        Operator op;
        QString editorShowed;
        op.steps["Tt_xg"] = [&](QDialog *d) {
            auto *editor = static_cast<Tt_xg *>(d);
            editorShowed = editor->cxclcdt6->text() + "|" + editor->cxclcdt7->text();
            // Three Tabs move focus through the boxes without changing them before 保存.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::mouseClick(editor->btn1, Qt::LeftButton);
            QCOMPARE(script.lastText(), QStringLiteral("修改成功！"));
            QTest::mouseClick(editor->btn2, Qt::LeftButton);
        };
        activateWindow(doc.get());
        // The retail return takes the F keys on the form itself; the others take them on cxtxtdt4.
        auto *keys = form == "Tt_sale_ls_th" ? static_cast<QWidget *>(doc.get()) : doc->findChild<QLineEdit *>("cxtxtdt4");
        QVERIFY(keys);
        keys->setFocus();
        QTest::keyClick(keys, Qt::Key_F9);
        QCOMPARE(op.opened, QStringList{"Tt_xg"});
        QCOMPARE(editorShowed, shown);

        // The header as the pickers fill it, then the approval.
        auto deliver = [&](const char *box, const QString &value) { QVERIFY(Pick::deliver({form, box, ""}, value)); };
        if (form == "Tt_buy_rk" || form == "Tt_sale_ck") {
            deliver("cxtxtdt1", form == "Tt_buy_rk" ? "供应商甲" : "客户乙");
            deliver("cbb1", "仓库A");
        } else if (form == "Tt_check_ck") {
            deliver("cxtxtdt1", "仓库A");
            doc->findChild<QComboBox *>("cbb2")->setCurrentIndex(0);  // valued at the average cost
        } else if (form == "Tt_store_yd") {
            deliver("cxtxtdt1", "仓库A");
            deliver("cxtxtdt2", "仓库B");
        } else {
            // The retail return's warehouse is typed into its combo box.
            doc->findChild<QComboBox *>("cbb2")->setEditText("仓库A");
            for (const char *box : {"cxchckbx1", "cxchckbx3"})  // no printing, no member
                doc->findChild<QCheckBox *>(box)->setChecked(false);
        }
        if (form != "Tt_sale_ls_th")
            deliver("cxtxtdt3", "张三");
        script.shown.clear();
        QTest::keyClick(keys, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select count(*) from " + scratch), QStringLiteral("0"));
        QCOMPARE(rowsText("select goodsid, total, price, amount from t_bill_detail order by ID"), posted);
        // The stock rows of the line's goods, per store.
        QCOMPARE(rowsText("select store, total, amount from t_store where goodsid=:g order by store",
                          {{"g", line.section('|', 0, 0).toInt()}}),
                 stock);
    }

    // A line an older version left with its amount rounded otherwise (1000 x
    // 0.012345 booked as 12.34) is refused at the approval; F9 saved as it
    // opens brings it to the line rule, and the document posts.
    void olderLineMendedByAnUntouchedSave()
    {
        TestDatabase tdb;
        shop(tdb);
        addScratchLine("t_buy_rk", "2|仓库A|0.012345|1000");
        // Books 12.34 where the line rule gives 1000 × 0.012345 = 12.345 → 12.35.
        Sql::exec("update t_buy_rk set amount=12.34").finish();
        Dialogs::Script script;
        Operator op;
        op.steps["Tt_xg"] = [&](QDialog *d) {
            auto *editor = static_cast<Tt_xg *>(d);
            QCOMPARE(editor->cxclcdt6->text(), QStringLiteral("0.012345"));
            QTest::mouseClick(editor->btn1, Qt::LeftButton);
        };
        Tt_buy_rk form;
        activateWindow(&form);
        QVERIFY(Pick::deliver({"Tt_buy_rk", "cxtxtdt1", ""}, "供应商甲"));
        QVERIFY(Pick::deliver({"Tt_buy_rk", "cbb1", ""}, "仓库A"));
        QVERIFY(Pick::deliver({"Tt_buy_rk", "cxtxtdt3", ""}, "张三"));
        QTest::keyClick(form.cxtxtdt4, Qt::Key_F8);
        // The approval refuses the line and writes no header.
        QVERIFY2(script.lastText().contains("商品【商品乙】的金额与数量×单价不符"), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));

        QTest::keyClick(form.cxtxtdt4, Qt::Key_F9);
        QCOMPARE(script.lastText(), QStringLiteral("修改成功！"));
        // Saving the untouched line recomputes its amount to 12.35.
        QCOMPARE(rowsText("select price, total, amount from t_buy_rk"), QStringLiteral("0.012345|1000|12.35"));
        QCOMPARE(form.cxclcdt3->text(), QStringLiteral("12.35"));
        script.shown.clear();
        QTest::keyClick(form.cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select goodsid, total, price, amount from t_bill_detail"), QStringLiteral("2|1000|0.012345|12.35"));
        QCOMPARE(rowsText("select ywlx, amount, yjs, wjs from t_bill_header"), QStringLiteral("购进入库|12.35|12.35|0"));
    }
};

QTEST_MAIN(TestDocumentFlows)
#include "tst_documentflows.moc"
