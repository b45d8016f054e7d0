#include "app/formplacement.h"

#include "app/fmain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace FormPlacement {

void centre(QWidget *form)
{
    QWidget *mainWindow = t_main;
    const bool overMain = mainWindow && mainWindow != form && mainWindow->isVisible() && !mainWindow->isMinimized();
    QScreen *screen = overMain ? mainWindow->screen() : form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    QRect area = free;
    if (overMain && !(mainWindow->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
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

} // namespace FormPlacement
