/*
 * Holds the entry points of the opening-stock rule and the builders of its results. addNewGoods
 * and addToGoods only forward to the Posting stored by installPosting, so installPosting must run
 * before either is called; otherwise each returns a Failed result and writes nothing. The stored
 * Posting is one function-local static shared by every caller. findSameGoods looks up a live goods
 * by five trimmed texts. saveImportRow checks one edited staging row of t_goods_dr and writes it
 * in its own transaction, turning any exception into a Failed result.
 */
#include "masterdata/openingstock.h"

#include "platform/failuretext.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>

// Only outcome, message and focus are set; goodsid and bseqid stay 0 and error stays empty.
OpeningStockResult OpeningStockResult::refused(const QString &message, const QString &focus)
{
    OpeningStockResult r;
    r.outcome = OpeningStockResult::Refused;
    r.message = message;
    r.focus = focus;
    return r;
}

// The message is the operator's wording that FailureText builds from the caption and the
// exception, while error keeps e.what() unchanged, read as UTF-8.
OpeningStockResult OpeningStockResult::failed(const QString &message, const std::exception &e)
{
    OpeningStockResult r;
    r.outcome = OpeningStockResult::Failed;
    r.message = FailureText::message(message, e);
    r.error = QString::fromUtf8(e.what());
    return r;
}

namespace OpeningStock {

const char *const PartnerName = "期初新增";
const char *const DocumentRemark = "期初库存";
const char *const SameGoodsMessage = "【商品信息】中存在相同商品(同条码、同名品名、同规格、同单位、同厂家),无须新增";

namespace {

// The function-local static is built on first use, so installPosting and both entry points reach
// the same object whatever the order of global initialisation; until something is installed, both
// std::function members are empty.
Posting &installedPosting()
{
    static Posting posting;
    return posting;
}

} // namespace

void installPosting(const Posting &posting)
{
    // Copies both functions; a later call replaces the earlier posting, and installing an empty
    // member makes that entry point fail again.
    installedPosting() = posting;
}

int findSameGoods(const QString &tm, const QString &goods, const QString &spec, const QString &unit, const QString &company)
{
    // order by rowid limit 1 picks the oldest of several equal rows; the inputs are trimmed but
    // the stored columns are compared with plain =, so a stored value with surrounding spaces does
    // not match.
    const QVariant id = Sql::scalar(QStringLiteral("select goodsid from t_goods_info where tm=:a and goods=:b and spec=:c "
                                                   "and unit=:d and company=:e order by rowid limit 1"),
                                    {{QStringLiteral("a"), tm.trimmed()}, {QStringLiteral("b"), goods.trimmed()},
                                     {QStringLiteral("c"), spec.trimmed()}, {QStringLiteral("d"), unit.trimmed()},
                                     {QStringLiteral("e"), company.trimmed()}});
    // No row gives an invalid QVariant, which is reported as 0.
    return id.isValid() ? id.toInt() : 0;
}

OpeningStockResult addNewGoods(const OpeningStockEntry &entry, const std::function<void(int goodsid)> &writeGoods)
{
    const Posting &posting = installedPosting();
    // An empty std::function means nothing was installed; the SqlError is built here only to carry
    // the reason into failed().
    if (!posting.addNewGoods)
        return OpeningStockResult::failed(QStringLiteral("初始化新增失败！"),
                                          SqlError(QStringLiteral("期初库存过账不可用"), QString()));
    return posting.addNewGoods(entry, writeGoods);
}

OpeningStockResult addToGoods(const OpeningStockEntry &entry)
{
    const Posting &posting = installedPosting();
    if (!posting.addToGoods)
        return OpeningStockResult::failed(QStringLiteral("初始化新增失败！"),
                                          SqlError(QStringLiteral("期初库存过账不可用"), QString()));
    return posting.addToGoods(entry);
}

OpeningStockResult saveImportRow(int id, const ImportedGoods &row)
{
    // Only name and class are required; each refusal carries the objectName of the editor box to
    // focus, and nothing is written.
    if (row.goods.trimmed().isEmpty())
        return OpeningStockResult::refused(QStringLiteral("请输入商品名称"), QStringLiteral("cxtxtdt1"));
    if (row.goodsClass.trimmed().isEmpty())
        return OpeningStockResult::refused(QStringLiteral("请输入商品分类"), QStringLiteral("cbb2"));
    try {
        Sql::Transaction transaction;
        QSqlQuery q = Sql::exec(
            QStringLiteral("update t_goods_dr set goods=:goods, class=:class, spec=:spec, unit=:unit, company=:company, "
                           "tm=:tm, zbtm=:zbtm, bz=:bz, gtbh=:gtbh, color=:color, kcsx=:kcsx, kcxx=:kcxx, jjtc=:jjtc, "
                           "price=:price, total=:total, lsj=:lsj, hyj=:hyj, dpjfqy=:dpjfqy, dpjf=:dpjf where ID=:id"),
            {{QStringLiteral("goods"), row.goods.trimmed()}, {QStringLiteral("class"), row.goodsClass.trimmed()},
             {QStringLiteral("spec"), row.spec.trimmed()}, {QStringLiteral("unit"), row.unit.trimmed()},
             {QStringLiteral("company"), row.company.trimmed()}, {QStringLiteral("tm"), row.tm.trimmed()},
             {QStringLiteral("zbtm"), row.zbtm.trimmed()}, {QStringLiteral("bz"), row.bz.trimmed()},
             {QStringLiteral("gtbh"), row.gtbh.trimmed()}, {QStringLiteral("color"), row.color.trimmed()},
             {QStringLiteral("kcsx"), row.kcsx}, {QStringLiteral("kcxx"), row.kcxx}, {QStringLiteral("jjtc"), row.jjtc},
             {QStringLiteral("price"), row.price}, {QStringLiteral("total"), row.total}, {QStringLiteral("lsj"), row.lsj},
             {QStringLiteral("hyj"), row.hyj}, {QStringLiteral("dpjfqy"), row.dpjfqy ? 1 : 0},
             {QStringLiteral("dpjf"), row.dpjf}, {QStringLiteral("id"), id}});
        // The affected count is read before finish() releases the query; any count other than one
        // means the ID is gone, and the throw goes to the catch below with the transaction
        // uncommitted.
        const int changed = q.numRowsAffected();
        q.finish();
        if (changed != 1)
            throw SqlError(QStringLiteral("导入记录已不存在"), QString::number(id));
        transaction.commit();
        OpeningStockResult r;
        r.outcome = OpeningStockResult::Saved;
        r.message = QStringLiteral("保存成功！");
        return r;
    } catch (const std::exception &ex) {
        return OpeningStockResult::failed(QStringLiteral("修改失败！"), ex);
    }
}

} // namespace OpeningStock
