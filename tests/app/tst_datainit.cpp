/*
 * Tests an operation that empties chosen parts of a shop database, both through DataInit::run
 * directly and through the Tt_csh form's numbered buttons. Each test builds its own TestDatabase
 * and fills it with seed(), which posts documents through the same routines the forms and the
 * counter use. It then runs one Operation as user 2 and checks row counts with count() and
 * column(), plus the single log row the operation adds. The failure tests install a SQLite delete
 * trigger that aborts, expect SqlError, and compare snapshot() before and after to show that every
 * table is unchanged. The form tests script the dialog answers with Dialogs::Script, record wait
 * texts with WaitRecorder, and bracket each form with Session::start and Session::clear.
 */
#include "app/datainit.h"
#include "app/f_csh.h"
#include "database/f_dm.h"
#include "app/formregistry.h"
#include "platform/formwait.h"
#include "app/session.h"
#include "common/sharedroutines.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "counterpostings.h"
#include "pos/drawerhandover.h"
#include "promotions/memberwallet.h"
#include "testdatabase.h"
#include "../reports/salefixture.h"
#include "waitrecorder.h"

#include <QDateTimeEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QtTest>

using DataInit::Operation;
// Operation must be a registered metatype to serve as a QTest data column that QFETCH reads back.
Q_DECLARE_METATYPE(Operation)

namespace {

// Accepts either a whole query or a bare table name, so that the expected lists can mix both
// forms.
int count(const QString &sqlOrTable)
{
    // The prefix test is case-sensitive: only lower-case "select" is run as given. "t_stock"
    // becomes "select count(*) from t_stock", and "SELECT ..." would be treated as a table name.
    const QString sql = sqlOrTable.startsWith(QLatin1String("select")) ? sqlOrTable
                                                                       : QStringLiteral("select count(*) from ") + sqlOrTable;
    // The first column of the first row, as an int. The callers pass only count queries or queries
    // of a single value.
    return Sql::scalar(sql).toInt();
}

// Returns the first column of every row as text, in the order the query gives; no rows gives an
// empty list, which compares equal to QStringList{}.
QStringList column(const QString &sql)
{
    QStringList values;
    QSqlQuery q = Sql::exec(sql);
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// Tables emptied by the system initialisation that need no particular values.
const QStringList PlainTables{
    "t_bill_header", "t_buy_dd", "t_buy_tj", "t_buy_rk", "t_buy_th", "t_check_rk", "t_check_ck", "t_goods_cf",
    "t_goods_cx", "t_goods_cx_detail", "t_goods_kb", "t_goods_kb_detail", "t_goods_price", "t_jbkq", "t_js_detail",
    "t_jxc", "t_packno", "t_packthno", "t_qjkq", "t_qxjb", "t_rc", "t_sale", "t_sale_ck", "t_sale_dd",
    "t_sale_gdqd", "t_sale_ls_th", "t_sale_th", "t_store_yd", "t_sz_detail", "t_tmdy", "t_yd_rk", "t_yd_ck",
    "t_yfjs_detail", "t_ygkq", "t_yh_detail", "t_ysjs_detail", "t_zp_detail"};

// The fixed day that seed posts around, so that the range tests and the expected log texts do not
// depend on today's date.
const QDate Day(2026, 3, 10);

// One document of the kind on `date`, handled by 张三, in 仓库A.
bool post(const QString &ywlx, const QDate &date, const QString &partner, const QString &line, QString *error)
{
    // The counts value their lines at the warehouse's average cost.
    return postDocument(ywlx, partner, "张三", date.daysTo(QDate::currentDate()), {line}, error, QString(), "平均成本价") != 0;
}

// A shop with a little of everything: goods, partners, four users (the
// operator is user 2; user 4 calls itself "系统管理员" but is not the built-in
// one), members with a top-up, tree nodes under the roots and two old log
// rows; documents of every kind around 10 March 2026 posted as the forms and
// the counter post them, leaving stock at zero (goods 1), above zero (2) and
// below zero (3), and the drawer handed over. Every other table the system
// initialisation empties holds one row.
bool seed(QString *error)
{
    // Partner and user keys start at 2, so any key-1 rows come from TestDatabase. The users test
    // later finds user 1 with rights although seed inserts none. The two '旧记录' log rows let the
    // tests tell old rows apart from the one an operation writes.
    const QStringList statements{
        "insert into t_goods_info (goodsid, goods) values (1, '可乐'), (2, '雪碧'), (3, '芬达')",
        "insert into t_company_info (companyid, companyinfo) values (2, '甲'), (3, '乙')",
        "insert into t_company_fz (companyid, name) values (2, '甲联系人')",
        "insert into t_user_info (userid, name, userbh, pass) values (2, '张三', '002', ''), (3, '李四', '003', ''), "
        "(4, '系统管理员', '004', '')",
        "insert into t_user_qx (userid, qxmc) values (2, '采购入库'), (3, '采购入库'), (3, '销售出库'), (4, '采购入库')",
        "insert into t_user_fz (userid, name) values (2, '张三'), (3, '李四')",
        "insert into t_member (memberid, card, member) values (1, '001', '王五'), (2, '002', '赵六')",
        "insert into t_goods_class (class, parentname, IsBase) values ('饮料', '全部', 0)",
        "insert into t_kh_class (khmc, parentname, IsBase) values ('批发', '全部', 0)",
        "insert into t_bmfl (bmmc, parentname, IsBase) values ('销售部', '全部', 0)",
        "insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0)",
        "insert into t_ydyy (ydyy, parentname, IsBase) values ('损坏', '全部', 0)",
        "insert into t_log (czrq, userid, czzy) values ('2026-01-01 08:00:00', 1, '旧记录'), "
        "('2026-01-02 08:00:00', 2, '旧记录')",
    };
    // Results are not checked here; a bad statement would show up later as a wrong count in the
    // test.
    for (const QString &s : statements)
        Sql::exec(s);

    // Member 1 gets a top-up of 100, made by user 2 at 09:00 on Day, before the documents are
    // posted.
    WalletRequest topUp;
    topUp.memberid = 1;
    topUp.amountText = "100";
    if (!MemberWallet(Sql::connection(), 2).run(topUp, QDateTime(Day, QTime(9, 0))).done()) {
        *error = "top-up refused";
        // The text goes into the caller's seedError, which QVERIFY2 prints when seed fails.
        return false;
    }
    // One line each; the purchases and the sales on the day and either side of it.
    const bool posted = post("购进入库", Day.addDays(-1), "甲", "1|仓库A|2|3", error)
        && post("购进入库", Day, "甲", "2|仓库A|2|5", error) && post("购进退货", Day, "甲", "1|仓库A|2|1", error)
        && post("购进入库", Day.addDays(1), "甲", "3|仓库A|2|1", error)
        && post("销售出库", Day, "乙", "1|仓库A|3|2", error) && post("销售退回", Day, "乙", "3|仓库A|3|1", error)
        && post("盘点盈亏", Day, "", "2|仓库A||3", error) && post("库存报溢", Day, "", "2|仓库A|2|2", error);
    // The && chain stops at the first post that fails, so error holds that posting's message.
    if (!posted)
        return false;
    // A counter sale on Day by cashier 2, posted through the same path the counter uses.
    CounterPostings::Visit at;
    at.date = Day;
    at.cashier = 2;
    if (!CounterPostings::sell(at, {{3, "仓库A", 4, 5}}))
        return false;
    // The drawer is opened and then settled at 20:00 on Day by user 2; any outcome other than
    // Settled fails the seed.
    HandOverBoxes drawer = DrawerHandOver::opening(Sql::connection());
    if (DrawerHandOver::settle(Sql::connection(), drawer, false, 2, QDateTime(Day, QTime(20, 0))).outcome
        != HandOverResult::Settled) {
        *error = "hand-over refused";
        return false;
    }
    // A PlainTables table that the postings already filled is left alone. Only a still-empty table
    // gets one row of default values, so the system initialisation has something to empty in each
    // of them.
    for (const QString &t : PlainTables)
        if (count(t) == 0)
            Sql::exec(QStringLiteral("insert into %1 default values").arg(t));
    return true;
}

// Every row of every table, to show that a failed operation changed nothing.
QString snapshot()
{
    // Builds one string from every table listed in sqlite_master: the table name, then each row's
    // values separated by '|', one line per table.
    QString all;
    // Tables are taken in name order, so two snapshots of an unchanged database give equal
    // strings. The triggers the failure test adds are not tables, so they do not appear.
    for (const QString &t : column("select name from sqlite_master where type='table' order by name")) {
        all += t + ":";
        // No ORDER BY is used. Rows of a table that nothing changed come back in the same order
        // both times.
        QSqlQuery q = Sql::exec(QStringLiteral("select * from %1").arg(t));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                all += q.value(i).toString() + "|";
        all += "\n";
    }
    return all;
}

} // namespace

// Every test slot builds its own TestDatabase and seeds it, so no slot depends on what an earlier
// one deleted.
class TestDataInit : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before each test function and each data row, so the formats are set
    // again before every test.
    void init() { SetLocaleFormats(); }

    void singleOperations_data()
    {
        QTest::addColumn<Operation>("op");
        QTest::addColumn<QString>("log");
        // "table=count" after the operation, for the tables it touches and a neighbour it must not.
        QTest::addColumn<QStringList>("expected");
        // The goods rows go, but the one t_goods_price row (the default row seed adds) and the
        // three stock rows must stay.
        QTest::newRow("goods") << Operation::Goods << "[商品信息初始化]"
                               << QStringList{"t_goods_info=0", "t_goods_price=1", "t_stock=3"};
        // Partner key 1 comes back as the partner of the documents without one;
        // the partner classes (one made by a posting) stay.
        QTest::newRow("partners") << Operation::Partners << "[客户信息初始化]"
                                  << QStringList{"t_company_info=1",
                                                 "select count(*) from t_company_info where companyid=1 and "
                                                 "companyinfo='临时往来单位'=1",
                                                 "t_company_fz=0", "t_kh_class=4"};
        // Members and their related rows go, while the four users must remain.
        QTest::newRow("members") << Operation::Members << "[会员信息初始化]"
                                 << QStringList{"t_member=0", "t_member_gz=0", "t_user_info=4"};
        // Clearing the per-goods stock must leave the three per-warehouse rows alone.
        QTest::newRow("stock") << Operation::StockClear << "[库存状况]清零" << QStringList{"t_stock=0", "t_store=3"};
        // After seed t_stock has three rows and only goods 1 is at zero. Removing it leaves 2, and
        // the second query checks that no zero row remains.
        QTest::newRow("stock zero") << Operation::StockZeroClear << "[库存状况]0库存清零"
                                    << QStringList{"t_stock=2", "select count(*) from t_stock where total=0=0",
                                                   "t_store=3"};
        // The reverse of the stock case: the per-warehouse rows go, and the per-goods rows stay.
        QTest::newRow("store") << Operation::StoreClear << "[库存分布]清零" << QStringList{"t_store=0", "t_stock=3"};
        // Only 仓库A's row for goods 1 is at zero, so 3 rows become 2.
        QTest::newRow("store zero") << Operation::StoreZeroClear << "[库存分布]0库存清零"
                                    << QStringList{"t_store=2", "select count(*) from t_store where total=0=0",
                                                   "t_stock=3"};
    }
    // Runs one data row: seed, run the operation as user 2, check the expected counts, then check
    // the log.
    void singleOperations()
    {
        QFETCH(Operation, op);
        QFETCH(QString, log);
        QFETCH(QStringList, expected);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        QString seedError;
        QVERIFY2(seed(&seedError), qPrintable(seedError));
        DataInit::run(tdb.db(), op, 2);
        for (const QString &e : expected) {
            // Splits at the last '=' so that a query containing '=' still parses: "select count(*)
            // from t_store where total=0=0" gives the query "...total=0" and the value 0.
            const int eq = e.lastIndexOf('=');
            QCOMPARE(count(e.left(eq)), e.mid(eq + 1).toInt());
        }
        // Two old log rows from seed plus exactly one written by the operation.
        QCOMPARE(count("t_log"), 3);
        QCOMPARE(column("select czzy from t_log where czzy<>'旧记录'"), QStringList{log});
        // The new log row is credited to the user passed to run, here 2.
        QCOMPARE(Sql::scalar("select userid from t_log where czzy<>'旧记录'").toInt(), 2);
    }

    // [库存分布]0库存清零: a row at 0 units that still holds a value (an older
    // file's) goes with its value, taken off the goods' row and its running
    // stock value, so the warehouses still add up to the goods' row.
    void storeZeroClearTakesTheValueOff()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QString seedError;
        QVERIFY2(seed(&seedError), qPrintable(seedError));
        // Each goods row as "goodsid:total/amount/price", so the whole row must come back
        // unchanged.
        const QString stock =
            "select goodsid || ':' || total || '/' || amount || '/' || price from t_stock order by goodsid";
        const QString jxc = "select goodsid || ':' || amount from t_jxc where goodsid is not null order by goodsid";
        const QStringList stockBefore = column(stock), jxcBefore = column(jxc);
        // The precondition: goods 1 in 仓库A is the only warehouse row at zero units.
        QCOMPARE(column("select store || ':' || goodsid from t_store where total=0"), QStringList{"仓库A:1"});
        // The same odd value, 13.687306, is added to the warehouse row, the goods row and the
        // t_jxc rows, so all three agree before the clear. Getting back exactly the rows from
        // before these updates shows that the clear took off exactly the value it removed.
        Sql::exec("update t_store set amount=amount+13.687306 where goodsid=1");
        Sql::exec("update t_stock set amount=amount+13.687306 where goodsid=1");
        Sql::exec("update t_jxc set amount=amount+13.687306 where goodsid=1");
        DataInit::run(tdb.db(), Operation::StoreZeroClear, 2);
        // The zero row for goods 1 is gone, and the other two warehouse rows remain.
        QCOMPARE(count("select count(*) from t_store where goodsid=1"), 0);
        QCOMPARE(count("t_store"), 2);
        QCOMPARE(column(stock), stockBefore);
        QCOMPARE(column(jxc), jxcBefore);
    }

    // [库存状况]0库存清零 keeps a goods' row at 0 units whose warehouses still
    // hold a value (20 units at one cost, -2 at another), so the warehouses
    // still add up to it.
    void stockZeroClearKeepsWhatTheWarehousesHold()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QString seedError;
        QVERIFY2(seed(&seedError), qPrintable(seedError));
        // A second warehouse, so that goods 77 can be split across two of them.
        Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('仓库B', '全部', 0)");
        // Goods 77 has zero units but a value of 13.69.
        Sql::exec("insert into t_stock (goodsid, total, amount, price) values (77, 0, 13.69, 0)");
        // The warehouses add up to the goods row: 2 + (-2) = 0 units, and 20.02 + (-6.33) = 13.69
        // in value.
        Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 77, 2, 20.02, 10.01), "
                  "('仓库B', 77, -2, -6.33, 3.165)");
        // Counted before the run, to show later that there was more than one zero row to choose
        // from.
        const int zeroRows = count("select count(*) from t_stock where total=0");
        DataInit::run(tdb.db(), Operation::StockZeroClear, 2);
        // Of all the zero rows, only goods 77, whose warehouses still hold a value, survives, with
        // its amount unchanged.
        QCOMPARE(column("select goodsid || ':' || amount from t_stock where total=0"), QStringList{"77:13.69"});
        // Goods 1 was also at zero, so the clear removed at least one row while keeping goods 77.
        QVERIFY(zeroRows > 1);
    }

    void usersKeepAdministratorAndOperator()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QString seedError;
        QVERIFY2(seed(&seedError), qPrintable(seedError));
        // Run as user 2, who is the operator and must therefore survive.
        DataInit::run(tdb.db(), Operation::Users, 2);
        // User 4 only calls itself "系统管理员"; the built-in one is kept by its key.
        QCOMPARE(column("select userid from t_user_info order by userid"), (QStringList{"1", "2"}));
        // Users 3 and 4 lose every right. User 4 is included even though its name matches the
        // built-in one.
        QCOMPARE(count("select count(*) from t_user_qx where userid in (3, 4)"), 0);
        // User 1's rights come from TestDatabase and must not be touched.
        QVERIFY(count("select count(*) from t_user_qx where userid=1") > 0);
        // The operator keeps exactly the one right that seed gave it.
        QCOMPARE(count("select count(*) from t_user_qx where userid=2"), 1);
        // Only the operator's t_user_fz row remains; user 3's is removed.
        QCOMPARE(column("select userid from t_user_fz"), QStringList{"2"});
        QCOMPARE(column("select czzy from t_log where userid=2 and czzy<>'旧记录'"), QStringList{"[用户信息初始化]"});
    }

    void dateRanges_data()
    {
        QTest::addColumn<Operation>("op");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("removed");
        QTest::newRow("purchase") << Operation::PurchaseLines << "[采购记录初始化]"
                                  << QStringList{"购进入库 2026-03-10 00:00:00", "购进退货 2026-03-10 00:00:00"};
        QTest::newRow("sale") << Operation::SaleLines << "[销售记录初始化]"
                              << QStringList{"销售出库 2026-03-10 00:00:00", "销售退回 2026-03-10 00:00:00"};
        QTest::newRow("stocktake") << Operation::StocktakeLines << "[盈亏记录初始化]"
                                   << QStringList{"盘点盈亏 2026-03-10 00:00:00"};
        QTest::newRow("surplus") << Operation::SurplusLines << "[报溢记录初始化]"
                                 << QStringList{"库存报溢 2026-03-10 00:00:00"};
    }
    void dateRanges()
    {
        QFETCH(Operation, op);
        QFETCH(QString, name);
        QFETCH(QStringList, removed);
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QString seedError;
        QVERIFY2(seed(&seedError), qPrintable(seedError));
        // Each line as "ywlx fsrq", in ID order, so that anything other than the expected removals
        // shows up as a difference.
        const QString lines = "select ywlx || ' ' || fsrq from t_bill_detail order by ID";
        // The expected result is the seeded lines minus those of this kind on Day. removeOne drops
        // only the first match and fails, printing the line, when a listed line is missing.
        QStringList expected = column(lines);
        for (const QString &r : removed)
            QVERIFY2(expected.removeOne(r), qPrintable(r));
        // The document headers as one comma-joined string, to check that they survive unchanged.
        const QString headers = column("select bseqid from t_bill_header order by bseqid").join(',');
        // The range covers the whole of Day, from 00:00:00 to 23:59:59 inclusive.
        DataInit::run(tdb.db(), op, 2, QDateTime(Day, QTime(0, 0)), QDateTime(Day, QTime(23, 59, 59)));
        QCOMPARE(column(lines), expected);
        // Only lines go; the documents' headers stay.
        QCOMPARE(column("select bseqid from t_bill_header order by bseqid").join(','), headers);
        // The day twice, the time left out where it is midnight.
        QCOMPARE(column("select czzy from t_log where czzy<>'旧记录'"),
                 QStringList{name + ",起止:2026-03-10-终止2026-03-10 23:59:59"});
    }

    // A start after the end must match no line at all.
    void reversedRangeDeletesNothing()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QString seedError;
        QVERIFY2(seed(&seedError), qPrintable(seedError));
        DataInit::run(tdb.db(), Operation::PurchaseLines, 2, QDateTime(QDate(2026, 3, 11), QTime(0, 0)),
                      QDateTime(QDate(2026, 3, 9), QTime(23, 59, 59)));
        // All 9 seeded lines remain.
        QCOMPARE(count("t_bill_detail"), 9);
        // t_log goes from 2 to 3, so the operation is still logged even though it deleted nothing.
        QCOMPARE(count("t_log"), 3);
    }

    void systemInitialisation()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QString seedError;
        QVERIFY2(seed(&seedError), qPrintable(seedError));
        // The rights are counted before the run, because they must survive the initialisation.
        const int rights = count("t_user_qx");
        DataInit::run(tdb.db(), Operation::System, 2);

        // Each of these tables must end empty; QVERIFY2 names the first one that is not.
        for (const QString &t : PlainTables + QStringList{"t_bill_detail", "t_company_fz", "t_goods_info", "t_member",
                                                          "t_member_gz", "t_stock", "t_store", "t_user_fz", "t_ydyy"})
            QVERIFY2(count(t) == 0, qPrintable(t));
        // Each "table.column" pair names a tree. The tree must be left with only its root node,
        // '全部'.
        for (const QString &tree : {"t_goods_class.class", "t_bmfl.bmmc", "t_store_info.store"}) {
            const QStringList parts = tree.split('.');
            QCOMPARE(column(QStringLiteral("select %1 from %2").arg(parts[1], parts[0])), QStringList{"全部"});
        }
        // As in a new database: partner key 1 is the partner of the documents
        // without one, in its class below the root.
        QCOMPARE(column("select companyid || '|' || companyinfo from t_company_info"), QStringList{"1|临时往来单位"});
        // The root sorts first because it has the higher IsBase, followed by the class below it.
        QCOMPARE(column("select khmc from t_kh_class order by IsBase desc"), (QStringList{"全部", "期初新增"}));
        // All four users and all their rights stay; only the tables listed above are emptied.
        QCOMPARE(count("t_user_info"), 4);
        QCOMPARE(count("t_user_qx"), rights);
        // t_jbsz is left with one row whose JZBSEQID is reset to 0.
        QCOMPARE(Sql::scalar("select JZBSEQID from t_jbsz").toInt(), 0);
        QCOMPARE(count("t_jbsz"), 1);
        QCOMPARE(count("t_price_cl"), 3);
        // The two old log rows are removed too, so the initialisation's own row is the only one
        // left.
        QCOMPARE(column("select czzy from t_log"), QStringList{"[系统数据初始化]"});
        QCOMPARE(Sql::scalar("select userid from t_log").toInt(), 2);
        // Whole seconds, in the stored form.
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(Sql::scalar("select czrq from t_log").toString())
                    .hasMatch());
    }

    void failureInTheMiddleChangesNothing_data()
    {
        QTest::addColumn<Operation>("op");
        QTest::addColumn<QString>("trigger");
        // t_goods_info is emptied half-way through the system initialisation.
        QTest::newRow("system") << Operation::System << "t_goods_info";
        // The trigger is on t_company_info, which partners deletes from after an earlier delete
        // has already run, so the rollback must undo that earlier delete.
        QTest::newRow("partners, second delete") << Operation::Partners << "t_company_info";
        QTest::newRow("users, rights") << Operation::Users << "t_user_qx";
        QTest::newRow("stock") << Operation::StockClear << "t_stock";
    }
    void failureInTheMiddleChangesNothing()
    {
        QFETCH(Operation, op);
        QFETCH(QString, trigger);
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QString seedError;
        QVERIFY2(seed(&seedError), qPrintable(seedError));
        // raise(abort) inside a BEFORE DELETE trigger makes the first delete on that table fail,
        // part-way through the operation.
        Sql::exec(QStringLiteral("create trigger boom before delete on %1 begin select raise(abort, 'boom'); end")
                      .arg(trigger));
        // The snapshot is taken after the trigger is created, so the only difference it could show
        // is data the operation changed.
        const QString before = snapshot();
        QVERIFY_EXCEPTION_THROWN(DataInit::run(tdb.db(), op, 2), SqlError);
        QCOMPARE(snapshot(), before);
        // The connection is usable afterwards (no transaction left open).
        Sql::Transaction t;
        t.commit();
    }

    // The form: question, wait, one transaction, message.
    void formAsksRunsAndReports()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QString seedError;
        QVERIFY2(seed(&seedError), qPrintable(seedError));
        // A session for user 2 must exist before the form is shown; its id is the user the form's
        // log rows are credited to.
        Session::start(2, "张三", tdb.path(), QString());
        Tt_csh form;
        // FormShow loads the log into the grid. At this point seed's two old rows are all there
        // is.
        form.FormShow();
        QCOMPARE(form.cxgrd1->dataset(), t_dm->log_detail);
        QCOMPARE(t_dm->log_detail->recordCount(), 2);
        QCOMPARE(form.cxgrd1->footerText("czrq"), QString("记录:2"));
        // The grid's indicator column must be 30 pixels wide.
        QCOMPARE(form.cxgrd1->indicatorWidth(), 30);
        // Date pickers: today, and no time to see or edit.
        for (int n = 1; n <= 8; ++n) {
            QCOMPARE(form.dtp[n]->date(), QDate::currentDate());
            QCOMPARE(form.dtp[n]->displayedSections() & QDateTimeEdit::TimeSections_Mask, 0);
        }
        QCOMPARE(form.rzbtbtn[6]->text(), QString("  [采购明]细初始化"));
        QCOMPARE(form.rzbtbtn[12]->text(), QString(" [库存状况]0库存清零"));

        {
            // No: nothing happens.
            Dialogs::Script script;
            // Answering No to the question must stop the operation before anything runs.
            script.answer(Dialogs::Answer::No);
            form.rzbtbtn[2]->click();
            // Only the question is shown; there is no result message after a No.
            QCOMPARE(script.shown.size(), 1);
            QCOMPARE(script.shown[0].text, QString("确定进行商品信息初始化操作吗(请慎重操作)?"));
            QCOMPARE(script.shown[0].caption, QString("小提示"));
            QCOMPARE(script.shown[0].icon, Dialogs::Icon::None);
            QCOMPARE(script.shown[0].buttons, Dialogs::Buttons::YesNo);
            QCOMPARE(count("t_goods_info"), 3);
            QCOMPARE(count("t_log"), 2);
        }
        {
            // No answer is scripted here, yet the clear runs, so the script's default answer lets
            // it proceed.
            Dialogs::Script script;
            form.rzbtbtn[12]->click();
            QCOMPARE(script.texts(),
                     (QStringList{"确定进行[库存状况]0库存清零操作吗(请慎重操作)?", "[库存状况]0库存清零成功！"}));
            // Goods 1's zero row is removed, so t_stock goes from 3 rows to 2.
            QCOMPARE(count("t_stock"), 2);
            QCOMPARE(Sql::scalar("select userid from t_log where czzy='[库存状况]0库存清零'").toInt(), 2);
        }
        {
            // The pickers bound the range: 10 March only.
            form.dtp[3]->setDate(QDate(2026, 3, 10));
            form.dtp[4]->setDate(QDate(2026, 3, 10));
            Dialogs::Script script;
            form.rzbtbtn[7]->click();
            QCOMPARE(script.lastText(), QString("数据初始化成功！"));
            QCOMPARE(count("select count(*) from t_bill_detail where ywlx like '销售%'"), 0);
            // The two sales lines on Day go, so 9 lines become 7.
            QCOMPARE(count("t_bill_detail"), 7);
        }
        {
            // Picked days run from their first to their last second.
            form.dtp[1]->setDate(QDate(2026, 3, 10));
            form.dtp[2]->setDate(QDate(2026, 3, 10));
            Dialogs::Script script;
            form.rzbtbtn[6]->click();
            QCOMPARE(script.lastText(), QString("数据初始化成功！"));
            QCOMPARE(column("select fsrq from t_bill_detail where ywlx like '购进%' order by fsrq"),
                     (QStringList{"2026-03-09 00:00:00", "2026-03-11 00:00:00"}));
        }
        {
            // This trigger makes the system initialisation abort on its delete from t_goods_info.
            Sql::exec("create trigger boom before delete on t_goods_info begin select raise(abort, 'boom'); end");
            Dialogs::Script script;
            form.rzbtbtn[1]->click();
            QCOMPARE(script.texts(), (QStringList{"确定进行系统数据初始化操作吗(请慎重操作,系统数据将全部清空！！！)?",
                                                  "数据初始化失败！"}));
            // The earlier runs left 5 lines (7 minus the two purchase lines on Day), and the
            // failed run changes none of them.
            QCOMPARE(count("t_bill_detail"), 5);
            // The 2 old log rows plus the rows of the three successful runs (buttons 12, 7 and 6)
            // make 5, so the failed run adds no log row.
            QCOMPARE(count("t_log"), 5);
        }
        {
            // A second trigger makes button 11's clear fail, to check that its own failure message
            // is shown.
            Sql::exec("create trigger boom2 before delete on t_store begin select raise(abort, 'boom'); end");
            Dialogs::Script script;
            form.rzbtbtn[11]->click();
            QCOMPARE(script.lastText(), QString("[库存分布]清零失败！"));
        }
        // The grid shows what was read when the form was shown.
        QCOMPARE(t_dm->log_detail->recordCount(), 2);
        // Clearing the session keeps the next test from seeing this user and database.
        Session::clear();
    }

    // Every button: its question, wait text, message and log row.
    void formButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("wait");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("log");
        const QString ok = "数据初始化成功！";
        const QString range = ",起止:2026-03-10-终止2026-03-10 23:59:59";
        QTest::newRow("1") << 1 << "确定进行系统数据初始化操作吗(请慎重操作,系统数据将全部清空！！！)?"
                           << "正在数据初始化，请稍候..." << ok << "[系统数据初始化]";
        QTest::newRow("2") << 2 << "确定进行商品信息初始化操作吗(请慎重操作)?" << "正在处理商品信息初始化，请稍候..."
                           << ok << "[商品信息初始化]";
        QTest::newRow("3") << 3 << "确定进行客户信息初始化操作吗(请慎重操作)?" << "正在处理客户信息初始化，请稍候..."
                           << ok << "[客户信息初始化]";
        QTest::newRow("4") << 4 << "确定进行用户信息初始化操作吗(请慎重操作)?" << "正在处理用户信息初始化，请稍候..."
                           << ok << "[用户信息初始化]";
        QTest::newRow("5") << 5 << "确定进行会员信息初始化操作吗(请慎重操作)?" << "正在会员信息初始化，请稍候..."
                           << ok << "[会员信息初始化]";
        QTest::newRow("6") << 6 << "确定进行采购记录初始化操作吗(请慎重操作)?" << "正在采购记录初始化，请稍候..."
                           << ok << "[采购记录初始化]" + range;
        QTest::newRow("7") << 7 << "确定进行销售记录初始化操作吗(请慎重操作)?" << "正在销售记录初始化，请稍候..."
                           << ok << "[销售记录初始化]" + range;
        QTest::newRow("8") << 8 << "确定进行盈亏数据初始化操作吗(请慎重操作)?" << "正在盈亏记录初始化，请稍候..."
                           << ok << "[盈亏记录初始化]" + range;
        QTest::newRow("9") << 9 << "确定进行报溢记录初始化操作吗(请慎重操作)?" << "正在报溢记录初始化，请稍候..."
                           << ok << "[报溢记录初始化]" + range;
        QTest::newRow("10") << 10 << "确定进行[库存状况]清零操作吗(请慎重操作)?" << "正在处理[库存状况]清零，请稍候..."
                            << "[库存状况]清零成功！" << "[库存状况]清零";
        QTest::newRow("11") << 11 << "确定进行[库存分布]清零操作吗(请慎重操作)?" << "正在处理[库存分布]清零，请稍候..."
                            << "[库存分布]清零成功！" << "[库存分布]清零";
        QTest::newRow("12") << 12 << "确定进行[库存状况]0库存清零操作吗(请慎重操作)?"
                            << "正在处理[库存状况]0库存清零，请稍候..." << "[库存状况]0库存清零成功！"
                            << "[库存状况]0库存清零";
        QTest::newRow("13") << 13 << "确定进行[库存分布]0库存清零操作吗(请慎重操作)?"
                            << "正在处理[库存分布]0库存清零，请稍候..." << "[库存分布]0库存清零成功！"
                            << "[库存分布]0库存清零";
    }
    // Each data row presses one button on a freshly seeded database, with the range set to 10
    // March in every picker.
    void formButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, question);
        QFETCH(QString, wait);
        QFETCH(QString, message);
        QFETCH(QString, log);
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QString seedError;
        QVERIFY2(seed(&seedError), qPrintable(seedError));
        Session::start(2, "张三", tdb.path(), QString());
        Tt_csh form;
        form.FormShow();
        // The operator picks the day in both pickers; the range is the whole day.
        for (int n = 1; n <= 8; ++n)
            form.dtp[n]->setDate(QDate(2026, 3, 10));
        // The log rows are counted before the press, to check that the press adds exactly one.
        const int logRows = count("t_log");
        // WaitRecorder collects every text the wait form shows while the button runs.
        WaitRecorder waits;
        Dialogs::Script script;
        form.rzbtbtn[button]->click();
        // The question comes first and the result message second; no other dialog may appear.
        QCOMPARE(script.texts(), (QStringList{question, message}));
        QCOMPARE(script.shown[0].caption, QString("小提示"));
        QCOMPARE(waits.texts, QStringList{wait});
        // The wait form must be hidden again once the operation ends.
        QVERIFY(!FrmWait()->isVisible());
        // rowid desc picks the row the press just wrote.
        QCOMPARE(column("select czzy from t_log order by rowid desc limit 1"), QStringList{log});
        QCOMPARE(Sql::scalar("select userid from t_log order by rowid desc limit 1").toInt(), 2);
        // Button 1 is the system initialisation, which also empties the log, so only its own row
        // remains; every other button adds one row.
        QCOMPARE(count("t_log"), button == 1 ? 1 : logRows + 1);
        Session::clear();
    }

    void registered()
    {
        // The form must be findable in the registry under its class name.
        QVERIFY(FormRegistry::contains("Tt_csh"));
    }
};

// QTEST_MAIN supplies main(), and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestDataInit)
#include "tst_datainit.moc"
