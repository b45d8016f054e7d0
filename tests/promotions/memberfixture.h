#pragma once
// Member cards of the member tests:
//
//   level 金卡 (95 per cent, discount on), level 银卡
//   member 1 张三 card C001 金卡, 120 points, 35.5 wallet, 2 top-ups, mobile 13800000001, ID 110101199001011234
//   member 2 李四 card C002 银卡, 10 points, wallet empty
//   member 3 王五 card C003 金卡, stopped, no balances, born 1990-12-31
//   operator 2 张三 (t_user_info)

#include "platform/sqlexec.h"

#include <QDateTime>
#include <QStringList>

namespace MemberFixture {

inline void load()
{
    const QStringList rows = {
        "insert into t_user_info (userid, name, userbh) select 2, '张三', 'zs' "
        "where not exists (select 1 from t_user_info where userid=2)",
        "insert into t_member_dj (hydj, djjf, djzk, zkqy, bz) values ('金卡', 1000, 95, 1, ''), ('银卡', 0, 100, 0, '')",
        "insert into t_member (memberid, card, member, pym, hydj, djzk, sj, sfz, dh, jf, dzqb, czcs, ty) values "
        "(1, 'C001', '张三', 'zs', '金卡', 95, '13800000001', '110101199001011234', '01088886666', 120, 35.5, 2, 0), "
        "(2, 'C002', '李四', 'ls', '银卡', 100, '13900000002', '220101198502021111', '', 10, null, null, 0)",
        "insert into t_member (memberid, card, member, pym, hydj, djzk, csrq, ty) values "
        "(3, 'C003', '王五', 'ww', '金卡', 95, '1990-12-31 00:00:00', 1)",
    };
    for (const QString &sql : rows)
        Sql::exec(sql).finish();
}

inline double number(const QString &sql, const QVariantMap &params = {})
{
    return Sql::scalar(sql, params).toDouble();
}

} // namespace MemberFixture

namespace MemberFixture {

// What the retail sale and return postings leave for a member (the posting
// itself is not part of this build): the header with the card, the lines with
// the member key, and the activity-log row. Lines are "goodsid|quantity|amount|profit";
// a return passes negative quantities and amounts.
inline void postRetail(int bseqid, const QString &ywlx, int memberid, const QString &card, const QDateTime &at,
                       const QStringList &lines)
{
    const QString fsrq = at.toString("yyyy-MM-dd HH:mm:ss");
    double total = 0;
    for (const QString &line : lines) {
        const QStringList f = line.split('|');
        const double quantity = f.at(1).toDouble(), amount = f.at(2).toDouble(), profit = f.at(3).toDouble();
        total += amount;
        Sql::exec("insert into t_bill_detail (bseqid, ywlx, fsrq, czrq, goodsid, price, total, amount, ml, mll, cb, "
                  "jjtc, memberid, store) values (:b, :y, :f, :f, :g, :p, :t, :a, :m, :r, :c, 0, :id, '仓库X')",
                  {{"b", bseqid}, {"y", ywlx}, {"f", fsrq}, {"g", f.at(0).toInt()},
                   {"p", quantity == 0 ? 0 : amount / quantity}, {"t", quantity}, {"a", amount}, {"m", profit},
                   {"r", amount == 0 ? 0 : profit / amount * 100}, {"c", amount - profit}, {"id", memberid}})
            .finish();
    }
    Sql::exec("insert into t_bill_header (bseqid, ywlx, fsrq, czrq, amount, userid, card, store) "
              "values (:b, :y, :f, :f, :a, 2, :c, '仓库X')",
              {{"b", bseqid}, {"y", ywlx}, {"f", fsrq}, {"a", total}, {"c", card}})
        .finish();
    Sql::exec("insert into t_member_gz (card, cznr, amount, xfjf, fsrq, userid, bseqid) "
              "values (:c, :y, :a, :j, :f, 2, :b)",
              {{"c", card}, {"y", ywlx}, {"a", total}, {"j", total / 10}, {"f", fsrq}, {"b", bseqid}})
        .finish();
}

} // namespace MemberFixture
