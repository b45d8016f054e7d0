/*
 * Registers the other-expense form; its behaviour comes from MoneyForm's Tt_qtzc entry.
 */
#include "finance/f_qtzc.h"

#include "app/formregistry.h"

REGISTER_FORM(Tt_qtzc, [](QWidget *parent) -> QDialog * { return new Tt_qtzc(parent); })

Tt_qtzc::Tt_qtzc(QWidget *parent) : MoneyForm(QStringLiteral("Tt_qtzc"), parent) {}
