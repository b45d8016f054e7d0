#include "recordingplayer.h"

#include <QFileInfo>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QTimer>

namespace {
QMutex lock;
QStringList log;
QList<RecordingPlayer *> players;
// Read under the lock in play(), so a clip started while held keeps playing until release() or
// finishPlaying() ends it.
bool held = false;
}

RecordingPlayer::RecordingPlayer()
{
    QMutexLocker l(&lock);
    players << this;
}

RecordingPlayer::~RecordingPlayer()
{
    QMutexLocker l(&lock);
    players.removeAll(this);
}

void RecordingPlayer::play(const QString &file)
{
    bool hold = false;
    {
        QMutexLocker l(&lock);
        log << file;
        hold = held;
    }
    m_playing = true;
    if (!hold)
        QTimer::singleShot(0, this, [this] { end(); });
}

void RecordingPlayer::end()
{
    // end() may be queued twice, once by the timer and once by finishPlaying(); this guard makes
    // finished() fire once per clip.
    if (!m_playing)
        return;
    m_playing = false;
    emit finished();
}

void RecordingPlayer::install()
{
    clear();
    ClipPlayers::setFactory([] { return new RecordingPlayer; });
}

void RecordingPlayer::uninstall()
{
    release();
    // Releasing before the factory is reset ends any clips still playing under hold.
    ClipPlayers::setFactory({});
}

QStringList RecordingPlayer::played()
{
    QMutexLocker l(&lock);
    return log;
}

QStringList RecordingPlayer::playedNames()
{
    QStringList names;
    for (const QString &file : played())
        names << QFileInfo(file).fileName();
    return names;
}

void RecordingPlayer::clear()
{
    QMutexLocker l(&lock);
    log.clear();
}

void RecordingPlayer::hold()
{
    QMutexLocker l(&lock);
    held = true;
}

void RecordingPlayer::release()
{
    {
        QMutexLocker l(&lock);
        held = false;
    }
    finishPlaying();
}

void RecordingPlayer::finishPlaying()
{
    QMutexLocker l(&lock);
    for (RecordingPlayer *p : players)
        QMetaObject::invokeMethod(p, [p] { p->end(); }, Qt::QueuedConnection);
}
