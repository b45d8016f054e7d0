#pragma once
#include "finance/moneyform.h"

// 其它收入单: income that belongs to no document.
// Its row of the money-form table (finance/moneyforms.cpp) says the rest.
class Tt_qtsr : public MoneyForm
{
    Q_OBJECT
public:
    explicit Tt_qtsr(QWidget *parent = nullptr);
};
