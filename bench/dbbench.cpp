// Database speed on a busy shop's year: 10,000 goods, 2,000 partners,
// 300,000 documents with 1,000,000 lines. Fills a fresh database (or reuses
// the one named on the command line when it exists) and prints how long the
// reads that users wait for take.
//
//   bench_dbbench [database file]
//
// Without an argument the database is made in a temporary folder and removed
// afterwards.

#include "database/f_dm.h"
#include "database/keyalloc.h"
#include "database/schema.h"
#include "platform/sqlexec.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const int Goods = 10000;
const int Partners = 2000;
const int Users = 20;
const int Members = 5000;
const int Documents = 300000;
const int Stores = 3;
// Lines per document cycle through this pattern: 20 lines per 6 documents,
// 1,000,000 lines for 300,000 documents.
const int LinePattern[] = {2, 6, 2, 4, 3, 3};

std::mt19937 rng(20240601);

int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

QString storeName(int i) { return QStringLiteral("仓库%1").arg(i); }

// Collects rows of one table and writes them as multi-row inserts.
class BulkInsert
{
public:
    BulkInsert(const QString &table, const QString &columns) : m_head(QStringLiteral("insert into %1 (%2) values ").arg(table, columns)) {}
    ~BulkInsert() { flush(); }
    void row(const QString &values)
    {
        m_rows << QLatin1Char('(') + values + QLatin1Char(')');
        if (m_rows.size() >= 500)
            flush();
    }
    void flush()
    {
        if (m_rows.isEmpty())
            return;
        Sql::exec(m_head + m_rows.join(QLatin1Char(','))).finish();
        m_rows.clear();
    }

private:
    QString m_head;
    QStringList m_rows;
};

QString q(const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }
QString n(double v) { return QString::number(v, 'f', 2); }

void fill()
{
    Sql::exec(QStringLiteral("pragma synchronous=off")).finish();
    Sql::Transaction t;

    {
        const QStringList classes = {QStringLiteral("食品"), QStringLiteral("饮料"), QStringLiteral("日化"),
                                     QStringLiteral("文具"), QStringLiteral("五金"), QStringLiteral("服装"),
                                     QStringLiteral("家电"), QStringLiteral("烟酒")};
        BulkInsert goods(QStringLiteral("t_goods_info"),
                         QStringLiteral("goodsid, goods, pym, tm, zbtm, class, spec, unit, company, color, jjtc, kcsx, kcxx, cksj, ckjj"));
        BulkInsert stock(QStringLiteral("t_stock"), QStringLiteral("goodsid, total, amount, price"));
        BulkInsert store(QStringLiteral("t_store"), QStringLiteral("store, goodsid, total, amount, price"));
        BulkInsert jxc(QStringLiteral("t_jxc"), QStringLiteral("goodsid, total, amount, totalcg, amountcg, totalxs, amountxs"));
        BulkInsert packno(QStringLiteral("t_packno"), QStringLiteral("goodsid, packno, zjjj, zdjj, zgjj, pjcb"));
        BulkInsert packthno(QStringLiteral("t_packthno"), QStringLiteral("goodsid, packthno, pjcb"));
        BulkInsert prices(QStringLiteral("t_goods_price"), QStringLiteral("goodsid, jgclid, jgcl, price"));
        for (int g = 1; g <= Goods; ++g) {
            const double cost = pick(100, 50000) / 100.0;
            goods.row(QStringLiteral("%1, '商品%2', 'SP%2', '69%3', 'Z%2', '%4', '规格%5', '个', '厂家%6', '红', 0.5, 500, 5, %7, %8")
                          .arg(g).arg(g, 5, 10, QLatin1Char('0')).arg(g, 11, 10, QLatin1Char('0'))
                          .arg(classes.at(g % classes.size())).arg(g % 50).arg(g % 300).arg(n(cost * 1.3)).arg(n(cost)));
            stock.row(QStringLiteral("%1, 120, %2, %3").arg(g).arg(n(120 * cost)).arg(n(cost)));
            for (int s = 1; s <= Stores; ++s)
                store.row(QStringLiteral("%1, %2, 40, %3, %4").arg(q(storeName(s))).arg(g).arg(n(40 * cost)).arg(n(cost)));
            jxc.row(QStringLiteral("%1, 120, %2, 300, %3, 180, %4").arg(g).arg(n(120 * cost)).arg(n(300 * cost)).arg(n(180 * cost * 1.3)));
            packno.row(QStringLiteral("%1, %2, %3, %3, %3, %3").arg(g).arg(pick(1, 40)).arg(n(cost)));
            packthno.row(QStringLiteral("%1, %2, %3").arg(g).arg(pick(1, 200)).arg(n(cost)));
            prices.row(QStringLiteral("%1, 1, '零售价', %2").arg(g).arg(n(cost * 1.3)));
            prices.row(QStringLiteral("%1, 2, '会员价', %2").arg(g).arg(n(cost * 1.2)));
        }
    }
    {
        BulkInsert partners(QStringLiteral("t_company_info"), QStringLiteral("companyid, companyinfo, khmc, pym, name"));
        for (int c = 1; c <= Partners; ++c)
            partners.row(QStringLiteral("%1, '往来单位%2', '%3', 'WLDW%2', '联系人%2'")
                             .arg(c).arg(c, 4, 10, QLatin1Char('0'))
                             .arg(c % 3 ? QStringLiteral("销售商") : QStringLiteral("供货商")));
        BulkInsert users(QStringLiteral("t_user_info"), QStringLiteral("userid, name, userbh, pym"));
        for (int u = 2; u <= Users + 1; ++u)
            users.row(QStringLiteral("%1, '员工%1', 'u%1', 'YG%1'").arg(u));
        BulkInsert members(QStringLiteral("t_member"), QStringLiteral("memberid, card, member, pym, csrq, jf, dzqb"));
        for (int m = 1; m <= Members; ++m)
            members.row(QStringLiteral("%1, 'VIP%1', '会员%1', 'HY%1', '19%2-%3-%4 00:00:00', 0, 0")
                            .arg(m).arg(60 + m % 40).arg(1 + m % 12, 2, 10, QLatin1Char('0')).arg(1 + m % 28, 2, 10, QLatin1Char('0')));
    }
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
        const int days = first.daysTo(QDate(2024, 12, 31)) + 1;
        int jsbseqid = 0;
        for (int b = 1; b <= Documents; ++b) {
            const QDate day = first.addDays(qint64(b - 1) * days / Documents);
            const QString fsrq = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
            const QString czrq = day.toString(QStringLiteral("yyyy-MM-dd")) +
                                 QStringLiteral(" %1:%2:%3").arg(8 + b % 12, 2, 10, QLatin1Char('0'))
                                     .arg(b % 60, 2, 10, QLatin1Char('0')).arg((b * 7) % 60, 2, 10, QLatin1Char('0'));
            const QString tjyf = day.toString(QStringLiteral("yyyy-MM"));
            const int r = pick(1, 100);
            const QString ywlx = r <= 60 ? QStringLiteral("零售") : r <= 80 ? QStringLiteral("销售出库")
                               : r <= 95 ? QStringLiteral("购进入库") : r <= 97 ? QStringLiteral("销售退货")
                                                                               : QStringLiteral("购进退货");
            const bool retail = r <= 60;
            const int sign = (ywlx == QLatin1String("购进入库") || ywlx == QLatin1String("销售退货")) ? 1 : -1;
            const int company = retail ? 1 : pick(2, Partners);
            const int user = pick(2, Users + 1);
            const int member = retail && pick(1, 5) == 1 ? pick(1, Members) : 0;
            const QString store = q(storeName(pick(1, Stores)));
            double total = 0;
            const int count = LinePattern[b % 6];
            for (int l = 0; l < count; ++l) {
                const int g = pick(1, Goods);
                const double price = pick(100, 60000) / 100.0;
                const int qty = pick(1, 10);
                const double amount = price * qty;
                total += amount;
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
                settle.row(QStringLiteral("%1, '%2', '%3', %4, %5, '往来单位', %6, %6, %6, 0, %7, %7, '%8', '%9'")
                               .arg(++jsbseqid).arg(sign > 0 ? QStringLiteral("应付") : QStringLiteral("应收"), ywlx)
                               .arg(b).arg(company).arg(n(total)).arg(user).arg(fsrq, czrq));
                if (b % 6 == 0)
                    cash.row(QStringLiteral("%1, '收入', '销售收款', %2, %3, %4, '现金', %4, %5, %5, '%6', '%7'")
                                 .arg(++jsbseqid).arg(b).arg(company).arg(n(total)).arg(user).arg(fsrq, czrq));
            }
        }
    }
    t.commit();
    Sql::exec(QStringLiteral("pragma synchronous=full")).finish();
}

struct Figure
{
    double median = 0;
    double max = 0;
    int rows = 0;
};

template<typename F>
Figure measure(int runs, F run)
{
    std::vector<double> ms;
    Figure f;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f.rows = run(i);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.max = ms.back();
    return f;
}

void print(const char *what, const Figure &f, double target = 0)
{
    std::printf("%-52s %9.2f ms median %9.2f ms max %9d rows%s\n", what, f.median, f.max, f.rows,
                target <= 0 ? "" : f.median <= target ? "   ok" : "   OVER TARGET");
}

int openDetail(const QString &where, const QVariantMap &params)
{
    Dataset *ds = t_dm->detail;
    ds->close();
    ds->setSql(QStringLiteral("select * from t_detail") + where);
    for (auto it = params.begin(); it != params.end(); ++it)
        ds->setParam(it.key(), it.value());
    ds->open();
    return ds->recordCount();
}

// A purchase receipt of 20 lines, posted as the document forms do it.
int postTwentyLines(int run)
{
    Sql::Transaction t;
    const QString now = QStringLiteral("2025-01-02 10:00:00");
    double total = 0;
    for (int l = 0; l < 20; ++l) {
        const int g = 1 + (run * 97 + l * 131) % Goods;
        NextBillSeqId();
        const int pack = NextPackNo(g);
        const double price = 12.5, qty = 3, amount = price * qty;
        total += amount;
        Sql::exec(QStringLiteral("insert into t_bill_detail (bseqid, ywlx, fsrq, czrq, tjyf, goodsid, companyid, price, total, "
                                 "amount, store, userid, jbrid) values (:b, '购进入库', :f, :c, '2025-01', :g, 5, :p, :t, :a, :s, 2, 2)"),
                  {{QStringLiteral("b"), newbseqid}, {QStringLiteral("f"), QStringLiteral("2025-01-02 00:00:00")},
                   {QStringLiteral("c"), now}, {QStringLiteral("g"), g}, {QStringLiteral("p"), price},
                   {QStringLiteral("t"), qty}, {QStringLiteral("a"), amount}, {QStringLiteral("s"), storeName(1)}}).finish();
        Sql::exec(QStringLiteral("update t_stock set total=coalesce(total,0)+:t, amount=coalesce(amount,0)+:a where goodsid=:g"),
                  {{QStringLiteral("t"), qty}, {QStringLiteral("a"), amount}, {QStringLiteral("g"), g}}).finish();
        Sql::exec(QStringLiteral("update t_store set total=coalesce(total,0)+:t, amount=coalesce(amount,0)+:a where store=:s and goodsid=:g"),
                  {{QStringLiteral("t"), qty}, {QStringLiteral("a"), amount}, {QStringLiteral("s"), storeName(1)},
                   {QStringLiteral("g"), g}}).finish();
        Sql::exec(QStringLiteral("update t_jxc set totalcg=coalesce(totalcg,0)+:t, amountcg=coalesce(amountcg,0)+:a where goodsid=:g"),
                  {{QStringLiteral("t"), qty}, {QStringLiteral("a"), amount}, {QStringLiteral("g"), g}}).finish();
        Sql::exec(QStringLiteral("update t_packno set packno=:n, zjjj=:p where goodsid=:g"),
                  {{QStringLiteral("n"), pack}, {QStringLiteral("p"), price}, {QStringLiteral("g"), g}}).finish();
    }
    NextBillSeqId();
    const int bseqid = newbseqid;
    Sql::exec(QStringLiteral("insert into t_bill_header (bseqid, ywlx, fsrq, czrq, companyid, amount, yjs, wjs, yhje, userid, jbrid) "
                             "values (:b, '购进入库', '2025-01-02 00:00:00', :c, 5, :a, 0, :a, 0, 2, 2)"),
              {{QStringLiteral("b"), bseqid}, {QStringLiteral("c"), now}, {QStringLiteral("a"), total}}).finish();
    NextSettleSeqId();
    Sql::exec(QStringLiteral("insert into t_js_detail (jsbseqid, jslx, ywlx, bseqid, companyid, companyinfo, amount, jsamount, "
                             "yjs, wjs, userid, jbrid, fsrq, czrq) values (:j, '应付', '购进入库', :b, 5, '往来单位0005', :a, 0, 0, :a, 2, 2, "
                             "'2025-01-02 00:00:00', :c)"),
              {{QStringLiteral("j"), newjsbseqid}, {QStringLiteral("b"), bseqid}, {QStringLiteral("a"), total},
               {QStringLiteral("c"), now}}).finish();
    Sql::exec(QStringLiteral("update t_company_info set amountyf=coalesce(amountyf,0)+:a, yfwjs=coalesce(yfwjs,0)+:a where companyid=5"),
              {{QStringLiteral("a"), total}}).finish();
    t.commit();
    return 21;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.filePath(QStringLiteral("data.mdb"));
    t_dm = new Tt_dm;

    QElapsedTimer timer;
    if (!QFileInfo::exists(path)) {
        QString error;
        if (!Schema::createDatabaseFile(path, &error)) {
            std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), qPrintable(error));
            return 1;
        }
        if (!t_dm->connectDatabase(path, &error)) {
            std::fprintf(stderr, "cannot connect: %s\n", qPrintable(error));
            return 1;
        }
        timer.start();
        try {
            fill();
        } catch (const SqlError &e) {
            std::fprintf(stderr, "fill failed: %s\n", e.what());
            return 1;
        }
        std::printf("filled %d goods, %d partners, %d documents, %s lines in %.1f s\n", Goods, Partners, Documents,
                    qPrintable(Sql::scalar(QStringLiteral("select count(*) from t_bill_detail")).toString()),
                    timer.elapsed() / 1000.0);
    } else {
        QString error;
        if (!t_dm->connectDatabase(path, &error)) {
            std::fprintf(stderr, "cannot connect: %s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("database %s, %.0f MB\n\n", qPrintable(path), QFileInfo(path).size() / 1048576.0);

    try {
        // First read of the file pages, as at the first use after log-in.
        timer.start();
        Sql::scalar(QStringLiteral("select count(*) from t_bill_detail"));
        std::printf("%-52s %9.2f ms\n", "warm-up: count(*) of t_bill_detail", timer.nsecsElapsed() / 1e6);

        const int documents = Sql::scalar(QStringLiteral("select max(bseqid) from t_bill_header")).toInt();
        print("t_detail, one document (bseqid=:a)", measure(200, [&](int i) {
                  return openDetail(QStringLiteral(" where bseqid=:a"), {{QStringLiteral("a"), 1 + (i * 7919) % documents}});
              }), 5);
        print("t_detail, one month (fsrq between)", measure(5, [&](int i) {
                  const QString m = QStringLiteral("2024-%1").arg(3 + i, 2, 10, QLatin1Char('0'));
                  return openDetail(QStringLiteral(" where fsrq between :a and :b"),
                                    {{QStringLiteral("a"), m + QStringLiteral("-01 00:00:00")},
                                     {QStringLiteral("b"), m + QStringLiteral("-31 23:59:59")}});
              }), 200);
        print("t_detail, one month, one business type", measure(5, [&](int i) {
                  const QString m = QStringLiteral("2024-%1").arg(3 + i, 2, 10, QLatin1Char('0'));
                  return openDetail(QStringLiteral(" where fsrq between :a and :b and ywlx=:c"),
                                    {{QStringLiteral("a"), m + QStringLiteral("-01 00:00:00")},
                                     {QStringLiteral("b"), m + QStringLiteral("-31 23:59:59")},
                                     {QStringLiteral("c"), QStringLiteral("销售出库")}});
              }), 200);
        print("t_detail, one goods' history (goods tracking)", measure(20, [&](int i) {
                  return openDetail(QStringLiteral(" where goodsid=:a"), {{QStringLiteral("a"), 1 + (i * 389) % Goods}});
              }));
        std::printf("\n");

        const struct { const char *label; const char *view; const char *column; } keys[] = {
            {"max() of t_bseqid", "t_bseqid", "bseqid"},
            {"max() of t_js_bseqid", "t_js_bseqid", "jsbseqid"},
            {"max() of t_goods_id", "t_goods_id", "goodsid"},
            {"max() of t_company_id", "t_company_id", "companyid"},
            {"max() of t_user_id", "t_user_id", "userid"},
            {"max() of t_price_cl_id", "t_price_cl_id", "jgclid"},
            {"max() of t_member_id", "t_member_id", "memberid"},
        };
        for (const auto &k : keys) {
            const QString sql = QStringLiteral("select max(%1) as id from %2").arg(QLatin1String(k.column), QLatin1String(k.view));
            print(k.label, measure(50, [&](int) {
                      Dataset *ds = t_dm->query(QStringLiteral("bseqid"));
                      ds->close();
                      ds->setSql(sql);
                      ds->open();
                      return ds->recordCount();
                  }), 5);
        }
        std::printf("\n");
        print("posting of 20 lines (one transaction, with commit)", measure(10, postTwentyLines), 0);

        // Last: a million rows in memory leave the heap large and slow the figures after it.
        std::printf("\n");
        print("t_detail, all of it", measure(1, [&](int) { return openDetail(QString(), {}); }));
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    t_dm->disconnectDatabase();
    return 0;
}
