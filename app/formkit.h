#pragma once
#include <QPushButton>
#include <QString>

// Controls are found by their objectName (tests, pickers, the menu), so every
// form names them through these.
template <class W>
W *named(W *widget, const QString &objectName)
{
    widget->setObjectName(objectName);
    return widget;
}

// A named push button that Enter does not press: Enter moves between the
// boxes of the forms.
inline QPushButton *namedButton(const QString &caption, const QString &objectName, QWidget *parent = nullptr)
{
    auto *button = named(new QPushButton(caption, parent), objectName);
    button->setAutoDefault(false);
    return button;
}
