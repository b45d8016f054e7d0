/*
 * Builds the spoken-time sentence and plays it, or the reminder sound, through one clip player
 * that is created on first use. SayTime and PlayMessageSound overwrite the front of the shared
 * queue, start entry 0 and set m_clippos to 1. Each later PlayNextClip call starts the entry at
 * m_clippos once the player is idle, and stops at an empty entry. resetPlayer deletes the player;
 * a post routine also runs it when the application shuts down.
 */
#include "pos/spokenclock.h"

#include "platform/clipplayer.h"
#include "platform/programfolder.h"

#include <QCoreApplication>

SpokenClock::SpokenClock() : m_cliplist(31) {}

SpokenClock *SpokenClock::instance()
{
    static SpokenClock *clock = [] {
        // The player goes with the application, before Qt Multimedia does.
        qAddPostRoutine([] { SpokenClock::instance()->resetPlayer(); });
        return new SpokenClock;
    }();
    return clock;
}

QStringList SpokenClock::TimeSentence(const QTime &time)
{
    int h = time.hour();
    const int n = time.minute();
    QStringList clips{QStringLiteral("TIMENOW.wav")};
    // Hours 0–6 take t0.wav, 7–12 am.wav, 13–19 pm.wav and 20–23 em.wav.
    if (h <= 6)
        clips << QStringLiteral("t0.wav");
    else if (h <= 12)
        clips << QStringLiteral("am.wav");
    else if (h <= 19)
        clips << QStringLiteral("pm.wav");
    else
        clips << QStringLiteral("em.wav");
    // 13 becomes 1 and 14 becomes 2, which says t2.wav; 12 and 0 stay as they are.
    if (h >= 13)
        h -= 12;
    clips << (h == 2 ? QStringLiteral("t2.wav") : QStringLiteral("%1.wav").arg(h));
    clips << QStringLiteral("POINT.wav");
    if (n != 0) {
        // Minute 25 gives 20.wav then 5.wav; minutes 1–9 begin with 0.wav.
        clips << QStringLiteral("%1.wav").arg(n / 10 * 10);
        if (n % 10 == 0)
            clips << QStringLiteral("min.wav");
        else
            clips << QStringLiteral("%1.wav").arg(n % 10) << QStringLiteral("min.wav");
    }
    return clips;
}

void SpokenClock::SayTime(const QTime &time)
{
    // A sentence has at most seven clips, so clearing seven entries leaves no tail of an earlier
    // sentence.
    for (int i = 0; i <= 6; ++i)
        m_cliplist[i].clear();
    const QStringList sentence = TimeSentence(time);
    for (int i = 0; i < sentence.size(); ++i)
        m_cliplist[i] = sentence.at(i);
    play(m_cliplist.at(0));
    m_clippos = 1;
}

void SpokenClock::PlayNextClip()
{
    // Past an empty entry the queue stays stopped until it is refilled.
    if (isPlaying() || m_clippos < 0 || m_clippos >= m_cliplist.size() || m_cliplist.at(m_clippos).isEmpty())
        return;
    play(m_cliplist.at(m_clippos));
    ++m_clippos;
}

void SpokenClock::PlayMessageSound()
{
    // Clearing entry 1 is enough to end the queue after msg.wav.
    for (int i = 0; i <= 2; ++i)
        m_cliplist[i].clear();
    m_cliplist[0] = QStringLiteral("msg.wav");
    play(m_cliplist.at(0));
    m_clippos = 1;
}

bool SpokenClock::isPlaying() const
{
    return m_player && m_player->isPlaying();
}

void SpokenClock::resetPlayer()
{
    delete m_player;
    m_player = nullptr;
}

void SpokenClock::play(const QString &name)
{
    if (!m_player)
        m_player = ClipPlayers::create();
    m_player->play(ProgramFolder::filePath(QStringLiteral("sound/") + name));
}
