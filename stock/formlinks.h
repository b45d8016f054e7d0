#pragma once
#include <QString>

class QAbstractButton;

// A button that opens another form by name is enabled only while that form is
// registered, and comes alive when it registers later.
void EnableWhileRegistered(QAbstractButton *button, const QString &formName);
