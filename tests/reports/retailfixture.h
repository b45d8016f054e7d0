#pragma once
// The retail side of the report shop (salefixture.h): 仓库B is bought in
// today for the counter at the costs the retail tests reckon with (可乐 at 2,
// 橙汁 at 0, 面包 at 7.5, 50 of each), and 可乐 earns its promoter 0.1 a unit.
// Sales and returns are then posted at the counter (counterpostings.h) from
// 仓库B, so their cost is that warehouse's.

#include <QtTest>

#include "counterpostings.h"
#include "platform/sqlexec.h"
#include "salefixture.h"

inline void stockTheCounter()
{
    QString error;
    QVERIFY2(postDocument("购进入库", "供应商甲", "张三", 0, {"1|仓库B|2|50", "2|仓库B|0|50", "3|仓库B|7.5|50"}, &error),
             qPrintable(error));
    Sql::exec("update t_goods_info set jjtc=0.1 where goodsid=1").finish();
}

// At the counter `daysBack` days before today, the cashier (userid) with the
// promoter of that name (empty: none).
inline CounterPostings::Visit counterVisit(int daysBack, int cashier, const QString &promoter = QString())
{
    CounterPostings::Visit v;
    v.date = QDate::currentDate().addDays(-daysBack);
    v.cashier = cashier;
    v.salesman = promoter;
    return v;
}
