#pragma once
#include "app/f_reportbase.h"

class QComboBox;
class QPushButton;

// "价格查询": the prices of goods under the price strategies, searched by
// barcode, pinyin code, name, own code or goods key and optionally limited to
// one strategy. No date range, tree or drill-down.
//
// The search-field combo of this form is cbb1 and the strategy combo cbb2
// (the skeleton's date preset combo is not used).
class Tt_goods_price_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_goods_price_detail(QWidget *parent = nullptr);

    void FirstQuery() override;
    void btn8Click() override;
    void cbb2DropDown();  // fills the strategy list afresh

    QComboBox *searchField = nullptr;  // "cbb1"
    QComboBox *strategy = nullptr;     // "cbb2"
    QPushButton *btn1 = nullptr;       // "帮助"
    QPushButton *btn2 = nullptr;       // "退出(Esc)"
};
