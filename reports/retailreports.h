#pragma once
#include <QDate>

#include "app/f_reportbase.h"

class QPushButton;

// The retail reports: every statement covers "零售出库" and "零售退回"
// together; returns are posted negative, so sums and rates are net.
namespace RetailReports {

// "ywlx in ('零售出库','零售退回')": searched by type and date range
QString kindsCondition();

// The message of "综合毛利率" over the amount and margin sums of the rows
// shown (compared in cents); empty without rows.
QString CombinedMarginMessage(int rows, double amount, double margin, const QDate &start, const QDate &end);

} // namespace RetailReports

// "零售出库排行": net retail quantity, amount, margin, rate and bonus per goods.
class Tt_sale_ls_hz : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_sale_ls_hz(QWidget *parent = nullptr);
};

// "零售日汇总": the same per business day, opening on the last seven days.
class Tt_rxs_ls_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_rxs_ls_detail(QWidget *parent = nullptr);
};

// "零售出库明细": the retail lines with the class tree and a search.
// salelsdetailmode chooses the first list: 1 the menu (today), 2 the ranking's
// goods, 3 the daily summary's day, 4 the cashier summary's cashier, 5 the
// promoter summary's promoter, 6 the till summary's day, 7 the till summary's
// cashier (each over its opener's range where it has one).
class Tt_sale_ls_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_sale_ls_detail(QWidget *parent = nullptr);
    void FirstQuery() override;
    void btn1Click();  // "综合毛利率"

    QPushButton *btn1 = nullptr;
};
