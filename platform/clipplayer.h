#pragma once
#include <QObject>
#include <QString>
#include <functional>

// Plays short sound clips (WAV files). A player belongs to the thread that
// creates it and needs that thread's event loop (playToEnd runs one).
//
// The program's player is Qt Multimedia's QMediaPlayer. On a machine without
// a sound card it plays into nothing and still ends, so the counter neither
// waits nor says anything; a clip that cannot be played (a missing file)
// ends at once. Tests install a recording player through setFactory.
class ClipPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ClipPlayer() override;

    // Starts the file and returns at once; a clip still playing is cut off.
    virtual void play(const QString &file) = 0;
    // True from play() until the clip has ended or could not be played.
    virtual bool isPlaying() const = 0;

signals:
    // The clip started last has ended (or could not be played).
    void finished();
};

namespace ClipPlayers {

using Factory = std::function<ClipPlayer *()>;

// A new player in the calling thread: the factory's, else the media player.
ClipPlayer *create();
// Tests: the players created from now on; an empty factory restores the media player.
void setFactory(Factory factory);

// Plays the file and waits in the calling thread until it has ended, at most
// timeoutMs (a clip that never reports its end cannot hold up what follows).
void playToEnd(ClipPlayer *player, const QString &file, int timeoutMs = 20000);

} // namespace ClipPlayers
