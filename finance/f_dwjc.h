#pragma once
#include "finance/moneyform.h"

// 对外借出单: money lent to a partner and its collection.
// Its row of the money-form table (finance/moneyforms.cpp) says the rest.
class Tt_dwjc : public MoneyForm
{
    Q_OBJECT
public:
    explicit Tt_dwjc(QWidget *parent = nullptr);
};
