/*
 * Helpers shared by the member list forms. They attach a print menu to a grid's query, re-point a
 * shared query at a new statement, and read the member key of the current row of the shared member
 * query.
 */
#include "promotions/memberforms.h"

#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/printmenu.h"
#include "platform/printtemplates.h"

#include <QVariantMap>

namespace MemberForms {

PrintMenu *printMenu(QWidget *form, DataGrid *grid, const QString &title, const QString &templateName)
{
    // The dataset is reached through a lambda instead of being passed once, so each call to it
    // returns the dataset the grid holds at that moment.
    auto *menu = new PrintMenu(QList<PrintMenu::Entry>{{title, templateName}}, [grid] { return grid->dataset(); }, form);
    menu->setObjectName(QStringLiteral("pm1"));
    menu->setColumnsProvider([grid] { return templateColumns(grid); });
    return menu;
}

void reopen(Dataset *query, const QString &statement, const QVariantMap &params)
{
    query->close();
    query->open(statement, params);
}

qint64 currentMemberId()
{
    Dataset *member = t_dm->member;
    // A closed query, an empty one or one past its last row has no current row, so 0 means "no
    // member".
    if (!member->isActive() || member->isEmpty() || member->eof())
        return 0;
    return member->asInteger(QStringLiteral("memberid"));
}

} // namespace MemberForms
