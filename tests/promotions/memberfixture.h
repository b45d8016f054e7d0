#pragma once
// Member cards of the member tests:
//
//   level 金卡 (95 per cent, discount on), level 银卡
//   member 1 张三 card C001 金卡, 120 points, 35.5 wallet, 2 top-ups, mobile 13800000001, ID 110101199001011234
//   member 2 李四 card C002 银卡, 10 points, wallet empty
//   member 3 王五 card C003 金卡, stopped, no balances, born 1990-12-31
//   operator 2 张三 (t_user_info)

#include "counterpostings.h"
#include "platform/sqlexec.h"

#include <QDate>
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

// A visit to the counter of the promotion shop's operator 2 on that day with
// the card (empty: no member); sales and returns are posted through it with
// CounterPostings::sell and takeBack.
inline CounterPostings::Visit counterVisit(const QDate &date, const QString &card)
{
    CounterPostings::Visit v;
    v.date = date;
    v.cashier = 2;
    v.card = card;
    return v;
}

} // namespace MemberFixture
