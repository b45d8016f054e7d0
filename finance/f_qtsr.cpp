/*
 * Registers the other-income form; its behaviour comes from MoneyForm's Tt_qtsr entry.
 */
#include "finance/f_qtsr.h"

#include "app/formregistry.h"

REGISTER_FORM(Tt_qtsr, [](QWidget *parent) -> QDialog * { return new Tt_qtsr(parent); })

Tt_qtsr::Tt_qtsr(QWidget *parent) : MoneyForm(QStringLiteral("Tt_qtsr"), parent) {}
