#pragma once
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// The size a window opens at, so that every form fits and is usable on the
// screen it opens on (a 1024 x 768 counter screen too), and the size the
// operator gave it, kept in config.ini [FORMSIZE] under its class name
// ("width,height" or "MAX").
namespace WindowSize {

// What a window manager adds around a window (title bar, borders) before the
// window is shown and its real frame is known: a generous guess, so that a
// window judged to fit does fit.
constexpr int FrameSide = 8;
constexpr int FrameTitle = 32;

// The free area of the screen the window is on (or of the primary screen).
QRect screenArea(const QWidget *window);

// Keeps a window fitted to the free area that `area` gives, for the window's
// whole life (the keeper is the window's child):
// - at its first showing it takes the size the operator left it at, else its
//   own size grown to what its content asks for (every grid column shown);
//   when that size or its least usable size does not fit, it opens maximised
//   (with a fitting size to restore to); otherwise `place` puts it (the
//   default keeps its frame on the area);
// - when the program makes it larger later, it stays on the area, maximised
//   when it no longer fits;
// - when it is hidden after the operator resized, maximised or restored it,
//   that size or state is remembered; a window as it opened leaves nothing.
void keep(QWidget *window, std::function<QRect()> area, std::function<void()> place = {});

// The remembered size of a window class: "MAX", "width,height" or empty.
QString remembered(const QString &windowClass);

// Moves a window that is not maximised so that its frame lies on the area
// (its title bar first when it cannot).
void keepOnArea(QWidget *window, const QRect &area);

}
