#pragma once
#include "reports/f_bill_detail.h"

// "商品跟踪": the document lines of every business type grouped by business
// type, for one goods, one customer's sales or a date range. 查询 is that of
// the document-line query. kcfbmode chooses the first list:
//   1 the stock list (stockdetail), 3 the purchase-sale-stock summary
//     (jxcdetail), 5 a bundle record (goodskbdetaildetail), 6 a split record
//     (goodscfdetail): every line of the goods, whatever the date;
//   2 the main menu: today's lines;
//   4 the customer sales summary (Tt_company_xs): the customer's retail and
//     wholesale sales and returns in the summary's range;
//   7 a special-price record (goodscxdetaildetail): the goods' lines on the
//     days from its start to its end, both days whole;
//   8, 9 the bundle and split logs: every line of the goods, the pickers on
//     the day of the record.
class Tt_kcfb : public Tt_bill_detail
{
    Q_OBJECT
public:
    explicit Tt_kcfb(QWidget *parent = nullptr);
    void FirstQuery() override;

    QLabel *formula = nullptr;  // the stock formula in the bottom panel
};
