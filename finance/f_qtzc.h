#pragma once
#include "finance/moneyform.h"

// 其它支出单: expense that belongs to no document.
// Its row of the money-form table (finance/moneyforms.cpp) says the rest.
class Tt_qtzc : public MoneyForm
{
    Q_OBJECT
public:
    explicit Tt_qtzc(QWidget *parent = nullptr);
};
