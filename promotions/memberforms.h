#pragma once
#include <QString>
#include <QVariantMap>

#include "promotions/promotionresult.h"

class Dataset;
class DataGrid;
class PrintMenu;
class QWidget;

// Pieces shared by the member forms.
namespace MemberForms {

// Shows a refusal (and focuses the control it names) or a failure; true when done.
bool report(QWidget *form, const PromotionResult &result);
// Gives the focus to a control of the form by objectName (a grid's table view for a grid).
void focusNamed(QWidget *form, const QString &objectName);
// The print pop-up of a list form: "<title>设计" / "<title>打印" over the grid's query.
PrintMenu *printMenu(QWidget *form, DataGrid *grid, const QString &title, const QString &templateName);
// Re-points a shared query: close, statement, parameters, open.
void reopen(Dataset *query, const QString &statement, const QVariantMap &params = {});
// The current row's memberid of the shared member query; 0 without a row.
qint64 currentMemberId();

} // namespace MemberForms
