#include "promotions/memberforms.h"

#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printmenu.h"
#include "platform/printtemplates.h"

#include <QTableView>
#include <QVariantMap>

namespace MemberForms {

void focusNamed(QWidget *form, const QString &objectName)
{
    if (objectName.isEmpty())
        return;
    if (auto *w = form->findChild<QWidget *>(objectName)) {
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
        focusNamed(form, r.focus);
        return false;
    case PromotionResult::Failed:
        Dialogs::message(form, r.error.isEmpty() ? r.message : r.message + QLatin1Char('\n') + r.error,
                         Dialogs::applicationTitle(), Dialogs::Icon::Critical);
        return false;
    }
    return false;
}

PrintMenu *printMenu(QWidget *form, DataGrid *grid, const QString &title, const QString &templateName)
{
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
    if (!member->isActive() || member->isEmpty() || member->eof())
        return 0;
    return member->asInteger(QStringLiteral("memberid"));
}

} // namespace MemberForms
