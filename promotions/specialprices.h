#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include "promotions/promotionresult.h"

// Special prices: the pending lines of the special-price page (t_goods_cx)
// and the records they become on approval (t_goods_cx_detail).
//
// A record is in force while yx is true and zztime lies after the current
// time; the counter charges the special price of the goods' record in force,
// so each goods has at most one: an approval switches the goods' record in
// force off before it adds the new one. qstime is kept and shown, but never
// decides whether a record is in force.

// What the page hands over for "加入促销单": its boxes as they stand.
struct SpecialPriceEntry
{
    QString goodsKey;       // lbl15: the picked goods' key; empty when none is picked
    QString priceText;      // cxclcdt5 "特价"
    QString limitText;      // cxclcdt6 "②限量"; 0 is no limit
    bool timed = true;      // cxchckbx3 "①限时:起始时间"
    QDateTime start;        // cxdtdt3
    QDateTime end;          // cxdtdt4
    QString summary;        // cxtxtdt12 "摘要"
};

class SpecialPrices
{
public:
    explicit SpecialPrices(const QSqlDatabase &db);

    // The end of a special price without a period.
    static QString openEnd();  // "2099-12-30 23:59:59"

    // The checks of "加入促销单", in order: a goods is picked; a period ends
    // after it starts; the price and limit are numbers (an empty box counts as
    // 0); the price is not negative. Done when the line may be added;
    // zeroPrice tells that the price is 0, which the page confirms first.
    PromotionResult check(const SpecialPriceEntry &entry, bool *zeroPrice = nullptr) const;
    // Checks, then appends the pending line with the goods' data; a goods that
    // no longer exists is refused. Without a period the line runs from now
    // (to the second) to openEnd().
    PromotionResult add(const SpecialPriceEntry &entry, const QDateTime &now) const;

    // "促销审核": the handler is looked up by name (refused when no employee
    // has it); an empty pending list does nothing. In one transaction every
    // pending line whose goods still exists switches the goods' record in
    // force off (its end unchanged) and becomes a record in force, approved at
    // `now` (whole seconds) with the summary given; then the list is emptied.
    // Any failure rolls all of it back ("促销审核失败").
    PromotionResult approve(const QString &handler, const QString &summary, const QDateTime &now) const;
    // The approval time as the records store it (czrq), for printing them.
    static QString approvalTime(const QDateTime &now);

    // "取消特价": the record is switched off and ends now.
    void cancel(qint64 recordId, const QDateTime &now) const;

private:
    QSqlDatabase m_db;
};
