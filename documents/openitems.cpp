#include "documents/openitems.h"

#include "common/numbers.h"
#include "documents/postingsteps.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>
#include <QVariant>
#include <QVariantMap>
#include <QtMath>

#include <optional>
#include <stdexcept>

namespace {

// Kinds that lower what is owed whatever their total.
bool isReturnKind(const QString &ywlx)
{
    return ywlx == QStringLiteral("购进退货") || ywlx == QStringLiteral("异动出库") || ywlx == QStringLiteral("销售退回");
}

qint64 cents(double v)
{
    return Cents::fromAmount(v);
}

// Whole cents of an amount, or nothing for one that cannot be counted.
std::optional<qint64> countedCents(double v)
{
    return Cents::tryFromAmount(v);
}

} // namespace

QString OpenItems::table(OpenItemSide side)
{
    return side == OpenItemSide::Payable ? QStringLiteral("t_yfjs_detail") : QStringLiteral("t_ysjs_detail");
}

bool OpenItems::isKind(OpenItemSide side, const QString &ywlx)
{
    if (side == OpenItemSide::Receivable)
        return ywlx == QStringLiteral("销售出库") || ywlx == QStringLiteral("销售退回");
    return ywlx == QStringLiteral("购进入库") || ywlx == QStringLiteral("购进退货") || ywlx == QStringLiteral("购进调价")
           || ywlx == QStringLiteral("异动入库") || ywlx == QStringLiteral("异动出库");
}

int OpenItems::sign(OpenItemSide side, const QString &ywlx, double amount)
{
    if (!isKind(side, ywlx))
        return 0;
    if (isReturnKind(ywlx))
        return -1;
    if (ywlx == QStringLiteral("购进调价"))
        return amount < 0 ? -1 : 1;
    return 1;
}

bool OpenItems::leavesOpen(double paidPlusDiscount, double limit)
{
    return RoundTo2(paidPlusDiscount) != RoundTo2(limit);
}

void OpenItems::open(OpenItemSide side, const OpenItem &item)
{
    m_steps.insertRow(table(side), {{QStringLiteral("ywlx"), item.ywlx},
                                    {QStringLiteral("bseqid"), item.bseqid},
                                    {QStringLiteral("companyid"), item.companyid},
                                    {QStringLiteral("companyinfo"), item.companyinfo},
                                    {QStringLiteral("amount"), Cents::stored(item.amount)},
                                    {QStringLiteral("yhje"), Cents::stored(item.yhje)},
                                    {QStringLiteral("yjs"), Cents::stored(item.yjs)},
                                    {QStringLiteral("wjs"), Cents::stored(item.wjs)},
                                    {QStringLiteral("fsrq"), item.fsrq},
                                    {QStringLiteral("bz"), item.bz}});
}

double OpenItems::openAmount(const OpenItem &item, int sign)
{
    if (isReturnKind(item.ywlx))
        return qAbs(item.wjs);
    return sign * item.wjs;
}

bool OpenItems::fits(const OpenItem &item, int sign, double x)
{
    const std::optional<qint64> amount = countedCents(x), open = countedCents(openAmount(item, sign));
    return amount && open && *amount > 0 && *amount <= *open;
}

bool OpenItems::settledOff(double wjs)
{
    // Below half a cent either way: nothing is left open in whole cents.
    const std::optional<qint64> cents = Cents::tryFromAmount(wjs);
    return cents && *cents == 0;
}

bool OpenItems::read(OpenItemSide side, qint64 id, OpenItem *item) const
{
    QSqlQuery q = Sql::exec(m_steps.db(),
                            QStringLiteral("select ID, ywlx, bseqid, companyid, companyinfo, amount, yhje, yjs, wjs, fsrq, bz "
                                           "from %1 where ID=:id").arg(table(side)),
                            {{QStringLiteral("id"), id}});
    if (!q.next())
        return false;
    item->id = q.value(0).toLongLong();
    item->ywlx = q.value(1).toString();
    item->bseqid = q.value(2).toInt();
    item->companyid = q.value(3).toInt();
    item->companyinfo = q.value(4).toString();
    item->yhje = q.value(6).toDouble();
    item->fsrq = q.value(9).toString();
    item->bz = q.value(10).toString();
    const auto named = [item](const char *figure) {
        return Figures::ofDocument(item->ywlx, item->bseqid, QString::fromUtf8(figure));
    };
    // The figures a settlement moves, strictly: text or a figure out of range
    // is no amount, nor is an empty amount.
    item->amount = Sql::requireFigure(q.value(5), Cents::largestAmount, named("票据金额"));
    QVariant yjs = q.value(7), wjs = q.value(8);
    q.finish();
    // Both empty: the document's header holds the same two figures (the
    // posting writes them alike and every settlement moves both), when it
    // is the header of this amount.
    if (yjs.isNull() && wjs.isNull()) {
        QSqlQuery h = Sql::exec(m_steps.db(),
                                QStringLiteral("select amount, yjs, wjs from t_bill_header where bseqid=:b limit 1"),
                                {{QStringLiteral("b"), item->bseqid}});
        if (h.next() && Sql::figure(h.value(0)) == item->amount) {
            yjs = h.value(1);
            wjs = h.value(2);
        }
    }
    if (yjs.isNull() && wjs.isNull())
        throw std::range_error(
            (named("已结算金额") + QStringLiteral("和未结算金额都为空，单据表头也没有，不能算出")).toStdString());
    // yjs + wjs = amount: one left empty by an older file is the amount less
    // the other, never 0.
    if (yjs.isNull()) {
        item->wjs = Sql::requireFigure(wjs, Cents::largestAmount, named("未结算金额"));
        item->yjs = RoundTo6(item->amount - item->wjs);
    } else if (wjs.isNull()) {
        item->yjs = Sql::requireFigure(yjs, Cents::largestAmount, named("已结算金额"));
        item->wjs = RoundTo6(item->amount - item->yjs);
    } else {
        item->yjs = Sql::requireFigure(yjs, Cents::largestAmount, named("已结算金额"));
        item->wjs = Sql::requireFigure(wjs, Cents::largestAmount, named("未结算金额"));
    }
    return true;
}

OpenItem OpenItems::settle(OpenItemSide side, const OpenItem &item, int sign, double x, bool *removed)
{
    // The change of the settled figures, signed as the item is stored.
    double delta = sign * x;
    if (cents(x) == cents(openAmount(item, sign)))
        delta = item.wjs;

    // An item settled off at two decimals is cleared whole: every figure
    // moves by its exact rest, so no fraction of a cent stays open anywhere.
    const bool off = settledOff(item.wjs - delta);
    if (off)
        delta = item.wjs;
    // The figures move in whole cents; the item's own rest may have more
    // places (an older version wrote them), which the cents round.
    OpenItem after = item;
    after.yjs = Cents::added(item.yjs, delta);
    after.wjs = Cents::added(item.wjs, -delta);
    if (off) {
        Sql::exec(m_steps.db(), QStringLiteral("delete from %1 where ID=:id").arg(table(side)),
                  {{QStringLiteral("id"), item.id}});
    } else {
        Sql::exec(m_steps.db(), QStringLiteral("update %1 set yjs=:y, wjs=:w where ID=:id").arg(table(side)),
                  {{QStringLiteral("y"), after.yjs}, {QStringLiteral("w"), after.wjs}, {QStringLiteral("id"), item.id}});
    }
    m_steps.addToPartnerBalance(item.companyid, side == OpenItemSide::Receivable, 0, delta, -delta);
    // The document's header, read and written in whole cents as the item. A
    // header figure left empty is the amount less the other, as read() takes
    // it; both empty, the header follows the item.
    qint64 header = 0;
    bool found = false;
    double yjs = 0, wjs = 0;
    {
        Sql::Rows r(m_steps.db(),
                    QStringLiteral("select rowid, yjs, wjs, amount from t_bill_header where bseqid=? limit 1"),
                    {item.bseqid});
        found = r.next();
        if (found) {
            const Sql::RowView &row = r.row();
            header = row.integer(0);
            const bool noYjs = row.isNull(1), noWjs = row.isNull(2);
            if (noYjs && noWjs) {
                yjs = item.yjs;
                wjs = item.wjs;
            } else {
                yjs = noYjs ? row.figure(3) - row.figure(2) : row.figure(1);
                wjs = noWjs ? row.figure(3) - row.figure(1) : row.figure(2);
            }
        }
    }
    if (found)
        Sql::write(m_steps.db(), QStringLiteral("update t_bill_header set yjs=?, wjs=? where rowid=?"),
                   {Cents::added(yjs, delta), Cents::added(wjs, -delta), header});
    if (removed)
        *removed = off;
    return after;
}
