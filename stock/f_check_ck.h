#pragma once
#include "stock/stockcountform.h"

// Stocktaking: the quantities counted in one warehouse. Approving sets each
// counted goods' stock there to the count and books the difference from the
// book quantity as a gain or a loss, valued by the price strategy. Goods are
// picked from the warehouse's stock rows.
class Tt_check_ck : public StockCountForm
{
    Q_OBJECT
public:
    explicit Tt_check_ck(QWidget *parent = nullptr);

    QLabel *lbl3;   // hidden: the warehouse of the picked stock row

protected:
    void openGoodsPicker() override;
    void clearPick() override;
    QString lineStore() const override;
};
