#pragma once
#include "app/f_reportbase.h"

class QPushButton;

// The wholesale sales lines (deliveries and returns) with the goods-class
// tree and a search. saledetailmode chooses the first list:
//   1 the main menu: today's lines;
//   2 the goods ranking (Tt_sale_hz): the current goods in the ranking's range;
//   3 the handler summary (Tt_jb_detail): the current handler in its range;
//   4 the day summary (Tt_rxs_detail): the lines of the current day;
//   5, 6, 7 the sales delivery, return and order forms: every sales line of
//     the partner in the form's partner box, whatever the date.
// "查询" always lists the chosen range with the search.
class Tt_sale_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_sale_detail(QWidget *parent = nullptr);

    void FirstQuery() override;
    void btn11Click();  // "综合毛利率": the margin rate over the lines shown

    // The rows of one statement of this report: its columns from t_detail,
    // the given conditions and the two sales business types.
    static QString linesStatement(const QString &conditions);

    QPushButton *btn11 = nullptr;
};
