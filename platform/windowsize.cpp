/*
 * Attaches a Keeper to a window that filters its show, resize and hide events. The first show
 * sizes and places the window from its stored [FORMSIZE] value. The program's own later resizes
 * keep it on the screen area, or maximise it when it no longer fits. A hide by the program stores
 * the operator's size or maximised state. The keeper's m_size and m_maximised hold the state last
 * applied or stored, and a hide compares against them.
 */
#include "platform/windowsize.h"

#include "platform/config.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowSize {

namespace {

const char *const Section = "FORMSIZE";
const char *const Maximised = "MAX";
const int Tolerance = 4;

QString windowClass(const QWidget *window)
{
    return QString::fromLatin1(window->metaObject()->className());
}

QSize roomIn(const QRect &area)
{
    // An area 1024 wide and 728 high leaves 1008 by 688 for the window itself, once the frame
    // guesses are taken off.
    return QSize(area.width() - 2 * FrameSide, area.height() - FrameTitle - FrameSide);
}

QSize leastSize(const QWidget *window)
{
    return window->minimumSizeHint().expandedTo(window->minimumSize());
}

bool fits(const QSize &size, const QSize &room)
{
    return size.width() <= room.width() && size.height() <= room.height();
}

class Keeper : public QObject
{
public:
    // The keeper is parented to the window, so it lives and dies with it; filtering starts at
    // once, before the first show.
    Keeper(QWidget *window, std::function<QRect()> area, std::function<void()> place)
        : QObject(window), m_window(window), m_area(std::move(area)), m_place(std::move(place))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // m_placed is set before open() runs, so a window whose area is empty at its first
            // show is never placed later.
            if (!m_placed) {
                m_placed = true;
                open();
            }
            break;
        case QEvent::Resize:
            // The program's own resizes (a layout growing with its content)
            // come without the window system; the operator's come through it.
            if (m_placed && !event->spontaneous() && !m_window->isMaximized())
                grown();
            break;
        case QEvent::Hide:
            if (m_placed && !event->spontaneous())
                rememberChange();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void open()
    {
        const QRect area = m_area();
        if (area.isEmpty())
            return;
        const QSize room = roomIn(area);
        const QSize least = leastSize(m_window);
        QSize want = m_window->size().expandedTo(m_window->sizeHint());
        bool maximised = false;
        // A stored "MAX" in any case opens the window maximised. A stored "w,h" with both numbers
        // positive replaces the wanted size. Any other value keeps the window's own size.
        const QString stored = remembered(windowClass(m_window));
        if (stored.compare(QLatin1String(Maximised), Qt::CaseInsensitive) == 0) {
            maximised = true;
        } else {
            const QStringList parts = stored.split(QLatin1Char(','));
            const int w = parts.value(0).toInt(), h = parts.value(1).toInt();
            if (parts.size() == 2 && w > 0 && h > 0)
                want = QSize(w, h);
        }
        want = want.expandedTo(least).boundedTo(m_window->maximumSize());
        maximised = maximised || !fits(want, room);
        // Even a maximised window is resized to a size within the room, though never below its
        // least size, so restoring it gives a window that fits.
        m_window->resize(maximised ? want.boundedTo(room).expandedTo(least) : want);
        m_size = m_window->size();
        m_maximised = maximised;
        if (maximised) {
            m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
        } else if (m_place) {
            m_place();
            keepOnArea(m_window, area);
        } else {
            keepOnArea(m_window, area);
        }
    }

    void grown()
    {
        // m_size follows the program's growth, so a later hide does not take this size as the
        // operator's choice.
        m_size = m_window->size();
        const QRect area = m_area();
        if (area.isEmpty())
            return;
        if (!fits(m_size, roomIn(area))) {
            m_maximised = true;
            m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
        } else {
            keepOnArea(m_window, area);
        }
    }

    void rememberChange()
    {
        // A window system may round or adjust a size by a pixel or two on its
        // own; that is not the operator's choice.
        const bool maximised = m_window->isMaximized();
        const QSize change = m_window->size() - m_size;
        // A window opened at 800 by 600 and hidden at 803 by 600 has changed by 3, which is within
        // Tolerance, so nothing is stored. Hidden at 810 by 600, it stores "810,600".
        const bool resized = qAbs(change.width()) > Tolerance || qAbs(change.height()) > Tolerance;
        if (maximised == m_maximised && (maximised || !resized))
            return;
        const QString value = maximised ? QString::fromLatin1(Maximised)
                                        : QStringLiteral("%1,%2").arg(m_window->width()).arg(m_window->height());
        // m_maximised and m_size change only when the value is written, so a failed write is tried
        // again at the next hide.
        if (Config::remember(QString::fromLatin1(Section), windowClass(m_window), value, m_window)) {
            m_maximised = maximised;
            m_size = m_window->size();
        }
    }

    QWidget *m_window;
    std::function<QRect()> m_area;
    std::function<void()> m_place;
    bool m_placed = false;
    bool m_maximised = false;
    QSize m_size;
};

} // namespace

QRect screenArea(const QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QString remembered(const QString &windowClass)
{
    return Config::ini().readString(QString::fromLatin1(Section), windowClass).trimmed();
}

void keep(QWidget *window, std::function<QRect()> area, std::function<void()> place)
{
    new Keeper(window, std::move(area), std::move(place));
}

void keepOnArea(QWidget *window, const QRect &area)
{
    if (window->isMaximized() || area.isEmpty())
        return;
    // move() places the frame; before the first showing its size is a guess.
    QSize frameSize = window->frameGeometry().size();
    // A frame the same size as the window means the real frame is not known yet. The FrameSide and
    // FrameTitle guess is added instead: 16 wide and 40 high.
    if (frameSize == window->size())
        frameSize += QSize(2 * FrameSide, FrameTitle + FrameSide);
    QRect frame(window->pos(), frameSize);
    // The right and bottom edges are pulled in first and the left and top last. A frame larger
    // than the area therefore keeps its top-left corner, with the title bar, on the area.
    frame.moveRight(qMin(frame.right(), area.right()));
    frame.moveBottom(qMin(frame.bottom(), area.bottom()));
    frame.moveLeft(qMax(frame.left(), area.left()));
    frame.moveTop(qMax(frame.top(), area.top()));
    if (frame.topLeft() != window->pos())
        window->move(frame.topLeft());
}

} // namespace WindowSize
