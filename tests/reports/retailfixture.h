#pragma once
// Test-only: the rows a retail sale or return posting leaves (a header and its
// lines in t_bill_header and t_bill_detail, returns negative), written
// directly while the counter's own posting is not part of this tree.

#include <QDate>
#include <QStringList>

#include "common/datetext.h"
#include "common/numbers.h"
#include "platform/sqlexec.h"

// lines: "goodsid|price|quantity|cost per unit|bonus"; a return negates
// quantity, amount, cost, margin and bonus. Returns the document number.
inline int writeRetail(const QString &ywlx, int daysBack, int cashier, int promoter, const QStringList &lines)
{
    static int next = 8000;
    const int bseqid = ++next;
    const double sign = ywlx == QStringLiteral("零售退回") ? -1 : 1;
    const QDate day = QDate::currentDate().addDays(-daysBack);
    const QString fsrq = DateText::stored(QDateTime(day, QTime(0, 0)));
    const QString czrq = DateText::stored(QDateTime(day, QTime(10, 30)));
    double total = 0;
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char('|'));
        const double price = f.value(0 + 1).toDouble(), qty = f.value(2).toDouble(), unitCost = f.value(3).toDouble();
        const double amount = RoundTo6(sign * price * qty), cost = RoundTo6(sign * unitCost * qty);
        const double ml = RoundTo6(amount - cost);
        const double mll = ml == 0 ? 0 : amount == 0 ? 100 : ml / amount * 100;
        total += amount;
        Sql::exec("insert into t_bill_detail (bseqid, ywlx, fsrq, czrq, goodsid, companyid, price, total, amount, store, "
                  "userid, cxyid, ml, mll, cb, jjtc, bz) values (:b, :y, :f, :c, :g, 1, :p, :t, :a, '仓库A', :u, :x, "
                  ":ml, :mll, :cb, :j, '')",
                  {{"b", bseqid}, {"y", ywlx}, {"f", fsrq}, {"c", czrq}, {"g", f.value(0).toInt()}, {"p", price},
                   {"t", sign * qty}, {"a", amount}, {"u", cashier}, {"x", promoter}, {"ml", ml}, {"mll", mll},
                   {"cb", cost}, {"j", sign * f.value(4).toDouble()}})
            .finish();
    }
    Sql::exec("insert into t_bill_header (bseqid, ywlx, fsrq, czrq, companyid, amount, store, userid, jbrid) "
              "values (:b, :y, :f, :c, 1, :a, '仓库A', :u, :u)",
              {{"b", bseqid}, {"y", ywlx}, {"f", fsrq}, {"c", czrq}, {"a", total}, {"u", cashier}})
        .finish();
    return bseqid;
}
