// The counter on the benchmark database: scan to priced line (the barcode
// path, and the pinyin and name lookups with the cascade of the picked row),
// and a 20-line retail sale posting against a bare BEGIN IMMEDIATE
// transaction that runs the same row writes the posting makes, with commit.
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

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int LinesPerSale = 20;
const int Runs = 30;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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

// The writes of one sale as plain statements on rows of their own.
void bareSale(int run)
{
    Sql::Transaction t;
    const int base = 6000000 + run * 100;
    std::vector<qint64> ids;
    QSqlQuery lines = Sql::exec(QStringLiteral("select ID from t_sale"));
    while (lines.next())
        ids.push_back(lines.value(0).toLongLong());
    lines.finish();
    for (int l = 0; l < LinesPerSale; ++l) {
        const int g = 1 + (run * 379 + l * 131) % BenchData::Goods;
        const QVariantMap p{{QStringLiteral("g"), g}, {QStringLiteral("s"), BenchData::storeName(1 + l % BenchData::Stores)},
                            {QStringLiteral("b"), base}};
        Sql::exec(QStringLiteral("update t_store set total=total, amount=amount, price=price where store=:s and goodsid=:g"), p).finish();
        Sql::exec(QStringLiteral("update t_stock set total=total, amount=amount, price=price where goodsid=:g"), p).finish();
        Sql::exec(QStringLiteral("update t_jxc set totalls=totalls, amountls=amountls, total=total, amount=amount, "
                                 "lsml=lsml, lsmll=lsmll where goodsid=:g"), p).finish();
        Sql::exec(QStringLiteral("insert into t_bill_detail (bseqid, ywlx, goodsid, companyid, price, total, amount, memberid, "
                                 "userid, cxyid, cb, ml, mll, store, jjtc, fsrq, czrq, tjyf, bz, jf, jfbs) values (:b, 'x', :g, "
                                 "1, 12.5, 2, 25, 1, 1, 0, 20, 5, 20, :s, 1, '2025-01-02 00:00:00', '2025-01-02 10:00:00', "
                                 "'2025-01', '', null, 0)"), p).finish();
        Sql::exec(QStringLiteral("update t_packthno set packthno=packthno, pjcb=pjcb where goodsid=:g"), p).finish();
        Sql::exec(QStringLiteral("update t_goods_cx_detail set xtotal=xtotal where ID=(select ID from t_goods_cx_detail "
                                 "where yx=1 and zztime>'2025' and goodsid=:g order by ID limit 1)"), p).finish();
    }
    const QVariantMap p{{QStringLiteral("b"), base}};
    Sql::exec(QStringLiteral("insert into t_bill_header (bseqid, ywlx, companyid, zdzk, zkje, card, amount, yjs, wjs, yhje, "
                             "mlje, xjje, ylje, czje, ssje, zlje, userid, jbrid, store, fsrq, czrq, jfamount, kdsl, bz) values "
                             "(:b, 'x', 1, 100, 0, 'VIP2', 500, 500, 0, 0, 0, 500, 0, 0, 500, 0, 1, 0, '', "
                             "'2025-01-02 00:00:00', '2025-01-02 10:00:00', null, 1, '')"), p).finish();
    Sql::exec(QStringLiteral("update t_member set xfcs=xfcs, jf=jf, dzqb=dzqb where memberid=2")).finish();
    Sql::exec(QStringLiteral("insert into t_member_gz (card, cznr, amount, xfjf, fsrq, userid, bseqid, bz) values "
                             "('VIP2', 'x', 500, null, '2025-01-02 10:00:00', 1, :b, '')"), p).finish();
    for (qint64 id : ids)
        Sql::exec(QStringLiteral("delete from t_sale where ID=:id"), {{QStringLiteral("id"), id}}).finish();
    t.commit();
}

void removeBareRows(int run)
{
    const int base = 6000000 + run * 100;
    Sql::Transaction t;
    Sql::exec(QStringLiteral("delete from t_bill_detail where bseqid=:b"), {{QStringLiteral("b"), base}}).finish();
    Sql::exec(QStringLiteral("delete from t_bill_header where bseqid=:b"), {{QStringLiteral("b"), base}}).finish();
    Sql::exec(QStringLiteral("delete from t_member_gz where bseqid=:b"), {{QStringLiteral("b"), base}}).finish();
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

        std::vector<double> posting, bare;
        for (int run = -5; run < Runs; ++run) {
            fillSlip(run + 5);
            RetailSaleInput in;
            in.pay = Settlement::opening(slip.totals().amountText());
            in.card = QStringLiteral("VIP2");
            in.operatorId = 1;
            QElapsedTimer timer;
            timer.start();
            const RetailSaleResult r = RetailSale::post(t_dm->connection(), in);
            if (run >= 0)
                posting.push_back(timer.nsecsElapsed() / 1e6);
            if (!r.posted) {
                std::fprintf(stderr, "sale: %s\n", qPrintable(r.message));
                return 1;
            }
            fillSlip(run + 5);
            timer.start();
            bareSale(run + 5);
            if (run >= 0)
                bare.push_back(timer.nsecsElapsed() / 1e6);
            removeBareRows(run + 5);
        }
        const double p = median(posting), b = median(bare);
        std::printf("retail sale        %2d lines: posting %7.2f ms, bare transaction %7.2f ms, ratio %.2f%s\n",
                    LinesPerSale, p, b, p / b, p / b <= 1.5 ? "   ok" : "   OVER TARGET (1.5)");
        ok = ok && p / b <= 1.5;
        t_dm->disconnectDatabase();
        return ok ? 0 : 2;
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
