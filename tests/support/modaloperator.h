#pragma once
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMap>
#include <QStringList>
#include <QTest>

#include <functional>

#include "app/formregistry.h"

// Shows a window and makes it the active one, as the operator's click would.
inline void activateWindow(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w))
        qWarning("window not active");
}

// Text typed into a control as one key event, the way an input method
// delivers Chinese text (QTest::keyClicks takes Latin-1 only).
inline void typeText(QWidget *w, const QString &text)
{
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &typed);
}

// The operator inside the modal forms: each form opened through the registry
// is shown, handed to the step given for its class, hidden, and the opener is
// made the active window again.
struct ModalOperator
{
    QStringList opened;
    QMap<QString, std::function<void(QDialog *)>> steps;

    ModalOperator()
    {
        FormRegistry::setModalRunner([this](QDialog *d) {
            const QString cls = d->metaObject()->className();
            opened << cls;
            QWidget *opener = d->parentWidget() ? d->parentWidget()->window() : nullptr;
            activateWindow(d);
            // What the form queued while being shown runs, as in its own event loop.
            QCoreApplication::processEvents();
            if (steps.contains(cls))
                steps[cls](d);
            d->hide();
            if (opener)
                activateWindow(opener);
        });
    }
    ~ModalOperator() { FormRegistry::setModalRunner(nullptr); }
    ModalOperator(const ModalOperator &) = delete;
    ModalOperator &operator=(const ModalOperator &) = delete;
};
