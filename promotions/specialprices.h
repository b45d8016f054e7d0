#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include "promotions/promotionresult.h"

// Special prices: the pending lines of the special-price page (t_goods_cx)
// and the records they become on approval (t_goods_cx_detail).
//
// A record is in force while yx is true, qstime has been reached and zztime
// lies after the current time (PriceCascade::inForceCondition); the counter
// charges the special price of the goods' record in force, of two the one
// started last whose limit is not used up (PriceCascade::inForceRecord). An approval of a record that
// starts now (or started already) switches the goods' running records off
// before it adds the new one; a record that starts later leaves the one in
// force with its own period: the new one is charged from its start, and the
// earlier one again once the new one ends, is cancelled or has sold its
// limit.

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
    // pending line whose goods still exists replaces the goods' running
    // records (replaceRunning) and becomes a record, approved at `now` (whole
    // seconds) with the summary given; then the list is emptied. A line's
    // limit left empty (an older file) is no limit and is recorded as 0
    // (PriceCascade::specialLimit). Any failure rolls all of it back
    // ("促销审核失败").
    PromotionResult approve(const QString &handler, const QString &summary, const QDateTime &now) const;
    // The approval time as the records store it (czrq), for printing them.
    static QString approvalTime(const QDateTime &now);

    // "取消特价": the record is switched off and ends now.
    void cancel(qint64 recordId, const QDateTime &now) const;

private:
    // Makes room for a new record of the goods starting at `start` (stored
    // time text, empty for none), approved at czrq. Starting by czrq: every
    // record of the goods still running or yet to start is switched off, its
    // end unchanged. Starting later: a record yet to start at or after
    // `start` is switched off; one in force now, or starting before `start`,
    // stays on with its period unchanged, so the goods keeps its special
    // price until the new one takes over and after it.
    void replaceRunning(int goodsid, const QString &start, const QString &czrq) const;

    QSqlDatabase m_db;
};
