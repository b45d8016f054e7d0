/*
 * Registers the other stock-in form, a MovementForm built with caller modes 8, 19 and 6.
 */
#include "stock/f_yd_rk.h"

#include "app/formregistry.h"

REGISTER_FORM(Tt_yd_rk, [](QWidget *parent) -> QDialog * { return new Tt_yd_rk(parent); })

Tt_yd_rk::Tt_yd_rk(QWidget *parent) : MovementForm(QStringLiteral("Tt_yd_rk"), {8, 19, 6}, parent)
{
}
