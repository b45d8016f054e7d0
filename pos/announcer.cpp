/*
 * Queues announcements for one worker thread, which is made on the first announce and stopped by a
 * post routine when the application ends. plan turns the two amount texts into clip files and
 * empty pause steps under the counter options, and announce hands that list to the thread. The
 * thread takes one list at a time and plays its steps in order before taking the next. m_pending
 * counts lists that are queued or being spoken, so waitUntilIdle returns only after the last one
 * has finished playing.
 */
#include "pos/announcer.h"

#include "platform/clipplayer.h"
#include "pos/shopsettings.h"
#include "pos/spokenamounts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QQueue>
#include <QThread>
#include <QWaitCondition>

#include <memory>

namespace {

class SpeechThread : public QThread
{
public:
    void enqueue(const QStringList &steps)
    {
        QMutexLocker lock(&m_lock);
        m_queue.enqueue(steps);
        // Counted under the same lock as the queue; the count drops only after speak returns, so
        // an idle wait does not end while a list is still playing.
        ++m_pending;
        m_wake.wakeAll();
    }

    bool waitUntilIdle(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        QMutexLocker lock(&m_lock);
        // The loop covers wakes from other lists finishing; the single deadline bounds the whole
        // wait by timeoutMs, not each wait.
        while (m_pending > 0)
            if (!m_idle.wait(&m_lock, deadline))
                return false;
        return true;
    }

    // True when the thread has ended.
    bool stop()
    {
        {
            QMutexLocker lock(&m_lock);
            m_stopping = true;
            m_queue.clear();
            m_wake.wakeAll();
        }
        quit();  // ends the wait for a clip that is playing
        // Gives up after five seconds and returns false if the thread is still busy.
        return wait(5000);
    }

protected:
    void run() override
    {
        for (;;) {
            QStringList steps;
            {
                QMutexLocker lock(&m_lock);
                while (m_queue.isEmpty() && !m_stopping)
                    m_wake.wait(&m_lock);
                // Checked after each wake, so once stopping is set no further list is spoken even
                // when the queue still holds some.
                if (m_stopping)
                    return;
                steps = m_queue.dequeue();
            }
            speak(steps);
            QMutexLocker lock(&m_lock);
            --m_pending;
            m_idle.wakeAll();
        }
    }

private:
    void speak(const QStringList &steps)
    {
        // A player per announcement, made in this thread, which runs its events.
        std::unique_ptr<ClipPlayer> player(ClipPlayers::create());
        for (const QString &step : steps) {
            {
                QMutexLocker lock(&m_lock);
                // Checked before every step, so a stop ends an announcement between clips rather
                // than after the whole list.
                if (m_stopping)
                    return;
            }
            // An empty step is a pause of SpokenAmounts::PauseMs; any other step is a clip file,
            // played until it ends.
            if (step.isEmpty())
                QThread::msleep(SpokenAmounts::PauseMs);
            else
                ClipPlayers::playToEnd(player.get(), step);
        }
    }

    QMutex m_lock;
    QWaitCondition m_wake;
    QWaitCondition m_idle;
    QQueue<QStringList> m_queue;
    int m_pending = 0;
    bool m_stopping = false;
};

SpeechThread *theThread = nullptr;

void stopThread()
{
    if (!theThread)
        return;
    // The thread is deleted only when it has ended, because destroying a QThread that is still
    // running aborts the program; otherwise the pointer is just dropped.
    if (theThread->stop())
        delete theThread;
    theThread = nullptr;
}

SpeechThread *thread()
{
    if (!theThread) {
        theThread = new SpeechThread;
        theThread->setObjectName(QStringLiteral("speech"));
        theThread->start();
        // Ends with the application, before Qt Multimedia goes.
        qAddPostRoutine(stopThread);
    }
    return theThread;
}

} // namespace

namespace Announcer {

QStringList plan(const QString &received, const QString &change)
{
    const CounterOptions options = CounterOptions::read();
    if (!options.speechOn())
        return {};
    const bool female = options.femaleSpeech();
    QStringList steps;
    for (const QString &name : SpokenAmounts::Announcement(received, change, options.voiceDecimals))
        steps << (name.isEmpty() ? QString() : SpokenAmounts::clipFile(name, female));
    return steps;
}

void announce(const QString &received, const QString &change)
{
    const QStringList steps = plan(received, change);
    if (!steps.isEmpty())
        thread()->enqueue(steps);
}

bool waitUntilIdle(int timeoutMs)
{
    // True at once when no announcement has ever started the thread.
    return !theThread || theThread->waitUntilIdle(timeoutMs);
}

} // namespace Announcer
