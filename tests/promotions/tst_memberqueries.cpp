#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>

#include "formdriving.h"
#include "app/callermodes.h"
#include "app/session.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "memberfixture.h"
#include "modaloperator.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "promotionfixture.h"
#include "promotions/f_member_xs.h"
#include "promotions/memberwallet.h"
#include "testdatabase.h"

#include <memory>

namespace {

const QDateTime Today(QDate::currentDate(), QTime(10, 0, 0));
const QDateTime LastWeek = Today.addDays(-7);

// Today: 张三 (C001) buys 2 商品A at 10 and 1 商品B at 8 (document 1) and
// returns one 商品A (2); 李四 (C002) buys 商品B at 8 (3) and returns it (4);
// a sale without a member (6). Last week: 张三 buys 3 商品B at 8 (5), posted
// now with last week's date. Costs are the warehouses' (商品A 1.5, 商品B 4).
// Also today: a top-up and a redemption of 张三, a transfer of 李四 onto
// 张三's card (a row for each card); last week a points adjustment of 张三.
void loadShop()
{
    PromotionFixture::load();
    MemberFixture::load();
    using CounterPostings::sell;
    using CounterPostings::takeBack;
    using MemberFixture::counterVisit;
    const QDate today = Today.date();
    sell(counterVisit(today, "C001"), {{11, "仓库X", 2, 10}, {12, "仓库Y", 1, 8}});
    takeBack(counterVisit(today, "C001"), {{11, "仓库X", 1, 10}});
    sell(counterVisit(today, "C002"), {{12, "仓库Y", 1, 8}});
    takeBack(counterVisit(today, "C002"), {{12, "仓库Y", 1, 8}});
    sell(counterVisit(LastWeek.date(), "C001"), {{12, "仓库Y", 3, 8}});
    sell(counterVisit(today, QString()), {{11, "仓库X", 1, 10}});
    // The card operations, as the wallet dialog and the redemption book them.
    const MemberWallet wallet(Sql::connection(), 2);
    WalletRequest adjust;
    adjust.operation = WalletOperation::PointsAdjustment;
    adjust.memberid = 1;
    adjust.amountText = "5";
    QVERIFY(wallet.run(adjust, LastWeek).done());
    WalletRequest topUp;
    topUp.memberid = 1;
    topUp.amountText = "50";
    QVERIFY(wallet.run(topUp, Today).done());
    QVERIFY(wallet.redeem({1, "C001", "水杯", "100", "1"}, Today).done());
    WalletRequest transfer;
    transfer.operation = WalletOperation::Transfer;
    transfer.memberid = 2;
    transfer.targetCard = "C001";
    QVERIFY(wallet.run(transfer, Today).done());
}

QString column(Dataset *ds, const QString &field)
{
    QStringList out;
    for (int row = 0; row < ds->recordCount(); ++row)
        out << ds->valueAt(row, ds->fieldIndex(field)).toString();
    out.sort();
    return out.join(',');
}

int rowOf(Dataset *ds, const QString &field, const QVariant &value)
{
    for (int row = 0; row < ds->recordCount(); ++row)
        if (ds->valueAt(row, ds->fieldIndex(field)).toString() == value.toString())
            return row;
    return -1;
}

template <class Form>
std::unique_ptr<Form> openForm()
{
    std::unique_ptr<Form> form(new Form);
    activateWindow(form.get());
    QCoreApplication::processEvents();
    return form;
}

} // namespace

class TestMemberQueries : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init()
    {
        m_db.reset(new TestDatabase);
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        loadShop();
        Session::start(2, "张三", QString(), QString());
    }
    void cleanup() { m_db.reset(); }

    // Today's summary: 李四's sale and return cancel out; 张三 nets today's lines.
    void summary()
    {
        memberxshzmode = 1;
        auto form = openForm<Tt_member_xs_hz>();
        Dataset *ds = form->dataset();
        QCOMPARE(column(ds, "card"), QString("C001"));
        QCOMPARE(ds->asFloat("xsje"), 18.0);
        QCOMPARE(ds->asFloat("xssl"), 2.0);
        // Margin at the warehouses' costs: 17 + 4 sold, 8.5 given back.
        QCOMPARE(ds->asFloat("xsml"), 12.5);
        QCOMPARE(qRound(ds->asFloat("xsmll") * 100), qRound(12.5 / 18 * 10000));
        QCOMPARE(form->grid()->footerText("xsje"), QString("18.00"));
        // A wider range takes last week's sale too.
        form->dtp1->setDate(LastWeek.date());
        QTest::mouseClick(form->btn8, Qt::LeftButton);
        QCOMPARE(ds->asFloat("xsje"), 42.0);
    }

    // Opened for one card it lists that card; "查询" lists every member.
    void summaryForOneCard()
    {
        CounterPostings::sell(MemberFixture::counterVisit(Today.date(), "C002"), {{12, "仓库Y", 1, 8}});
        t_dm->member->open("select * from t_member where card='C002'");
        memberxshzmode = 2;
        auto form = openForm<Tt_member_xs_hz>();
        QCOMPARE(column(form->dataset(), "card"), QString("C002"));
        QTest::mouseClick(form->btn8, Qt::LeftButton);
        QCOMPARE(column(form->dataset(), "card"), QString("C001,C002"));
    }

    // The drill-down needs its right and shows the member's lines of today only.
    void summaryToLines()
    {
        memberxshzmode = 1;
        auto form = openForm<Tt_member_xs_hz>();
        form->dtp1->setDate(LastWeek.date());
        QTest::mouseClick(form->btn8, Qt::LeftButton);
        ModalOperator op;
        QString lines;
        op.steps["Tt_member_xs_detail"] = [&](QDialog *d) {
            lines = column(static_cast<Tt_member_xs_detail *>(d)->dataset(), "bseqid");
        };
        Dialogs::Script script;
        doubleClickRow(form->grid(), 0);
        QCOMPARE(script.lastText(), QString("您没有[会员消费明细]权限，请联系系统管理员赋予权限"));
        QVERIFY(op.opened.isEmpty());
        Sql::exec("insert into t_user_qx (userid, qxmc) values (2, '会员消费明细')").finish();
        doubleClickRow(form->grid(), 0);
        QCOMPARE(op.opened, QStringList{"Tt_member_xs_detail"});
        QCOMPARE(lines, QString("1,1,2"));
    }

    // The first list of the line report by caller mode.
    void linesByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("bseqids");
        QTest::newRow("menu: today's member lines") << 1 << "1,1,2,3,4";
        QTest::newRow("member list: every date of the member") << 3 << "1,1,2,5";
    }
    void linesByMode()
    {
        QFETCH(int, mode);
        t_dm->member->open("select * from t_member where card='C001'");
        memberxsdetailmode = mode;
        auto form = openForm<Tt_member_xs_detail>();
        QTEST(column(form->dataset(), "bseqid"), "bseqids");
    }

    // The search of the line report, and its class tree.
    void lineSearch_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("bseqids");
        QTest::newRow("empty fuzzy: every member line") << "按[卡号]" << false << "" << "" << "1,1,2,3,4";
        QTest::newRow("mobile") << "按[手机号码]" << false << "139" << "" << "3,4";
        QTest::newRow("exact card") << "按[卡号]" << true << "c001" << "" << "1,1,2";
        QTest::newRow("class 零食") << "按[卡号]" << false << "" << "零食" << "1,3,4";
        QTest::newRow("class 全部") << "按[会员]" << false << "张" << "全部" << "1,1,2";
    }
    void lineSearch()
    {
        QFETCH(QString, field);
        QFETCH(bool, exact);
        QFETCH(QString, text);
        QFETCH(QString, node);
        memberxsdetailmode = 1;
        auto form = openForm<Tt_member_xs_detail>();
        form->cbb2->setCurrentIndex(form->cbb2->findText(field));
        (exact ? form->rb2 : form->rb1)->setChecked(true);
        typeText(form->cxtxtdt1, text);
        if (node.isEmpty()) {
            QTest::keyClick(form->cxtxtdt1, Qt::Key_Return);
        } else {
            const auto items = form->tv1->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
            QVERIFY(!items.isEmpty());
            form->tv1->setCurrentItem(items.first());
            form->tv1Click();
        }
        QTEST(column(form->dataset(), "bseqid"), "bseqids");
    }

    // A year of member lines is read by its keys: 查询 reads the lines' keys
    // and adds up the footer, the grid reads the rows it shows; every row,
    // the sums and a header sort (one way and the other) as over the lines
    // read whole. Lines of a card nobody holds are no member's.
    void linesReadByKeysAsReadWhole()
    {
        const int lines = 3 * Dataset::PageRows + 5;
        {
            Sql::Transaction t(Sql::connection());
            for (int i = 0; i < lines; ++i)
                Sql::exec("insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, price, total, amount, ml, memberid) "
                          "values (:b, :y, :f, :g, :p, :t, :a, :m, :member)",
                          {{"b", 100 + i / 3}, {"y", i % 4 == 3 ? "零售退回" : i % 7 == 5 ? "销售出库" : "零售出库"},
                           {"f", DateText::stored(Today)}, {"g", i % 2 ? 11 : 12}, {"p", 1 + i % 9},
                           {"t", i % 4 == 3 ? -1 : 1 + i % 3}, {"a", i % 5 == 0 ? QVariant() : QVariant(i * 0.5 - 30)},
                           {"m", i % 3 - 0.5}, {"member", i % 11 == 10 ? QVariant(99) : i % 13 == 0 ? QVariant() : QVariant(1 + i % 2)}})
                    .finish();
            t.commit();
        }
        memberxsdetailmode = 1;
        auto form = openForm<Tt_member_xs_detail>();
        QTest::mouseClick(form->btn8, Qt::LeftButton);
        Dataset *ds = form->dataset();
        QVERIFY(!ds->isComplete());

        Dataset whole;
        whole.open("select * from t_member_detail where (fsrq between :a and :b) and (ywlx='零售出库' or ywlx='零售退回') "
                   "order by ID",
                   {{"a", form->rangeStart()}, {"b", form->rangeEnd()}});
        QVERIFY(whole.recordCount() > lines / 2);
        QCOMPARE(ds->recordCount(), whole.recordCount());
        DataGrid wholeGrid;
        wholeGrid.setDataset(&whole);
        wholeGrid.setColumns(form->grid()->columns());
        for (const FooterItem &item : form->grid()->footerItems())
            wholeGrid.addFooterItem(item);
        for (const QString &field : {QString("goods"), QString("total"), QString("amount"), QString("ml")})
            QCOMPARE(form->grid()->footerText(field), wholeGrid.footerText(field));
        auto shown = [](DataGrid *grid) {
            QStringList out;
            const Dataset *d = grid->dataset();
            for (int v = 0; v < grid->viewRowCount(); ++v) {
                QStringList cells;
                for (const QString &f : d->fieldNames()) {
                    const QVariant value = d->valueAt(grid->datasetRow(v), d->fieldIndex(f));
                    cells << (value.isNull() ? "NULL" : value.toString());
                }
                out << cells.join('|');
            }
            return out;
        };
        QStringList mine = shown(form->grid()), theirs = shown(&wholeGrid);
        mine.sort();
        theirs.sort();
        QCOMPARE(mine, theirs);

        QTest::mouseClick(form->btn8, Qt::LeftButton);
        QVERIFY(!ds->isComplete());
        QHeaderView *h = form->grid()->view()->horizontalHeader();
        for (const QString &field : {QString("member"), QString("amount")}) {
            const int column = form->grid()->columnIndex(field);
            for (int click = 0; click < 2; ++click) {
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, 5));
                QVERIFY(ds->keysOrderedBy(field, h->sortIndicatorOrder()));
                wholeGrid.clearSort();  // equal values in the order read, by key
                wholeGrid.sortByField(field, h->sortIndicatorOrder());
                QCOMPARE(shown(form->grid()), shown(&wholeGrid));
            }
        }
    }

    // The activity log: first list by mode, kinds and fields.
    void activityLog_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("searched");
        // Today's log: every sale and return is logged when it is posted (the
        // one dated last week too); a transfer logs a row on each card.
        const QString today = "会员充值,会员过户,会员过户,积分兑换礼品,零售出库,零售出库,零售出库,零售退回,零售退回";
        QTest::newRow("menu, every kind")
            << 3 << QStringList() << "按[卡号]" << false
            << today
            << today;
        QTest::newRow("gifts only") << 2 << QStringList{"cxchckbx1"} << "按[卡号]" << false
                                    << today
                                    << "积分兑换礼品";
        QTest::newRow("every box hides retail")
            << 4 << QStringList{"cxchckbx1", "cxchckbx2", "cxchckbx3", "cxchckbx4", "cxchckbx5", "cxchckbx6"}
            << "按[卡号]" << false << today
            << "会员充值,会员过户,会员过户,积分兑换礼品";
        // An empty box narrows nothing, exact or fuzzy: every row of the day,
        // those of a card without member (no telephone at all) too.
        QTest::newRow("member list: one member, then all") << 1 << QStringList() << "按[电话]" << true
                                                           << "会员充值,会员积分调整,会员过户,积分兑换礼品,零售出库,零售出库,零售退回"
                                                           << today;
        QTest::newRow("gift list: its redemptions") << 5 << QStringList() << "按[电话]" << false
                                                    << "积分兑换礼品"
                                                    << today;
    }
    void activityLog()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, kinds);
        QFETCH(QString, field);
        QFETCH(bool, exact);
        t_dm->member->open("select * from t_member where card='C001'");
        t_dm->zpdetail->open("select '水杯' as zpmc");
        membergzmode = mode;
        auto form = openForm<Tt_member_gz>();
        QTEST(column(form->dataset(), "cznr"), "first");
        for (const QString &k : kinds)
            form->findChild<QCheckBox *>(k)->setChecked(true);
        form->cbb2->setCurrentIndex(form->cbb2->findText(field));
        (exact ? form->rb2 : form->rb1)->setChecked(true);
        QTest::mouseClick(form->btn8, Qt::LeftButton);
        QTEST(column(form->dataset(), "cznr"), "searched");
    }

    // Only retail rows open their lines, over the log's period.
    void activityLogToLines()
    {
        Sql::exec("insert into t_user_qx (userid, qxmc) values (2, '会员消费明细')").finish();
        membergzmode = 3;
        auto form = openForm<Tt_member_gz>();
        form->dtp1->setDate(LastWeek.date());
        ModalOperator op;
        QString lines;
        QDate start;
        op.steps["Tt_member_xs_detail"] = [&](QDialog *d) {
            auto *detail = static_cast<Tt_member_xs_detail *>(d);
            lines = column(detail->dataset(), "bseqid");
            start = detail->dtp1->date();
        };
        Dataset *ds = form->dataset();
        emit form->grid()->doubleClicked(rowOf(ds, "cznr", "会员充值"));
        QVERIFY(op.opened.isEmpty());
        doubleClickRow(form->grid(), rowOf(ds, "bseqid", 4));
        QCOMPARE(op.opened, QStringList{"Tt_member_xs_detail"});
        QCOMPARE(lines, QString("4"));
        QCOMPARE(start, LastWeek.date());
    }
};

QTEST_MAIN(TestMemberQueries)
#include "tst_memberqueries.moc"
