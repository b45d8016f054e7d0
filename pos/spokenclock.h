#pragma once
#include <QStringList>
#include <QTime>
#include <QVector>

class ClipPlayer;

// The spoken clock and the reminder sound at the counter: clips from the
// folder sound/ of the program folder, queued and played one after the
// other. The queue moves on only when the cashier screen's one-second timer
// calls PlayNextClip, so a sentence plays only while that screen is open.
// Everything runs on the GUI thread and nothing waits for the speaker.
class SpokenClock
{
public:
    // The one queue of the program (it outlives the cashier screen).
    static SpokenClock *instance();

    // The sentence of a time, as clip file names: 14:25 gives TIMENOW.wav,
    // pm.wav, t2.wav, POINT.wav, 20.wav, 5.wav, min.wav.
    static QStringList TimeSentence(const QTime &time);

    // Queues the sentence of the time and starts its first clip; whatever
    // was still queued is dropped.
    void SayTime(const QTime &time = QTime::currentTime());
    // The cashier screen's timer: while no clip is playing, starts the next
    // queued clip. A clip that cannot be played ends at once, so the queue
    // goes on without it.
    void PlayNextClip();
    // Queues msg.wav alone and starts it, ending a sentence being spoken.
    void PlayMessageSound();

    // The queue: 31 entries, an empty one ends it; clippos is the next to play.
    const QVector<QString> &cliplist() const { return m_cliplist; }
    int clippos() const { return m_clippos; }
    bool isPlaying() const;

    // Tests: the player is made on first use through ClipPlayers; this
    // drops it so that the next use makes a new one.
    void resetPlayer();

private:
    SpokenClock();
    void play(const QString &name);

    QVector<QString> m_cliplist;
    int m_clippos = 0;
    ClipPlayer *m_player = nullptr;
};
