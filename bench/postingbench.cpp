// Posting speed on the benchmark database: a 20-line purchase receipt and a
// 20-line delivery through PostDocument, against the bare transaction of
// exactly the statements the posting wrote (recorded with their values and
// replayed, each prepared once, between BEGIN IMMEDIATE and COMMIT). The
// replay runs on a copy of the database that receives the same scratch
// lines, so that both files stay alike; the ratio is what the posting
// engine adds: its reads, checks and bookkeeping.
//
//   bench_postingbench [database file]
//
// Without an argument the database is made in a temporary folder (as
// bench_dbbench makes it) and removed afterwards. The postings change the
// stock of the file they run on; the copy is made beside it and removed.

#include "database/f_dm.h"
#include "database/workstationlines.h"
#include "documents/posting.h"
#include "platform/sqlexec.h"
#include "bench/support/benchdata.h"
#include "bench/support/replay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const int LinesPerDocument = 20;
const int Runs = 30;

// The scratch lines of one document, outside the timing.
void fillScratch(const QSqlDatabase &db, const QString &table, int run)
{
    Sql::Transaction t(db);
    for (int l = 0; l < LinesPerDocument; ++l) {
        const int g = 1 + (run * 379 + l * 131) % BenchData::Goods;
        Sql::exec(db,
                  QStringLiteral("insert into %1 (goodsid, goods, store, price, total, amount, bz, workstation) "
                                 "select goodsid, goods, :s, 12.5, 3, 37.5, '', :workstation from t_goods_info "
                                 "where goodsid=:g").arg(table),
                  WorkstationLines::params({{QStringLiteral("s"), BenchData::storeName(1 + l % BenchData::Stores)},
                                            {QStringLiteral("g"), g}}))
            .finish();
    }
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
    const QString copyPath = path + QStringLiteral(".replay");

    try {
        // What the documents name: the warehouses, the supplier and the handler.
        for (int s = 1; s <= BenchData::Stores; ++s)
            Sql::exec(QStringLiteral("insert into t_store_info (store, parentname, IsBase) select :s, '全部', 0 "
                                     "where not exists (select 1 from t_store_info where store=:s)"),
                      {{QStringLiteral("s"), BenchData::storeName(s)}}).finish();
        Sql::exec(QStringLiteral("delete from t_buy_rk")).finish();
        Sql::exec(QStringLiteral("delete from t_sale_ck")).finish();
        QSqlDatabase copy = openReplayCopy(path, copyPath);
        Replay replay(copy);
        Sql::scalar(QStringLiteral("select count(*) from t_bill_detail"));

        PostingHeader h;
        h.warehouse = BenchData::storeName(1);
        h.handler = QStringLiteral("员工2");
        h.settled = QStringLiteral("100");
        h.operatorId = 1;

        struct Kind
        {
            const char *label;
            QString ywlx;
            QString scratch;
            QString partner;
        };
        const Kind kinds[] = {{"purchase receipt", QStringLiteral("购进入库"), QStringLiteral("t_buy_rk"), QStringLiteral("往来单位0003")},
                              {"delivery", QStringLiteral("销售出库"), QStringLiteral("t_sale_ck"), QStringLiteral("往来单位0001")}};
        bool ok = true;
        for (const Kind &k : kinds) {
            const PostingKind *kind = postingKind(k.ywlx);
            h.partner = k.partner;
            std::vector<double> posting, bare;
            int statements = 0;
            // Alternate the two, so that both meet the same state of the disk
            // and cache; the first runs only warm the cache up.
            for (int run = -5; run < Runs; ++run) {
                fillScratch(Sql::connection(), k.scratch, run + 5);
                fillScratch(copy, k.scratch, run + 5);
                PostingResult r;
                QElapsedTimer timer;
                {
                    Sql::StatementLog log(Sql::connection());
                    timer.start();
                    r = PostDocument(*kind, h);
                    if (run >= 0)
                        posting.push_back(timer.nsecsElapsed() / 1e6);
                    if (!r.posted()) {
                        std::fprintf(stderr, "%s: %s %s\n", k.label, qPrintable(r.message), qPrintable(r.error));
                        return 1;
                    }
                    statements = log.entries.size();
                    timer.start();
                    replay.run(log.entries);
                    if (run >= 0)
                        bare.push_back(timer.nsecsElapsed() / 1e6);
                }
            }
            const double p = median(posting), b = median(bare);
            std::printf("%-18s %2d lines: PostDocument %7.2f ms, its %d statements replayed %7.2f ms, ratio %.2f%s\n",
                        k.label, LinesPerDocument, p, statements, b, p / b,
                        p / b <= 1.5 ? "   ok" : "   OVER TARGET (1.5)");
            ok = ok && p / b <= 1.5;
        }
        copy.close();
        t_dm->disconnectDatabase();
        QFile::remove(copyPath);
        return ok ? 0 : 2;
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        QFile::remove(copyPath);
        return 1;
    }
}
