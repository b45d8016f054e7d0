#pragma once
#include "finance/moneyform.h"

// 对外借入单: money borrowed from a partner and its repayment.
// Its row of the money-form table (finance/moneyforms.cpp) says the rest.
class Tt_dwjr : public MoneyForm
{
    Q_OBJECT
public:
    explicit Tt_dwjr(QWidget *parent = nullptr);
};
