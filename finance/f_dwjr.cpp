/*
 * Registers the loan-in form; its behaviour comes from MoneyForm's Tt_dwjr entry.
 */
#include "finance/f_dwjr.h"

#include "app/formregistry.h"

REGISTER_FORM(Tt_dwjr, [](QWidget *parent) -> QDialog * { return new Tt_dwjr(parent); })

Tt_dwjr::Tt_dwjr(QWidget *parent) : MoneyForm(QStringLiteral("Tt_dwjr"), parent) {}
