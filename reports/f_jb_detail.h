#pragma once
#include "app/f_reportbase.h"

// The wholesale sales per handler over a date range. A double-click opens
// the sales lines of that handler in the same range.
class Tt_jb_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_jb_detail(QWidget *parent = nullptr);
};
