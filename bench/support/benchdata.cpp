/*
 * Builds the benchmark database and turns timings into judged figures. open() connects to a file,
 * or creates and fills a missing one; fill() writes the master data and then a year of documents,
 * each bulk pass in one transaction with synchronous writes off. neverPricedGoods() adds a fixed
 * set of goods with no stock and a long retail history once, and unprice() resets their rows
 * before each posting. figureOf(), print() and over() reduce timings to median, p95 and max and
 * compare them with targets. Short mode shrinks the counts inside open(), so open() must run
 * before any fill or before anything reads the counts.
 */
#include "bench/support/benchdata.h"

#include "database/f_dm.h"
#include "database/schema.h"
#include "database/upgrade.h"
#include <QElapsedTimer>
#include <QFileInfo>

#include "platform/sqlexec.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <random>

namespace BenchData {

// Lines per document cycle through this pattern: 20 lines per 6 documents,
// 1,000,000 lines for 300,000 documents.
const int LinePattern[] = {2, 6, 2, 4, 3, 3};

int Goods = 10000;
int Partners = 2000;
int Users = 20;
int Members = 5000;
int Documents = 300000;

// Short mode is on whenever the variable exists, even with an empty value.
bool shortMode() { return qEnvironmentVariableIsSet("MEROVAN_BENCH_SHORT"); }

// Caps the runs at 3 in short mode: 10 becomes 3, and 2 stays 2.
int rounds(int runs) { return shortMode() ? std::min(runs, 3) : runs; }

// The timings are taken by value, so sorting leaves the caller's vector alone; they must not be
// empty. With 10 runs the median is index 5, the upper of the two middle values. For p95,
// (10*95+99)/100-1 = 9, which is the max, while 20 runs give (1900+99)/100-1 = 18.
Figure figureOf(std::vector<double> ms, int rows)
{
    Figure f;
    f.rows = rows;
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.p95 = ms[(ms.size() * 95 + 99) / 100 - 1];
    f.max = ms.back();
    return f;
}

// A value exactly at the target passes, a target of 0 or less means unjudged, and short mode is
// never over.
bool over(double value, double target) { return !shortMode() && target > 0 && value > target; }

QString storeName(int i) { return QStringLiteral("仓库%1").arg(i); }

QStringList goodsClasses()
{
    return {QStringLiteral("食品"), QStringLiteral("饮料"), QStringLiteral("日化"), QStringLiteral("文具"),
            QStringLiteral("五金"), QStringLiteral("服装"), QStringLiteral("家电"), QStringLiteral("烟酒")};
}



namespace {

// One generator with a fixed seed feeds every pick, so the documents depend on how many picks
// fillMasterData drew before them, and the same counts give the same file.
std::mt19937 rng(20240601);

// Both ends are included: pick(1, 3) returns 1, 2 or 3.
int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// Collects rows of one table and writes them as multi-row inserts.
class BulkInsert
{
public:
    // The table and column list are pasted into the statement head once and reused for every
    // batch.
    BulkInsert(const QString &table, const QString &columns) : m_head(QStringLiteral("insert into %1 (%2) values ").arg(table, columns)) {}
    // Rows still pending when the object leaves scope are written here, which is why each fill
    // keeps its inserters in an inner block that ends before t.commit().
    ~BulkInsert() { flush(); }
    // The values are raw SQL text, so string values must already be quoted with q().
    void row(const QString &values)
    {
        m_rows << QLatin1Char('(') + values + QLatin1Char(')');
        // A full batch is written at once, so no statement carries more than 500 rows.
        if (m_rows.size() >= 500)
            flush();
    }
    void flush()
    {
        // Without this guard an empty batch would send a head with no values.
        if (m_rows.isEmpty())
            return;
        Sql::exec(m_head + m_rows.join(QLatin1Char(','))).finish();
        m_rows.clear();
    }

private:
    QString m_head;
    QStringList m_rows;
};

// Wraps the text in single quotes without changing it.
QString q(const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }
// Always two decimals: 12.5 becomes "12.50".
QString n(double v) { return QString::number(v, 'f', 2); }

} // namespace

void fillMasterData()
{
    Sql::exec(QStringLiteral("pragma synchronous=off")).finish();
    Sql::Transaction t;

    {
        // The goods-class tree below the root "全部" of a new database: eight
        // classes and two sub-classes of each; every goods is in a sub-class.
        BulkInsert tree(QStringLiteral("t_goods_class"), QStringLiteral("class, parentname, IsBase"));
        // Each class gets one row under the root and two sub-classes named with suffixes 1 and 2,
        // so eight classes give 24 rows.
        for (const QString &c : goodsClasses()) {
            tree.row(QStringLiteral("%1, '全部', 0").arg(q(c)));
            for (int s = 1; s <= 2; ++s)
                tree.row(QStringLiteral("%1, %2, 0").arg(q(c + QString::number(s)), q(c)));
        }
    }
    {
        const QStringList classes = goodsClasses();
        BulkInsert goods(QStringLiteral("t_goods_info"),
                         QStringLiteral("goodsid, goods, pym, tm, zbtm, class, spec, unit, company, color, jjtc, kcsx, kcxx, cksj, ckjj"));
        BulkInsert stock(QStringLiteral("t_stock"), QStringLiteral("goodsid, total, amount, price"));
        BulkInsert store(QStringLiteral("t_store"), QStringLiteral("store, goodsid, total, amount, price"));
        BulkInsert jxc(QStringLiteral("t_jxc"), QStringLiteral("goodsid, total, amount, totalcg, amountcg, totalxs, amountxs"));
        BulkInsert packno(QStringLiteral("t_packno"), QStringLiteral("goodsid, packno, zjjj, zdjj, zgjj, pjcb"));
        BulkInsert packthno(QStringLiteral("t_packthno"), QStringLiteral("goodsid, packthno, pjcb"));
        BulkInsert prices(QStringLiteral("t_goods_price"), QStringLiteral("goodsid, jgclid, jgcl, price"));
        // Goods g goes to classes[g % 8] with suffix 1 + (g / 8) % 2. For g = 9, that is the
        // second class with suffix 2.
        for (int g = 1; g <= Goods; ++g) {
            // A cost from 1.00 to 500.00. The sale price is cost * 1.3 and the purchase price is
            // the cost.
            const double cost = pick(100, 50000) / 100.0;
            goods.row(QStringLiteral("%1, '商品%2', 'SP%2', '69%3', 'Z%2', '%4', '规格%5', '个', '厂家%6', '红', 0.5, 500, 5, %7, %8")
                          .arg(g).arg(g, 5, 10, QLatin1Char('0')).arg(g, 11, 10, QLatin1Char('0'))
                          .arg(classes.at(g % classes.size()) + QString::number(1 + (g / classes.size()) % 2)).arg(g % 50).arg(g % 300).arg(n(cost * 1.3)).arg(n(cost)));
            // The total row holds 120 units, and each warehouse row below holds 40, so the two
            // agree when Stores is 3.
            stock.row(QStringLiteral("%1, 120, %2, %3").arg(g).arg(n(120 * cost)).arg(n(cost)));
            for (int s = 1; s <= Stores; ++s)
                store.row(QStringLiteral("%1, %2, 40, %3, %4").arg(q(storeName(s))).arg(g).arg(n(40 * cost)).arg(n(cost)));
            jxc.row(QStringLiteral("%1, 120, %2, 300, %3, 180, %4").arg(g).arg(n(120 * cost)).arg(n(300 * cost)).arg(n(180 * cost * 1.3)));
            // All four purchase-price columns get the cost, and the batch counter gets a random 1
            // to 40.
            packno.row(QStringLiteral("%1, %2, %3, %3, %3, %3").arg(g).arg(pick(1, 40)).arg(n(cost)));
            packthno.row(QStringLiteral("%1, %2, %3").arg(g).arg(pick(1, 200)).arg(n(cost)));
            prices.row(QStringLiteral("%1, 1, '零售价', %2").arg(g).arg(n(cost * 1.3)));
            prices.row(QStringLiteral("%1, 2, '会员价', %2").arg(g).arg(n(cost * 1.2)));
        }
    }
    {
        BulkInsert partners(QStringLiteral("t_company_info"), QStringLiteral("companyid, companyinfo, khmc, pym, name"));
        // Key 1 is the temporary partner the new database already holds.
        for (int c = 2; c <= Partners; ++c)
            partners.row(QStringLiteral("%1, '往来单位%2', '%3', 'WLDW%2', '联系人%2'")
                             .arg(c).arg(c, 4, 10, QLatin1Char('0'))
                             .arg(c % 3 ? QStringLiteral("销售商") : QStringLiteral("供货商")));
        BulkInsert users(QStringLiteral("t_user_info"), QStringLiteral("userid, name, userbh, pym"));
        // Keys start at 2, leaving key 1 for the existing user, so there are Users rows.
        for (int u = 2; u <= Users + 1; ++u)
            users.row(QStringLiteral("%1, '员工%1', 'u%1', 'YG%1'").arg(u));
        BulkInsert members(QStringLiteral("t_member"), QStringLiteral("memberid, card, member, pym, csrq, jf, dzqb"));
        // Birth years run from 1960 to 1999 and days stop at 28, so every month gives a valid
        // date.
        for (int m = 1; m <= Members; ++m)
            members.row(QStringLiteral("%1, 'VIP%1', '会员%1', 'HY%1', '19%2-%3-%4 00:00:00', 0, 0")
                            .arg(m).arg(60 + m % 40).arg(1 + m % 12, 2, 10, QLatin1Char('0')).arg(1 + m % 28, 2, 10, QLatin1Char('0')));
    }
    t.commit();
    Sql::exec(QStringLiteral("pragma synchronous=full")).finish();
}

void fillDocuments()
{
    Sql::exec(QStringLiteral("pragma synchronous=off")).finish();
    Sql::Transaction t;
    {
        BulkInsert headers(QStringLiteral("t_bill_header"),
                           QStringLiteral("bseqid, ywlx, fsrq, czrq, companyid, amount, yjs, wjs, yhje, store, userid, jbrid, card"));
        BulkInsert lines(QStringLiteral("t_bill_detail"),
                         QStringLiteral("bseqid, ywlx, fsrq, czrq, tjyf, goodsid, companyid, price, total, amount, store, userid, "
                                        "jbrid, cxyid, ml, mll, cb, jjtc, memberid"));
        BulkInsert settle(QStringLiteral("t_js_detail"),
                          QStringLiteral("jsbseqid, jslx, ywlx, bseqid, companyid, companyinfo, amount, jsamount, yjs, wjs, userid, jbrid, fsrq, czrq"));
        BulkInsert cash(QStringLiteral("t_sz_detail"),
                        QStringLiteral("jsbseqid, szlb, szxm, bseqid, companyid, sr, srzh, amount, userid, jbrid, fsrq, kprq"));
        const QDate first(2024, 1, 1);
        // Days covers 2024 as a leap year, so 366.
        const int days = first.daysTo(QDate(2024, 12, 31)) + 1;
        int jsbseqid = 0;
        for (int b = 1; b <= Documents; ++b) {
            // Documents are spread evenly through the year, computed in 64 bits. With 300,000
            // documents, b = 1 falls on 1 January and b = 300,000 gives 299999 * 366 / 300000 =
            // 365, 31 December.
            const QDate day = first.addDays(qint64(b - 1) * days / Documents);
            const QString fsrq = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
            // Booking hours run from 08 to 19, and minutes and seconds vary with b.
            const QString czrq = day.toString(QStringLiteral("yyyy-MM-dd")) +
                                 QStringLiteral(" %1:%2:%3").arg(8 + b % 12, 2, 10, QLatin1Char('0'))
                                     .arg(b % 60, 2, 10, QLatin1Char('0')).arg((b * 7) % 60, 2, 10, QLatin1Char('0'));
            const QString tjyf = day.toString(QStringLiteral("yyyy-MM"));
            // Picks the kind from r: 1 to 60 is retail, 61 to 80 sales delivery, 81 to 95 purchase
            // receipt, 96 to 97 sales return and 98 to 100 purchase return.
            const int r = pick(1, 100);
            const QString ywlx = r <= 60 ? QStringLiteral("零售出库") : r <= 80 ? QStringLiteral("销售出库")
                               : r <= 95 ? QStringLiteral("购进入库") : r <= 97 ? QStringLiteral("销售退回")
                                                                               : QStringLiteral("购进退货");
            const bool retail = r <= 60;
            // Stock-in kinds are +1 and the rest -1. Line quantities, line amounts and the header
            // amount carry this sign, and settlements use the unsigned total.
            const int sign = (ywlx == QStringLiteral("购进入库") || ywlx == QStringLiteral("销售退回")) ? 1 : -1;
            // Retail documents always use partner 1, and other kinds use a random benchmark
            // partner.
            const int company = retail ? 1 : pick(2, Partners);
            const int user = pick(2, Users + 1);
            // About one retail document in five carries a member, and the rest store null.
            const int member = retail && pick(1, 5) == 1 ? pick(1, Members) : 0;
            const QString store = q(storeName(pick(1, Stores)));
            double total = 0;
            // b starts at 1, so the first document takes the pattern's second entry.
            const int count = LinePattern[b % 6];
            for (int l = 0; l < count; ++l) {
                const int g = pick(1, Goods);
                const double price = pick(100, 60000) / 100.0;
                const int qty = pick(1, 10);
                const double amount = price * qty;
                total += amount;
                // Retail lines leave jbrid null and take a random cxyid from 0 to Users + 1. Other
                // kinds take jbrid from the user and cxyid 0.
                lines.row(QStringLiteral("%1, '%2', '%3', '%4', '%5', %6, %7, %8, %9, %10, %11, %12, %13, %14, %15, 23.08, %16, %17, %18")
                              .arg(b).arg(ywlx, fsrq, czrq, tjyf).arg(g).arg(company).arg(n(price))
                              .arg(sign * qty).arg(n(sign * amount)).arg(store).arg(user)
                              .arg(retail ? QStringLiteral("null") : QString::number(user))
                              .arg(retail ? pick(0, Users + 1) : 0).arg(n(amount * 0.23)).arg(n(amount * 0.77))
                              .arg(n(qty * 0.5)).arg(member ? QString::number(member) : QStringLiteral("null")));
            }
            headers.row(QStringLiteral("%1, '%2', '%3', '%4', %5, %6, %6, 0, 0, %7, %8, %9, %10")
                            .arg(b).arg(ywlx, fsrq, czrq).arg(company).arg(n(sign * total)).arg(store).arg(user)
                            .arg(user).arg(member ? q(QStringLiteral("VIP%1").arg(member)) : QStringLiteral("null")));
            if (!retail) {
                // Only non-retail documents get a settlement line, payable for stock-in and
                // receivable otherwise.
                settle.row(QStringLiteral("%1, '%2', '%3', %4, %5, '往来单位', %6, %6, %6, 0, %7, %7, '%8', '%9'")
                               .arg(++jsbseqid).arg(sign > 0 ? QStringLiteral("应付") : QStringLiteral("应收"), ywlx)
                               .arg(b).arg(company).arg(n(total)).arg(user).arg(fsrq, czrq));
                // Every sixth non-retail document also gets a cash entry. It shares the jsbseqid
                // counter, so keys are unique across both tables.
                if (b % 6 == 0)
                    cash.row(QStringLiteral("%1, '收入', '销售收款', %2, %3, %4, '现金', %4, %5, %5, '%6', '%7'")
                                 .arg(++jsbseqid).arg(b).arg(company).arg(n(total)).arg(user).arg(fsrq, czrq));
            }
        }
    }
    t.commit();
    Sql::exec(QStringLiteral("pragma synchronous=full")).finish();
}


// The order is required, because documents draw goods, partners and users from the keys the master
// data created.
void fill()
{
    fillMasterData();
    fillDocuments();
}

// Short mode lowers this to 500 in open().
int NeverPricedLines = 100000;

namespace {

// This name prefix is the only thing that finds these goods again, through the LIKE in stored().
const QString NeverPricedName = QStringLiteral("未进货商品");

QString keyList(const QVector<int> &goods)
{
    QStringList keys;
    for (int g : goods)
        keys << QString::number(g);
    return keys.join(QLatin1Char(','));
}

} // namespace

QVector<int> neverPricedGoods()
{
    const auto stored = [] {
        QVector<int> keys;
        QSqlQuery q = Sql::exec(QStringLiteral("select goodsid from t_goods_info where goods like :n || '%' order by goodsid"),
                                {{QStringLiteral("n"), NeverPricedName}});
        while (q.next())
            keys << q.value(0).toInt();
        return keys;
    };
    QVector<int> keys = stored();
    // A complete set is reused. A partial set throws rather than adding a second batch beside it.
    if (keys.size() == NeverPricedGoods)
        return keys;
    if (!keys.isEmpty())
        throw SqlError(QStringLiteral("the file holds %1 of the goods never priced").arg(keys.size()), NeverPricedName);

    QElapsedTimer timer;
    timer.start();
    Sql::exec(QStringLiteral("pragma synchronous=off")).finish();
    Sql::Transaction t;
    // The new keys follow the largest existing goods key.
    const int first = Sql::scalar(QStringLiteral("select coalesce(max(goodsid), 0) + 1 from t_goods_info")).toInt();
    // All these goods go in the first class's sub-class 1.
    const QString cls = goodsClasses().constFirst() + QLatin1Char('1');
    for (int i = 0; i < NeverPricedGoods; ++i) {
        const QVariantMap g{{QStringLiteral("g"), first + i},
                            {QStringLiteral("n"), NeverPricedName + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))},
                            {QStringLiteral("c"), cls}};
        Sql::exec(QStringLiteral("insert into t_goods_info (goodsid, goods, pym, tm, zbtm, class, spec, unit, company, color, "
                                 "jjtc, kcsx, kcxx, cksj, ckjj) values (:g, :n, 'WJHSP' || :g, '68' || :g, 'W' || :g, :c, "
                                 "'规格', '个', '厂家', '红', 0.5, 500, 5, 15.6, 12)"), g).finish();
        Sql::exec(QStringLiteral("insert into t_stock (goodsid, total, amount, price) values (:g, 0, 0, 12)"), g).finish();
        // One row per warehouse, each at 0 units and price 0.
        for (int s = 1; s <= Stores; ++s)
            Sql::exec(QStringLiteral("insert into t_store (store, goodsid, total, amount, price) values (:s, :g, 0, 0, 0)"),
                      {{QStringLiteral("s"), storeName(s)}, {QStringLiteral("g"), first + i}}).finish();
        Sql::exec(QStringLiteral("insert into t_jxc (goodsid, total, amount) values (:g, 0, 0)"), g).finish();
        // An other stock-in leaves the batch counter and the cost, no purchase price.
        Sql::exec(QStringLiteral("insert into t_packno (goodsid, packno, pjcb) values (:g, 1, 12)"), g).finish();
        Sql::exec(QStringLiteral("insert into t_packthno (goodsid, packthno, pjcb) values (:g, 0, 12)"), g).finish();
        Sql::exec(QStringLiteral("insert into t_goods_price (goodsid, jgclid, jgcl, price) values (:g, 1, '零售价', 15.6), "
                                 "(:g, 2, '会员价', 14.4)"), g).finish();
    }
    // The history: NeverPricedLines retail documents through the year, each
    // selling 1 to 3 of every one of these goods from one warehouse.
    double units = 0;
    // Units sold per document: with 20 goods, 1 + k % 3 sums to 39.
    for (int k = 0; k < NeverPricedGoods; ++k)
        units += 1 + k % 3;
    // Every history document carries the same amount, -15.6 * units, and new bill keys follow the
    // largest existing one.
    const QVariantMap history{{QStringLiteral("b"), Sql::scalar(QStringLiteral("select coalesce(max(bseqid), 0) + 1 from t_bill_header"))},
                              {QStringLiteral("d"), NeverPricedLines},
                              {QStringLiteral("g"), first},
                              {QStringLiteral("k"), NeverPricedGoods},
                              {QStringLiteral("u"), Users},
                              {QStringLiteral("amount"), -15.6 * units}};
    // n counts 0 to d - 1. Document i falls on day i * 366 / d, so with d = 100,000, i = 50,000
    // lands 183 days after 1 January. Warehouses cycle over three names, whatever Stores is.
    const QString days = QStringLiteral(
        "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < :d), "
        "d(i, day, store) as (select i, date('2024-01-01', '+' || (i * 366 / :d) || ' days'), '仓库' || (1 + i % 3) from n) ");
    // One header per i, keyed :b + i, with the user cycling through keys 2 to Users + 1.
    Sql::exec(QStringLiteral("insert into t_bill_header (bseqid, ywlx, fsrq, czrq, companyid, amount, yjs, wjs, yhje, store, "
                             "userid, jbrid) ")
                  + days
                  + QStringLiteral("select :b + i, '零售出库', day || ' 00:00:00', day || printf(' %02d:%02d:%02d', 8 + i % 12, i % 60, "
                                   "i * 7 % 60), 1, :amount, :amount, 0, 0, store, 2 + i % :u, 2 + i % :u from d"),
              history).finish();
    // Crossing d with k gives d * k lines, one per goods per document, ordered by document and
    // then goods. Cost is 12 per unit, sold at 15.6.
    Sql::exec(QStringLiteral("insert into t_bill_detail (bseqid, ywlx, fsrq, czrq, tjyf, goodsid, companyid, price, total, "
                             "amount, store, userid, jbrid, cxyid, ml, mll, cb, jjtc, memberid) ")
                  + days
                  + QStringLiteral(", k(k) as (select 0 union all select k + 1 from k where k + 1 < :k) "
                                   "select :b + i, '零售出库', day || ' 00:00:00', day || printf(' %02d:%02d:%02d', 8 + i % 12, "
                                   "i % 60, i * 7 % 60), substr(day, 1, 7), :g + k, 1, 15.6, -(1 + k % 3), -15.6 * (1 + k % 3), "
                                   "store, 2 + i % :u, null, 0, 3.6 * (1 + k % 3), 23.08, 12 * (1 + k % 3), 0.5 * (1 + k % 3), "
                                   "null from d, k order by i, k"),
              history).finish();
    t.commit();
    Sql::exec(QStringLiteral("pragma synchronous=full")).finish();
    // The keys are re-read, so the returned list is what the file now holds.
    keys = stored();
    std::printf("added %d goods never priced, %d lines of history each, in %.1f s\n", NeverPricedGoods, NeverPricedLines,
                timer.elapsed() / 1000.0);
    return keys;
}

// Keys are pasted into the IN list as numbers. Warehouse rows drop to 0 units and price 0, the
// total row keeps price 12, and the purchase prices are cleared, so each posting starts from the
// same state.
void unprice(const QVector<int> &goods)
{
    const QString keys = keyList(goods);
    Sql::exec(QStringLiteral("update t_store set total=0, amount=0, price=0 where goodsid in (%1)").arg(keys)).finish();
    Sql::exec(QStringLiteral("update t_stock set total=0, amount=0, price=12 where goodsid in (%1)").arg(keys)).finish();
    Sql::exec(QStringLiteral("update t_jxc set total=0, amount=0 where goodsid in (%1)").arg(keys)).finish();
    Sql::exec(QStringLiteral("update t_packno set zjjj=null, zdjj=null, zgjj=null where goodsid in (%1)").arg(keys)).finish();
}

// Inserts a warehouse only when its name is missing, so repeated runs add nothing.
void ensureWarehouses()
{
    for (int s = 1; s <= Stores; ++s)
        Sql::exec(QStringLiteral("insert into t_store_info (store, parentname, IsBase) select :s, '全部', 0 "
                                 "where not exists (select 1 from t_store_info where store=:s)"),
                  {{QStringLiteral("s"), storeName(s)}}).finish();
}

// Prints "ok" or "OVER TARGET" only when a median or p95 target is given and short mode is off.
void print(const char *what, const Figure &f, double target, double p95Target)
{
    const bool judged = target > 0 || p95Target > 0;
    std::printf("%-52s %9.2f ms median %9.2f ms p95 %9.2f ms max %9d rows%s\n", what, f.median, f.p95, f.max, f.rows,
                !judged || shortMode() ? "" : over(f, target, p95Target) ? "   OVER TARGET" : "   ok");
}

// The figure fails when either the median exceeds target or the p95 exceeds p95Target, each judged
// only when positive.
bool over(const Figure &f, double target, double p95Target)
{
    return (target > 0 && over(f.median, target)) || (p95Target > 0 && over(f.p95, p95Target));
}


bool open(const QString &path)
{
    // The smaller counts must be set before fill() reads them. Users and the never-priced goods
    // count stay the same.
    if (shortMode()) {
        Goods = 300;
        Partners = 50;
        Members = 100;
        Documents = 3000;
        NeverPricedLines = 500;
    }
    // An existing data module is reused, so open() can be called after a caller made one.
    if (!t_dm)
        t_dm = new Tt_dm;
    QString error;
    // A new file is created, connected and filled without the upgrade check. An existing file
    // skips the fill and is only upgraded.
    if (!QFileInfo::exists(path)) {
        if (!Schema::createDatabaseFile(path, &error)) {
            std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), qPrintable(error));
            return false;
        }
        if (!t_dm->connectDatabase(path, &error)) {
            std::fprintf(stderr, "cannot connect: %s\n", qPrintable(error));
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        try {
            fill();
        } catch (const SqlError &e) {
            std::fprintf(stderr, "fill failed: %s\n", e.what());
            return false;
        }
        std::printf("filled %d goods, %d partners, %d documents, %s lines in %.1f s\n", Goods, Partners, Documents,
                    qPrintable(Sql::scalar(QStringLiteral("select count(*) from t_bill_detail")).toString()),
                    timer.elapsed() / 1000.0);
        return true;
    }
    if (!t_dm->connectDatabase(path, &error)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(error));
        return false;
    }
    // A file an older build filled is brought up to date, as the log-in does.
    try {
        const QSqlDatabase db = Sql::connection();
        if (Upgrade::isNeeded(db)) {
            std::printf("upgrading the database...\n");
            Upgrade::run(db);
        }
    } catch (const SqlError &e) {
        std::fprintf(stderr, "upgrade failed: %s\n", e.what());
        return false;
    }
    return true;
}

} // namespace BenchData
