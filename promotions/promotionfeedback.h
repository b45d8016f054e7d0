#pragma once
#include <QString>

#include "promotions/promotionresult.h"

class QWidget;

// How the promotion and member forms tell the operator what a rule decided.
namespace PromotionFeedback {

// Shows a refusal (and focuses the control it names) or a failure; true when done.
bool report(QWidget *form, const PromotionResult &result);
// Gives the focus to a control of the form by objectName (a grid's table view for a grid).
void focusNamed(QWidget *form, const QString &objectName);

} // namespace PromotionFeedback
