/*
 * Turns a PromotionResult into what the operator sees: silence, a message, or a critical dialog.
 * Only Done returns true.
 */
#include "promotions/promotionfeedback.h"

#include "platform/datagrid.h"
#include "platform/dialogs.h"

#include <QTableView>

namespace PromotionFeedback {

void focusNamed(QWidget *form, const QString &objectName)
{
    if (objectName.isEmpty())
        return;
    if (auto *w = form->findChild<QWidget *>(objectName)) {
        // For a DataGrid the focus goes to its table view, not the grid widget.
        if (auto *grid = qobject_cast<DataGrid *>(w))
            grid->view()->setFocus();
        else
            w->setFocus();
    }
}

bool report(QWidget *form, const PromotionResult &r)
{
    switch (r.outcome) {
    case PromotionResult::Nothing:
        return false;
    case PromotionResult::Done:
        return true;
    case PromotionResult::Refused:
        Dialogs::showMessage(r.message, form);
        // Moves the focus after the message, to the box the refusal names.
        focusNamed(form, r.focus);
        return false;
    case PromotionResult::Failed:
        Dialogs::message(form, r.message, Dialogs::applicationTitle(), Dialogs::Icon::Critical);
        return false;
    }
    // Reached only for a value outside the four outcomes.
    return false;
}

} // namespace PromotionFeedback
