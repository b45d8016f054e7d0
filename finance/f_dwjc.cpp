/*
 * Registers the loan-out form; its behaviour comes from MoneyForm's Tt_dwjc entry.
 */
#include "finance/f_dwjc.h"

#include "app/formregistry.h"

REGISTER_FORM(Tt_dwjc, [](QWidget *parent) -> QDialog * { return new Tt_dwjc(parent); })

Tt_dwjc::Tt_dwjc(QWidget *parent) : MoneyForm(QStringLiteral("Tt_dwjc"), parent) {}
