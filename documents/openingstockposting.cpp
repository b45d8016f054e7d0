// The posting of an opening-stock entry (the goods editor's "新品或库存新增"):
// it builds on the posting steps, so it lives here with the posting engine and
// installs itself into OpeningStock, which the goods editor calls.
#include "masterdata/openingstock.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "database/keyalloc.h"
#include "documents/moneybooking.h"
#include "documents/postingsteps.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>

namespace OpeningStock {

namespace {

const char *const Ywlx = "期初入库";

QString outOfRange()
{
    return QStringLiteral("库存数量、初始进价或金额超出范围");
}

// The last guard, whatever the form read, before anything is written: the
// entry within the bounds of its boxes and its value within the books'.
void requireInRange(const OpeningStockEntry &e)
{
    Figures::require(e.quantity, NumberLimits::quantity, outOfRange());
    Figures::require(e.price, NumberLimits::money, outOfRange());
    Figures::requireAmount(e.price * e.quantity, outOfRange());
}

// Steps A to F of one entry, inside the caller's transaction. Returns the document number.
int postEntry(PostingSteps &steps, int goodsid, const OpeningStockEntry &e, int companyid)
{
    const double value = e.price * e.quantity;
    // The stock keeps the value at six places; the document, the journal and
    // the cash account book it in whole cents.
    const double money = RoundTo2(value);
    const QDateTime stamp = e.timestamp.isValid() ? e.timestamp : QDateTime::currentDateTime();
    const QString day = DateText::stored(e.businessDate.isValid() ? e.businessDate : stamp.date());
    const QString czrq = DateText::stored(stamp);
    const QString remark = QString::fromUtf8(DocumentRemark);
    const QString cash = QStringLiteral("现金");

    int bseqid = 0;
    if (e.quantity != 0) {
        // A: t_stock and B: t_store, each found by key before a row is
        // appended, both by the value the valuation step gives the
        // warehouse row (a row short of the goods is filled at its carrying
        // price; the entry keeps its own value in the opening columns).
        const StockPosted posted = steps.moveStock(
            e.warehouse, goodsid, StockRequest{e.quantity, e.price, {}}, [&e, value](const StockPosted &) {
                // C: the opening columns of the statistics, at the entry's own value.
                return QVector<JxcChange>{{"totalqc", e.quantity}, {"amountqc", value}};
            });
        const StockFigures &stock = posted.stock;

        // D: the cost record.
        const int number = NextPackNo(goodsid);
        steps.postPackNoPurchase(goodsid, number, e.price,
                                 posted.bothSigns ? stock.price : MovingAverageCost(stock.amount, stock.total));

        // E: the day's opening document, one per business date.
        QSqlQuery q = Sql::exec(steps.db(), QStringLiteral("select bseqid from t_bill_header where companyid=:a and bz=:b "
                                                           "and fsrq=:c order by bseqid limit 1"),
                                {{QStringLiteral("a"), companyid}, {QStringLiteral("b"), remark}, {QStringLiteral("c"), day}});
        const bool exists = q.next();
        bseqid = exists ? q.value(0).toInt() : 0;
        q.finish();
        if (!exists) {
            bseqid = NextBillSeqId();
            steps.insertRow(QStringLiteral("t_bill_header"),
                            {{QStringLiteral("bseqid"), bseqid}, {QStringLiteral("ywlx"), QString::fromUtf8(Ywlx)},
                             {QStringLiteral("companyid"), companyid}, {QStringLiteral("amount"), money},
                             {QStringLiteral("userid"), e.operatorId}, {QStringLiteral("jbrid"), e.operatorId},
                             {QStringLiteral("store"), e.warehouse}, {QStringLiteral("czrq"), czrq},
                             {QStringLiteral("fsrq"), day}, {QStringLiteral("bz"), remark}});
        } else {
            Sql::exec(steps.db(), QStringLiteral("update t_bill_header set amount=round(coalesce(amount,0)+:a, 2), userid=:u, store=:s, "
                                                 "bz=:b, fsrq=:d, czrq=:d where bseqid=:n"),
                      {{QStringLiteral("a"), money}, {QStringLiteral("u"), e.operatorId},
                       {QStringLiteral("s"), e.warehouse}, {QStringLiteral("b"), remark}, {QStringLiteral("d"), day},
                       {QStringLiteral("n"), bseqid}}).finish();
        }
        steps.insertRow(QStringLiteral("t_bill_detail"),
                        {{QStringLiteral("bseqid"), bseqid}, {QStringLiteral("goodsid"), goodsid},
                         {QStringLiteral("ywlx"), QString::fromUtf8(Ywlx)}, {QStringLiteral("companyid"), companyid},
                         {QStringLiteral("price"), RoundTo6(e.price)}, {QStringLiteral("total"), RoundTo6(e.quantity)},
                         {QStringLiteral("amount"), money}, {QStringLiteral("cb"), posted.movement.value},
                         {QStringLiteral("userid"), e.operatorId},
                         {QStringLiteral("jbrid"), e.operatorId}, {QStringLiteral("store"), e.warehouse},
                         {QStringLiteral("fsrq"), day}, {QStringLiteral("czrq"), czrq},
                         {QStringLiteral("tjyf"), DateText::month(stamp.date())}, {QStringLiteral("bz"), e.remark}});
        if (!exists) {
            MoneyMovement m;
            m.jsbseqid = NextSettleSeqId();
            m.szlb = QStringLiteral("支出");
            m.szxm = QStringLiteral("期初货款");
            m.direction = MoneyDirection::Out;
            m.companyid = companyid;
            m.money = money;
            m.account = cash;
            m.amount = money;
            m.bseqid = bseqid;
            m.yhje = 0.0;
            m.jsfs = QString(QLatin1String(""));
            m.jbrid = e.operatorId;
            m.userid = e.operatorId;
            m.fsrq = day;
            m.czrq = day;
            m.bz = e.spec;
            MoneyBooking(steps).postJournal(m);
        } else {
            // The document's one journal row carries the running sum.
            QSqlQuery journal = Sql::exec(steps.db(), QStringLiteral("select ID, zc, amount from t_sz_detail where bseqid=:n "
                                                                     "order by ID limit 1"),
                                          {{QStringLiteral("n"), bseqid}});
            if (journal.next()) {
                const QVariant id = journal.value(0);
                const double zc = journal.value(1).toDouble(), amount = journal.value(2).toDouble();
                journal.finish();
                Sql::exec(steps.db(), QStringLiteral("update t_sz_detail set zc=:z, jbrid=:u, amount=:m, userid=:u, fsrq=:d, "
                                                     "kprq=:d where ID=:id"),
                          {{QStringLiteral("z"), RoundTo2(zc + money)}, {QStringLiteral("m"), RoundTo2(amount + money)},
                           {QStringLiteral("u"), e.operatorId}, {QStringLiteral("d"), day}, {QStringLiteral("id"), id}})
                    .finish();
            } else {
                journal.finish();
            }
        }
    }
    // F: the cash account, also for a quantity of 0.
    steps.moveAccount(cash, QStringLiteral("qcje"), money, -money);
    return bseqid;
}

OpeningStockResult postNewGoods(const OpeningStockEntry &entry, const std::function<void(int goodsid)> &writeGoods)
{
    if (entry.quantity != 0 && entry.warehouse.trimmed().isEmpty())
        return OpeningStockResult::refused(QStringLiteral("请输入存放仓库"), QStringLiteral("cxtxtdt10"));
    OpeningStockEntry e = entry;
    e.warehouse = entry.warehouse.trimmed();
    try {
        PostingSteps steps(Sql::connection());
        Sql::Transaction transaction(steps.db());
        requireInRange(e);
        const int companyid = steps.ensurePartner(QString::fromUtf8(PartnerName), QString::fromUtf8(PartnerName),
                                                  QStringLiteral("期初账号"));
        const int goodsid = NextGoodsId();
        if (writeGoods)
            writeGoods(goodsid);
        const int bseqid = postEntry(steps, goodsid, e, companyid);
        transaction.commit();
        OpeningStockResult r;
        r.outcome = OpeningStockResult::Saved;
        r.message = QStringLiteral("保存成功！");
        r.goodsid = goodsid;
        r.bseqid = bseqid;
        return r;
    } catch (const std::exception &ex) {
        return OpeningStockResult::failed(QStringLiteral("初始化新增失败！"), ex);
    }
}

OpeningStockResult postToGoods(const OpeningStockEntry &entry)
{
    if (entry.quantity == 0)
        return OpeningStockResult::refused(QString::fromUtf8(SameGoodsMessage), QString());
    if (entry.warehouse.trimmed().isEmpty())
        return OpeningStockResult::refused(QStringLiteral("请输入存放仓库"), QStringLiteral("cxtxtdt10"));
    OpeningStockEntry e = entry;
    e.warehouse = entry.warehouse.trimmed();
    try {
        PostingSteps steps(Sql::connection());
        Sql::Transaction transaction(steps.db());
        requireInRange(e);
        const int companyid = steps.ensurePartner(QString::fromUtf8(PartnerName), QString::fromUtf8(PartnerName),
                                                  QStringLiteral("期初账号"));
        const int bseqid = postEntry(steps, e.goodsid, e, companyid);
        transaction.commit();
        OpeningStockResult r;
        r.outcome = OpeningStockResult::Saved;
        r.message = QStringLiteral("保存成功！");
        r.goodsid = e.goodsid;
        r.bseqid = bseqid;
        return r;
    } catch (const std::exception &ex) {
        return OpeningStockResult::failed(QStringLiteral("初始化新增失败！"), ex);
    }
}

const bool installed = (installPosting({&postNewGoods, &postToGoods}), true);

} // namespace

} // namespace OpeningStock
