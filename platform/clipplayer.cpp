/*
 * Plays sound clips through a QMediaPlayer behind the ClipPlayer interface, makes players through
 * a replaceable factory, and can block until a clip ends. play() sets m_playing, arms a
 * single-shot backstop timer and loads the file. End of media, invalid media, a player error and
 * the timer all lead into ended(), which emits finished once per play. create() copies the
 * installed factory under a mutex and falls back to the media player. playToEnd runs a local event
 * loop until finished arrives or its own timeout expires.
 */
#include "platform/clipplayer.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QMutex>
#include <QTimer>
#include <QUrl>

ClipPlayer::~ClipPlayer() = default;

namespace {

// Longer than any clip: a player that never reports the end is taken as ended.
constexpr int ClipLimitMs = 20000;

class MediaClipPlayer : public ClipPlayer
{
public:
    MediaClipPlayer()
    {
        m_limit.setSingleShot(true);
        m_limit.setInterval(ClipLimitMs);
        // When the player reports neither an end nor an error, the timer still ends the clip and
        // emits finished after ClipLimitMs.
        connect(&m_limit, &QTimer::timeout, this, &MediaClipPlayer::ended);
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            // InvalidMedia counts as an end, so a file that cannot be decoded still finishes
            // instead of leaving m_playing set.
            if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                ended();
        });
        // QOverload picks the error signal, since QMediaPlayer::error in Qt 5 is also the name of
        // a getter.
        connect(&m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, &MediaClipPlayer::ended);
    }

    void play(const QString &file) override
    {
        m_playing = true;
        // The flag and the timer are set before the file check, so a missing file also ends
        // through ended() and finished is emitted once.
        m_limit.start();
        if (!QFileInfo(file).isFile()) {
            // A missing file ends on the next event-loop turn, not inside play(). isPlaying() is
            // still true when play() returns, and playToEnd then enters its loop and receives
            // finished.
            QTimer::singleShot(0, this, &MediaClipPlayer::ended);
            return;
        }
        // The clip that is cut off must not report its end as this one's.
        m_player.blockSignals(true);
        // With signals blocked, the stop of the clip being cut off and the media swap emit no
        // status that ended() would take as this clip's end.
        m_player.stop();
        m_player.setMedia(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
        m_player.blockSignals(false);
        m_player.play();
    }

    bool isPlaying() const override { return m_playing; }

private:
    void ended()
    {
        // Timer, status change and error can all fire for one clip, and the guard lets only the
        // first emit finished.
        if (!m_playing)
            return;
        m_playing = false;
        // Stopping the backstop keeps it from firing into the next play, which restarts it for a
        // full ClipLimitMs.
        m_limit.stop();
        emit finished();
    }

    QMediaPlayer m_player;
    QTimer m_limit;
    bool m_playing = false;
};

QMutex factoryLock;
ClipPlayers::Factory theFactory;

} // namespace

namespace ClipPlayers {

ClipPlayer *create()
{
    Factory factory;
    {
        QMutexLocker lock(&factoryLock);
        // Only the copy is taken under the lock, and the factory runs after the lock is released.
        factory = theFactory;
    }
    if (factory)
        return factory();
    // The player has no parent, so the caller owns the returned object.
    return new MediaClipPlayer;
}

void setFactory(Factory factory)
{
    QMutexLocker lock(&factoryLock);
    theFactory = std::move(factory);
}

void playToEnd(ClipPlayer *player, const QString &file, int timeoutMs)
{
    QEventLoop loop;
    // Connected before play(), so a player that emits finished during play() still quits the loop.
    QObject::connect(player, &ClipPlayer::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    player->play(file);
    // A player that has already ended inside play() leaves nothing to wait for. Entering the loop
    // then would block until timeoutMs.
    if (!player->isPlaying())
        return;
    // The wait is counted from after play() returns and ends at timeoutMs even if finished never
    // comes.
    limit.start(timeoutMs);
    loop.exec();
}

} // namespace ClipPlayers
