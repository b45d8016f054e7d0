#pragma once
#include "app/f_reportbase.h"

class QPushButton;

// "进销存汇总": the running purchase, sales and stock totals of every goods
// since the data began (no date range), narrowed by the class tree and the
// search, with the overall retail and wholesale margin rates of the rows
// shown. A double-click opens the goods tracking of the row's goods.
class Tt_jxc : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_jxc(QWidget *parent = nullptr);

    void FirstQuery() override;
    void btn3Click();  // "零售毛利率"
    void btn2Click();  // "销售毛利率"

    QPushButton *btn3 = nullptr;
    QPushButton *btn2 = nullptr;
};
