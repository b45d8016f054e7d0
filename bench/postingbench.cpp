// Posting speed on the benchmark database: a 20-line document of every kind
// that moves stock, through PostDocument, against the bare transaction of
// exactly the statements the posting wrote (recorded with their values and
// replayed through the SQLite C API, compiled before the clock, between BEGIN
// IMMEDIATE and COMMIT) on a copy of the file. Before each pair the two files
// are compared byte for byte; the pairs alternate the two sides, and the
// figure is the median of the pairs' ratios: what the posting engine adds
// (its reads, checks and bookkeeping, and the program's statement layer).
//
// Then every kind again on goods never priced (BenchData::neverPricedGoods:
// no receipt in any warehouse, no purchase price, a long history of sales),
// whose warehouse rows are stood at 0 units and price 0 before each pair, so
// that every line costs at the goods' cost; the same 20 goods in every
// document, one line each.
//
//   bench_postingbench [database file]
//
// Without an argument the database is made in a temporary folder (as
// bench_dbbench makes it) and removed afterwards. The postings change the
// stock of the file they run on, and the goods never priced and their
// history are added to it; the copy is made beside it and removed.

#include "database/f_dm.h"
#include "database/workstationlines.h"
#include "documents/posting.h"
#include "platform/sqlexec.h"
#include "bench/support/benchdata.h"
#include "bench/support/replay.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const int LinesPerDocument = 20;

// The scratch lines of one document, outside the timing, in one transaction
// whose statements the copy receives too: goods of the benchmark's that
// change from run to run, or the goods never priced (a line of each), whose
// stock is stood at 0 units and price 0 first.
QVector<Sql::StatementLog::Entry> fillScratch(const QString &table, int run, const QVector<int> &neverPriced)
{
    const QSqlDatabase db = Sql::connection();
    Sql::StatementLog log(db);
    Sql::Transaction t(db);
    if (!neverPriced.isEmpty())
        BenchData::unprice(neverPriced);
    // A transfer's lines leave every warehouse but the one they go into (仓库2).
    const bool transfer = table == QLatin1String("t_store_yd");
    for (int l = 0; l < LinesPerDocument; ++l) {
        const int g = neverPriced.isEmpty() ? 1 + (run * 379 + l * 131) % BenchData::Goods
                                            : neverPriced.at(l % neverPriced.size());
        const QString name = neverPriced.isEmpty()
                                 ? QStringLiteral("商品%1").arg(g, 5, 10, QLatin1Char('0'))
                                 : Sql::scalar(db, QStringLiteral("select goods from t_goods_info where goodsid=:g"),
                                               {{QStringLiteral("g"), g}}).toString();
        int store = 1 + l % BenchData::Stores;
        if (transfer && store == 2)
            store = 1;
        Sql::exec(db,
                  QStringLiteral("insert into %1 (goodsid, goods, store, price, total, amount, bz, workstation) "
                                 "values (:g, :n, :s, 12.5, 3, 37.5, '', :workstation)").arg(table),
                  WorkstationLines::params({{QStringLiteral("s"), BenchData::storeName(store)},
                                            {QStringLiteral("g"), g},
                                            {QStringLiteral("n"), name}}))
            .finish();
    }
    t.commit();
    return log.entries;
}

struct Kind
{
    const char *label;
    QString ywlx;
    QString partner;
};

// The pairs of every kind on the file as it stands (a Replay copies it);
// true when every ratio is within the goal.
bool postEveryKind(const QString &path, const std::vector<Kind> &kinds, const QVector<int> &neverPriced)
{
    Replay replay(Sql::connection(), path, path + QStringLiteral(".replay"));
    bool ok = true;
    for (const Kind &k : kinds) {
        const PostingKind *kind = postingKind(k.ywlx);
        PostingHeader h;
        h.warehouse = BenchData::storeName(1);
        h.inWarehouse = BenchData::storeName(2);
        h.handler = QStringLiteral("员工2");
        h.settled = QStringLiteral("100");
        h.operatorId = 1;
        h.partner = k.partner;
        h.remark = QStringLiteral("调整");
        const double ratio = replay.pairs(
            k.label, LinesPerDocument, [&](int run) { return fillScratch(kind->scratch, run, neverPriced); },
            [&] {
                const PostingResult r = PostDocument(*kind, h);
                if (!r.posted())
                    throw SqlError(r.message + QLatin1Char(' ') + r.error, QString::fromLatin1(k.label));
            });
        ok = ok && !BenchData::over(ratio, PostingTarget);
    }
    return ok;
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
        BenchData::ensureWarehouses();

        // Partners 往来单位0002 .. are the benchmark's (key 1 is the new
        // database's 临时往来单位); 0002 is a customer, 0003 a supplier.
        const QString customer = QStringLiteral("往来单位0002"), supplier = QStringLiteral("往来单位0003");
        const std::vector<Kind> kinds = {{"purchase receipt", QStringLiteral("购进入库"), supplier},
                                         {"purchase return", QStringLiteral("购进退货"), supplier},
                                         {"sales delivery", QStringLiteral("销售出库"), customer},
                                         {"sales return", QStringLiteral("销售退回"), customer},
                                         {"other stock-in", QStringLiteral("异动入库"), supplier},
                                         {"other stock-out", QStringLiteral("异动出库"), supplier},
                                         {"transfer", QStringLiteral("异动移出"), QString()}};
        for (const Kind &k : kinds)
            Sql::exec(QStringLiteral("delete from %1").arg(postingKind(k.ywlx)->scratch)).finish();

        bool ok = postEveryKind(path, kinds, {});
        const QVector<int> neverPriced = BenchData::neverPricedGoods();
        std::printf("goods never priced (every warehouse row at 0 units and price 0, no receipt, %d lines of history each):\n",
                    Sql::scalar(QStringLiteral("select count(*) from t_bill_detail where goodsid=:g"),
                                {{QStringLiteral("g"), neverPriced.constFirst()}}).toInt());
        ok = postEveryKind(path, kinds, neverPriced) && ok;
        t_dm->disconnectDatabase();
        return ok ? 0 : 2;
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
