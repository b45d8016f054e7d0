/*
 * Keeps one CashierColours object through which the choose functions emit a colour once
 * CounterOptions has stored it. The apply functions only set palette roles on the widgets they are
 * given and touch no settings.
 */
#include "pos/cashiercolours.h"

#include "pos/shopsettings.h"

#include <QPalette>
#include <QWidget>

CashierColours *CashierColours::instance()
{
    // Created on the first call and never deleted; a function-local static is initialised only
    // once, even with several threads.
    static CashierColours *colours = new CashierColours;
    return colours;
}

bool CashierColours::chooseBackground(const QColor &colour, QWidget *parent)
{
    // Emitted only after storing succeeds, so an open screen never takes a colour that was not
    // saved.
    if (!CounterOptions::rememberBackground(colour, parent))
        return false;
    emit instance()->backgroundChosen(colour);
    return true;
}

bool CashierColours::chooseText(const QColor &colour, QWidget *parent)
{
    if (!CounterOptions::rememberText(colour, parent))
        return false;
    emit instance()->textChosen(colour);
    return true;
}

void CashierColours::applyBackground(const QList<QWidget *> &controls, const QColor &colour)
{
    for (QWidget *w : controls) {
        QPalette p = w->palette();
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            p.setColor(role, colour);
        w->setPalette(p);
        // Without auto-fill a plain widget does not paint its Window colour, and the new
        // background would not show.
        w->setAutoFillBackground(true);
    }
}

void CashierColours::applyText(const QList<QWidget *> &controls, const QColor &colour)
{
    for (QWidget *w : controls) {
        QPalette p = w->palette();
        // Only the text roles change; the background roles are left as they were.
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(role, colour);
        w->setPalette(p);
    }
}
