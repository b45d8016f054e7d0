#pragma once
#include "finance/moneyform.h"

// 账户存取: a deposit into or a withdrawal from an account, a transfer when a second account is named.
// Its row of the money-form table (finance/moneyforms.cpp) says the rest.
class Tt_yh_cq : public MoneyForm
{
    Q_OBJECT
public:
    explicit Tt_yh_cq(QWidget *parent = nullptr);
};
