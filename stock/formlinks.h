#pragma once
#include <QString>

class QAbstractButton;
class QAction;

// A button that opens another form by name is enabled only while that form is
// registered, and comes alive when it registers later.
void EnableWhileRegistered(QAbstractButton *button, const QString &formName);
// The same for a menu item.
void EnableWhileRegistered(QAction *action, const QString &formName);
