#pragma once
// The shop of the promotion tests:
//
//   warehouses 仓库X, 仓库Y, 仓库Z; employee 张三 (userid 2); operator 1
//   goods 11 商品A (class 饮料): t_stock 100 / 150 / 1.5, 仓库X 100 / 150 / 1.5
//   goods 12 商品B (class 零食): t_stock 50 / 200 / 4,   仓库Y 50 / 200 / 4
//   goods 13 商品C (class 饮料): no stock anywhere; retail price 8
//   no statistics or cost rows for any of them

#include "platform/sqlexec.h"
#include "promotions/bundleposting.h"
#include "platform/workstation.h"
#include "rowstext.h"

#include <QSqlQuery>
#include <QStringList>

namespace PromotionFixture {

inline void load()
{
    const QStringList rows = {
        "insert into t_store_info (store, parentname, IsBase) values ('仓库X', '全部', 0), ('仓库Y', '全部', 0), "
        "('仓库Z', '全部', 0)",
        "insert into t_user_info (userid, name, userbh) values (2, '张三', 'zs')",
        "insert into t_goods_class (class, parentname, IsBase) values ('饮料', '全部', 0), ('零食', '全部', 0)",
        "insert into t_goods_info (goodsid, goods, pym, tm, class, spec, unit) values "
        "(11, '商品A', 'spa', '690001', '饮料', '500ml', '瓶'), (12, '商品B', 'spb', '690002', '零食', '', '包'), "
        "(13, '商品C', 'spc', '690003', '饮料', '', '瓶')",
        "insert into t_goods_price (goodsid, jgclid, jgcl, price) values (13, 1, '零售价', 8)",
        "insert into t_stock (goodsid, total, amount, price) values (11, 100, 150, 1.5), (12, 50, 200, 4)",
        "insert into t_store (store, goodsid, total, amount, price) values ('仓库X', 11, 100, 150, 1.5), "
        "('仓库Y', 12, 50, 200, 4)",
    };
    for (const QString &sql : rows)
        Sql::exec(sql).finish();
}

// One pending bundle line of this workstation: goods, quantity in one bundle
// goods, warehouse.
inline void addComponent(int goodsid, double perBundle, const QString &store)
{
    Sql::exec("insert into t_goods_kb (goodsid, goods, total, store, bz, workstation) select goodsid, goods, :t, :s, '', :w "
              "from t_goods_info where goodsid=:g",
              {{"g", goodsid}, {"t", perBundle}, {"s", store}, {"w", Workstation::id()}})
        .finish();
}

// The worked bundle approval: 10 of 礼盒 at 9.9 into 仓库Z, handled by 张三.
inline BundleRequest giftBox()
{
    BundleRequest r;
    r.name = "礼盒";
    r.quantityText = "10";
    r.priceText = "9.9";
    r.warehouse = "仓库Z";
    r.handler = "张三";
    r.remark = "节日礼盒";
    r.operatorId = 1;
    return r;
}

inline int count(const QString &sql, const QVariantMap &params = {})
{
    return Sql::scalar(sql, params).toInt();
}

// Everything a bundle or a split writes, for "nothing changed" checks.
inline QString snapshot()
{
    QStringList out;
    for (const char *table : {"t_goods_info", "t_goods_price", "t_stock", "t_store", "t_jxc", "t_packno", "t_bill_detail",
                              "t_bill_header", "t_goods_kb", "t_goods_kb_detail", "t_goods_cf", "t_company_info",
                              "t_kh_class"})
        out << QLatin1String(table) + QLatin1Char('=') +
                   rowsText(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
    return out.join(QLatin1Char('\n'));
}

// A write into `table` that fails with the database's error when `condition`
// holds for the new row (a trigger), as a disk or lock failure would.
inline void failInsertWhen(const QString &table, const QString &condition)
{
    Sql::exec(QStringLiteral("create trigger fail_%1 before insert on %1 when %2 begin select raise(abort, '写入失败'); end")
                  .arg(table, condition))
        .finish();
}

} // namespace PromotionFixture
