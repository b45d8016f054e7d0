#pragma once
#include <QRect>

class QWidget;

// Where a form or dialog opens: centred on the main window, or on the screen
// while the main window is hidden (the log-in at a re-login) or absent (tests
// of single forms). A maximised main window counts as the whole free area of
// its screen, also while the window manager is still growing it. The form is
// kept on the screen when it is larger than the main window.
namespace FormPlacement {
void centre(QWidget *form);

// The free area of the screen a form opens on: the main window's screen
// while it is shown, else the form's own.
QRect availableArea(QWidget *form);

// Keeps a form fitted to that area for its life (WindowSize::keep), centred
// when it opens not maximised.
void keepFitted(QWidget *form);
}
