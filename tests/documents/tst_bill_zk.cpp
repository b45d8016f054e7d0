#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "formdriving.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/f_bill_zk.h"
#include "documents/f_xg.h"
#include "documents/priceadjustmentlines.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "postingfixture.h"
#include "reports/f_buy_detail.h"
#include "testdatabase.h"

#include <memory>

namespace {

void shop(const TestDatabase &tdb)
{
    loadPostingFixture();
    Session::start(2, "张三", tdb.path(), QString());
}

// A receipt line as the receipt-line picker hands it over.
struct ReceiptLine
{
    int goodsid = 0;
    QString store;
    QString goods;
    double total = 0;
};

// Stands in for the operator at the pickers. The partner and employee
// pickers are the real ones' hand-back (Pick::deliver); the receipt-line
// picker and the account picker are registered as plain dialogs when their
// forms are not part of this build, and fill this form as they do.
struct Pickers
{
    QStringList opened;
    QList<int> modes;
    QString partner = "供应商甲", handler = "张三", account = "工行";
    ReceiptLine line;
    int searchMode = -1;
    QString searchText;
    QStringList standIns;

    Pickers()
    {
        for (const char *name : {"Tt_buy_detail", "Tt_yh_detail"}) {
            const QString n = QString::fromLatin1(name);
            if (FormRegistry::contains(n))
                continue;
            standIns << n;
            FormRegistry::add(n, [n](QWidget *p) -> QDialog * {
                auto *d = new QDialog(p);
                d->setObjectName(n);
                return d;
            });
        }
        FormRegistry::setModalRunner([this](QDialog *d) {
            QString name = d->metaObject()->className();
            if (name == "QDialog")
                name = d->objectName();
            opened << name;
            if (name == "Tt_company_info") {
                modes << companyinfomode;
                Pick::deliver({"Tt_bill_zk", "cxtxtdt1", ""}, partner);
            } else if (name == "Tt_user_info") {
                modes << userinfomode;
                Pick::deliver({"Tt_bill_zk", "cxtxtdt3", "cxtxtdt3"}, handler);
            } else if (name == "Tt_yh_detail") {
                modes << yhdetailmode;
                Pick::deliver({"Tt_bill_zk", "cxtxtdt5", "cxtxtdt5"}, account);
            } else if (name == "Tt_buy_detail") {
                modes << buydetailmode;
                auto *form = static_cast<Tt_bill_zk *>(Pick::findForm("Tt_bill_zk"));
                searchMode = form->cbb3->currentIndex();
                searchText = form->cxtxtdt4->text().trimmed();
                form->lbl4->setVisible(true);
                Pick::writeValue(form->lbl2, QString::number(line.goodsid));
                Pick::writeValue(form->lbl3, line.store);
                Pick::writeValue(form->lbl4, "正在调整仓库[" + line.store + "]的商品：" + line.goods + "...");
                Pick::writeValue(form->lbl5, QString::asprintf("%.2f", line.total));
                Pick::deliver({"Tt_bill_zk", "cxclcdt1", "cxclcdt2"}, QString::asprintf("%.2f", line.total));
            }
        });
    }
    ~Pickers()
    {
        FormRegistry::setModalRunner(nullptr);
        for (const QString &n : standIns)
            FormRegistry::remove(n);
    }
};

std::unique_ptr<Tt_bill_zk> openForm()
{
    std::unique_ptr<Tt_bill_zk> form(new Tt_bill_zk);
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("form not active");
    return form;
}



void retype(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// Searches by goods key, takes the picked receipt line, types the quantity
// (empty: the picked one stays) and the difference, and adds the line.
void adjust(Tt_bill_zk &form, Pickers &pickers, const ReceiptLine &line, const QString &quantity,
            const QString &difference)
{
    pickers.line = line;
    form.cbb3->setCurrentIndex(4);
    form.cxtxtdt4->setFocus();
    QTest::keyClicks(form.cxtxtdt4, QString::number(line.goodsid));
    enter(form.cxtxtdt4);
    QCOMPARE(focusName(&form), QStringLiteral("cxclcdt2"));
    if (!quantity.isEmpty())
        retype(form.cxclcdt1, quantity);
    retype(form.cxclcdt2, difference);
    enter(form.cxclcdt2);
    QCOMPARE(focusName(&form), QStringLiteral("btn11"));
    enter(form.btn11);
}

// Posts the lines "goodsid|store|price|quantity" as a document of the
// purchase kind (receipt or return) from 供应商甲; the keys of its lines.
QList<qint64> purchase(const QStringList &lines, const QString &ywlx = QStringLiteral("购进入库"))
{
    const PostingKind *kind = postingKind(ywlx);
    for (const QString &line : lines)
        addScratchLine(kind->scratch, line);
    PostingHeader h;
    h.partner = QStringLiteral("供应商甲");
    h.warehouse = QStringLiteral("仓库A");
    h.handler = QStringLiteral("张三");
    h.operatorId = 2;
    const PostingResult r = PostDocument(*kind, h);
    if (!r.posted())
        qFatal("%s not posted: %s %s", qPrintable(ywlx), qPrintable(r.message), qPrintable(r.error));
    QList<qint64> keys;
    for (const QString &key : rowsText(QString("select ID from t_bill_detail where bseqid=%1 order by ID").arg(r.bseqid))
                                  .split(';'))
        keys << key.toLongLong();
    return keys;
}

// An adjustment line "goodsid|store|difference|quantity" as the form leaves
// it, picked from the purchase line `receiptLine` (0: an older version's
// line, which names none).
void addAdjustmentLine(const QString &line, qint64 receiptLine)
{
    addScratchLine("t_buy_tj", line);
    Sql::exec("update t_buy_tj set rkid=:r where ID=(select max(ID) from t_buy_tj)",
              {{"r", receiptLine ? QVariant(receiptLine) : QVariant()}})
        .finish();
}

// The operator in the real receipt-line picker takes the line with that key.
void pickLineByKey(ModalOperator &op, const qint64 *key)
{
    op.steps["Tt_buy_detail"] = [key](QDialog *d) {
        auto *picker = static_cast<Tt_buy_detail *>(d);
        Dataset *lines = picker->dataset();
        int row = -1;
        for (int r = 0; r < lines->recordCount(); ++r)
            if (lines->valueAt(r, lines->fieldIndex("ID")).toLongLong() == *key)
                row = r;
        QVERIFY(row >= 0);
        picker->grid()->setCurrentViewRow(picker->grid()->viewRow(row));
        QTest::keyClick(picker->grid()->view(), Qt::Key_Return);
        QVERIFY(!picker->isVisible());
    };
}

} // namespace

class TestBillZk : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Session::clear(); }

    // From an empty form to a posted adjustment, raising or lowering the
    // price, read back from the database: the stock value and average cost
    // overall and in the line's warehouse (quantities unchanged), the
    // statistics, the cost record, the supplier's payable and the money rows
    // with the document's sign.
    void adjustAndApprove_data()
    {
        QTest::addColumn<int>("goodsid");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("quantity");    // typed over the picked one; empty: kept
        QTest::addColumn<QString>("difference");
        QTest::addColumn<QString>("shown");       // the settled box after the add
        QTest::addColumn<QString>("discount");    // empty: untouched
        QTest::addColumn<QString>("afterDiscount");
        QTest::addColumn<QString>("settled");     // typed; empty: as shown
        QTest::addColumn<QString>("account");     // picked; empty: none (现金)
        QTest::addColumn<QStringList>("expected");

        const QString stock = "select total, amount, price from t_stock where goodsid=%1 => ";
        const QString store = "select store, total, amount, price from t_store where goodsid=%1 order by store => ";
        const QString jxc = "select total, amount, totaltj, amounttj, totalcg from t_jxc where goodsid=%1 => ";
        const QString packno = "select packno, zjjj, zdjj, zgjj, pjcb from t_packno where goodsid=%1 => ";
        const QString line = "select bseqid, ywlx, companyid, store, total, price, amount, jbrid from t_bill_detail => ";
        const QString header = "select bseqid, ywlx, companyid, amount, yjs, wjs, yhje, store from t_bill_header => ";
        const QString partner = "select amountyf, yfyjs, yfwjs from t_company_info where companyid=2 => ";
        const QString open = "select ywlx, bseqid, companyinfo, amount, yhje, yjs, wjs from t_yfjs_detail => ";
        const QString settle = "select jslx, bseqid, amount, jsamount, yhje, yjs, wjs from t_js_detail => ";
        const QString journal = "select szlb, szxm, zc, zczh, amount, yhje from t_sz_detail => ";
        const QString accounts = "select yhname, zc, amount from t_yh_detail order by yhname => ";

        // 10 units of 商品甲 in 仓库A (10 / 50) dearer by 2.5: value 75, cost 7.5.
        QTest::newRow("raise, partly paid in cash")
            << 1 << "仓库A" << "" << "2.5" << "25.00" << "" << "" << "10" << ""
            << QStringList{stock.arg(1) + "10|75|7.5", store.arg(1) + "仓库A|10|75|7.5",
                           jxc.arg(1) + "10|75|10|25|10", packno.arg(1) + "3|5|4|6|7.5",
                           line + "1|购进调价|2|仓库A|10|2.5|25|2", header + "1|购进调价|2|25|10|15|0|",
                           partner + "25|10|15", open + "购进调价|1|供应商甲|25|0|10|15",
                           settle + "应付|1|25|10|0|10|15", journal + "支出|支付货款|10|现金|25|0",
                           accounts + "工行|0|1000;现金|10|-10"};
        // 3 units of 商品甲 cheaper by 10: a credit of 30, 20 received into
        // the account and 5 of discount; 25 of 30 leaves an open item.
        QTest::newRow("lower, credit partly settled")
            << 1 << "仓库A" << "3" << "-10" << "30" << "5" << "25.00" << "20" << ""
            << QStringList{stock.arg(1) + "10|20|2", store.arg(1) + "仓库A|10|20|2",
                           jxc.arg(1) + "10|20|3|-30|10", packno.arg(1) + "3|5|4|6|2",
                           line + "1|购进调价|2|仓库A|3|-10|-30|2", header + "1|购进调价|2|-30|-25|-5|-5|",
                           partner + "-30|-25|-5", open + "购进调价|1|供应商甲|-30|-5|-25|-5",
                           settle + "应付|1|-30|-20|-5|-25|-5", journal + "支出|支付货款|-20|现金|-30|-5",
                           accounts + "工行|0|1000;现金|-20|20"};
        // 商品丙 in 仓库B only (2 / 18 of 4 / 30 overall) cheaper by 1.5,
        // the whole credit received into 工行: no open item.
        QTest::newRow("lower one warehouse, credit settled in full")
            << 3 << "仓库B" << "2" << "-1.5" << "3" << "" << "" << "" << "工行"
            << QStringList{stock.arg(3) + "4|27|6.75", store.arg(3) + "仓库A|2|12|6;仓库B|2|15|7.5",
                           jxc.arg(3) + "null|-3|2|-3|null", packno.arg(3) + "1|7|null|null|6.75",
                           line + "1|购进调价|2|仓库B|2|-1.5|-3|2", header + "1|购进调价|2|-3|-3|0|0|",
                           partner + "-3|-3|0", open, settle + "应付|1|-3|-3|0|-3|0",
                           journal + "支出|支付货款|-3|工行|-3|0", accounts + "工行|-3|1003"};
        // 商品乙 has no stock rows: they are created with quantity 0, the
        // line's value and the difference as price; nothing paid.
        QTest::newRow("raise goods without stock, unpaid")
            << 2 << "仓库A" << "4" << "2" << "8.00" << "" << "" << "0" << ""
            << QStringList{stock.arg(2) + "0|0|0", store.arg(2) + "仓库A|0|0|0",
                           jxc.arg(2) + "null|0|4|8|null", packno.arg(2) + "1|null|null|null|0",
                           header + "1|购进调价|2|8|0|8|0|", partner + "8|0|8",
                           open + "购进调价|1|供应商甲|8|0|0|8", settle, journal,
                           accounts + "工行|0|1000;现金|0|0"};
    }
    void adjustAndApprove()
    {
        QFETCH(int, goodsid);
        QFETCH(QString, store);
        QFETCH(QString, quantity);
        QFETCH(QString, difference);
        QFETCH(QString, shown);
        QFETCH(QString, discount);
        QFETCH(QString, afterDiscount);
        QFETCH(QString, settled);
        QFETCH(QString, account);
        QFETCH(QStringList, expected);
        TestDatabase tdb;
        shop(tdb);
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt4"));
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("0"));

        // Header by the Enter chain: empty boxes open their pickers; there is
        // no warehouse, so the handler moves on to the code box.
        form->cxtxtdt1->setFocus();
        enter(form->cxtxtdt1);
        QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("供应商甲"));
        enter(form->cxtxtdt1);
        QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt3"));
        enter(form->cxtxtdt3);
        QCOMPARE(form->cxtxtdt3->text(), QStringLiteral("张三"));
        enter(form->cxtxtdt3);
        QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt4"));

        const QString goods = rowsText(QString("select goods from t_goods_info where goodsid=%1").arg(goodsid));
        adjust(*form, pickers, {goodsid, store, goods, 10}, quantity, difference);
        QCOMPARE(pickers.searchMode, 4);
        QCOMPARE(pickers.searchText, QString::number(goodsid));
        QCOMPARE(pickers.opened, QStringList({"Tt_company_info", "Tt_user_info", "Tt_buy_detail"}));
        QCOMPARE(pickers.modes, QList<int>({14, 23, 8}));
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        // The line: the picked warehouse, the difference as price, the goods' remark.
        const double q = quantity.isEmpty() ? 10 : quantity.toDouble();
        QCOMPARE(rowsText("select goodsid, store, total, price, amount, bz = (select bz from t_goods_info g where "
                          "g.goodsid = t_buy_tj.goodsid) from t_buy_tj"),
                 QString("%1|%2|%3|%4|%5|1").arg(goodsid).arg(store).arg(q).arg(difference.toDouble())
                     .arg(q * difference.toDouble()));
        QCOMPARE(form->cxclcdt3->text(), shown);
        for (QLabel *l : {form->lbl2, form->lbl3, form->lbl4, form->lbl5}) {
            QVERIFY(l->text().isEmpty());
            QVERIFY(!l->isVisible());
        }
        QVERIFY(form->cxtxtdt4->text().isEmpty());
        QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt4"));

        if (!discount.isEmpty()) {
            form->cxclcdt4->setText(discount);
            QCOMPARE(form->cxclcdt3->text(), afterDiscount);
        }
        if (!settled.isEmpty())
            retype(form->cxclcdt3, settled);
        if (!account.isEmpty()) {
            form->cxtxtdt5->setFocus();
            enter(form->cxtxtdt5);
            QCOMPARE(pickers.modes.last(), 15);
            QCOMPARE(form->cxtxtdt5->text(), account);
            QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt5"));
            enter(form->cxtxtdt5);
            QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt4"));
        }

        const QString settledShown = form->cxclcdt3->text();
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select count(*) from t_buy_tj"), QStringLiteral("0"));
        QVERIFY(form->scratch()->isEmpty());
        // The header keeps its values for the next document.
        QCOMPARE(form->cxclcdt3->text(), settledShown);
        for (const QString &e : expected) {
            const QStringList parts = e.split(" => ");
            QCOMPARE(rowsText(parts.at(0)), parts.value(1));
        }
    }

    // Adding a line: each check stops it with its message and focus.
    void addLineChecks_data()
    {
        QTest::addColumn<QString>("goodsid");   // lbl2; empty: nothing picked
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<QString>("message");   // empty: added
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("received");  // lbl5, the picked receipt line's quantity; empty: none known
        QTest::newRow("nothing picked") << "" << "5" << "2" << "请重新选择商品信息！" << "cxtxtdt4" << "";
        QTest::newRow("quantity 0") << "1" << "0" << "2" << "调整数量为0,该商品不需要进行调价操作！" << "cxclcdt1" << "";
        QTest::newRow("quantity empty") << "1" << "" << "2" << "调整数量为0,该商品不需要进行调价操作！" << "cxclcdt1" << "";
        QTest::newRow("difference 0") << "1" << "5" << "0" << "差价为0,该商品不需要进行调价操作！" << "cxclcdt2" << "";
        QTest::newRow("difference empty") << "1" << "5" << " " << "差价为0,该商品不需要进行调价操作！" << "cxclcdt2" << "";
        QTest::newRow("goods gone") << "9" << "5" << "2" << "请检查商品信息后重新录入！" << "cxtxtdt4" << "";
        // 0 however written changes nothing.
        QTest::newRow("quantity 0.0") << "1" << "0.0" << "2" << "调整数量为0,该商品不需要进行调价操作！" << "cxclcdt1" << "";
        QTest::newRow("difference -0.00") << "1" << "5" << "-0.00" << "差价为0,该商品不需要进行调价操作！" << "cxclcdt2" << "";
        QTest::newRow("negative quantity") << "1" << "-2" << "3" << "" << "cxtxtdt4" << "";
        // No more is revalued than the picked receipt line brought in, in size.
        QTest::newRow("above the receipt line")
            << "2" << "3" << "2" << "商品【商品乙】的调价数量3超过所选入库单行的数量2" << "cxclcdt1" << "2.00";
        QTest::newRow("above it by a weighed place")
            << "1" << "1.2551" << "2" << "商品【商品甲】的调价数量1.2551超过所选入库单行的数量1.255" << "cxclcdt1"
            << "1.255";
        QTest::newRow("negative, above in size")
            << "1" << "-2.5" << "3" << "商品【商品甲】的调价数量-2.5超过所选入库单行的数量2" << "cxclcdt1" << "2.00";
        QTest::newRow("all of the receipt line") << "2" << "2" << "-3" << "" << "cxtxtdt4" << "2.00";
        QTest::newRow("negative, within it") << "1" << "-2" << "3" << "" << "cxtxtdt4" << "2.00";
        QTest::newRow("within a return line") << "1" << "3" << "-3" << "" << "cxtxtdt4" << "-3.00";
        QTest::newRow("goods gone, above the receipt line")
            << "9" << "5" << "2" << "请检查商品信息后重新录入！" << "cxtxtdt4" << "2.00";
    }
    void addLineChecks()
    {
        QFETCH(QString, goodsid);
        QFETCH(QString, quantity);
        QFETCH(QString, difference);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, received);
        TestDatabase tdb;
        shop(tdb);
        addScratchLine("t_buy_tj", "1|仓库A|-1|4");
        Dialogs::Script script;
        auto form = openForm();
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("4"));
        form->cxclcdt3->setText("1");
        form->lbl2->setText(goodsid);
        form->lbl3->setText("仓库A");
        form->lbl5->setText(received);
        form->cxclcdt1->setText(quantity);
        form->cxclcdt2->setText(difference);
        form->btn11->click();
        QCOMPARE(script.lastText(), message);
        QCOMPARE(focusName(form.get()), focus);
        const bool added = message.isEmpty();
        QCOMPARE(rowsText("select count(*) from t_buy_tj"), added ? QStringLiteral("2") : QStringLiteral("1"));
        // Only an added line moves the settled amount; a refusal leaves it as typed.
        QCOMPARE(form->cxclcdt3->text(), added ? rowsText("select abs(sum(amount)) from t_buy_tj") : QStringLiteral("1"));
        if (added) {
            QCOMPARE(rowsText("select total, price, amount from t_buy_tj where ID = (select max(ID) from t_buy_tj)"),
                     QString("%1|%2|%3").arg(quantity.toDouble()).arg(difference.toDouble())
                         .arg(quantity.toDouble() * difference.toDouble()));
            QVERIFY(form->lbl2->text().isEmpty());
            QVERIFY(form->lbl5->text().isEmpty());
        } else {
            // The pick stays for the operator to correct the line.
            QCOMPARE(form->lbl2->text(), goodsid);
            QCOMPARE(form->lbl5->text(), received);
        }
    }

    // Through the pick: a quantity typed over the picked one is held to the
    // receipt line's, and the operator corrects it where it is refused.
    void quantityHeldToThePickedLine()
    {
        TestDatabase tdb;
        shop(tdb);
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        adjust(*form, pickers, {2, "仓库A", "商品乙", 2}, "3", "1.5");
        QCOMPARE(script.texts(), QStringList{"商品【商品乙】的调价数量3超过所选入库单行的数量2"});
        QCOMPARE(focusName(form.get()), QStringLiteral("cxclcdt1"));
        QCOMPARE(rowsText("select count(*) from t_buy_tj"), QStringLiteral("0"));
        retype(form->cxclcdt1, "2");
        form->btn11->click();
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(rowsText("select goodsid, store, total, price, amount from t_buy_tj"),
                 QStringLiteral("2|仓库A|2|1.5|3"));
        QVERIFY(form->lbl5->text().isEmpty());
    }

    // The lines picked from one receipt line adjust no more than it brought
    // in, together: a receipt line of 2 takes 1 and then 2 no more (refused
    // at the quantity), then 1; another receipt line keeps its own bound; the
    // document posts every line against the line it was picked from.
    void linesOfOneReceiptLineHeldTogether()
    {
        TestDatabase tdb;
        shop(tdb);
        const QList<qint64> received = purchase({"2|仓库A|5|2", "2|仓库A|6|3"});   // 商品乙: 2, then 3
        Dialogs::Script script;
        ModalOperator op;
        qint64 picked = 0;
        pickLineByKey(op, &picked);
        auto form = openForm();
        form->cxtxtdt1->setText("供应商甲");
        form->cxtxtdt3->setText("张三");
        form->cbb3->setCurrentIndex(4);
        // Picks the receipt line by the goods' key, keeps or types the
        // quantity, and adds the line at a difference of 0.5.
        auto pickAndAdd = [&](qint64 line, const QString &quantity) {
            picked = line;
            retype(form->cxtxtdt4, "2");
            enter(form->cxtxtdt4);
            QCOMPARE(focusName(form.get()), QStringLiteral("cxclcdt2"));
            if (!quantity.isEmpty())
                retype(form->cxclcdt1, quantity);
            retype(form->cxclcdt2, "0.5");
            enter(form->cxclcdt2);
            enter(form->btn11);
        };

        pickAndAdd(received[0], "1");
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        // The picker proposes the whole receipt line again: with the line
        // before, 3 of 2.
        pickAndAdd(received[0], "");
        QCOMPARE(script.texts(),
                 QStringList{"商品【商品乙】的调价数量2加上本单对同一入库单行已调价的1，合计3超过所选入库单行的数量2"});
        QCOMPARE(focusName(form.get()), QStringLiteral("cxclcdt1"));
        QCOMPARE(rowsText("select count(*) from t_buy_tj"), QStringLiteral("1"));
        QCOMPARE(form->lbl6->text(), QString::number(received[0]));
        retype(form->cxclcdt1, "1");
        form->btn11->click();
        QCOMPARE(script.shown.size(), 1);
        QVERIFY(form->lbl6->text().isEmpty());
        pickAndAdd(received[1], "");
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(rowsText("select rkid, total, amount from t_buy_tj order by ID"),
                 QString("%1|1|0.5;%1|1|0.5;%2|3|1.5").arg(received[0]).arg(received[1]));

        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(rowsText("select count(*) from t_buy_tj"), QStringLiteral("0"));
        QCOMPARE(rowsText("select total, price, amount from t_bill_detail where ywlx='购进调价' order by ID"),
                 QStringLiteral("1|0.5|0.5;1|0.5|0.5;3|0.5|1.5"));
        QCOMPARE(rowsText("select amount from t_bill_header where ywlx='购进调价'"), QStringLiteral("2.5"));
    }

    // F9 on an adjustment line: the line editor holds the quantity to the
    // receipt line it was picked from, with the other lines picked from it;
    // a refusal names the goods and the line, gives the quantity box the
    // focus and leaves the line as it was.
    void lineEditorHoldsTheQuantity_data()
    {
        QTest::addColumn<QStringList>("lines");   // "receipt line (0, 1)|quantity"
        QTest::addColumn<int>("edited");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");    // empty: saved
        QTest::addColumn<QString>("totals");     // the lines' quantities afterwards
        QTest::newRow("999999 of a receipt line of 2")
            << QStringList{"0|2"} << 0 << "999999" << "商品【商品乙】的调价数量999999超过所选入库单行的数量2" << "2";
        QTest::newRow("beyond what the other line leaves")
            << QStringList{"0|1", "0|1"} << 1 << "1.5"
            << "商品【商品乙】的调价数量1.5加上本单对同一入库单行已调价的1，合计2.5超过所选入库单行的数量2" << "1;1";
        QTest::newRow("negative, beyond in size")
            << QStringList{"0|1", "0|1"} << 0 << "-1.5"
            << "商品【商品乙】的调价数量1.5加上本单对同一入库单行已调价的1，合计2.5超过所选入库单行的数量2" << "1;1";
        QTest::newRow("what the other line leaves") << QStringList{"0|0.5", "0|1"} << 0 << "1" << "" << "1;1";
        QTest::newRow("another receipt line's own bound") << QStringList{"0|2", "1|1"} << 1 << "3" << "" << "2;3";
    }
    void lineEditorHoldsTheQuantity()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, edited);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, totals);
        TestDatabase tdb;
        shop(tdb);
        const QList<qint64> received = purchase({"2|仓库A|5|2", "2|仓库A|6|3"});
        for (const QString &l : lines)
            addAdjustmentLine("2|仓库A|0.5|" + l.section('|', 1), received[l.section('|', 0, 0).toInt()]);
        const QString before = rowsText("select total, price, amount from t_buy_tj order by ID");
        Dialogs::Script script;
        ModalOperator op;
        QString focus;
        op.steps["Tt_xg"] = [&](QDialog *d) {
            auto *editor = static_cast<Tt_xg *>(d);
            retype(editor->cxclcdt7, typed);
            editor->btn1->click();
            focus = focusName(editor);
            editor->btn2->click();
        };
        auto form = openForm();
        form->scratch()->moveTo(edited);
        form->cxtxtdt4->setFocus();
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F9);
        QCOMPARE(op.opened, QStringList{"Tt_xg"});
        QCOMPARE(rowsText("select total from t_buy_tj order by ID"), totals);
        if (message.isEmpty()) {
            QCOMPARE(script.texts(), QStringList{"修改成功！"});
            return;
        }
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(focus, QStringLiteral("cxclcdt7"));
        QCOMPARE(rowsText("select total, price, amount from t_buy_tj order by ID"), before);
    }

    // The approval holds the lines to their receipt lines whatever wrote
    // them: lines beyond it are refused inside the posting, naming the goods
    // and the line, and nothing is posted.
    void approvalHoldsLinesToTheirReceiptLine_data()
    {
        QTest::addColumn<QStringList>("lines");   // "purchase line (0-3; - none; x gone)|quantity"
        QTest::addColumn<QString>("message");     // empty: posted
        // Purchase lines: 0 商品乙 2, 1 商品乙 3 (both 仓库A), 2 a return of 1
        // 商品乙 (-1), 3 商品甲 4.
        QTest::newRow("two lines beyond their receipt line")
            << QStringList{"0|1.5", "0|1"}
            << "商品【商品乙】的调价数量1.5加上本单对同一入库单行已调价的1，合计2.5超过所选入库单行的数量2";
        QTest::newRow("sizes add up, a negative line too")
            << QStringList{"0|-1.5", "0|1"}
            << "商品【商品乙】的调价数量1.5加上本单对同一入库单行已调价的1，合计2.5超过所选入库单行的数量2";
        QTest::newRow("one line of 999999")
            << QStringList{"0|999999"} << "商品【商品乙】的调价数量999999超过所选入库单行的数量2";
        QTest::newRow("a return line, beyond its size")
            << QStringList{"2|0.5", "2|1"}
            << "商品【商品乙】的调价数量0.5加上本单对同一入库单行已调价的1，合计1.5超过所选入库单行的数量-1";
        QTest::newRow("the receipt line gone")
            << QStringList{"x|1"} << "商品【商品乙】的调价行所选的入库单行已不存在，请删除该行后重新选择";
        QTest::newRow("a receipt line of other goods")
            << QStringList{"3|1"} << "商品【商品乙】的调价行所选的入库单行已不存在，请删除该行后重新选择";
        QTest::newRow("each within its own receipt line") << QStringList{"0|2", "1|-3", "2|1"} << "";
        // An older version's lines name no receipt line: held to none.
        QTest::newRow("older lines beside a line at its bound") << QStringList{"0|2", "-|2", "-|5"} << "";
    }
    void approvalHoldsLinesToTheirReceiptLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        TestDatabase tdb;
        shop(tdb);
        QList<qint64> purchased = purchase({"2|仓库A|5|2", "2|仓库A|6|3"});
        purchased << purchase({"2|仓库A|5|1"}, "购进退货") << purchase({"1|仓库A|5|4"});
        for (const QString &l : lines) {
            const QString ref = l.section('|', 0, 0);
            const qint64 key = ref == "-" ? 0 : ref == "x" ? purchased.last() + 100 : purchased[ref.toInt()];
            addAdjustmentLine("2|仓库A|0.5|" + l.section('|', 1), key);
        }
        const QStringList books{"select total, amount from t_stock where goodsid=2",
                                "select store, total, amount from t_store where goodsid=2",
                                "select count(*) from t_bill_header", "select count(*) from t_bill_detail",
                                "select amountyf from t_company_info where companyid=2"};
        const QString before = selectsText(tdb.db(), books);
        const QString lineRows = rowsText("select * from t_buy_tj order by ID");

        PostingHeader h;
        h.partner = "供应商甲";
        h.handler = "张三";
        h.operatorId = 2;
        const PostingResult r = PostDocument(*postingKind("购进调价"), h);
        if (message.isEmpty()) {
            QVERIFY2(r.posted(), qPrintable(r.message + " " + r.error));
            QCOMPARE(rowsText("select count(*) from t_buy_tj"), QStringLiteral("0"));
            QCOMPARE(rowsText("select count(*) from t_bill_detail where ywlx='购进调价'"), QString::number(lines.size()));
            return;
        }
        QCOMPARE(int(r.outcome), int(PostingResult::Refused));
        QCOMPARE(r.message, message);
        QCOMPARE(r.focus, QStringLiteral("cxgrdbtblvwGrid1DBTableView1"));
        QCOMPARE(selectsText(tdb.db(), books), before);
        QCOMPARE(rowsText("select * from t_buy_tj order by ID"), lineRows);
    }

    // The settled box shows the size of the amount sum after every change of
    // the lines, and the discount keeps its value.
    void settledFollowsLines()
    {
        TestDatabase tdb;
        shop(tdb);
        addScratchLine("t_buy_tj", "1|仓库A|2.5|10");
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("25.00"));
        adjust(*form, pickers, {3, "仓库B", "商品丙", 2}, "", "-15.25");   // 25 − 30.5
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("5.5"));
        form->cxclcdt4->setText("2");
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("3.50"));
        // A discount above the credit turns the settled amount negative.
        form->cxclcdt4->setText("6");
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("-0.50"));
        form->cxclcdt4->setText("1");

        // Deleting the credit line (F10, Yes): 25.00 again, the discount stays.
        form->scratch()->moveTo(1);
        script.answer(Dialogs::Answer::Yes);
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F10);
        QCOMPARE(script.lastText(), QStringLiteral("确定删除商品丙吗？"));
        QCOMPARE(script.lastCaption(), QStringLiteral("小提示"));
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("25.00"));
        QCOMPARE(form->cxclcdt4->text(), QStringLiteral("1"));
        // So the approval fails the settled check until one of them changes.
        form->cxtxtdt1->setText("供应商甲");
        form->cxtxtdt3->setText("张三");
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QCOMPARE(script.lastText(), QStringLiteral("结算金额大于入库金额,请重新收入"));
        QCOMPARE(focusName(form.get()), QStringLiteral("cxclcdt3"));
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));

        // Voiding (F11): No keeps the lines, Yes empties them; the header stays.
        script.answer(Dialogs::Answer::No);
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F11);
        QCOMPARE(script.lastText(), QStringLiteral("确定作废本次调价单据吗？"));
        QCOMPARE(rowsText("select count(*) from t_buy_tj"), QStringLiteral("1"));
        script.answer(Dialogs::Answer::Yes);
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F11);
        QCOMPARE(rowsText("select count(*) from t_buy_tj"), QStringLiteral("0"));
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("0"));
        QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("供应商甲"));
        // Nothing to approve: nothing said.
        const int shown = script.shown.size();
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QCOMPARE(script.shown.size(), shown);
    }

    // The checks of the approval, each with its message and focused control;
    // nothing is written.
    void approvalChecks_data()
    {
        QTest::addColumn<QStringList>("lines");   // goodsid|store|difference|quantity
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("settled");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QStringList credit{"1|仓库A|-10|3"};
        QTest::newRow("no partner") << credit << "" << "张三" << "" << "" << "请选择有效【供货单位】" << "cxtxtdt1";
        QTest::newRow("unknown partner") << credit << "供应商X" << "张三" << "" << "" << "请选择有效【供货单位】" << "cxtxtdt1";
        QTest::newRow("no handler") << credit << "供应商甲" << "" << "" << "" << "请选择有效【经办人】" << "cxtxtdt3";
        QTest::newRow("unknown handler") << credit << "供应商甲" << "李四" << "" << "" << "请选择有效【经办人】" << "cxtxtdt3";
        QTest::newRow("credit settled above its size") << credit << "供应商甲" << "张三" << "25" << "5.01"
                                                       << "结算金额大于入库金额,请重新收入" << "cxclcdt3";
        QTest::newRow("mixed lines, sum -5") << QStringList{"1|仓库A|2.5|10", "3|仓库B|-15|2"} << "供应商甲" << "张三"
                                             << "5.01" << "0" << "结算金额大于入库金额,请重新收入" << "cxclcdt3";
        // A negative settled amount would pay the supplier out of a credit;
        // a discount above the credit, which leaves one, is refused itself.
        QTest::newRow("negative settled") << credit << "供应商甲" << "张三" << "-5" << "0" << "结算金额输入正数即可"
                                          << "cxclcdt3";
        QTest::newRow("discount above the credit") << credit << "供应商甲" << "张三" << "-5" << "35"
                                                   << "优惠金额不能大于单据金额30.00" << "cxclcdt4";
        QTest::newRow("negative discount") << credit << "供应商甲" << "张三" << "31" << "-1" << "优惠金额输入正数即可"
                                           << "cxclcdt4";
    }
    void approvalChecks()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, partner);
        QFETCH(QString, handler);
        QFETCH(QString, settled);
        QFETCH(QString, discount);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase tdb;
        shop(tdb);
        for (const QString &l : lines)
            addScratchLine("t_buy_tj", l);
        Dialogs::Script script;
        auto form = openForm();
        form->cxtxtdt1->setText(partner);
        form->cxtxtdt3->setText(handler);
        if (!discount.isEmpty())
            form->cxclcdt4->setText(discount);
        if (!settled.isEmpty())
            form->cxclcdt3->setText(settled);
        form->cxtxtdt4->setFocus();
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QCOMPARE(script.lastText(), message);
        QCOMPARE(focusName(form.get()), focus);
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));
        QCOMPARE(rowsText("select total, amount from t_stock where goodsid=1"), QStringLiteral("10|50"));
        QCOMPARE(rowsText("select count(*) from t_buy_tj"), QString::number(lines.size()));
    }

    // Leaving the settled or the discount box: empty becomes 0, a negative
    // number is refused and the box keeps the focus with its text selected.
    void moneyBoxesOnLeaving_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("left");   // the box's text afterwards
        QTest::newRow("settled negative") << "cxclcdt3" << "-5" << "结算金额输入正数即可" << "-5";
        QTest::newRow("discount negative") << "cxclcdt4" << "-1" << "优惠金额输入正数即可" << "-1";
        QTest::newRow("settled empty") << "cxclcdt3" << "" << "" << "0";
        QTest::newRow("discount empty") << "cxclcdt4" << "" << "" << "0";
        QTest::newRow("settled positive") << "cxclcdt3" << "12.5" << "" << "12.5";
    }
    void moneyBoxesOnLeaving()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, left);
        TestDatabase tdb;
        shop(tdb);
        addScratchLine("t_buy_tj", "1|仓库A|-10|3");
        Dialogs::Script script;
        auto form = openForm();
        auto *edit = form->findChild<QLineEdit *>(box);
        QVERIFY(edit);
        edit->setFocus();
        edit->setText(typed);
        form->cxtxtdt2->setFocus();
        QTRY_COMPARE(script.lastText(), message);
        QCOMPARE(edit->text(), left);
        if (message.isEmpty()) {
            QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt2"));
        } else {
            QCOMPARE(focusName(form.get()), box);
            QCOMPARE(edit->selectedText(), left);
        }
    }

    // What the form shows and where it keeps its choices.
    void captionsAndSettings()
    {
        TestDatabase tdb;
        shop(tdb);
        QFile::remove(Config::path());
        Pickers pickers;
        auto form = openForm();
        QCOMPARE(form->cxlbl5->text(), QStringLiteral("采购调价"));
        QCOMPARE(form->cxlbl1->text(), QStringLiteral("供货单位"));
        QCOMPARE(form->btn8->text(), QStringLiteral("调价审核(F8)"));
        QCOMPARE(form->btn11->text(), QStringLiteral("加入调价单"));
        QCOMPARE(form->btn12->text(), QStringLiteral("报表设计"));
        QVERIFY(!form->cbb1->isVisible());
        QStringList captions;
        for (const GridColumn &c : form->cxgrd1->visibleColumns())
            captions << c.caption;
        QCOMPARE(captions, QStringList({"代号", "商品名称", "规格", "单位", "厂家/产地", "采购数量", "差价", "金额", "仓库"}));
        QCOMPARE(form->cbb3->currentIndex(), 0);
        QVERIFY(!form->cxchckbx1->isChecked());

        // In the goods-key mode the code box takes digits only; Enter opens
        // the receipt-line picker whatever the mode, with no right asked.
        form->cbb3->setCurrentIndex(4);
        QCOMPARE(Config::ini().readString("BILLZK", "CHAXUN"), QStringLiteral("按[商品代号]精确查询"));
        QTest::keyClicks(form->cxtxtdt4, "1a2");
        QCOMPARE(form->cxtxtdt4->text(), QStringLiteral("12"));
        form->cbb3->setCurrentIndex(2);
        QVERIFY(form->cxtxtdt4->text().isEmpty());
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, " 商品 ");
        QApplication::sendEvent(form->cxtxtdt4, &typed);
        pickers.line = {1, "仓库A", "商品甲", 12.3456};
        enter(form->cxtxtdt4);
        QCOMPARE(pickers.searchMode, 2);
        QCOMPARE(pickers.searchText, QStringLiteral("商品"));
        QCOMPARE(form->cxclcdt1->text(), QStringLiteral("12.35"));
        QVERIFY(form->lbl4->isVisible());
        QCOMPARE(form->lbl4->text(), QStringLiteral("正在调整仓库[仓库A]的商品：商品甲..."));
        form->cxchckbx1->click();
        QCOMPARE(Config::ini().readString("PRINTS", "BILLZKPRINTS"), QStringLiteral("1"));
        form.reset();

        auto again = openForm();
        QCOMPARE(again->cbb3->currentIndex(), 2);
        QVERIFY(again->cxchckbx1->isChecked());
    }

    // The voucher of a posted adjustment, and the design of its template.
    void voucherAndDesign()
    {
        struct Seen : PrintTemplates::Presenter
        {
            QStringList calls;
            QString lines;
            void print(QWidget *, const QDomDocument &, const Dataset *, const QString &name) override
            {
                calls << "print " + name;
            }
            void preview(QWidget *, const QDomDocument &, const Dataset *data, const QString &name) override
            {
                calls << "preview " + name;
                QStringList rows;
                for (int r = 0; r < data->recordCount(); ++r)
                    rows << data->valueAt(r, data->fieldIndex("goodsid")).toString() + "|"
                                + data->valueAt(r, data->fieldIndex("ywlx")).toString();
                lines = rows.join(";");
            }
            void design(QWidget *, const QString &, const QDomDocument &, const Dataset *, const QString &name) override
            {
                calls << "design " + name;
            }
        } seen;
        PrintTemplates::setPresenter(&seen);
        struct Restore { ~Restore() { PrintTemplates::setPresenter(nullptr); } } restore;
        TestDatabase tdb;
        shop(tdb);
        Config::ini().writeBool("PRINTS", "PRINTS", false);
        Config::ini().writeBool("PRINTS", "BILLZKPRINTS", true);
        addScratchLine("t_buy_tj", "3|仓库B|-1.5|2");
        Dialogs::Script script;
        auto form = openForm();
        QVERIFY(form->cxchckbx1->isChecked());
        form->cxtxtdt1->setText("供应商甲");
        form->cxtxtdt3->setText("张三");
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(seen.lines, QStringLiteral("3|购进调价"));
        form->btn12->click();
        QCOMPARE(seen.calls, QStringList({"preview 购进调价", "design 购进调价"}));
    }

    // The settled text for a sum of lines, as the rule computes it.
    void settledText_data()
    {
        QTest::addColumn<QString>("footer");
        QTest::addColumn<double>("sum");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("afterDiscount");
        QTest::newRow("no lines") << "" << 0.0 << "3" << "0" << "0";
        QTest::newRow("positive") << "25.00" << 25.0 << "2.5" << "25.00" << "22.50";
        QTest::newRow("negative") << "-12.50" << -12.5 << "2" << "12.5" << "10.50";
        QTest::newRow("zero") << "0.00" << 0.0 << "0" << "0" << "0.00";
        QTest::newRow("float noise") << "-0.30" << -(0.1 + 0.2) << "0" << "0.3" << "0.30";
        // The settled amount is taken in cents: a credit is shown rounded to them.
        QTest::newRow("tiny credit") << "0.00" << -0.000001 << "0" << "0" << "0.00";
        QTest::newRow("credit of half cents") << "-12.35" << -12.345 << "0.1" << "12.35" << "12.25";
        QTest::newRow("discount no number") << "25.00" << 25.0 << "-" << "25.00" << "";
    }
    void settledText()
    {
        QFETCH(QString, footer);
        QFETCH(double, sum);
        QFETCH(QString, discount);
        QFETCH(QString, shown);
        QFETCH(QString, afterDiscount);
        QCOMPARE(PriceAdjustmentLines::settledText(footer, sum), shown);
        QCOMPARE(PriceAdjustmentLines::settledText(footer, sum, discount), afterDiscount);
    }
};

QTEST_MAIN(TestBillZk)
#include "tst_bill_zk.moc"
