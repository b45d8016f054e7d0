/*
 * Ties a button's or menu item's enabled state to a named form's registration. Each overload
 * enables it at once if FormRegistry already holds the form, then enables it when registered
 * reports that name. Nothing disables it again, and the connection ends with the button or action,
 * which is its context object.
 */
#include "stock/formlinks.h"

#include <QAbstractButton>
#include <QAction>

#include "app/formregistry.h"

void EnableWhileRegistered(QAbstractButton *button, const QString &formName)
{
    button->setEnabled(FormRegistry::contains(formName));
    QObject::connect(FormRegistry::instance(), &FormRegistry::registered, button,
                     [button, formName](const QString &name) {
                         if (name == formName)
                             button->setEnabled(true);
                     });
}

void EnableWhileRegistered(QAction *action, const QString &formName)
{
    action->setEnabled(FormRegistry::contains(formName));
    QObject::connect(FormRegistry::instance(), &FormRegistry::registered, action,
                     [action, formName](const QString &name) {
                         if (name == formName)
                             action->setEnabled(true);
                     });
}
