/*
 * Provides the program's single wait window and the machinery for long statements that can be
 * watched and stopped. ShowWait creates the window once, keeps it in a QPointer, and shows or
 * hides it by its text. StoppableWait reuses that window. Once its delay has passed, it makes the
 * window modal with a progress label and possibly a stop button, and poll tells the work whether
 * to go on. WaitProgress connects a StoppableWait to SQLite's progress handler and to the row
 * counter, so either can end a statement. FetchAllRows and OrderKeys run Dataset work under this
 * pair and tell the operator of a failure.
 */
#include "platform/formwait.h"

#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>

// ---------------------------------------------------------------------------

WaitAnimation::WaitAnimation(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("ani1"));
    setFixedSize(33, 33);
    m_timer->setInterval(120);
    // One of eight frames every 120 ms, so a full turn takes 960 ms.
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % 8;
        update();
    });
}

void WaitAnimation::start()
{
    m_timer->start();
}

void WaitAnimation::stop()
{
    m_timer->stop();
    // Resetting to frame 0 makes the next start begin at the first dot.
    m_frame = 0;
    update();
}

bool WaitAnimation::isRunning() const
{
    return m_timer->isActive();
}

void WaitAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // With a width of 33 the radius is 11.5, so dots of radius 3 stay inside.
    const double radius = width() / 2.0 - 5;
    for (int i = 0; i < 8; ++i) {
        const double angle = i * M_PI / 4;
        const QPointF at = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        p.setPen(Qt::NoPen);
        p.setBrush(i == m_frame ? QColor(Qt::blue) : QColor(Qt::lightGray));
        p.drawEllipse(at, 3, 3);
    }
}

// ---------------------------------------------------------------------------

TFrmWait::TFrmWait(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmWait"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setFixedSize(520, 44);
    // Shown without activation, so the form that started the work keeps focus.
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_ani1 = new WaitAnimation(this);
    m_lbl1 = new QLabel(this);
    m_lbl1->setObjectName(QStringLiteral("lbl1"));
    m_lbl1->setWordWrap(true);
    m_lbl1->setAttribute(Qt::WA_TranslucentBackground);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(16);
    m_lbl1->setFont(f);
    QPalette pal = m_lbl1->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    m_lbl1->setPalette(pal);

    m_lbl2 = new QLabel(this);
    m_lbl2->setObjectName(QStringLiteral("lbl2"));
    // The progress label and stop button stay hidden until a StoppableWait shows them.
    m_lbl2->setVisible(false);
    m_btnStop = new QPushButton(QStringLiteral("停止"), this);
    m_btnStop->setObjectName(QStringLiteral("btnStop"));
    m_btnStop->setFixedSize(59, 25);
    m_btnStop->setVisible(false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(8);
    layout->addWidget(m_ani1);
    layout->addWidget(m_lbl1, 1);
    layout->addWidget(m_lbl2);
    layout->addWidget(m_btnStop);
}

QString TFrmWait::text() const
{
    return m_lbl1->text();
}

void TFrmWait::setText(const QString &text)
{
    m_lbl1->setText(text);
}

void TFrmWait::placeOverMainWindow()
{
    QRect area;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
            area = w->frameGeometry();
            break;
        }
    // Without a main window, the primary screen is used. Without that either, the window stays
    // where it was.
    if (area.isEmpty()) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    }
    if (!area.isEmpty())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

// ---------------------------------------------------------------------------

namespace {
// A QPointer turns null if the window is destroyed, so the next ShowWait makes a new one.
QPointer<TFrmWait> g_frmWait;
}

TFrmWait *FrmWait()
{
    return g_frmWait;
}

void ShowWait(const QString &text)
{
    if (!g_frmWait)
        g_frmWait = new TFrmWait;  // kept for the rest of the run
    TFrmWait *w = g_frmWait;
    w->setText(text);
    if (text.isEmpty()) {
        w->animation()->stop();
        w->hide();
        return;
    }
    // Placed only when it appears, not moved on later text changes.
    if (!w->isVisible()) {
        w->placeOverMainWindow();
        w->show();
        w->raise();
    }
    if (!w->animation()->isRunning())
        w->animation()->start();
    // The caller goes on with blocking work: paint now and let the window
    // system show it, but take no input meanwhile.
    w->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------------------

StoppableWait::StoppableWait(const QString &text, int delayMs, Stop stop)
    : m_text(text), m_delayMs(delayMs), m_stop(stop)
{
    m_clock.start();
}

StoppableWait::~StoppableWait()
{
    // There is nothing to undo when the wait never showed or the window is gone.
    if (!m_shown || !g_frmWait)
        return;
    TFrmWait *w = g_frmWait;
    w->progressLabel()->setVisible(false);
    w->stopButton()->setVisible(false);
    // Drops the connection to this wait's lambda, so a later click cannot set m_stopped on an
    // object that has ended.
    QObject::disconnect(w->stopButton(), nullptr, nullptr, nullptr);
    w->hide();
    // Hidden first because Qt applies a change of modality only when the window is shown again.
    // ShowWait with an empty text then stops the animation.
    w->setWindowModality(Qt::NonModal);
    ShowWait(QString());
}

void StoppableWait::showNow()
{
    if (m_shown)
        return;
    m_shown = true;
    // A wait text already standing (the caller's own) stays.
    const bool standing = g_frmWait && g_frmWait->isVisible() && !g_frmWait->text().isEmpty();
    ShowWait(standing ? g_frmWait->text() : m_text);
    TFrmWait *w = g_frmWait;
    // Modal while it stands: the form under it must not start another
    // statement while this one runs; only "停止" takes input.
    w->hide();
    w->setWindowModality(Qt::ApplicationModal);
    w->progressLabel()->setVisible(true);
    w->progressLabel()->clear();
    if (m_stop == Stop::Offered) {
        w->stopButton()->setVisible(true);
        // The lambda captures this; the destructor disconnects it.
        QObject::connect(w->stopButton(), &QPushButton::clicked, w, [this] { m_stopped = true; });
    }
    w->show();
    w->raise();
    // -1 makes the next poll paint at once.
    m_lastPaint = -1;
}

bool StoppableWait::poll()
{
    // Once stopped, poll answers false without painting again.
    if (m_stopped)
        return false;
    const qint64 ms = m_clock.elapsed();
    if (!m_shown && ms < m_delayMs)
        return true;
    showNow();
    // Painted and asked for input a few times a second, not at every call.
    if (m_lastPaint >= 0 && ms - m_lastPaint < 100)
        return !m_stopped;
    m_lastPaint = ms;
    TFrmWait *w = g_frmWait;
    // At 2345 ms this reads "已用时 2.3 秒"; the row count is added only after setRows gave a positive
    // count.
    QString progress = QStringLiteral("已用时 %1 秒").arg(ms / 1000.0, 0, 'f', 1);
    if (m_rows > 0)
        progress += QStringLiteral("，已读 %1 行").arg(m_rows);
    w->progressLabel()->setText(progress);
    // Unlike ShowWait, user input is processed here so "停止" can be clicked; the modal window keeps
    // other windows from taking it.
    QCoreApplication::processEvents();
    return !m_stopped;
}

WaitProgress::WaitProgress(StoppableWait *wait)
    : m_handle(Sql::handle(Sql::connection())), m_rows([wait](qint64 read) {
          // The row callback stores the count and returns poll's answer.
          wait->setRows(read);
          return wait->poll();
      })
{
    if (m_handle)
        sqlite3_progress_handler(m_handle, 4000, &WaitProgress::goOn, wait);
}

WaitProgress::~WaitProgress()
{
    if (m_handle)
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}

int WaitProgress::goOn(void *wait)
{
    // A non-zero return makes SQLite interrupt the statement, so a false poll becomes 1.
    return static_cast<StoppableWait *>(wait)->poll() ? 0 : 1;
}

bool FetchAllRows(Dataset *dataset, QWidget *parent)
{
    if (!dataset || dataset->isComplete())
        return true;
    try {
        StoppableWait wait(QStringLiteral("正在读取全部记录,请稍候..."));
        // Declared after the wait, so it is destroyed first and the handler is gone before the
        // window comes down.
        const WaitProgress progress(&wait);
        try {
            dataset->fetchAll();
        } catch (const SqlError &) {
            // A stop makes the statement fail as interrupted. stopped() tells this from a real
            // failure, so the stop is not reported.
            if (wait.stopped())
                return false;
            // The outer handler runs after the wait was destroyed, so the modal window is down
            // before the message box opens.
            throw;
        }
    } catch (const SqlError &e) {
        Dialogs::message(parent, FailureText::message(QStringLiteral("读取记录失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

KeyOrder OrderKeys(Dataset *dataset, const QString &field, Qt::SortOrder order, QWidget *parent)
{
    // Listings not opened by keys are left to the caller's own sort.
    if (!dataset || !dataset->ordersKeys())
        return KeyOrder::NotByKeys;
    try {
        StoppableWait wait(QStringLiteral("正在排序,请稍候..."));
        const WaitProgress progress(&wait);
        try {
            // A false answer from orderKeys means the listing cannot be ordered by its keys.
            return dataset->orderKeys(field, order) ? KeyOrder::Ordered : KeyOrder::NotByKeys;
        } catch (const SqlError &) {
            if (wait.stopped())
                return KeyOrder::Refused;
            throw;
        }
    } catch (const SqlError &e) {
        Dialogs::message(parent, FailureText::message(QStringLiteral("排序失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
        return KeyOrder::Refused;
    }
}
