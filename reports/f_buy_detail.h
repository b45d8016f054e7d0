#pragma once
#include "app/f_reportbase.h"

// "采购明细": the posted purchase receipt and return lines, with the goods-class
// tree and the search box. By buydetailmode it is the menu's list of today's
// lines (1), the detail of a goods (2), supplier (3) or handler (4) summary
// row over that summary's range, the supplier's line history of a purchase
// document form (5 return, 6 receipt, 7 order), or the goods picker of the
// purchase price adjustment (8), which writes the picked line into that form.
class Tt_buy_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_buy_detail(QWidget *parent = nullptr);

    void FirstQuery() override;
    // The goods pick of mode 8 (grid double-click, Enter in the grid, "选择商品").
    void btn1Click();

    QPushButton *btn1 = nullptr;  // "选择商品", shown in mode 8 only

private:
    // The range of the summary form that opened this one, as whole days.
    void copyRangeFrom(const QString &formName);
    void runModeQuery(const QString &conditions, const QVariantMap &params);
    void runPickerQuery();
};
