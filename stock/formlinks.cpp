#include "stock/formlinks.h"

#include <QAbstractButton>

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
