#pragma once
#include "app/f_reportbase.h"

// The summaries of the retail counter over a range, each drilling down into
// the retail line list:
//   Tt_sy_detail  "收银员汇总"     lines per cashier (detaildetail), mode 4;
//   Tt_cx_detail  "促销员汇总"     lines per promoter (cxydetail), mode 5;
//   Tt_sy_rhz     "收银日汇总"     takings of the documents per day (billheader), mode 6;
//   Tt_syy_hz     "收银员收银汇总" takings per cashier (billheader), mode 7.
// Returns are posted negative, so every sum is net.
class Tt_cashier_summary : public Tt_reportbase
{
    Q_OBJECT
public:
    enum class Kind { Cashiers, Promoters, TillDays, TillCashiers };
    Tt_cashier_summary(Kind kind, QWidget *parent = nullptr);
};
