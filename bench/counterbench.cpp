// The counter on the benchmark database: scan to priced line (the barcode
// path, and the pinyin and name lookups with the cascade of the picked row),
// and a 20-line retail sale posting against the bare transaction of exactly
// the statements the posting wrote, replayed on a copy of the file.
//
//   bench_counterbench [database file]
//
// Without an argument the database is made in a temporary folder and
// removed afterwards. Special prices (every tenth goods) and member levels
// are added to it; the sales change its stock.

#include "database/f_dm.h"
#include "masterdata/pricecascade.h"
#include "platform/sqlexec.h"
#include "pos/retailsale.h"
#include "pos/slip.h"
#include "stock/storepicker.h"
#include "bench/support/benchdata.h"
#include "bench/support/replay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const int LinesPerSale = 20;
const int Runs = 30;

QString barcode(int g)
{
    return QStringLiteral("69%1").arg(g, 11, 10, QLatin1Char('0'));
}

void promotionsAndLevels()
{
    if (Sql::scalar(QStringLiteral("select count(*) from t_member_dj")).toInt() > 0)
        return;
    Sql::Transaction t;
    Sql::exec(QStringLiteral("insert into t_member_dj (hydj, djzk, zkqy) values ('金卡', 95, 1), ('普通', 100, 0)")).finish();
    Sql::exec(QStringLiteral("update t_member set hydj=case when memberid % 2 = 0 then '金卡' else '普通' end")).finish();
    Sql::exec(QStringLiteral("insert into t_goods_cx_detail (goodsid, price, total, xtotal, qstime, zztime, yx) "
                             "select goodsid, 1.5, 0, 0, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1 "
                             "from t_goods_info where goodsid % 10 = 0")).finish();
    t.commit();
}

// A picker lookup as the cashier runs it: the list by the code, then the
// cascade for the first row, then the line added through the entry row.
int lookUpAndAdd(int field, const QString &code, const QString &card)
{
    const StorePicker::Statement s = StorePicker::listStatement(field, code);
    QSqlQuery q = Sql::exec(s.sql + QStringLiteral(" limit 1"), s.params);
    if (!q.next())
        return 0;
    const int goodsid = q.value(QStringLiteral("goodsid")).toInt();
    const QString store = q.value(QStringLiteral("store")).toString();
    const StorePicker::Outcome o =
        StorePicker::cashierPick(t_dm->connection(), goodsid, store, q.value(QStringLiteral("goods")).toString(),
                                 q.value(QStringLiteral("class")).toString(), QStringLiteral("零售价"), card);
    q.finish();
    QString message;
    return Slip(t_dm->connection()).addEntry(goodsid, store, QStringLiteral("1"), o.price, &message) ? 1 : 0;
}

void fillSlip(int run)
{
    Slip slip(t_dm->connection());
    QString m;
    for (int l = 0; l < LinesPerSale; ++l) {
        const int g = 1 + (run * 379 + l * 131) % BenchData::Goods;
        slip.addEntry(g, BenchData::storeName(1 + l % BenchData::Stores), QStringLiteral("2"), QStringLiteral("12.5"), &m);
    }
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
        promotionsAndLevels();
        Sql::exec(QStringLiteral("delete from t_sale")).finish();
        Slip slip(t_dm->connection());
        QString message;
        bool ok = true;

        const BenchData::Figure scan = BenchData::measure(200, [&](int i) {
            const int g = 1 + (i * 7919) % BenchData::Goods;
            return slip.scan(barcode(g), QStringLiteral("零售价"), i % 2 ? QStringLiteral("VIP2") : QString(), &message) ? 1 : 0;
        });
        BenchData::print("scan by barcode to priced line", scan, 10);
        ok = ok && scan.median < 10;
        slip.clear();
        const BenchData::Figure pinyin = BenchData::measure(100, [&](int i) {
            return lookUpAndAdd(1, QStringLiteral("SP%1").arg(1 + (i * 7919) % BenchData::Goods, 5, 10, QLatin1Char('0')),
                                QStringLiteral("VIP2"));
        });
        BenchData::print("pinyin lookup, cascade, line", pinyin, 10);
        ok = ok && pinyin.median < 10;
        slip.clear();
        const BenchData::Figure name = BenchData::measure(100, [&](int i) {
            return lookUpAndAdd(2, QStringLiteral("商品%1").arg(1 + (i * 7919) % BenchData::Goods, 5, 10, QLatin1Char('0')),
                                QString());
        });
        BenchData::print("name lookup, cascade, line", name, 10);
        ok = ok && name.median < 10;
        slip.clear();

        // The bare side: the statements the sale wrote, replayed on a copy
        // of the file that receives the same slip lines.
        const QString copyPath = path + QStringLiteral(".replay");
        QSqlDatabase copy = openReplayCopy(path, copyPath);
        Replay replay(copy);
        std::vector<double> posting, bare;
        int statements = 0;
        for (int run = -5; run < Runs; ++run) {
            {
                Sql::StatementLog fill(t_dm->connection());
                fillSlip(run + 5);
                replay.run(fill.entries);
            }
            RetailSaleInput in;
            in.pay = Settlement::opening(slip.totals().amountText());
            in.card = QStringLiteral("VIP2");
            in.operatorId = 1;
            Sql::StatementLog log(t_dm->connection());
            QElapsedTimer timer;
            timer.start();
            const RetailSaleResult r = RetailSale::post(t_dm->connection(), in);
            if (run >= 0)
                posting.push_back(timer.nsecsElapsed() / 1e6);
            if (!r.posted) {
                std::fprintf(stderr, "sale: %s\n", qPrintable(r.message));
                return 1;
            }
            statements = log.entries.size();
            timer.start();
            replay.run(log.entries);
            if (run >= 0)
                bare.push_back(timer.nsecsElapsed() / 1e6);
        }
        copy.close();
        QFile::remove(copyPath);
        const double p = median(posting), b = median(bare);
        std::printf("retail sale        %2d lines: posting %7.2f ms, its %d statements replayed %7.2f ms, ratio %.2f%s\n",
                    LinesPerSale, p, statements, b, p / b, p / b <= 1.5 ? "   ok" : "   OVER TARGET (1.5)");
        ok = ok && p / b <= 1.5;
        t_dm->disconnectDatabase();
        return ok ? 0 : 2;
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
