// Two counters on one database file, racing at the moments that count money:
// a drawer hand-over while the other counter sells, two hand-overs at once,
// holds in the same second, and both scanning at once. The other counter is this test program
// started again as a child with a program folder (and so a workstation id)
// of its own; the children of a race start at one barrier, round after round.
#include "database/f_dm.h"
#include "platform/sqlexec.h"
#include "platform/workstation.h"
#include "pos/drawerhandover.h"
#include "pos/retailsale.h"
#include "pos/slip.h"
#include "promotions/specialprices.h"
#include "counterpostings.h"
#include "rowstext.h"
#include "testdatabase.h"
#include "workstations.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <memory>

namespace {

constexpr int Rounds = 5;
constexpr int SalesPerRound = 3;
constexpr int ScansEach = 300;
const char *const Barcode = "6901234567892";

// The moment every hold of the race is made at: all in one second.
const QDateTime HoldMoment(QDate(2024, 5, 6), QTime(7, 8, 9));

void shop()
{
    for (const char *s : {"insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0)",
                          "insert into t_goods_info (goodsid, goods, unit, dpjfqy, bz, tm) values "
                          "(1, '可乐', '瓶', 0, '', '6901234567892'), (2, '面包', '个', 0, '', '')",
                          "insert into t_goods_price (goodsid, jgcl, price) values (1, '零售价', 3.5)",
                          "insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 1, 100000, 600000, 6), "
                          "('仓库A', 2, 100000, 300000, 3)",
                          "insert into t_stock (goodsid, total, amount, price) values (1, 100000, 600000, 6), "
                          "(2, 100000, 300000, 3)",
                          "insert into t_user_info (userid, name, userbh) values (2, '李四', 'ls')"})
        Sql::exec(QString::fromUtf8(s));
}

// Goods 3 果汁 (barcode 333, R 8), 1,000 in stock at 仓库A: the goods of
// the special-price races.
void juice()
{
    for (const char *s : {"insert into t_goods_info (goodsid, goods, unit, tm, dpjfqy, bz) values (3, '果汁', '瓶', '333', 0, '')",
                          "insert into t_goods_price (goodsid, jgcl, price) values (3, '零售价', 8)",
                          "insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 3, 1000, 3000, 3)",
                          "insert into t_stock (goodsid, total, amount, price) values (3, 1000, 3000, 3)"})
        Sql::exec(QString::fromUtf8(s));
}

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString outcomeName(HandOverResult::Outcome o)
{
    switch (o) {
    case HandOverResult::Settled: return QStringLiteral("settled");
    case HandOverResult::Changed: return QStringLiteral("changed");
    case HandOverResult::Failed: break;
    }
    return QStringLiteral("failed");
}

// ------------------------------------------------------------ the child roles

// Sells SalesPerRound sales after each release; "sale N" for each.
int sellRounds(int rounds)
{
    for (int r = 0; r < rounds; ++r) {
        Workstations::awaitRelease();
        for (int s = 0; s < SalesPerRound; ++s) {
            CounterPostings::Visit at;
            at.cashier = 2;
            const int n = CounterPostings::sell(at, {{1, QStringLiteral("仓库A"), 1, double(1 + r * SalesPerRound + s)}});
            say(n > 0 ? QStringLiteral("sale %1").arg(n) : QStringLiteral("err sale"));
        }
    }
    return 0;
}

// Reads the figures, waits at the barrier, settles what it read.
int handOverRounds(int rounds)
{
    for (int r = 0; r < rounds; ++r) {
        const HandOverBoxes shown = DrawerHandOver::opening(Sql::connection());
        Workstations::awaitRelease();
        const HandOverResult result = DrawerHandOver::settle(Sql::connection(), shown, false, 2);
        say(QStringLiteral("handover %1 %2 %3").arg(outcomeName(result.outcome), shown.lastNumber, result.reason));
    }
    return 0;
}

// Holds twice in the same second after each release (one line, then two,
// priced child × 1000 + round × 10 + hold), then recalls every held slip
// alone and says the prices each brought back.
int holdRounds(int child, int rounds)
{
    Slip slip(Sql::connection());
    QString message;
    for (int r = 0; r < rounds; ++r) {
        const double first = child * 1000 + r * 10 + 1, second = first + 1;
        slip.addEntry({1, QStringLiteral("仓库A"), QStringLiteral("1"), QString::number(first)}, &message);
        Workstations::awaitRelease();
        slip.hold(QString(), QStringLiteral("零售价"), QString(), HoldMoment);
        slip.addEntry({2, QStringLiteral("仓库A"), QStringLiteral("1"), QString::number(second)}, &message);
        slip.addEntry({1, QStringLiteral("仓库A"), QStringLiteral("2"), QString::number(second)}, &message);
        slip.hold(QString(), QStringLiteral("零售价"), QString(), HoldMoment);
    }
    for (const HeldSlip &held : slip.heldSlips()) {
        slip.clear();
        slip.recall(held);
        QStringList prices;
        for (const SlipLine &l : slip.lines())
            prices << QString::number(l.price);
        say(QStringLiteral("slip ") + prices.join(QLatin1Char(',')));
    }
    slip.clear();
    return 0;
}

// Scans the barcode `count` times after the release, as fast as it goes;
// says each failure and at the end "scanned N".
int scanMany(int count)
{
    Slip slip(Sql::connection());
    Workstations::awaitRelease();
    int scanned = 0;
    for (int i = 0; i < count; ++i) {
        QString message;
        try {
            if (slip.scan(QString::fromLatin1(Barcode), QStringLiteral("零售价"), QString(), &message))
                ++scanned;
            else
                say(QStringLiteral("refused ") + message);
        } catch (const SqlError &e) {
            say(QStringLiteral("failed after %1: %2 | %3").arg(scanned).arg(e.message(), e.statement()));
        }
    }
    say(QStringLiteral("scanned %1").arg(scanned));
    return 0;
}

// 果汁 (goods 3, barcode 333, R 8): the slip of the special race, two
// scans and one line at R through the entry row.
void fillSpecialSlip(Slip &slip)
{
    QString m;
    slip.scan(QStringLiteral("333"), QStringLiteral("零售价"), QString(), &m);
    slip.scan(QStringLiteral("333"), QStringLiteral("零售价"), QString(), &m);
    slip.addEntry({3, QStringLiteral("仓库A"), QStringLiteral("1"), QStringLiteral("8")}, &m);
}

// As the workstation `id`: after the release fills its slip with `fill`
// (unless the parent filled it before the race) and settles it. A sale
// refused (the other counter sold the special's units first) is said, and
// the slip filled again and settled: "sold" and the prices of the slip sold.
int settleRace(const QString &id, const std::function<void(Slip &)> &fill, bool filledBefore)
{
    Workstation::setIdForTests(id);
    Slip slip(Sql::connection());
    auto settle = [&] {
        RetailSaleInput in;
        in.pay = Settlement::opening(slip.totals().amountText());
        in.operatorId = 2;
        return RetailSale::post(Sql::connection(), in);
    };
    auto prices = [&] {
        QStringList p;
        for (const SlipLine &l : slip.lines())
            p << QString::number(l.price);
        return p.join(QLatin1Char(','));
    };
    Workstations::awaitRelease();
    if (!filledBefore)
        fill(slip);
    QString charged = prices();
    RetailSaleResult r = settle();
    if (!r.posted) {
        say(QStringLiteral("refused ") + r.message);
        slip.clear();
        fill(slip);
        charged = prices();
        r = settle();
    }
    say(r.posted ? QStringLiteral("sold ") + charged : QStringLiteral("err ") + r.message);
    return 0;
}

// The entry-row race (果汁, R 8, at 5.00 limited to 2): 加入零售单 of 2 at
// the 5.00 the entry row was given before the race; a refusal that gives
// the price the goods sells at now adds them at that.
void addFromTheEntryRow(Slip &slip)
{
    QString m;
    EntryRefusal refusal;
    EntryRequest entry{3, QStringLiteral("仓库A"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("零售价")};
    if (slip.addEntry(entry, &m, &refusal))
        return;
    say(QStringLiteral("entry ") + m);
    if (!refusal.next)
        return say(QStringLiteral("err entry ") + m);
    entry.priceText = refusal.next->shown;
    entry.proposal = refusal.next;
    if (!slip.addEntry(entry, &m, &refusal))
        say(QStringLiteral("err entry ") + m);
}

void scanTwice(Slip &slip)
{
    QString m;
    for (int i = 0; i < 2; ++i)
        if (!slip.scan(QStringLiteral("333"), QStringLiteral("零售价"), QString(), &m))
            say(QStringLiteral("err scan ") + m);
}

// After the release, the shop switches the special off at the office.
int cancelSpecial()
{
    Workstations::awaitRelease();
    const qint64 record = Sql::scalar(QStringLiteral("select ID from t_goods_cx_detail where yx=1")).toLongLong();
    SpecialPrices(Sql::connection()).cancel(record, QDateTime::currentDateTime());
    say(QStringLiteral("cancelled"));
    return 0;
}

int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    t_dm = new Tt_dm;
    QString error;
    if (!t_dm->connectDatabase(args.value(1), &error)) {
        say(QStringLiteral("err ") + error);
        return 1;
    }
    const QString role = args.value(0);
    try {
        if (role == QLatin1String("sell"))
            return sellRounds(args.value(2).toInt());
        if (role == QLatin1String("handover"))
            return handOverRounds(args.value(2).toInt());
        if (role == QLatin1String("hold"))
            return holdRounds(args.value(2).toInt(), args.value(3).toInt());
        if (role == QLatin1String("scan"))
            return scanMany(args.value(2).toInt());
        if (role == QLatin1String("special"))
            return settleRace(args.value(2), fillSpecialSlip, true);
        if (role == QLatin1String("entry"))
            return settleRace(args.value(2), addFromTheEntryRow, false);
        if (role == QLatin1String("scan-sale"))
            return settleRace(args.value(2), scanTwice, false);
        if (role == QLatin1String("cancel"))
            return cancelSpecial();
    } catch (const SqlError &e) {
        say(QStringLiteral("err ") + e.message());
        return 1;
    }
    return 2;
}

// A child counter with a program folder of its own.
struct Counter
{
    QTemporaryDir folder;
    std::unique_ptr<QProcess> process;
    explicit Counter(const QStringList &arguments) : process(Workstations::start(arguments, folder.path())) {}
    bool finished() { return process->waitForFinished(120000) && process->exitCode() == 0; }
};

QVariant value(const QString &sql, const QVariantMap &params = {})
{
    return Sql::scalar(sql, params);
}

const char *const Retail = "ywlx in ('零售出库', '零售退回')";

// Every hand-over counted exactly the documents above the one before it, up
// to its own 截止流水; together they counted every retail document once.
void checkHandOverBooks()
{
    QSqlQuery q = Sql::exec("select amountsy, kdl, jzbseqid from t_qxjb order by ID");
    qint64 previous = 0;
    while (q.next()) {
        const qint64 upTo = q.value(2).toLongLong();
        QVERIFY(upTo >= previous);
        const QVariantMap range{{"a", previous}, {"b", upTo}};
        QCOMPARE(q.value(0).toDouble(),
                 value(QString("select coalesce(sum(xjje),0) from t_bill_header where %1 and bseqid>:a and bseqid<=:b")
                           .arg(Retail),
                       range)
                     .toDouble());
        QCOMPARE(q.value(1).toInt(),
                 value(QString("select coalesce(sum(kdsl),0) from t_bill_header where %1 and bseqid>:a and bseqid<=:b")
                           .arg(Retail),
                       range)
                     .toInt());
        previous = upTo;
    }
    QCOMPARE(value(QString("select count(*) from t_bill_header where %1 and coalesce(qxjb,0)=0").arg(Retail)).toInt(), 0);
    QCOMPARE(value("select sum(amountsy) from t_qxjb").toDouble(),
             value(QString("select sum(xjje) from t_bill_header where %1").arg(Retail)).toDouble());
    QCOMPARE(value("select sum(kdl) from t_qxjb").toInt(),
             value("select count(*) from t_bill_header where ywlx='零售出库'").toInt());
}

} // namespace

class TestSharedCounter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!t_dm)
            t_dm = new Tt_dm;
    }

    // One counter hands over while the other sells: the sales made after
    // the hand-over read its figures are never marked by it; they wait for
    // the next one, and every sale is counted exactly once.
    void handOverWhileTheOtherCounterSells()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Counter seller({"sell", tdb.path(), QString::number(Rounds)});
        Counter drawer({"handover", tdb.path(), QString::number(Rounds)});
        for (int r = 0; r < Rounds; ++r)
            QVERIFY(Workstations::releaseTogether({seller.process.get(), drawer.process.get()}));
        QVERIFY(seller.finished());
        QVERIFY(drawer.finished());
        const QStringList sales = Workstations::outputLines(seller.process.get());
        QCOMPARE(sales.size(), Rounds * SalesPerRound);
        for (const QString &line : sales)
            QVERIFY2(line.startsWith("sale "), qPrintable(line));
        const QStringList handOvers = Workstations::outputLines(drawer.process.get());
        QCOMPARE(handOvers.size(), Rounds);
        for (const QString &line : handOvers)
            QVERIFY2(line.startsWith("handover settled"), qPrintable(line));
        // The last sales are handed over here.
        QCOMPARE(DrawerHandOver::settle(tdb.db(), DrawerHandOver::opening(tdb.db()), false, 2).outcome,
                 HandOverResult::Settled);
        checkHandOverBooks();
    }

    // Two counters hand over the same waiting sales at the same moment:
    // one books them, the other finds its figures changed and books nothing.
    void twoHandOversAtOnce()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        CounterPostings::Visit at;
        for (int r = 0; r < Rounds; ++r) {
            QVERIFY(CounterPostings::sell(at, {{1, "仓库A", 2, double(10 + r)}}) > 0);
            QVERIFY(CounterPostings::sell(at, {{2, "仓库A", 1, 5}}) > 0);
            Counter one({"handover", tdb.path(), "1"});
            Counter two({"handover", tdb.path(), "1"});
            QVERIFY(Workstations::releaseTogether({one.process.get(), two.process.get()}));
            QVERIFY(one.finished());
            QVERIFY(two.finished());
            QStringList outcomes = Workstations::outputLines(one.process.get()) + Workstations::outputLines(two.process.get());
            for (QString &o : outcomes)
                o = o.section(' ', 0, 1);
            outcomes.sort();
            QCOMPARE(outcomes, QStringList({"handover changed", "handover settled"}));
            QCOMPARE(value("select count(*) from t_qxjb").toInt(), r + 1);
            QCOMPARE(value("select amountsy from t_qxjb order by ID desc limit 1").toDouble(), 2.0 * (10 + r) + 5);
        }
        checkHandOverBooks();
    }

    // Two counters each hold twice in the same second, round after round:
    // every hold is a slip of its own, and a recall brings back exactly its
    // lines, on the counter that held it.
    void holdsInOneSecond()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Counter one({"hold", tdb.path(), "1", QString::number(Rounds)});
        Counter two({"hold", tdb.path(), "2", QString::number(Rounds)});
        for (int r = 0; r < Rounds; ++r)
            QVERIFY(Workstations::releaseTogether({one.process.get(), two.process.get()}));
        QVERIFY(one.finished());
        QVERIFY(two.finished());
        for (int child : {1, 2}) {
            QStringList slips = Workstations::outputLines(child == 1 ? one.process.get() : two.process.get());
            QStringList expected;
            for (int r = 0; r < Rounds; ++r) {
                const int first = child * 1000 + r * 10 + 1;
                expected << QString("slip %1").arg(first) << QString("slip %1,%1").arg(first + 1);
            }
            slips.sort();
            expected.sort();
            QCOMPARE(slips, expected);
        }
        QCOMPARE(value("select count(*) from t_sale_gdqd").toInt(), 0);
    }

    // Both counters scan one barcode as fast as they go: a scan waits for
    // the other counter's write instead of failing ("数据库正忙"), and every
    // scan is a line on the slip of its own counter.
    void scansAtBothCountersAtOnce()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Counter one({"scan", tdb.path(), QString::number(ScansEach)});
        Counter two({"scan", tdb.path(), QString::number(ScansEach)});
        QVERIFY(Workstations::releaseTogether({one.process.get(), two.process.get()}));
        QVERIFY(one.finished());
        QVERIFY(two.finished());
        const QString done = QString("scanned %1").arg(ScansEach);
        for (QProcess *counter : {one.process.get(), two.process.get()}) {
            const QStringList said = Workstations::outputLines(counter);
            QVERIFY2(said == QStringList{done}, qPrintable(said.mid(0, 3).join('\n') + "\n" + said.value(said.size() - 1)));
        }
        QCOMPARE(value("select count(*) from t_sale").toInt(), 2 * ScansEach);
        QCOMPARE(value("select count(distinct workstation) from t_sale").toInt(), 2);
        QCOMPARE(value("select count(*) from t_sale where goodsid=1 and total=1 and price=3.5 and amount=3.5 "
                       "and store='仓库A'").toInt(),
                 2 * ScansEach);
    }

    // 果汁 (R 8): A 5.00 without a limit, B 4.00 approved later limited to 3.
    // Two counters each scan 2 (both at 4.00: neither slip sees the other's)
    // and settle at once (two processes), round after round: one sells its 2 at 4.00, the
    // other is refused naming the 1 left and, priced again, sells 4.00 and
    // 5.00. B counts 3, A the one unit charged 5.00, the units at R neither.
    void twoCountersShareALimitedSpecial()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        juice();
        Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, yx, bz) values "
                  "(3, 5, 0, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1, 'A'), "
                  "(3, 4, 3, '2001-01-01 00:00:00', '2999-01-01 00:00:00', 1, 'B')");
        for (int r = 0; r < Rounds; ++r) {
            Sql::exec("update t_goods_cx_detail set xtotal=NULL");
            // Each counter's slip scanned before the race (one scan at a time).
            for (const QString id : {"counter-one", "counter-two"}) {
                Workstation::setIdForTests(id);
                Slip slip(tdb.db());
                fillSpecialSlip(slip);
            }
            Workstation::setIdForTests(QString());
            Counter one({"special", tdb.path(), "counter-one"});
            Counter two({"special", tdb.path(), "counter-two"});
            QVERIFY(Workstations::releaseTogether({one.process.get(), two.process.get()}));
            QVERIFY(one.finished());
            QVERIFY(two.finished());
            QList<QStringList> said{Workstations::outputLines(one.process.get()),
                                    Workstations::outputLines(two.process.get())};
            std::sort(said.begin(), said.end(), [](const QStringList &a, const QStringList &b) { return a.size() < b.size(); });
            QCOMPARE(said.at(0), QStringList{"sold 4,4,8"});
            QCOMPARE(said.at(1).size(), 2);
            QVERIFY2(said.at(1).at(0).startsWith("refused 商品:果汁的限量特价仅剩1件"), qPrintable(said.at(1).at(0)));
            QCOMPARE(said.at(1).at(1), QString("sold 4,5,8"));
            QCOMPARE(rowsText("select bz, xtotal from t_goods_cx_detail order by ID"), QString("A|1;B|3"));
        }
        QCOMPARE(rowsText("select price, sum(total) from t_bill_detail group by price order by price"),
                 QString("4|%1;5|%2;8|%3").arg(3 * Rounds).arg(Rounds).arg(2 * Rounds));
    }

    // 果汁 (R 8) at 5.00 limited to 2. One counter's entry row was given
    // 5.00 before the race and adds 2; the other scans 2; both settle at
    // once, round after round. Whoever comes second is turned away from the
    // special (at 加入零售单 or at the sale) and sells at R: exactly 2 units
    // at 5.00 a round, and the record counts them.
    void staleEntryRowAgainstTheOtherCounter()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        juice();
        Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, yx) values "
                  "(3, 5, 2, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)");
        for (int r = 0; r < Rounds; ++r) {
            Sql::exec("update t_goods_cx_detail set xtotal=NULL");
            Counter one({"entry", tdb.path(), "counter-one"});
            Counter two({"scan-sale", tdb.path(), "counter-two"});
            QVERIFY(Workstations::releaseTogether({one.process.get(), two.process.get()}));
            QVERIFY(one.finished());
            QVERIFY(two.finished());
            const QStringList said = Workstations::outputLines(one.process.get()) + Workstations::outputLines(two.process.get());
            QVERIFY2(said.filter(QRegularExpression("^err")).isEmpty(), qPrintable(said.join('\n')));
            QCOMPARE(said.filter(QRegularExpression("^sold ")).size(), 2);
            QCOMPARE(rowsText("select xtotal from t_goods_cx_detail"), QString("2"));
            QCOMPARE(value("select coalesce(sum(total), 0) from t_bill_detail where goodsid=3 and price=5").toDouble(),
                     2.0 * (r + 1));
            QCOMPARE(value("select coalesce(sum(total), 0) from t_bill_detail where goodsid=3").toDouble(),
                     4.0 * (r + 1));
        }
        QCOMPARE(value("select count(*) from t_sale").toInt(), 0);
    }

    // 果汁 (R 8) at 4.00 without a limit, two on the counter's slip; the
    // office cancels the special while the counter settles, round after
    // round. Either the sale comes first and sells 4.00, 4.00 and 8.00,
    // counted under the special, or the cancel does and the sale is turned
    // away naming the goods, the slip priced again selling everything at R:
    // no unit is sold at the special's price once it is off.
    void specialCancelledWhileTheCounterSettles()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        juice();
        QStringList seen;
        for (int r = 0; r < Rounds; ++r) {
            Sql::exec("delete from t_goods_cx_detail");
            Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, yx) values "
                      "(3, 4, 0, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)");
            Workstation::setIdForTests("counter-one");
            {
                Slip slip(tdb.db());
                fillSpecialSlip(slip);
            }
            Workstation::setIdForTests(QString());
            const double soldBefore = value("select coalesce(sum(total), 0) from t_bill_detail where goodsid=3").toDouble();
            Counter counter({"special", tdb.path(), "counter-one"});
            Counter office({"cancel", tdb.path()});
            QVERIFY(Workstations::releaseTogether({counter.process.get(), office.process.get()}));
            QVERIFY(counter.finished());
            QVERIFY(office.finished());
            QCOMPARE(Workstations::outputLines(office.process.get()), QStringList{"cancelled"});
            const QStringList said = Workstations::outputLines(counter.process.get());
            const double atSpecial = said == QStringList{"sold 4,4,8"} ? 2 : 0;
            if (atSpecial == 0) {
                QCOMPARE(said.size(), 2);
                QCOMPARE(said.at(0), QString("refused 商品:果汁的特价已取消或已结束，请在零售单中删除该商品后重新扫描，再结算"));
                QCOMPARE(said.at(1), QString("sold 8,8,8"));
            }
            seen << said.constLast();
            QCOMPARE(value("select coalesce(xtotal, 0) from t_goods_cx_detail").toDouble(), atSpecial);
            QCOMPARE(value("select yx from t_goods_cx_detail").toInt(), 0);
            QCOMPARE(value("select coalesce(sum(total), 0) from t_bill_detail where goodsid=3").toDouble() - soldBefore, 3.0);
        }
        qInfo("the sales of the rounds: %s", qPrintable(seen.join(QLatin1String("; "))));
        QCOMPARE(value("select coalesce(sum(total), 0) from t_bill_detail where goodsid=3 and price=4").toDouble(),
                 2.0 * seen.count("sold 4,4,8"));
        QCOMPARE(value("select count(*) from t_sale").toInt(), 0);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestSharedCounter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedcounter.moc"
