#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "formdriving.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/f_store_info.h"
#include "finance/f_dwjc.h"
#include "finance/f_dwjr.h"
#include "finance/f_qtsr.h"
#include "finance/f_qtzc.h"
#include "finance/f_qxjb_detail.h"
#include "finance/f_sz_detail.h"
#include "finance/moneyaction.h"
#include "counterpostings.h"
#include "financefixture.h"
#include "pos/drawerhandover.h"
#include "settlementfixture.h"
#include "modaloperator.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "testdatabase.h"

#include <functional>
#include <memory>

// The income and expense journal and the drawer history: what each opener
// lists, the groups and sums, the search, and where a double click leads.

namespace {

QString today(const char *time = "00:00:00")
{
    return QDate::currentDate().toString("yyyy-MM-dd") + " " + time;
}

QDateTime todayAt(int hour)
{
    return QDateTime(QDate::currentDate(), QTime(hour, 0));
}

void post(MoneyActionKind kind, const QString &partner, const QString &account, const QString &amount,
          const QString &second = QString(), const QDate &day = QDate::currentDate())
{
    MoneyAction a;
    a.kind = kind;
    a.partner = partner;
    a.accountPartner = partner.isEmpty();
    a.handler = "李四";
    a.account = account;
    a.secondAccount = second;
    a.amount = amount;
    a.businessDate = day;
    a.operatorId = 2;
    const MoneyActionResult r = PostMoneyAction(a, {});
    if (!r.posted())
        qFatal("money action failed: %s", qPrintable(r.error));
}

// A retail sale of one 可乐 at `price` in cash; its document number.
int sellAtCounter(double price, const QDate &day = QDate())
{
    CounterPostings::Visit at;
    at.date = day;
    at.cashier = 2;
    return CounterPostings::sell(at, {{1, "仓库A", 1, price}});
}

// The hand-over at `at`: `out` taken out of the drawer, booked to 现金 when `book`.
void handOver(const QDateTime &at, const QString &out, bool book, const QString &note)
{
    HandOverBoxes b = DrawerHandOver::opening(Sql::connection());
    b.out = out;
    b.in = "0";
    b.balance = DrawerHandOver::balance(b.drawer, b.out, b.in);
    b.note = note;
    const HandOverResult r = DrawerHandOver::settle(Sql::connection(), b, book, 2, at);
    if (r.outcome != HandOverResult::Settled)
        qFatal("hand-over failed: %s", qPrintable(r.reason));
}

struct Posted
{
    int purchase = 0;        // the purchase receipt paid in part
    QStringList morning;     // the retail sales the 10:00 hand-over settled
};

// Today: 其它收入 30 (供应商甲, 工行), 其它支出 20 (客户乙, 现金), a transfer of
// 100 from 现金 into 工行, 账户借入 50 (供应商甲, 现金), a purchase receipt of 80
// from 供应商甲 paid 60 from 现金 with 5 discount (支付货款), and 90 of the
// drawer booked to 现金 at the 10:00 hand-over (POS营业款). Yesterday: 其它收入 1
// (供应商甲). Counter sales: 5 handed over yesterday at 18:00; 50 and 38 at
// today's 10:00 hand-over (早班); 12 at 18:00 (晚班). Everything through the
// real postings.
Posted loadJournal()
{
    loadFinanceFixture();
    Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0)").finish();
    Sql::exec("insert into t_goods_info (goodsid, goods) values (1, '可乐')").finish();
    post(MoneyActionKind::OtherIncome, "供应商甲", "工行", "30");
    post(MoneyActionKind::OtherExpense, "客户乙", "现金", "20");
    post(MoneyActionKind::Deposit, "", "工行", "100", "现金");
    post(MoneyActionKind::Borrow, "供应商甲", "现金", "50");
    post(MoneyActionKind::OtherIncome, "供应商甲", "工行", "1", QString(), QDate::currentDate().addDays(-1));
    Posted p;
    p.purchase = postDocument("购进入库", {"1|仓库A|20|4"}, "wh=仓库A;partner=供应商甲;settled=60;discount=5;account=现金",
                              QDate::currentDate());
    if (!p.purchase)
        qFatal("the purchase receipt was not posted");
    sellAtCounter(5, QDate::currentDate().addDays(-1));
    handOver(todayAt(18).addDays(-1), "0", false, QString());
    p.morning << QString::number(sellAtCounter(50)) << QString::number(sellAtCounter(38));
    handOver(todayAt(10), "90", true, "早班");
    sellAtCounter(12);
    handOver(todayAt(18), "0", false, "晚班");
    return p;
}

struct Shop
{
    TestDatabase tdb;
    Posted posted;
    Shop()
    {
        posted = loadJournal();
        Session::start(2, "张三", tdb.path(), QString());
    }
    ~Shop() { Session::clear(); }
};

// The listed rows as "szxm|companyinfo", sorted.
QStringList listed(const Dataset *d, const QString &second = "companyinfo")
{
    QStringList out;
    if (!d->isActive())
        return out;
    for (int r = 0; r < d->recordCount(); ++r)
        out << d->valueAt(r, d->fieldIndex("szxm")).toString() + "|"
                   + d->valueAt(r, d->fieldIndex(second)).toString();
    out.sort();
    return out;
}

int rowOf(const Dataset *d, const QString &field, const QVariant &value)
{
    for (int r = 0; r < d->recordCount(); ++r)
        if (d->valueAt(r, d->fieldIndex(field)) == value)
            return r;
    return -1;
}

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { FormRegistry::setModalRunner(nullptr); }
    void todayInTwoGroups();
    void firstListOfEachOpener_data();
    void firstListOfEachOpener();
    void search_data();
    void search();
    void searchFieldRemembered();
    void drillDown_data();
    void drillDown();
    void drawerHistory();
    void drawerHistoryOfAJournalRow();
};

// From the menu: today's rows in the groups 收入 and 支出, each with its sums,
// the footer summing both.
void TestJournal::todayInTwoGroups()
{
    Shop shop;
    szdetailmode = 1;
    Tt_sz_detail form;
    activateWindow(&form);
    QCOMPARE(form.cbb1->currentText(), QStringLiteral("指定时间段"));
    QCOMPARE(form.dtp1->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    QCOMPARE(form.dtp2->dateTime(), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    QCOMPARE(form.focusWidget(), form.cxtxtdt1);
    QCOMPARE(form.dataset()->recordCount(), 7);

    GridGroupModel *groups = form.grid()->groupModel();
    QCOMPARE(groups->groupCount(), 2);
    QCOMPARE(groups->groupValue(0).toString(), QStringLiteral("收入"));
    QCOMPARE(groups->groupValue(1).toString(), QStringLiteral("支出"));
    QCOMPARE(groups->groupSumText(0, 0), QStringLiteral("270.00"));  // sr: 30 + 100 + 50 + 90
    QCOMPARE(groups->groupSumText(1, 1), QStringLiteral("180.00"));  // zc: 20 + 100 + 60
    QVERIFY(groups->groupText(0).startsWith(QStringLiteral("收支类别 : 收入")));
    QVERIFY(!form.grid()->isColumnVisible("szlb"));
    QCOMPARE(form.grid()->footerText("sr"), QStringLiteral("270.00"));
    QCOMPARE(form.grid()->footerText("zc"), QStringLiteral("180.00"));
    QCOMPARE(form.grid()->footerText("amount"), QStringLiteral("470.00"));
    QCOMPARE(form.grid()->footerText("yhje"), QStringLiteral("5.00"));
    // A transfer's two journal rows carry different serials.
    QCOMPARE(rowsText("select jsbseqid from t_sz_detail where szxm in ('账户存入', '账户取出') order by ID"),
             QStringLiteral("3;4"));
}

// The first list of every opener, over all dates.
void TestJournal::firstListOfEachOpener_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("opener");   // the money form left open behind, with its partner
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QStringList>("rows");  // szxm|srzh or zczh

    QTest::newRow("2: the account 现金") << 2 << "" << ""
                                      << QStringList{"POS营业款|现金", "其它支出|现金", "支付货款|现金",
                                                     "账户借入|现金", "账户取出|现金"};
    QTest::newRow("3: account transfers") << 3 << "" << "" << QStringList{"账户取出|现金", "账户存入|工行"};
    QTest::newRow("4: 对外借入单") << 4 << "Tt_dwjr" << " 供应商甲 " << QStringList{"账户借入|现金"};
    QTest::newRow("5: 对外借出单") << 5 << "Tt_dwjc" << "供应商甲" << QStringList{};
    QTest::newRow("6: 其它收入单") << 6 << "Tt_qtsr" << "供应商甲" << QStringList{"其它收入|工行", "其它收入|工行"};
    QTest::newRow("7: 其它支出单") << 7 << "Tt_qtzc" << "客户乙" << QStringList{"其它支出|现金"};
}

void TestJournal::firstListOfEachOpener()
{
    QFETCH(int, mode);
    QFETCH(QString, opener);
    QFETCH(QString, partner);
    QFETCH(QStringList, rows);
    Shop shop;
    t_dm->yhdetail->open("select * from t_yh_detail");
    t_dm->yhdetail->moveTo(rowOf(t_dm->yhdetail, "yhname", "现金"));
    std::unique_ptr<MoneyForm> caller;
    if (opener == "Tt_dwjr") caller.reset(new Tt_dwjr);
    else if (opener == "Tt_dwjc") caller.reset(new Tt_dwjc);
    else if (opener == "Tt_qtsr") caller.reset(new Tt_qtsr);
    else if (opener == "Tt_qtzc") caller.reset(new Tt_qtzc);
    if (caller) {
        activateWindow(caller.get());
        caller->cxtxtdt1->setText(partner);
    }
    szdetailmode = mode;
    Tt_sz_detail form(caller.get());
    activateWindow(&form);
    QStringList shown;
    Dataset *d = form.dataset();
    for (int r = 0; r < d->recordCount(); ++r) {
        const QString in = d->valueAt(r, d->fieldIndex("srzh")).toString();
        shown << d->valueAt(r, d->fieldIndex("szxm")).toString() + "|"
                     + (in.isEmpty() ? d->valueAt(r, d->fieldIndex("zczh")).toString() : in);
    }
    shown.sort();
    QCOMPARE(shown, rows);
}

// 查询 over the dates of the pickers, by the chosen field, fuzzy or exact.
void TestJournal::search_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");  // szxm|companyinfo

    const QStringList supplier{"其它收入|供应商甲", "支付货款|供应商甲", "账户借入|供应商甲"};
    QTest::newRow("拼音码, fuzzy") << 0 << false << "ysj" << supplier;
    QTest::newRow("拼音码, exact") << 0 << true << "ysj" << QStringList{};
    QTest::newRow("供货单位, exact") << 1 << true << "客户乙" << QStringList{"其它支出|客户乙"};
    // The hand-over books the drawer's cash under the account partner, as transfers are.
    QTest::newRow("供货单位, fuzzy")
        << 1 << false << "往来" << QStringList{"POS营业款|账户往来", "账户取出|账户往来", "账户存入|账户往来"};
    QTest::newRow("代号, fuzzy") << 2 << false << "2" << supplier;
    QTest::newRow("代号 empty, fuzzy: every row of the dates") << 2 << false << ""
                                                       << QStringList{"POS营业款|账户往来", "其它支出|客户乙",
                                                                      "其它收入|供应商甲", "支付货款|供应商甲",
                                                                      "账户借入|供应商甲", "账户取出|账户往来",
                                                                      "账户存入|账户往来"};
    // An empty key searched exactly is key 0, which no posting writes.
    QTest::newRow("代号 empty, exact: partner 0 only") << 2 << true << "" << QStringList{};
}

void TestJournal::search()
{
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    Shop shop;
    szdetailmode = 1;
    Tt_sz_detail form;
    activateWindow(&form);
    form.cbb2->setCurrentIndex(field);
    (exact ? form.rb2 : form.rb1)->setChecked(true);
    form.cxtxtdt1->setText(text);
    QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
    QCOMPARE(listed(form.dataset()), rows);
}

// The search field is written to [CHAXUN] SZDETAILCHAXUN and restored; the
// 代号 box takes digits only.
void TestJournal::searchFieldRemembered()
{
    Shop shop;
    szdetailmode = 1;
    {
        Tt_sz_detail form;
        activateWindow(&form);
        QCOMPARE(form.cbb2->currentText(), QStringLiteral("按[拼音码]"));
        form.cxtxtdt1->setText("abc");
        form.cbb2->setCurrentIndex(2);
        QVERIFY(form.cxtxtdt1->text().isEmpty());
        QCOMPARE(Config::ini().readString("CHAXUN", "SZDETAILCHAXUN"), QStringLiteral("按[代号]"));
        QTest::keyClicks(form.cxtxtdt1, "a1b2");
        QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("12"));
    }
    Tt_sz_detail again;
    activateWindow(&again);
    QCOMPARE(again.cbb2->currentText(), QStringLiteral("按[代号]"));
}

// A double click on a document's row opens the document in the register; on
// the takings of a hand-over, the drawer history of that hand-over; any other
// row opens nothing.
void TestJournal::drillDown_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("a payment without the right") << "支付货款" << "" << "您没有[单据目录]权限，请联系系统管理赋予权限"
                                             << "" << 0 << QStringList{};
    QTest::newRow("a payment") << "支付货款" << "单据目录" << "" << "Tt_store_info" << 6 << QStringList{"PURCHASE"};
    QTest::newRow("takings without the right") << "POS营业款" << ""
                                           << "您没有[钱箱出入款历史]权限，请联系系统管理员赋予权限" << "" << 0
                                           << QStringList{};
    QTest::newRow("takings") << "POS营业款" << "钱箱出入款历史" << "" << "Tt_qxjb_detail" << 2
                             << QStringList{today("10:00:00")};
    QTest::newRow("other income") << "其它收入" << "单据目录" << "" << "" << 0 << QStringList{};
    QTest::newRow("a transfer") << "账户存入" << "单据目录" << "" << "" << 0 << QStringList{};
}

void TestJournal::drillDown()
{
    QFETCH(QString, item);
    QFETCH(QString, right);
    QFETCH(QString, message);
    QFETCH(QString, opened);
    QFETCH(int, mode);
    QFETCH(QStringList, rows);
    Shop shop;
    rows.replaceInStrings("PURCHASE", QString::number(shop.posted.purchase));
    if (!right.isEmpty())
        grant(2, right);
    Dialogs::Script script;
    ModalOperator op;
    int openedMode = 0;
    QStringList shown;
    op.steps["Tt_store_info"] = [&](QDialog *) {
        openedMode = storeinfomode;
        for (int r = 0; r < t_dm->billheader->recordCount(); ++r)
            shown << t_dm->billheader->valueAt(r, t_dm->billheader->fieldIndex("bseqid")).toString();
    };
    op.steps["Tt_qxjb_detail"] = [&](QDialog *d) {
        openedMode = qxjbdetailmode;
        auto *history = static_cast<Tt_qxjb_detail *>(d);
        QCOMPARE(history->dtp1->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        for (int r = 0; r < t_dm->qxjb->recordCount(); ++r)
            shown << t_dm->qxjb->valueAt(r, t_dm->qxjb->fieldIndex("fsrq")).toString();
    };

    szdetailmode = 1;
    Tt_sz_detail form;
    activateWindow(&form);
    const int row = rowOf(form.dataset(), "szxm", item);
    QVERIFY(row >= 0);
    form.grid()->setCurrentViewRow(form.grid()->viewRow(row));
    doubleClickCurrentRow(form.grid());
    QCOMPARE(script.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(op.opened, opened.isEmpty() ? QStringList{} : QStringList{opened});
    QCOMPARE(openedMode, mode);
    QCOMPARE(shown, rows);
}

// From the hand-over form: today's hand-overs with their sums; 查询 over the
// pickers; a double click lists the retail documents a hand-over settled.
void TestJournal::drawerHistory()
{
    Shop shop;
    Dialogs::Script script;
    ModalOperator op;
    QStringList documents;
    int mode = 0;
    op.steps["Tt_store_info"] = [&](QDialog *) {
        mode = storeinfomode;
        for (int r = 0; r < t_dm->billheader->recordCount(); ++r)
            documents << t_dm->billheader->valueAt(r, t_dm->billheader->fieldIndex("bseqid")).toString();
    };
    qxjbdetailmode = 1;
    Tt_qxjb_detail form;
    activateWindow(&form);
    QCOMPARE(form.dataset()->recordCount(), 2);
    QCOMPARE(form.grid()->footerText("fsrq"), QStringLiteral("2"));
    QCOMPARE(form.grid()->footerText("amountsy"), QStringLiteral("100.00"));
    QCOMPARE(form.grid()->footerText("amountck"), QStringLiteral("-90.00"));  // taken out: negative

    form.dtp1->setDate(QDate::currentDate().addDays(-1));
    form.btn8->click();
    QCOMPARE(form.dataset()->recordCount(), 3);

    form.grid()->setCurrentViewRow(form.grid()->viewRow(rowOf(form.dataset(), "fsrq", today("10:00:00"))));
    doubleClickCurrentRow(form.grid());
    QCOMPARE(script.texts(), QStringList{"您没有[单据目录]权限，请联系系统管理赋予权限"});
    QVERIFY(op.opened.isEmpty());
    grant(2, "单据目录");
    doubleClickCurrentRow(form.grid());
    QCOMPARE(op.opened, QStringList{"Tt_store_info"});
    QCOMPARE(mode, 10);
    documents.sort();
    QStringList morning = shop.posted.morning;
    morning.sort();
    QCOMPARE(documents, morning);
}

// Mode 2 lists exactly the hand-over whose time stamp the journal row carries,
// with the pickers on its day; 查询 then lists the whole day.
void TestJournal::drawerHistoryOfAJournalRow()
{
    Shop shop;
    t_dm->szdetaildetail->open("select * from t_sz_detail_detail where szxm='POS营业款'");
    qxjbdetailmode = 2;
    Tt_qxjb_detail form;
    activateWindow(&form);
    QCOMPARE(form.dataset()->recordCount(), 1);
    QCOMPARE(form.dataset()->asString("bz"), QStringLiteral("早班"));
    QCOMPARE(form.cbb1->currentText(), QStringLiteral("指定时间段"));
    form.btn8->click();
    QCOMPARE(form.dataset()->recordCount(), 2);
}

QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
