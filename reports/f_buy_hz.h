#pragma once
#include "app/f_reportbase.h"

// "采购进货排行": purchase quantity, amount and the lowest and highest purchase
// price per goods over a date range, receipts and returns summed together.
// A double-click opens the goods' purchase lines of the same range.
class Tt_buy_hz : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_buy_hz(QWidget *parent = nullptr);
};
