/*
 * Registers Tt_yh_cq; MoneyForm builds it from its row named Tt_yh_cq.
 */
#include "finance/f_yh_cq.h"

#include "app/formregistry.h"

REGISTER_FORM(Tt_yh_cq, [](QWidget *parent) -> QDialog * { return new Tt_yh_cq(parent); })

Tt_yh_cq::Tt_yh_cq(QWidget *parent) : MoneyForm(QStringLiteral("Tt_yh_cq"), parent) {}
