// Database speed on a busy shop's year: 10,000 goods, 2,000 partners,
// 300,000 documents with 1,000,000 lines. Fills a fresh database (or reuses
// the one named on the command line when it exists) and prints how long the
// reads that users wait for take.
//
//   bench_dbbench [database file]
//
// Without an argument the database is made in a temporary folder and removed
// afterwards.

#include "support/benchdata.h"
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

using namespace BenchData;

// Re-runs the shared t_dm->detail dataset with the where clause appended directly to the select,
// so the clause must start with a space or be empty, binds every entry of params by name, and
// returns the number of rows read.
int openDetail(const QString &where, const QVariantMap &params)
{
    Dataset *ds = t_dm->detail;
    // The dataset is shared by every call, and the previous run may have left it open.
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
    // The whole posting, commit included, happens inside the timed run; commit is reached only
    // when every statement before it succeeded.
    Sql::Transaction t;
    const QString now = QStringLiteral("2025-01-02 10:00:00");
    double total = 0;
    for (int l = 0; l < 20; ++l) {
        // Spreads the lines over the goods: run 0 gives ids 1, 132, 263 and so on, run 1 starts at
        // 98, and the modulo keeps every id within 1..Goods.
        const int g = 1 + (run * 97 + l * 131) % Goods;
        // Leaves a fresh id in newbseqid, which the line insert below reads, so each line gets its
        // own id.
        NextBillSeqId();
        const int pack = NextPackNo(g);
        // Each line is 3 units at 12.5, an amount of 37.5, so twenty lines give a header total of
        // 750.
        const double price = 12.5, qty = 3, amount = price * qty;
        total += amount;
        Sql::exec(QStringLiteral("insert into t_bill_detail (bseqid, ywlx, fsrq, czrq, tjyf, goodsid, companyid, price, total, "
                                 "amount, store, userid, jbrid) values (:b, '购进入库', :f, :c, '2025-01', :g, 5, :p, :t, :a, :s, 2, 2)"),
                  {{QStringLiteral("b"), newbseqid}, {QStringLiteral("f"), QStringLiteral("2025-01-02 00:00:00")},
                   {QStringLiteral("c"), now}, {QStringLiteral("g"), g}, {QStringLiteral("p"), price},
                   {QStringLiteral("t"), qty}, {QStringLiteral("a"), amount}, {QStringLiteral("s"), storeName(1)}}).finish();
        // Four running totals for the same goods follow. coalesce counts a null column as 0. An
        // update that matches no row changes nothing, so goods with no t_store row for the first
        // warehouse gain nothing there.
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
    // The header takes its own id after the lines. It is copied into bseqid because both the
    // header and the settlement row need it.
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
    // Partner 5 is the same companyid that the header and the settlement row name.
    Sql::exec(QStringLiteral("update t_company_info set amountyf=coalesce(amountyf,0)+:a, yfwjs=coalesce(yfwjs,0)+:a where companyid=5"),
              {{QStringLiteral("a"), total}}).finish();
    t.commit();
    // Reports 21 rows: the 20 lines plus the header.
    return 21;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Without an argument the database lives in this folder and is removed with it when main
    // returns; a path given on the command line is left in place.
    QTemporaryDir tmp;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.filePath(QStringLiteral("data.mdb"));
    // The data module has to exist before connectDatabase and before every Sql call below.
    t_dm = new Tt_dm;

    QElapsedTimer timer;
    // Only a missing file is created and filled; an existing one is reused as it is, and nothing
    // checks that it holds the benchmark's data.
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
        // Only fill() is timed, not the creation of the file or the connection.
        timer.start();
        try {
            fill();
        } catch (const SqlError &e) {
            std::fprintf(stderr, "fill failed: %s\n", e.what());
            return 1;
        }
        // The line count is read back from the table rather than taken from a constant.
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
        // Timed directly rather than through measure, so this figure is the very first read alone.
        Sql::scalar(QStringLiteral("select count(*) from t_bill_detail"));
        std::printf("%-52s %9.2f ms\n", "warm-up: count(*) of t_bill_detail", timer.nsecsElapsed() / 1e6);

        // The highest header id bounds the document picks: 1 + (i * 7919) % documents stays within
        // 1..documents; for example, i = 1 with 300000 gives 7920.
        const int documents = Sql::scalar(QStringLiteral("select max(bseqid) from t_bill_header")).toInt();
        print("t_detail, one document (bseqid=:a)", measure(200, [&](int i) {
                  return openDetail(QStringLiteral(" where bseqid=:a"), {{QStringLiteral("a"), 1 + (i * 7919) % documents}});
              }), 5);
        print("t_detail, one month (fsrq between)", measure(5, [&](int i) {
                  // One month per run, starting at March: i = 0 gives 2024-03 and i = 4 gives
                  // 2024-07.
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

        // Pairs each view with its key column; the query text is built once per view, outside the
        // measured lambda.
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
                      // Every view reuses the one dataset that t_dm->query gives for "bseqid",
                      // closed and given the new text on each run.
                      Dataset *ds = t_dm->query(QStringLiteral("bseqid"));
                      ds->close();
                      ds->setSql(sql);
                      ds->open();
                      return ds->recordCount();
                  }), 5);
        }
        std::printf("\n");
        // Each run posts a different receipt, and its rows stay: stock, partner totals and the
        // detail table grow with every run, including on a reused file.
        print("posting of 20 lines (one transaction, with commit)", measure(10, postTwentyLines), 0);

        // Last: a million rows in memory leave the heap large and slow the figures after it.
        std::printf("\n");
        // An empty where clause and no parameters read every row of t_detail.
        print("t_detail, all of it", measure(1, [&](int) { return openDetail(QString(), {}); }));
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    // Reached only on success; the error paths return without disconnecting.
    t_dm->disconnectDatabase();
    return 0;
}
