#pragma once
#include "app/f_reportbase.h"

// The ranking of goods by wholesale sales (deliveries net of returns) over a
// date range: one row per goods and colour whose net amount is not zero.
// A double-click opens the sales lines of that goods in the same range.
class Tt_sale_hz : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_sale_hz(QWidget *parent = nullptr);
};
