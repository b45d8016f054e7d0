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
// quantity, amount, cost, margin and bonus. A sale is paid `card` by bank
// card and the rest in cash, `received` handed over (0: exactly the cash
// due); a return refunds its amount in cash. Returns the document number.
inline int writeRetail(const QString &ywlx, int daysBack, int cashier, int promoter, const QStringList &lines,
                       double card = 0, double received = 0)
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
    if (sign < 0) {
        Sql::exec("insert into t_bill_header (bseqid, ywlx, fsrq, czrq, companyid, amount, store, userid, jbrid, "
                  "mlje, xjje, ylje, ssje, zlje) values (:b, :y, :f, :c, 1, :a, '仓库A', :u, :u, 0, :a, 0, :a, 0)",
                  {{"b", bseqid}, {"y", ywlx}, {"f", fsrq}, {"c", czrq}, {"a", total}, {"u", cashier}})
            .finish();
    } else {
        const double cash = RoundTo2(total - card);
        const double paid = received > 0 ? received : cash;
        Sql::exec("insert into t_bill_header (bseqid, ywlx, fsrq, czrq, companyid, amount, store, userid, jbrid, "
                  "zkje, mlje, xjje, ylje, czje, ssje, zlje, kdsl) values (:b, :y, :f, :c, 1, :a, '仓库A', :u, :u, "
                  "0, 0, :x, :yl, 0, :s, :z, 1)",
                  {{"b", bseqid}, {"y", ywlx}, {"f", fsrq}, {"c", czrq}, {"a", total}, {"u", cashier}, {"x", cash},
                   {"yl", card}, {"s", paid}, {"z", RoundTo2(paid - cash)}})
            .finish();
    }
    return bseqid;
}
