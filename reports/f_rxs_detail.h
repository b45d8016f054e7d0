#pragma once
#include "app/f_reportbase.h"

// The wholesale sales per business day over a date range (the last seven
// days when opened). A double-click opens the sales lines of that day.
class Tt_rxs_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_rxs_detail(QWidget *parent = nullptr);
};
