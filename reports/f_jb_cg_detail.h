#pragma once
#include "app/f_reportbase.h"

// "经办人采购汇总": purchase quantity and amount per handler over a date range.
// A double-click opens the handler's purchase lines of the same range.
class Tt_jb_cg_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_jb_cg_detail(QWidget *parent = nullptr);
};
