/*
 * Hands out new keys as the largest key in a key view plus one, and per-goods counters as the
 * stored counter plus one, both read through a shared query of the data module. The key allocators
 * leave their result in the matching global as well as returning it; the counters do not.
 */
#include "database/keyalloc.h"

#include "database/f_dm.h"
#include "platform/sqlexec.h"

#include <limits>

// Each global starts at 0 and is written only by nextKey, with the last key its allocator gave.
int newuserid = 0;
int newcompanyid = 0;
int newbseqid = 0;
int newjsbseqid = 0;
int newjgclid = 0;
int newmemberid = 0;
int newgoodsid = 0;

namespace {

Dataset *requireQuery(Dataset *ds, const char *name)
{
    // A missing data module or shared query throws, carrying the query's name, so every allocator
    // fails the same way instead of reading through a null pointer.
    if (!t_dm || !ds)
        throw SqlError(QStringLiteral("数据模块未创建"), QString::fromLatin1(name));
    return ds;
}

int plusOne(qint64 value, const QString &what)
{
    // At the largest int, adding one would not fit, so this throws. A negative stored value
    // restarts at 1: -5 gives 1, while 41 gives 42.
    if (value >= std::numeric_limits<int>::max())
        throw SqlError(QStringLiteral("编号已达上限，无法再分配"), what);
    return value < 0 ? 1 : int(value + 1);
}

int nextKey(Dataset *ds, const char *dsName, const QString &column, const QString &view, int *global)
{
    requireQuery(ds, dsName);
    const QString statement = QStringLiteral("select max(%1) as id from %2").arg(column, view);
    // The shared query is closed and its statement replaced, so whatever another form had open on
    // it is gone after the call.
    ds->close();
    ds->setSql(statement);
    ds->open();
    // An empty source gives one row whose id is NULL, which reads as 0.
    *global = ds->isEmpty() ? 1 : plusOne(ds->asInteger(QStringLiteral("id")), statement);
    return *global;
}

int nextCounter(Dataset *ds, const char *dsName, const QString &table, const QString &column, int goodsid)
{
    requireQuery(ds, dsName);
    const QString statement = QStringLiteral("select * from %1 where goodsid=:a").arg(table);
    ds->close();
    ds->setSql(statement);
    ds->setParam(QStringLiteral("a"), goodsid);
    ds->open();
    // A goods without a counter row gets 1. Otherwise only the first row is read, so stored packno
    // 3 gives 4.
    if (ds->isEmpty())
        return 1;
    ds->first();
    return plusOne(ds->asInteger(column), statement);
}

} // namespace

int NextUserId()
{
    return nextKey(t_dm ? t_dm->adouserid : nullptr, "adouserid", QStringLiteral("userid"),
                   QStringLiteral("t_user_id"), &newuserid);
}

int NextCompanyId()
{
    return nextKey(t_dm ? t_dm->adocompanyid : nullptr, "adocompanyid", QStringLiteral("companyid"),
                   QStringLiteral("t_company_id"), &newcompanyid);
}

int NextBillSeqId()
{
    return nextKey(t_dm ? t_dm->bseqid : nullptr, "bseqid", QStringLiteral("bseqid"),
                   QStringLiteral("t_bseqid"), &newbseqid);
}

int NextSettleSeqId()
{
    return nextKey(t_dm ? t_dm->jsbseqid : nullptr, "jsbseqid", QStringLiteral("jsbseqid"),
                   QStringLiteral("t_js_bseqid"), &newjsbseqid);
}

int NextPriceClassId()
{
    return nextKey(t_dm ? t_dm->priceclid : nullptr, "priceclid", QStringLiteral("jgclid"),
                   QStringLiteral("t_price_cl_id"), &newjgclid);
}

int NextMemberId()
{
    return nextKey(t_dm ? t_dm->memberid : nullptr, "memberid", QStringLiteral("memberid"),
                   QStringLiteral("t_member_id"), &newmemberid);
}

int NextGoodsId()
{
    return nextKey(t_dm ? t_dm->goodsid : nullptr, "goodsid", QStringLiteral("goodsid"),
                   QStringLiteral("t_goods_id"), &newgoodsid);
}

// Unlike the key allocators, neither counter sets a global; callers use the returned value.
int NextPackNo(int goodsid)
{
    return nextCounter(t_dm ? t_dm->packno : nullptr, "packno", QStringLiteral("t_packno"),
                       QStringLiteral("packno"), goodsid);
}

int NextPackReturnNo(int goodsid)
{
    return nextCounter(t_dm ? t_dm->packthno : nullptr, "packthno", QStringLiteral("t_packthno"),
                       QStringLiteral("packthno"), goodsid);
}
