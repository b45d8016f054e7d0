#pragma once
#include "stock/stockcountform.h"

// Stock surplus: goods found in excess in one warehouse. Approving adds each
// line's quantity to the warehouse and to the goods' total stock, valued by
// the price strategy. Goods are picked from the goods list among those the
// warehouse holds; every line posts to the warehouse in the header.
class Tt_check_rk : public StockCountForm
{
    Q_OBJECT
public:
    explicit Tt_check_rk(QWidget *parent = nullptr);

protected:
    void openGoodsPicker() override;
    QString lineStore() const override;
};
