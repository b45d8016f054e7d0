#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/documentform.h"
#include "documents/posting.h"
#include "finance/moneyaccounts.h"
#include "finance/settlement.h"
#include "masterdata/f_goods_info.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/drawerhandover.h"
#include "reports/f_buy_detail.h"
#include "stock/f_store_fb.h"
#include "../finance/settlementfixture.h"
#include "formdriving.h"
#include "testdatabase.h"

#include <memory>

// Money in whole cents: a line of 10.005 × 3 is a document of 30.02 whose
// proposed settlement leaves nothing open, and one of 0.001 × 3 leaves no
// remainder that no open item could ever settle. Typed into the real forms,
// approved, settled, and read back from the tables.

namespace {

// Every money column the documents and their settlements write.
const char *const MoneyColumns[][2] = {
    {"t_bill_detail", "amount"},     {"t_bill_header", "amount"},  {"t_bill_header", "yjs"},
    {"t_bill_header", "wjs"},        {"t_bill_header", "yhje"},    {"t_yfjs_detail", "amount"},
    {"t_yfjs_detail", "yjs"},        {"t_yfjs_detail", "wjs"},     {"t_ysjs_detail", "amount"},
    {"t_ysjs_detail", "yjs"},        {"t_ysjs_detail", "wjs"},     {"t_js_detail", "amount"},
    {"t_js_detail", "jsamount"},     {"t_js_detail", "yjs"},       {"t_js_detail", "wjs"},
    {"t_sz_detail", "sr"},           {"t_sz_detail", "zc"},        {"t_sz_detail", "amount"},
    {"t_yh_detail", "sr"},           {"t_yh_detail", "zc"},        {"t_yh_detail", "amount"},
    {"t_company_info", "amountyf"},  {"t_company_info", "yfyjs"},  {"t_company_info", "yfwjs"},
    {"t_company_info", "amountys"},  {"t_company_info", "ysyjs"},  {"t_company_info", "yswjs"},
};

// "table.column=value" of every money figure with a fraction of a cent.
QStringList fractionsOfCents()
{
    QStringList found;
    for (const auto &c : MoneyColumns) {
        const QString sql = QStringLiteral("select %2 from %1 where abs(%2 * 100 - round(%2 * 100)) > 1e-6")
                                .arg(QLatin1String(c[0]), QLatin1String(c[1]));
        const QString rows = rowsText(sql);
        if (!rows.isEmpty())
            found << QStringLiteral("%1.%2=%3").arg(QLatin1String(c[0]), QLatin1String(c[1]), rows);
    }
    return found;
}

// The operator at the pickers: the header pickers hand back their value as
// they do; the goods pickers are the real ones, on which goods 1 (in 仓库A)
// is chosen.
struct Pickers
{
    QString form;

    explicit Pickers(const QString &f) : form(f)
    {
        FormRegistry::setModalRunner([this](QDialog *d) {
            const QString cls = QString::fromLatin1(d->metaObject()->className());
            if (cls == QLatin1String("Tt_goods_info")) {
                auto *g = static_cast<Tt_goods_info *>(d);
                g->show();
                Dataset *ds = t_dm->goodsinfo;
                for (ds->first(); !ds->eof(); ds->next())
                    if (ds->asInteger("goodsid") == 1)
                        break;
                if (!ds->eof())
                    g->btn21Click();
                g->hide();
            } else if (cls == QLatin1String("Tt_store_fb")) {
                if (!pickWarehouseRow(d, QStringLiteral("仓库A")))
                    QFAIL("goods 1 is not listed in 仓库A");
                d->hide();
            } else if (cls == QLatin1String("Tt_buy_detail")) {
                auto *p = static_cast<Tt_buy_detail *>(d);
                p->show();
                Dataset *ds = p->dataset();
                for (ds->first(); !ds->eof(); ds->next())
                    if (ds->asInteger("goodsid") == 1)
                        break;
                if (!ds->eof())
                    p->btn1->click();
                p->hide();
            } else {
                return;
            }
            QWidget *opener = Pick::findForm(form);
            QApplication::setActiveWindow(opener);
            QVERIFY(QTest::qWaitForWindowActive(opener));
        });
    }
    ~Pickers() { FormRegistry::setModalRunner(nullptr); }
};

OpenItemSide sideOf(const QString &ywlx)
{
    return ywlx == QStringLiteral("销售出库") ? OpenItemSide::Receivable : OpenItemSide::Payable;
}

} // namespace

class TestWholeCents : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        FormRegistry::setModalRunner(nullptr);
        Session::clear();
    }

    void documentInWholeCents_data();
    void documentInWholeCents();
    void plantedLineRounded_data();
    void plantedLineRounded();
    void runningMoneyExact_data();
    void runningMoneyExact();
};

void TestWholeCents::documentInWholeCents_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("onAccount");    // settled typed over with 0, the open item settled afterwards
    QTest::addColumn<QString>("line");      // the scratch line's amount
    QTest::addColumn<QString>("proposed");  // 结算金额 as the form proposes it
    QTest::addColumn<QString>("header");    // amount|yjs|wjs at approval
    QTest::addColumn<QString>("account");   // 工行 at the end

    struct Form
    {
        const char *form, *ywlx, *partner;
        double sign;       // how the money moves the account: paid out or received
        double before;     // the account before the document
    };
    const Form forms[] = {
        {"Tt_buy_rk", "购进入库", "供应商甲", -1, 1000},
        {"Tt_sale_ck", "销售出库", "客户乙", 1, 1000},
        {"Tt_yd_rk", "异动入库", "供应商甲", -1, 1000},
        {"Tt_yd_ck", "异动出库", "供应商甲", 1, 1000},
        // The difference is on goods received before, of which 15 were paid.
        {"Tt_bill_zk", "购进调价", "供应商甲", -1, 985},
    };
    for (const Form &f : forms) {
        const bool negated = QString::fromUtf8(f.ywlx) == QStringLiteral("异动出库");
        const QString amount = negated ? "-30.02" : "30.02";
        const QString proposedZero = QLatin1String(f.form) == QLatin1String("Tt_bill_zk") ? "0" : "0.00";
        const QString paid = QString::number(f.before + f.sign * 30.02, 'g', 12);
        const QString unpaid = QString::number(f.before, 'g', 12);
        QTest::newRow(qPrintable(QStringLiteral("%1 10.005 x 3 paid").arg(f.form)))
            << f.form << f.ywlx << f.partner << "10.005" << false << "30.02"
            << "30.02" << QString("%1|%1|0").arg(amount) << paid;
        QTest::newRow(qPrintable(QStringLiteral("%1 10.005 x 3 on account").arg(f.form)))
            << f.form << f.ywlx << f.partner << "10.005" << true << "30.02"
            << "30.02" << QString("%1|0|%1").arg(amount) << paid;
        QTest::newRow(qPrintable(QStringLiteral("%1 0.001 x 3").arg(f.form)))
            << f.form << f.ywlx << f.partner << "0.001" << false << "0"
            << proposedZero << "0|0|0" << unpaid;
    }
}

void TestWholeCents::documentInWholeCents()
{
    QFETCH(QString, form);
    QFETCH(QString, ywlx);
    QFETCH(QString, partner);
    QFETCH(QString, price);
    QFETCH(bool, onAccount);
    QFETCH(QString, line);
    QFETCH(QString, proposed);
    QFETCH(QString, header);
    QFETCH(QString, account);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    Session::start(2, QStringLiteral("张三"), tdb.path(), QString());
    if (form == QLatin1String("Tt_bill_zk"))
        QVERIFY(postDocument(QStringLiteral("购进入库"), {"1|仓库A|5|3"}, "wh=仓库A;partner=供应商甲;settled=15;account=工行"));

    Pickers pickers(form);
    Dialogs::Script script;
    std::unique_ptr<QDialog> dialog(FormRegistry::create(form, nullptr));
    auto *doc = qobject_cast<DocumentForm *>(dialog.get());
    QVERIFY(doc);
    activateWindow(doc);

    // The header, as its pickers fill it.
    Pick::deliver({form, "cxtxtdt1", ""}, partner);
    Pick::deliver({form, "cxtxtdt3", ""}, QStringLiteral("张三"));
    if (!doc->info().warehouseLabel.isEmpty())
        Pick::deliver({form, "cbb1", ""}, QStringLiteral("仓库A"));
    Pick::deliver({form, "cxtxtdt5", ""}, QStringLiteral("工行"));
    // The delivery prices goods by a strategy; the price is typed over anyway.
    if (auto *strategy = doc->findChild<QComboBox *>("cbb2"))
        if (strategy->currentIndex() < 0)
            strategy->setCurrentIndex(strategy->findText(QStringLiteral("零售价")));

    // Goods 1 by its code, then 3 at the price, as typed.
    doc->cbb3->setCurrentIndex(DocumentForms::GoodsKeyMode);
    QLineEdit *code = lineBox(*doc, "cxtxtdt4");
    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, "1");
    enter(code);
    QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
    QCOMPARE(doc->lbl2->text(), QStringLiteral("1"));
    retype(*doc, "cxclcdt1", "3");
    retype(*doc, "cxclcdt2", price);
    enter(doc->cxclcdt2);
    QCOMPARE(focusName(doc), QStringLiteral("btn11"));
    enter(doc->findChild<QWidget *>("btn11"));
    QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
    const QString scratch = doc->info().scratch;
    QCOMPARE(rowsText("select goodsid, total, price, amount from " + scratch),
             QString("1|3|%1|%2").arg(price, line));
    QCOMPARE(doc->cxclcdt3->text(), proposed);

    if (onAccount)
        retype(*doc, "cxclcdt3", "0");
    QTest::keyClick(code, Qt::Key_F8);
    QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
    QCOMPARE(rowsText("select count(*) from " + scratch), QStringLiteral("0"));
    const QString document = QString("select %2 from t_bill_header where ywlx='%1'").arg(ywlx);
    QCOMPARE(rowsText(document.arg("amount, yjs, wjs")), header);
    QCOMPARE(rowsText(QString("select amount from t_bill_detail where ywlx='%1'").arg(ywlx)),
             header.section('|', 0, 0));

    const OpenItemSide side = sideOf(ywlx);
    const QString items = "select wjs from " + OpenItems::table(side);
    if (onAccount) {
        QCOMPARE(rowsText(items), header.section('|', 2, 2));
        SettlementInput in;
        in.side = side;
        in.itemId = Sql::scalar("select max(ID) from " + OpenItems::table(side)).toLongLong();
        in.account = QStringLiteral("工行");
        in.handler = QStringLiteral("张三");
        in.amount = QStringLiteral("30.02");
        in.operatorId = 2;
        const SettlementResult r = SettleOpenItem(in);
        QVERIFY2(r.settled(), qPrintable(r.message + r.error));
        QVERIFY(r.removed);
    }

    // Settled to zero everywhere: no open item, nothing unsettled on the
    // document or the partner, and the account moved by what was paid.
    QCOMPARE(rowsText(items), QString());
    QCOMPARE(rowsText(document.arg("wjs")), QStringLiteral("0"));
    QCOMPARE(rowsText("select coalesce(yfwjs, 0), coalesce(yswjs, 0) from t_company_info where companyinfo=:p",
                      {{"p", partner}}),
             QStringLiteral("0|0"));
    QCOMPARE(rowsText("select amount from t_yh_detail where yhname='工行'"), account);
    QCOMPARE(fractionsOfCents(), QStringList());
}

void TestWholeCents::plantedLineRounded_data()
{
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<QString>("line");      // goodsid|store|price|quantity
    QTest::addColumn<double>("planted");    // the amount an older version left
    QTest::addColumn<QString>("header");    // t_bill_detail amount; t_bill_header amount|yjs|wjs
    QTest::addColumn<QString>("stock");     // t_stock and t_jxc after the line
    QTest::addColumn<QString>("stockQuery");

    QTest::newRow("receipt") << "购进入库" << "1|仓库A|10.005|3" << 30.015 << "30.02;30.02|10.02|20"
                             << "13|80.015;80.015|null" << "select total, amount from t_stock where goodsid=1 union all "
                                                    "select amountcg, null from t_jxc where goodsid=1";
    // The goods leave at cost, with decimals; the sale is in cents.
    QTest::newRow("delivery") << "销售出库" << "3|仓库B|3.3335|3" << 10.0005 << "10;10|10|0"
                              << "1|3|27|-17" << "select s.total, s.amount, d.cb, d.ml from t_stock s, "
                                                  "t_bill_detail d where s.goodsid=3";
    // The stock moves by the cents the line books.
    QTest::newRow("price adjustment down") << "购进调价" << "1|仓库A|-0.4115|3" << -1.2345 << "-1.23;-1.23|-1.23|0"
                                           << "48.77;-1.23" << "select amount from t_stock where goodsid=1 union all "
                                                               "select amounttj from t_jxc where goodsid=1";
    QTest::newRow("stock-out") << "异动出库" << "1|仓库A|0.0015|3" << 0.0045 << "0;0|0|0"
                               << "7|35" << "select total, amount from t_stock where goodsid=1";
}

// A scratch line that an older version left with an amount of more places
// is posted in whole cents: its document line, the header and every money
// figure after them. The stock keeps the value at six places, quantity ×
// price (bought goods), or the carrying cost of the goods that leave.
void TestWholeCents::plantedLineRounded()
{
    QFETCH(QString, ywlx);
    QFETCH(QString, line);
    QFETCH(double, planted);
    QFETCH(QString, header);
    QFETCH(QString, stock);
    QFETCH(QString, stockQuery);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    const PostingKind *k = postingKind(ywlx);
    QVERIFY(k);
    addScratchLine(k->scratch, line);
    Sql::exec(QString("update %1 set amount=:a").arg(k->scratch), {{"a", planted}}).finish();
    const QString settled = QString::number(qAbs(RoundTo2(planted)) - (ywlx == "购进入库" ? 20 : 0), 'f', 2);
    const QString partner = ywlx == "销售出库" ? "客户乙" : "供应商甲";
    QVERIFY(postDocument(ywlx, {}, QString("wh=仓库A;partner=%1;settled=%2;account=工行").arg(partner, settled)));

    QCOMPARE(rowsText(QString("select amount from t_bill_detail where ywlx='%1'").arg(ywlx)) + ";"
                 + rowsText(QString("select amount, yjs, wjs from t_bill_header where ywlx='%1'").arg(ywlx)),
             header);
    QCOMPARE(rowsText(stockQuery), stock);
    QCOMPARE(fractionsOfCents(), QStringList());
}

void TestWholeCents::runningMoneyExact_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("figure");    // a select of one stored REAL
    QTest::addColumn<double>("expected");   // the double nearest to its cents

    const QString cash = "select %1 from t_yh_detail where yhname='现金'";
    QTest::newRow("cash account after 90.06 out and 30.02 in") << "out and in" << cash.arg("amount") << -60.04;
    const QString supplier = "select %1 from t_company_info where companyid=2";
    QTest::newRow("partner total of 0.1 and 0.2") << "two on account" << supplier.arg("amountyf") << 0.3;
    QTest::newRow("partner unsettled of 0.1 and 0.2") << "two on account" << supplier.arg("yfwjs") << 0.3;
    QTest::newRow("open item after 0.1 of 0.3 settled") << "settled in part" << "select wjs from t_yfjs_detail" << 0.2;
    QTest::newRow("header after 0.1 of 0.3 settled") << "settled in part"
                                                     << "select wjs from t_bill_header where ywlx='购进入库'" << 0.2;
    QTest::newRow("partner after 0.1 of 0.3 settled") << "settled in part" << supplier.arg("yfwjs") << 0.2;
    QTest::newRow("account after its opening amount edited") << "opening edited"
                                                             << "select amount from t_yh_detail where yhname='工行'" << 0.3;
    QTest::newRow("hand-over's cash put in and taken out") << "hand-over" << "select amountck from t_qxjb" << 0.2;
}

// Figures that are added to one another as they are written: each stored
// REAL, read raw, is exactly the double of its whole cents, never the sum of
// binary doubles (-90.06 + 30.02 = -60.040000000000006).
void TestWholeCents::runningMoneyExact()
{
    QFETCH(QString, scenario);
    QFETCH(QString, figure);
    QFETCH(double, expected);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    if (scenario == "out and in") {
        // Paid from and received into the cash account, which the first one makes.
        QVERIFY(postDocument("购进入库", {"1|仓库A|90.06|1"}, "wh=仓库A;partner=供应商甲;settled=90.06"));
        QVERIFY(postDocument("销售出库", {"1|仓库A|30.02|1"}, "wh=仓库A;partner=客户乙;settled=30.02"));
    } else if (scenario == "two on account") {
        QVERIFY(postDocument("购进入库", {"1|仓库A|0.1|1"}, "wh=仓库A;partner=供应商甲"));
        QVERIFY(postDocument("购进入库", {"1|仓库A|0.2|1"}, "wh=仓库A;partner=供应商甲"));
    } else if (scenario == "settled in part") {
        QVERIFY(postDocument("购进入库", {"1|仓库A|0.3|1"}, "wh=仓库A;partner=供应商甲"));
        SettlementInput in;
        in.side = OpenItemSide::Payable;
        in.itemId = Sql::scalar("select max(ID) from t_yfjs_detail").toLongLong();
        in.account = QStringLiteral("工行");
        in.handler = QStringLiteral("张三");
        in.amount = QStringLiteral("0.1");
        in.operatorId = 2;
        const SettlementResult r = SettleOpenItem(in);
        QVERIFY2(r.settled(), qPrintable(r.message + r.error));
        QVERIFY(!r.removed);
    } else if (scenario == "opening edited") {
        Sql::exec("update t_yh_detail set qcje=0, amount=0.1 where yhname='工行'").finish();
        const qint64 id = Sql::scalar("select ID from t_yh_detail where yhname='工行'").toLongLong();
        MoneyAccounts::modify(Sql::connection(), id, QStringLiteral("工行"), 0.2, QString());
    } else if (scenario == "hand-over") {
        HandOverBoxes b = DrawerHandOver::opening(Sql::connection());
        b.in = QStringLiteral("0.3");
        b.out = QStringLiteral("0.1");
        b.balance = DrawerHandOver::balance(b.drawer, b.out, b.in);
        const HandOverResult r = DrawerHandOver::settle(Sql::connection(), b, false, 2);
        QVERIFY2(r.outcome == HandOverResult::Settled, qPrintable(r.reason));
    }
    const QVariant stored = Sql::scalar(figure);
    QCOMPARE(stored.userType(), int(QMetaType::Double));
    QVERIFY2(stored.toDouble() == expected, qPrintable(QString::number(stored.toDouble(), 'g', 17)));
}

QTEST_MAIN(TestWholeCents)
#include "tst_wholecents.moc"
