#include <QtTest>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "formdriving.h"
#include "operatorrights.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/f_buy_rk.h"
#include "documents/f_sale_th.h"
#include "finance/f_company_js.h"
#include "finance/f_yf_detail.h"
#include "finance/f_yf_hz.h"
#include "finance/settlement.h"
#include "finance/settlementform.h"
#include "modaloperator.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "settlementfixture.h"
#include "testdatabase.h"

#include <memory>

// The lists and summaries of payables and receivables over documents posted
// through the real postings and settled through the real settlement: what
// they show agrees with the open items, the document headers and the
// partners' balances.

namespace {

const QDate Today = QDate::currentDate();
const QDate LongAgo(2020, 1, 15);

// Today: a receipt of 100 (settled 60 below), a receipt of 8355.15 paid
// 6149.14 (settled off below), a return of 300 refunded 100, a price
// adjustment of 25, a delivery of 500 paid 100 (settled 150 below), a sales
// return of 80, a receipt of 7 for 供应商丙 (settled 2 below).
// Long ago: a receipt of 40 for 供应商甲, left open.
struct Shop
{
    TestDatabase tdb;
    bool ok = false;
    Shop()
    {
        loadPostingFixture();
        Sql::exec("insert into t_company_info (companyid, companyinfo, khmc, pym) values (12, '供应商乙', '供货商', 'gysy'), "
                  "(112, '供应商丙', '供货商', 'gysb')");
        ok = postDocument("购进入库", {"2|仓库A|5|20"}, "wh=仓库A;partner=供应商甲", Today)
             && postDocument("购进入库", {"1|仓库A|8355.15|1"}, "wh=仓库A;partner=供应商乙;settled=6149.14", Today)
             && postDocument("购进退货", {"1|仓库A|100|3"}, "wh=仓库A;partner=供应商甲;settled=100", Today)
             && postDocument("购进调价", {"1|仓库A|2.5|10"}, "partner=供应商甲", Today)
             && postDocument("销售出库", {"1|仓库A|50|10"}, "wh=仓库A;partner=客户乙;settled=100", Today)
             && postDocument("销售退回", {"1|仓库A|40|2"}, "wh=仓库A;partner=客户乙", Today)
             && postDocument("购进入库", {"2|仓库A|4|10"}, "wh=仓库A;partner=供应商甲", LongAgo)
             && postDocument("购进入库", {"2|仓库A|1|7"}, "wh=仓库A;partner=供应商丙", Today);
        ok = ok && settle(OpenItemSide::Payable, 1, "60") && settle(OpenItemSide::Payable, 2, "2206.01")
             && settle(OpenItemSide::Receivable, 5, "150") && settle(OpenItemSide::Payable, 8, "2");
        Session::start(2, "张三", tdb.path(), QString());
    }
    ~Shop() { Session::clear(); }

    static bool settle(OpenItemSide side, int bseqid, const QString &amount)
    {
        SettlementInput in;
        in.side = side;
        in.itemId = Sql::scalar("select ID from " + OpenItems::table(side) + " where bseqid=:b", {{"b", bseqid}}).toLongLong();
        in.account = "工行";
        in.handler = "张三";
        in.amount = amount;
        in.operatorId = 2;
        return SettleOpenItem(in).settled();
    }
};

Tt_reportbase *openForm(const QString &name)
{
    auto *f = static_cast<Tt_reportbase *>(FormRegistry::create(name, nullptr));
    activateWindow(f);
    return f;
}

// The column of the grid's rows as text, "|"-joined, in the order shown.
QString column(Tt_reportbase *f, const QString &field)
{
    QStringList out;
    Dataset *d = f->dataset();
    for (int r = 0; r < f->grid()->viewRowCount(); ++r) {
        const QVariant v = d->valueAt(f->grid()->datasetRow(r), d->fieldIndex(field));
        out << (v.userType() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 12) : v.toString());
    }
    return out.join('|');
}

void search(Tt_reportbase *f, int field, bool exact, const QString &text)
{
    f->cbb2->setCurrentIndex(field);
    (exact ? f->rb2 : f->rb1)->setChecked(true);
    f->cxtxtdt1->setText(text);
    f->btn8->click();
}

} // namespace

class TestPartnerLists : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { FormRegistry::setModalRunner(nullptr); }
    void summariesAgreeWithTheItems_data();
    void summariesAgreeWithTheItems();
    void summaryDrillsToThePartnersList();
    void listModes();
    void listSearchAndDrillDown();
    void emptyBoxKeepsEveryRow_data();
    void emptyBoxKeepsEveryRow();
    void documentHistoryButtons();
    void settlementReports();
    void settlementReportLayouts();
};

void TestPartnerLists::summariesAgreeWithTheItems_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QString>("amounts");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("items");  // the side's open items the summary covers
    QTest::addColumn<QString>("deleted");  // partner records deleted before the summary opens
    QTest::addColumn<QString>("names");
    // The price adjustment and the receipt of long ago stay out of today's payables.
    const QString payables = "select companyid, sum(wjs) from t_yfjs_detail where ywlx<>'购进调价' and fsrq>='2021' "
                             "group by companyid order by companyid";
    QTest::newRow("payables") << "Tt_yf_hz" << "2|12|112" << "-200|8355.15|7" << "-160|0|5" << payables << ""
                              << "供应商甲|供应商乙|供应商丙";
    QTest::newRow("receivables") << "Tt_ys_hz" << "3" << "420" << "170"
                                 << "select companyid, sum(wjs) from t_ysjs_detail group by companyid" << ""
                                 << "客户乙";
    // Documents whose partner record is gone still count, under the name
    // their open item (or, once settled off, their settlement) keeps.
    QTest::newRow("payables, partners deleted")
        << "Tt_yf_hz" << "2|12|112" << "-200|8355.15|7" << "-160|0|5" << payables
        << "delete from t_company_info where companyid in (12, 112)" << "供应商甲|供应商乙|供应商丙";
    QTest::newRow("receivables, partner deleted")
        << "Tt_ys_hz" << "3" << "420" << "170" << "select companyid, sum(wjs) from t_ysjs_detail group by companyid"
        << "delete from t_company_info where companyid=3" << "客户乙";
}

void TestPartnerLists::summariesAgreeWithTheItems()
{
    QFETCH(QString, form);
    QFETCH(QString, ids);
    QFETCH(QString, amounts);
    QFETCH(QString, open);
    QFETCH(QString, items);
    QFETCH(QString, deleted);
    QFETCH(QString, names);
    Shop shop;
    QVERIFY(shop.ok);
    if (!deleted.isEmpty())
        Sql::exec(deleted).finish();
    Dialogs::Script script;
    std::unique_ptr<Tt_reportbase> f(openForm(form));
    f->grid()->sortByField("companyid");
    QCOMPARE(column(f.get(), "companyid"), ids);
    QCOMPARE(column(f.get(), "companyinfo"), names);
    QCOMPARE(column(f.get(), "amounthj"), amounts);
    QCOMPARE(column(f.get(), "wjshj"), open);
    // Unsettled per partner = what the open items still hold (a settled-off item holds 0).
    QStringList fromItems;
    const QStringList partners = ids.split('|');
    const QString itemRows = rowsText(items);
    for (const QString &id : partners) {
        QString sum = "0";
        for (const QString &row : itemRows.split(';'))
            if (row.section('|', 0, 0) == id)
                sum = row.section('|', 1);
        fromItems << sum;
    }
    QCOMPARE(open, fromItems.join('|'));
    // Settled + unsettled = total, row by row.
    Dataset *d = f->dataset();
    for (int r = 0; r < d->recordCount(); ++r) {
        d->moveTo(r);
        QVERIFY(qAbs(d->asFloat("yjshj") + d->asFloat("wjshj") - d->asFloat("amounthj")) < 1e-6);
    }
    QCOMPARE(f->grid()->footerText("companyinfo"), QString("记录:%1").arg(partners.size()));
    // A range that starts after it ends shows nothing.
    f->dtp1->setDateTime(QDateTime(Today.addDays(1), QTime(0, 0)));
    f->btn8->click();
    QCOMPARE(f->grid()->viewRowCount(), 0);
    QVERIFY(script.texts().isEmpty());
}

void TestPartnerLists::summaryDrillsToThePartnersList()
{
    Shop shop;
    QVERIFY(shop.ok);
    Dialogs::Script script;
    ModalOperator op;
    QString listed;
    int mode = 0;
    op.steps["Tt_yf_detail"] = [&](QDialog *d) {
        auto *list = static_cast<PartnerJournalList *>(d);
        mode = list->mode();
        listed = column(list, "companyid") + "#" + column(list, "jsamount");
    };
    std::unique_ptr<Tt_reportbase> f(openForm("Tt_yf_hz"));
    f->grid()->sortByField("companyid");
    doubleClickViewRow(f->grid(), 0);
    QCOMPARE(script.texts(), QStringList{"您没有[应付明细]权限，请联系系统管理赋予权限"});
    QVERIFY(op.opened.isEmpty());
    grant(2, "应付明细");
    doubleClickViewRow(f->grid(), 1);  // 供应商乙: its posting is today, its settlement too
    QCOMPARE(op.opened, QStringList{"Tt_yf_detail"});
    QCOMPARE(mode, 2);
    QCOMPARE(listed, QString("12|12#6149.14|2206.01"));
}

void TestPartnerLists::listModes()
{
    Shop shop;
    QVERIFY(shop.ok);
    Dialogs::Script script;
    // Mode 1: today's rows of the kind.
    yfdetailmode = 1;
    std::unique_ptr<Tt_reportbase> menu(openForm("Tt_yf_detail"));
    QCOMPARE(column(menu.get(), "bseqid"), QString("2|3|1|2|8"));
    QCOMPARE(column(menu.get(), "jsamount"), QString("6149.14|-100|60|2206.01|2"));
    QCOMPARE(menu->grid()->footerText("jsamount"), QString("8317.15"));
    QCOMPARE(menu->cbb1->currentIndex(), 0);
    ysdetailmode = 1;
    std::unique_ptr<Tt_reportbase> receivables(openForm("Tt_ys_detail"));
    QCOMPARE(column(receivables.get(), "jsamount"), QString("100|150"));

    // Mode 3, from the settlement form: today's rows of the item's document.
    ModalOperator op;
    QString fromItem;
    op.steps["Tt_yf_detail"] = [&](QDialog *d) { fromItem = column(static_cast<Tt_reportbase *>(d), "jsamount"); };
    grant(2, "应付明细");
    std::unique_ptr<SettlementForm> settlement(static_cast<SettlementForm *>(FormRegistry::create("Tt_yfjs_detail", nullptr)));
    activateWindow(settlement.get());
    Dataset *items = t_dm->yfjsdetail;
    for (int r = 0; r < items->recordCount(); ++r)
        if (items->valueAt(r, items->fieldIndex("bseqid")).toInt() == 1)
            items->moveTo(r);
    settlement->btn5->click();
    QCOMPARE(op.opened, QStringList{"Tt_yf_detail"});
    QCOMPARE(fromItem, QString("60"));
}

void TestPartnerLists::listSearchAndDrillDown()
{
    Shop shop;
    QVERIFY(shop.ok);
    Dialogs::Script script;
    yfdetailmode = 1;
    std::unique_ptr<Tt_reportbase> f(openForm("Tt_yf_detail"));
    f->dtp1->setDateTime(QDateTime(LongAgo, QTime(0, 0)));
    struct Case { int field; bool exact; const char *text; const char *ids; };
    const Case cases[] = {
        {2, false, "12", "12|12"},        // 代号 12 only, not 112
        {2, true, "", ""},                // exact empty key: companyid 0
        {2, false, "", "12|2|2|12|112"},  // fuzzy empty key: the whole range
        {0, false, "gysy", "12|12"},
        {1, true, "供应商甲", "2|2"},
    };
    for (const Case &c : cases) {
        search(f.get(), c.field, c.exact, QString::fromUtf8(c.text));
        QCOMPARE(column(f.get(), "companyid"), QString::fromUtf8(c.ids));
    }
    QCOMPARE(Config::ini().readString("CHAXUN", "YFDETAILCHAXUN"), QString("按[供货单位]"));

    ModalOperator op;
    int registerMode = 0;
    qint64 documentNumber = 0;
    op.steps["Tt_store_info"] = [&](QDialog *) {
        registerMode = storeinfomode;
        documentNumber = t_dm->jsdetaildetail->asInteger("bseqid");
    };
    grant(2, "单据目录");
    doubleClickViewRow(f->grid(), 1);
    QCOMPARE(registerMode, 4);
    QCOMPARE(documentNumber, qint64(1));  // the second row of 供应商甲: the settlement of document 1
}

// An empty search box narrows nothing, whichever field and switch: the rows
// of a deleted partner (no pinyin code through the partner record) stay
// listed, as the summaries count them.
void TestPartnerLists::emptyBoxKeepsEveryRow_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("amounts");
    const QString payables = "6149.14|-100|60|2206.01|2";
    QTest::newRow("payables, pinyin, fuzzy") << "Tt_yf_detail" << 0 << false << payables;
    QTest::newRow("payables, pinyin, exact") << "Tt_yf_detail" << 0 << true << payables;
    QTest::newRow("payables, partner, fuzzy") << "Tt_yf_detail" << 1 << false << payables;
    QTest::newRow("payables, partner, exact") << "Tt_yf_detail" << 1 << true << payables;
    QTest::newRow("receivables, pinyin, fuzzy") << "Tt_ys_detail" << 0 << false << "100|150";
    QTest::newRow("receivables, partner, exact") << "Tt_ys_detail" << 1 << true << "100|150";
}

void TestPartnerLists::emptyBoxKeepsEveryRow()
{
    QFETCH(QString, form);
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(QString, amounts);
    Shop shop;
    QVERIFY(shop.ok);
    Sql::exec("delete from t_company_info where companyid in (3, 12, 112)").finish();
    Dialogs::Script script;
    yfdetailmode = 1;
    ysdetailmode = 1;
    std::unique_ptr<Tt_reportbase> f(openForm(form));
    QCOMPARE(column(f.get(), "jsamount"), amounts);
    search(f.get(), field, exact, "  ");
    QCOMPARE(column(f.get(), "jsamount"), amounts);
    QCOMPARE(f->grid()->footerText("companyinfo"), QString("记录:%1").arg(amounts.count('|') + 1));
    QVERIFY(script.texts().isEmpty());
}

void TestPartnerLists::documentHistoryButtons()
{
    Shop shop;
    QVERIFY(shop.ok);
    Dialogs::Script script;
    ModalOperator op;
    QString listed;
    int mode = 0;
    op.steps["Tt_yf_detail"] = [&](QDialog *d) {
        mode = yfdetailmode;
        listed = column(static_cast<Tt_reportbase *>(d), "bseqid");
    };
    grant(2, "应付明细");
    Tt_buy_rk receipt;
    activateWindow(&receipt);
    QVERIFY(receipt.btn14->isEnabled());
    receipt.cxtxtdt1->setText("供应商甲");
    receipt.btn14->click();
    QCOMPARE(mode, 4);
    // Every date of the partner, although the pickers show today.
    QCOMPARE(listed, QString("3|1"));
    receipt.cxtxtdt1->setText("供应商");
    receipt.btn14->click();
    QCOMPARE(listed, QString());

    // The sales return's receivables history: the customer's receivable rows.
    op.steps["Tt_ys_detail"] = [&](QDialog *d) {
        mode = ysdetailmode;
        listed = column(static_cast<Tt_reportbase *>(d), "bseqid") + "#"
                 + column(static_cast<Tt_reportbase *>(d), "jsamount");
    };
    grant(2, "应收明细");
    Tt_sale_th salesReturn;
    activateWindow(&salesReturn);
    QVERIFY(salesReturn.btn17->isEnabled());
    salesReturn.cxtxtdt1->setText("客户乙");
    salesReturn.btn17->click();
    QCOMPARE(mode, 5);
    QCOMPARE(listed, QString("5|5#100|150"));
}

void TestPartnerLists::settlementReports()
{
    Shop shop;
    QVERIFY(shop.ok);
    Dialogs::Script script;
    QFile::remove(Config::path());
    std::unique_ptr<Tt_reportbase> summary(openForm("Tt_company_js"));
    // Every partner, the fixed ones too; settled plus unsettled is the total.
    QCOMPARE(summary->grid()->viewRowCount(), int(Sql::scalar("select count(*) from t_company_info").toInt()));
    Dataset *d = summary->dataset();
    for (int r = 0; r < d->recordCount(); ++r) {
        d->moveTo(r);
        QVERIFY(qAbs(d->asFloat("yfyjs") + d->asFloat("yfwjs") - d->asFloat("amountyf")) < 1e-6);
        QVERIFY(qAbs(d->asFloat("ysyjs") + d->asFloat("yswjs") - d->asFloat("amountys")) < 1e-6);
    }
    QCOMPARE(summary->grid()->footerText("yfwjs"),
             QString::number(Sql::scalar("select sum(wjs) from t_yfjs_detail").toDouble(), 'f', 2));
    QCOMPARE(summary->grid()->footerText("yswjs"),
             QString::number(Sql::scalar("select sum(wjs) from t_ysjs_detail").toDouble(), 'f', 2));
    // An empty 代号 searches with 0 and shows it.
    search(summary.get(), 1, true, "");
    QCOMPARE(summary->cxtxtdt1->text(), QString("0"));
    QCOMPARE(summary->grid()->viewRowCount(), 0);
    search(summary.get(), 2, false, "供应商");
    QCOMPARE(column(summary.get(), "companyid"), QString("2|12|112"));

    // The detail from the summary: the partner's whole journal, whatever the dates.
    ModalOperator op;
    QString journal;
    int detailMode = 0;
    op.steps["Tt_company_js_detail"] = [&](QDialog *dlg) {
        auto *detail = static_cast<Tt_company_js_detail *>(dlg);
        detailMode = detail->mode();
        journal = column(detail, "jsamount");
    };
    doubleClickViewRow(summary->grid(), 0);
    QCOMPARE(script.texts(), QStringList{"您没有[客户结算明细]权限，请联系系统管理赋予权限"});
    grant(2, "客户结算明细");
    doubleClickViewRow(summary->grid(), 0);
    QCOMPARE(detailMode, 2);
    QCOMPARE(journal, QString("-100|60"));

    // From the menu on a computer without config.ini: today's journal, and
    // config.ini now remembers the first search field.
    companyjsdetailmode = 1;
    std::unique_ptr<Tt_reportbase> detail(openForm("Tt_company_js_detail"));
    QCOMPARE(detail->grid()->viewRowCount(), 7);
    QVERIFY(QFile::exists(Config::path()));
    QCOMPARE(Config::ini().readString("CHAXUN", "COMPANYJSDETAILLCHAXUN"), QString("按[拼音码]"));
}

// The summary has no date panel (its search panel sits under the tool bar)
// and names its pop-up items mniN1 and mniN3; the detail keeps the date panel
// without "查询", which sits in its search panel. Both search as operators do.
void TestPartnerLists::settlementReportLayouts()
{
    Shop shop;
    QVERIFY(shop.ok);
    Dialogs::Script script;
    grant(2, "客户结算明细");

    std::unique_ptr<Tt_reportbase> summary(openForm("Tt_company_js"));
    auto *design = summary->findChild<QAction *>("mniN1");
    auto *print = summary->findChild<QAction *>("mniN3");
    QVERIFY(design && print);
    QCOMPARE(design->text(), QString("<客户结算汇总>设计"));
    QCOMPARE(print->text(), QString("<客户结算汇总>打印"));
    QVERIFY(!summary->findChild<QAction *>("N1") && !summary->findChild<QAction *>("N3"));
    auto *datePanel = summary->findChild<QFrame *>("pnl3");
    auto *searchPanel = summary->findChild<QFrame *>("pnl5");
    auto *toolBar = summary->findChild<QFrame *>("bvl1");
    QVERIFY(datePanel && searchPanel && toolBar);
    QVERIFY(!datePanel->isVisible());
    QVERIFY(searchPanel->isVisible());
    QCOMPARE(searchPanel->y(), toolBar->geometry().bottom() + 1);
    auto *query = summary->findChild<QPushButton *>("btn8");
    QCOMPARE(query->parentWidget(), searchPanel);
    QVERIFY(query->isVisible());
    // Enter in the search box searches.
    summary->findChild<QComboBox *>("cbb2")->setCurrentIndex(2);
    auto *box = summary->findChild<QLineEdit *>("cxtxtdt1");
    box->setText("供应商丙");
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(column(summary.get(), "companyid"), QString("112"));

    // The detail from the menu.
    companyjsdetailmode = 1;
    std::unique_ptr<Tt_reportbase> detail(openForm("Tt_company_js_detail"));
    QVERIFY(detail->findChild<QAction *>("N1") && detail->findChild<QAction *>("N3"));
    datePanel = detail->findChild<QFrame *>("pnl3");
    searchPanel = detail->findChild<QFrame *>("pnl5");
    QVERIFY(datePanel->isVisible() && searchPanel->isVisible());
    for (const char *control : {"cbb1", "dtp1", "dtp2"})
        QVERIFY2(detail->findChild<QWidget *>(control)->parentWidget() == datePanel, control);
    for (QPushButton *b : datePanel->findChildren<QPushButton *>())
        QVERIFY(b->text() != QString("查询"));
    query = detail->findChild<QPushButton *>("btn8");
    QCOMPARE(query->text(), QString("查询"));
    QCOMPARE(query->parentWidget(), searchPanel);
    // "查询" over the range by the partner's name; a range without rows is empty.
    detail->findChild<QComboBox *>("cbb2")->setCurrentIndex(1);
    detail->findChild<QLineEdit *>("cxtxtdt1")->setText("供应商甲");
    query->click();
    QCOMPARE(column(detail.get(), "jsamount"), QString("-100|60"));
    detail->findChild<QDateTimeEdit *>("dtp1")->setDate(LongAgo);
    detail->findChild<QDateTimeEdit *>("dtp2")->setDate(LongAgo);
    query->click();
    QCOMPARE(detail->grid()->viewRowCount(), 0);
    QVERIFY(script.texts().isEmpty());
}

QTEST_MAIN(TestPartnerLists)
#include "tst_partnerlists.moc"
