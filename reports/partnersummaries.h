#pragma once
#include "app/f_reportbase.h"

// The purchases per supplier ("供应商采购汇总", Tt_company_gz) and the sales
// per customer ("客户销售汇总", Tt_company_xs) over a date range, narrowed by
// the partner-class tree. The tree's captions may be edited in place (nothing
// is saved); a later click filters by the captions as they stand. A
// double-click opens the supplier's purchase lines or the customer's goods
// tracking over this form's range.
class Tt_partner_summary : public Tt_reportbase
{
    Q_OBJECT
public:
    enum class Side { Purchases, Sales };
    Tt_partner_summary(Side side, QWidget *parent = nullptr);

    void FormShow() override;

private:
    Side m_side;
};
