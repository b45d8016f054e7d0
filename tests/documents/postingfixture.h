#pragma once
// A small shop shared by the posting tests: two warehouses, three goods, a
// supplier, a customer, an employee and a bank account.
//
//   goods 1 商品甲: t_stock 10 / 50 / 5, 仓库A 10 / 50 / 5, t_jxc 10 / 50 (purchases 10 / 50),
//                   t_packno packno 3, zjjj 5, zdjj 4, zgjj 6, pjcb 5; t_packthno 1
//   goods 2 商品乙: no stock, statistics or cost rows
//   goods 3 商品丙: t_stock 4 / 30 / 7.5, 仓库A 2 / 12 / 6, 仓库B 2 / 18 / 9,
//                   t_packno with empty zdjj and zgjj
//   partners 供应商甲 (2), 客户乙 (3); employee 张三 (2); account 工行 with 1000

#include "common/numbers.h"
#include "documents/posting.h"
#include "database/workstationlines.h"
#include "platform/sqlexec.h"
#include "rowstext.h"

#include <QSqlQuery>
#include <QStringList>

inline void loadPostingFixture()
{
    const QStringList rows = {
        "insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0), ('仓库B', '全部', 0)",
        "insert into t_goods_info (goodsid, goods, bz) values (1, '商品甲', '备注甲'), (2, '商品乙', '备注乙'), (3, '商品丙', '')",
        "insert into t_company_info (companyid, companyinfo, khmc) values (2, '供应商甲', '供货商'), (3, '客户乙', '销售商')",
        "insert into t_user_info (userid, name, userbh) values (2, '张三', 'zs')",
        "insert into t_yh_detail (yhname, sr, zc, amount) values ('工行', 0, 0, 1000)",
        "insert into t_stock (goodsid, total, amount, price) values (1, 10, 50, 5), (3, 4, 30, 7.5)",
        "insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 1, 10, 50, 5), ('仓库A', 3, 2, 12, 6), "
        "('仓库B', 3, 2, 18, 9)",
        "insert into t_jxc (goodsid, total, amount, totalcg, amountcg) values (1, 10, 50, 10, 50)",
        "insert into t_packno (goodsid, packno, zjjj, zdjj, zgjj, pjcb) values (1, 3, 5, 4, 6, 5), (3, 1, 7, null, null, 7.5)",
        "insert into t_packthno (goodsid, packthno, pjcb) values (1, 1, 5)",
    };
    for (const QString &sql : rows)
        Sql::exec(sql).finish();
}

// One scratch line "goodsid|store|price|quantity": goods texts from the goods
// record, amount RoundTo6(quantity × price) as an older version left it (the
// forms now store it in whole cents; the posting books it so).
inline void addScratchLine(const QString &table, const QString &line)
{
    const QStringList f = line.split(QLatin1Char('|'));
    const double price = f.value(2).toDouble(), total = f.value(3).toDouble();
    Sql::exec(QStringLiteral("insert into %1 (goodsid, goods, spec, unit, company, color, store, price, total, amount, bz, "
                             "workstation) select goodsid, goods, spec, unit, company, color, :s, :p, :t, :a, '', "
                             ":workstation from t_goods_info where goodsid=:g union all select :g, '已删除商品', '', '', "
                             "'', '', :s, :p, :t, :a, '', :workstation "
                             "where not exists (select 1 from t_goods_info where goodsid=:g)")
                  .arg(table),
              WorkstationLines::params({{"g", f.value(0).toInt()}, {"s", f.value(1)}, {"p", RoundTo6(price)},
                                        {"t", RoundTo6(total)}, {"a", RoundTo6(price * total)}}))
        .finish();
}

// The header of a stock posting from "key=value;...": wh (the warehouse), in
// (the transfer's in-warehouse), partner and strategy; the handler is 张三.
inline PostingHeader stockHeader(const QString &text)
{
    PostingHeader h;
    h.handler = QStringLiteral("张三");
    h.operatorId = 1;
    for (const QString &pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0), value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("wh"))
            h.warehouse = value;
        else if (key == QLatin1String("in"))
            h.inWarehouse = value;
        else if (key == QLatin1String("partner"))
            h.partner = value;
        else if (key == QLatin1String("strategy"))
            h.priceStrategy = value;
    }
    return h;
}
