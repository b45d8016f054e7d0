/*
 * Positions a form by first finding the main window it should sit over (visibleMainWindow), then
 * taking the free screen area from that window or from the form itself. From there it chooses an
 * anchor rectangle, centres the form's frame on it and clamps the frame into the free area.
 * keepFitted passes both steps to WindowSize::keep as lambdas that recompute the area on every
 * call.
 */
#include "app/formplacement.h"

#include "app/fmain.h"
#include "platform/windowsize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace FormPlacement {

namespace {

// Null when there is no main window, when it is the form itself, or when it is hidden or
// minimised; both callers then fall back to the form.
QWidget *visibleMainWindow(QWidget *form)
{
    QWidget *mainWindow = t_main;
    const bool overMain = mainWindow && mainWindow != form && mainWindow->isVisible() && !mainWindow->isMinimized();
    return overMain ? mainWindow : nullptr;
}

} // namespace

QRect availableArea(QWidget *form)
{
    QWidget *mainWindow = visibleMainWindow(form);
    return WindowSize::screenArea(mainWindow ? mainWindow : form);
}

void centre(QWidget *form)
{
    QWidget *mainWindow = visibleMainWindow(form);
    const QRect free = availableArea(form);
    // An empty free area leaves the form where it was.
    if (free.isEmpty())
        return;
    QRect area = free;
    if (mainWindow && !(mainWindow->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        area = mainWindow->frameGeometry();

    QRect frame = form->frameGeometry();
    frame.moveCenter(area.center());
    // On the screen, its title bar first.
    frame.moveRight(qMin(frame.right(), free.right()));
    frame.moveBottom(qMin(frame.bottom(), free.bottom()));
    frame.moveLeft(qMax(frame.left(), free.left()));
    frame.moveTop(qMax(frame.top(), free.top()));
    form->move(frame.topLeft());
}

void keepFitted(QWidget *form)
{
    WindowSize::keep(form, [form] { return availableArea(form); }, [form] { centre(form); });
}

} // namespace FormPlacement
