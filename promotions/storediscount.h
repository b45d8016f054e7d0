#pragma once
#include <QSqlDatabase>
#include <QString>

#include "promotions/promotionresult.h"

// The store-wide or class discount, kept in the settings row t_jbsz: whether
// it is on (QUANCHANGZHEKOU), for every goods ("1") or one goods class ("2")
// (ZHEKOULEIXING), the per cent of the price charged (ZHEKOU) and the class
// (ZHEKOULEIBIE, matched exactly against t_goods_info.class). The counter
// considers it only while it is on, right after a special price.
struct StoreDiscountSettings
{
    bool found = false;   // the settings row exists
    bool on = false;
    QString type;         // "1", "2" or empty (never chosen)
    int percent = 0;
    QString className;
};

// What the page hands over for "保存".
struct StoreDiscountEntry
{
    bool on = false;            // rzchckbx1 "启用全场折扣"
    int type = 0;               // 1 rb5 "全场打折", 2 rb6 "分类打折", 0 neither
    QString storePercentText;   // cxclcdt7
    QString classPercentText;   // cxclcdt8
    QString className;          // cbb9
};

namespace StoreDiscount {

StoreDiscountSettings load(const QSqlDatabase &db);

// Saves into the first settings row (appended when there is none); refused
// while the discount is switched on with neither type chosen. The
// switch and the class are always written; type and per cent only when a type
// is chosen, the per cent from that type's box, which must hold a whole
// number from 1 to 100 (refused naming the box otherwise).
PromotionResult save(const QSqlDatabase &db, const StoreDiscountEntry &entry);

} // namespace StoreDiscount
