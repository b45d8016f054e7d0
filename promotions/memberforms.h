#pragma once
#include <QString>
#include <QVariantMap>

class Dataset;
class DataGrid;
class PrintMenu;
class QWidget;

// Pieces shared by the member forms.
namespace MemberForms {

// The print pop-up of a list form: "<title>设计" / "<title>打印" over the grid's query.
PrintMenu *printMenu(QWidget *form, DataGrid *grid, const QString &title, const QString &templateName);
// Re-points a shared query: close, statement, parameters, open.
void reopen(Dataset *query, const QString &statement, const QVariantMap &params = {});
// The current row's memberid of the shared member query; 0 without a row.
qint64 currentMemberId();

} // namespace MemberForms
