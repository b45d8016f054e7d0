// Posting speed on the benchmark database: a 20-line purchase receipt and a
// 20-line delivery through PostDocument, against a bare BEGIN IMMEDIATE
// transaction that inserts as many rows into the same tables, with commit.
//
//   bench_postingbench [database file]
//
// Without an argument the database is made in a temporary folder (as
// bench_dbbench makes it) and removed afterwards. The postings change the
// stock of the file they run on.

#include "database/f_dm.h"
#include "database/workstationlines.h"
#include "documents/posting.h"
#include "platform/sqlexec.h"
#include "bench/support/benchdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int LinesPerDocument = 20;
const int Runs = 30;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The scratch lines of one document, outside the timing.
void fillScratch(const QString &table, int run)
{
    Sql::Transaction t;
    for (int l = 0; l < LinesPerDocument; ++l) {
        const int g = 1 + (run * 379 + l * 131) % BenchData::Goods;
        Sql::exec(QStringLiteral("insert into %1 (goodsid, goods, store, price, total, amount, bz, workstation) "
                                 "select goodsid, goods, :s, 12.5, 3, 37.5, '', :workstation from t_goods_info "
                                 "where goodsid=:g").arg(table),
                  WorkstationLines::params({{QStringLiteral("s"), BenchData::storeName(1 + l % BenchData::Stores)},
                                            {QStringLiteral("g"), g}}))
            .finish();
    }
    t.commit();
}

// The rows one posting writes, as plain inserts of the same number of rows
// into the same tables (keys far above the generated ones), with commit.
void bareTransaction(int run, bool delivery)
{
    Sql::Transaction t;
    const int base = 5000000 + run * 100;
    for (int l = 0; l < LinesPerDocument; ++l) {
        const int g = base + l;
        const QVariantMap p{{QStringLiteral("g"), g}, {QStringLiteral("s"), BenchData::storeName(1)}};
        Sql::exec(QStringLiteral("insert into t_stock (goodsid, total, amount, price) values (:g, 3, 37.5, 12.5)"), p).finish();
        Sql::exec(QStringLiteral("insert into t_store (store, goodsid, total, amount, price) values (:s, :g, 3, 37.5, 12.5)"), p).finish();
        Sql::exec(QStringLiteral("insert into t_jxc (goodsid, total, amount, totalcg, amountcg) values (:g, 3, 37.5, 3, 37.5)"), p).finish();
        Sql::exec(QStringLiteral("insert into t_bill_detail (bseqid, ywlx, fsrq, czrq, tjyf, goodsid, companyid, price, total, "
                                 "amount, store, userid, jbrid, bz) values (:g, '购进入库', '2025-01-02 00:00:00', "
                                 "'2025-01-02 10:00:00', '2025-01', :g, 5, 12.5, 3, 37.5, :s, 1, 2, '')"), p).finish();
        Sql::exec(QStringLiteral("insert into t_packno (goodsid, packno, zjjj, zdjj, zgjj, pjcb) values (:g, 1, 12.5, 12.5, 12.5, 12.5)"), p).finish();
        if (delivery)
            Sql::exec(QStringLiteral("insert into t_packthno (goodsid, packthno, pjcb) values (:g, 1, 12.5)"), p).finish();
    }
    const QVariantMap p{{QStringLiteral("b"), base}};
    Sql::exec(QStringLiteral("insert into t_bill_header (bseqid, ywlx, fsrq, czrq, companyid, amount, yjs, wjs, yhje, store, "
                             "userid, jbrid, bz) values (:b, '购进入库', '2025-01-02 00:00:00', '2025-01-02 10:00:00', 5, 750, "
                             "0, 750, 0, '', 1, 2, '')"), p).finish();
    Sql::exec(QStringLiteral("insert into t_company_info (companyid, companyinfo, amountyf, yfyjs, yfwjs) values (:b, 'x', 750, 0, 750)"), p).finish();
    Sql::exec(QStringLiteral("insert into t_yfjs_detail (ywlx, bseqid, companyid, companyinfo, amount, yhje, yjs, wjs, fsrq, bz) "
                             "values ('购进入库', :b, 5, 'x', 750, 0, 0, 750, '2025-01-02 00:00:00', '')"), p).finish();
    Sql::exec(QStringLiteral("insert into t_js_detail (jsbseqid, jslx, ywlx, bseqid, companyid, companyinfo, amount, jsamount, "
                             "yhje, yjs, wjs, userid, jbrid, fsrq, czrq, bz) values (:b, '应付', '购进入库', :b, 5, 'x', 750, 100, "
                             "0, 100, 650, 1, 2, '2025-01-02 00:00:00', '2025-01-02 10:00:00', '')"), p).finish();
    Sql::exec(QStringLiteral("insert into t_sz_detail (jsbseqid, szlb, szxm, bseqid, companyid, zc, zczh, amount, yhje, jsfs, "
                             "jbrid, userid, fsrq, kprq, bz) values (:b, '支出', '支付货款', :b, 5, 100, '现金', 750, 0, '', 2, 1, "
                             "'2025-01-02 00:00:00', '2025-01-02 10:00:00', '')"), p).finish();
    Sql::exec(QStringLiteral("insert into t_yh_detail (yhname, zc, amount) values ('x', 0, 0)"), p).finish();
    t.commit();
}

void removeBareRows(int run)
{
    const QVariantMap p{{QStringLiteral("a"), 5000000 + run * 100}, {QStringLiteral("b"), 5000000 + run * 100 + 99}};
    Sql::Transaction t;
    for (const char *table : {"t_stock", "t_store", "t_jxc", "t_packno", "t_packthno"})
        Sql::exec(QStringLiteral("delete from %1 where goodsid between :a and :b").arg(QLatin1String(table)), p).finish();
    Sql::exec(QStringLiteral("delete from t_bill_detail where bseqid between :a and :b"), p).finish();
    Sql::exec(QStringLiteral("delete from t_bill_header where bseqid between :a and :b"), p).finish();
    Sql::exec(QStringLiteral("delete from t_company_info where companyid between :a and :b"), p).finish();
    Sql::exec(QStringLiteral("delete from t_yfjs_detail where bseqid between :a and :b"), p).finish();
    Sql::exec(QStringLiteral("delete from t_js_detail where bseqid between :a and :b"), p).finish();
    Sql::exec(QStringLiteral("delete from t_sz_detail where bseqid between :a and :b"), p).finish();
    Sql::exec(QStringLiteral("delete from t_yh_detail where yhname='x'")).finish();
    t.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.filePath(QStringLiteral("data.mdb"));
    if (!BenchData::open(path))
        return 1;

    try {
        // What the documents name: the warehouses, the supplier and the handler.
        for (int s = 1; s <= BenchData::Stores; ++s)
            Sql::exec(QStringLiteral("insert into t_store_info (store, parentname, IsBase) select :s, '全部', 0 "
                                     "where not exists (select 1 from t_store_info where store=:s)"),
                      {{QStringLiteral("s"), BenchData::storeName(s)}}).finish();
        Sql::scalar(QStringLiteral("select count(*) from t_bill_detail"));  // first read of the file

        PostingHeader h;
        h.warehouse = BenchData::storeName(1);
        h.partner = QStringLiteral("往来单位0005");
        h.handler = QStringLiteral("员工2");
        h.settled = QStringLiteral("100");
        h.operatorId = 1;

        struct Kind
        {
            const char *label;
            QString ywlx;
            QString scratch;
            bool delivery;
        };
        const Kind kinds[] = {{"purchase receipt", QStringLiteral("购进入库"), QStringLiteral("t_buy_rk"), false},
                              {"delivery", QStringLiteral("销售出库"), QStringLiteral("t_sale_ck"), true}};
        bool ok = true;
        for (const Kind &k : kinds) {
            const PostingKind *kind = postingKind(k.ywlx);
            h.partner = k.delivery ? QStringLiteral("往来单位0001") : QStringLiteral("往来单位0003");
            std::vector<double> posting, bare;
            // Alternate the two, so that both meet the same state of the disk
            // and cache; the first runs only warm the cache up.
            for (int run = -5; run < Runs; ++run) {
                fillScratch(k.scratch, run + 5);
                QElapsedTimer timer;
                timer.start();
                const PostingResult r = PostDocument(*kind, h);
                if (run >= 0)
                    posting.push_back(timer.nsecsElapsed() / 1e6);
                if (!r.posted()) {
                    std::fprintf(stderr, "%s: %s %s\n", k.label, qPrintable(r.message), qPrintable(r.error));
                    return 1;
                }
                timer.start();
                bareTransaction(run + 5, k.delivery);
                if (run >= 0)
                    bare.push_back(timer.nsecsElapsed() / 1e6);
                removeBareRows(run + 5);
            }
            const double p = median(posting), b = median(bare);
            std::printf("%-18s %2d lines: PostDocument %7.2f ms, bare transaction %7.2f ms, ratio %.2f%s\n", k.label,
                        LinesPerDocument, p, b, p / b, p / b <= 1.5 ? "   ok" : "   OVER TARGET (1.5)");
            ok = ok && p / b <= 1.5;
        }
        t_dm->disconnectDatabase();
        return ok ? 0 : 2;
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
