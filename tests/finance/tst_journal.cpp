#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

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
#include "financefixture.h"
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

QString yesterday(const char *time = "00:00:00")
{
    return QDate::currentDate().addDays(-1).toString("yyyy-MM-dd") + " " + time;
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

// Today: 其它收入 30 (供应商甲, 工行), 其它支出 20 (客户乙, 现金), a transfer of
// 100 from 现金 into 工行, 账户借入 50 (供应商甲, 现金), a purchase receipt's
// payment 支付货款 60 of 80 with 5 discount (document 9), the takings 88 of
// the 10:00 hand-over (partner 0). Yesterday: 其它收入 1 (供应商甲).
// Hand-overs today at 10:00 and 18:00 and yesterday at 18:00; documents 11
// and 12 settled by the 10:00 one.
void loadJournal()
{
    loadFinanceFixture();
    post(MoneyActionKind::OtherIncome, "供应商甲", "工行", "30");
    post(MoneyActionKind::OtherExpense, "客户乙", "现金", "20");
    post(MoneyActionKind::Deposit, "", "工行", "100", "现金");
    post(MoneyActionKind::Borrow, "供应商甲", "现金", "50");
    post(MoneyActionKind::OtherIncome, "供应商甲", "工行", "1", QString(), QDate::currentDate().addDays(-1));
    Sql::exec("insert into t_sz_detail (jsbseqid, szlb, szxm, bseqid, companyid, zc, zczh, amount, yhje, jsfs, "
              "jbrid, userid, fsrq, kprq, bz) values (20, '支出', '支付货款', 9, 2, 60, '现金', 80, 5, '', 3, 2, :d, :d, '')",
              {{"d", today()}}).finish();
    Sql::exec("insert into t_sz_detail (jsbseqid, szlb, szxm, companyid, sr, srzh, amount, jsfs, userid, fsrq, kprq, bz) "
              "values (21, '收入', 'POS营业款', 0, 88, '现金', 88, '', 2, :t, :d, '')",
              {{"t", today("10:00:00")}, {"d", today()}}).finish();
    Sql::exec("insert into t_qxjb (fsrq, amountsy, scjy, amountck, bcjy, jzbseqid, bz, userid) values "
              "(:a, 88, 10, 90, 8, 12, '早班', 2), (:b, 12, 8, 0, 20, 13, '晚班', 2), (:c, 5, 0, 0, 5, 10, '', 2)",
              {{"a", today("10:00:00")}, {"b", today("18:00:00")}, {"c", yesterday("18:00:00")}}).finish();
    Sql::exec("insert into t_bill_header (bseqid, ywlx, companyid, amount, userid, fsrq, czrq, qxjb, qxfsrq) values "
              "(9, '购进入库', 2, 80, 2, :d, :d, 0, null), (11, '零售出库', 1, 50, 2, :d, :d, 1, :q), "
              "(12, '零售出库', 1, 38, 2, :d, :d, 1, :q), (13, '零售出库', 1, 12, 2, :d, :d, 1, :r)",
              {{"d", today()}, {"q", today("10:00:00")}, {"r", today("18:00:00")}}).finish();
}

struct Shop
{
    TestDatabase tdb;
    Shop()
    {
        loadJournal();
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

void doubleClickCurrentRow(DataGrid *grid)
{
    QTableView *view = grid->view();
    const int row = grid->groupModel()->rowOfPosition(grid->currentViewRow());
    const QModelIndex index = view->model()->index(row, 1);
    const QPoint p = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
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
    QCOMPARE(groups->groupSumText(0, 0), QStringLiteral("268.00"));  // sr: 30 + 100 + 50 + 88
    QCOMPARE(groups->groupSumText(1, 1), QStringLiteral("180.00"));  // zc: 20 + 100 + 60
    QVERIFY(groups->groupText(0).startsWith(QStringLiteral("收支类别 : 收入")));
    QVERIFY(!form.grid()->isColumnVisible("szlb"));
    QCOMPARE(form.grid()->footerText("sr"), QStringLiteral("268.00"));
    QCOMPARE(form.grid()->footerText("zc"), QStringLiteral("180.00"));
    QCOMPARE(form.grid()->footerText("amount"), QStringLiteral("468.00"));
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
    QTest::newRow("供货单位, fuzzy") << 1 << false << "往来" << QStringList{"账户取出|账户往来", "账户存入|账户往来"};
    QTest::newRow("代号, fuzzy") << 2 << false << "2" << supplier;
    QTest::newRow("代号 empty, fuzzy: every row of the dates") << 2 << false << ""
                                                       << QStringList{"POS营业款|", "其它支出|客户乙",
                                                                      "其它收入|供应商甲", "支付货款|供应商甲",
                                                                      "账户借入|供应商甲", "账户取出|账户往来",
                                                                      "账户存入|账户往来"};
    QTest::newRow("代号 empty, exact: partner 0 only") << 2 << true << "" << QStringList{"POS营业款|"};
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
    QTest::newRow("a payment") << "支付货款" << "单据目录" << "" << "Tt_store_info" << 6 << QStringList{"9"};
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
    if (!right.isEmpty())
        grantRight(right);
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
    QCOMPARE(form.grid()->footerText("amountck"), QStringLiteral("90.00"));

    form.dtp1->setDate(QDate::currentDate().addDays(-1));
    form.btn8->click();
    QCOMPARE(form.dataset()->recordCount(), 3);

    form.grid()->setCurrentViewRow(form.grid()->viewRow(rowOf(form.dataset(), "fsrq", today("10:00:00"))));
    doubleClickCurrentRow(form.grid());
    QCOMPARE(script.texts(), QStringList{"您没有[单据目录]权限，请联系系统管理赋予权限"});
    QVERIFY(op.opened.isEmpty());
    grantRight("单据目录");
    doubleClickCurrentRow(form.grid());
    QCOMPARE(op.opened, QStringList{"Tt_store_info"});
    QCOMPARE(mode, 10);
    documents.sort();
    QCOMPARE(documents, QStringList({"11", "12"}));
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
