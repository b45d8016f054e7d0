#pragma once
#include "platform/clipplayer.h"

#include <QStringList>

// A clip player for tests: it records every file it is asked to play (in one
// log shared by all recording players, whatever thread they live in) and
// ends each clip at once, or, while held, only when released.
//
//   RecordingPlayer::install();          // players made from now on record
//   ... RecordingPlayer::played() ...    // file paths in the order played
//   RecordingPlayer::uninstall();        // back to the media player
class RecordingPlayer : public ClipPlayer
{
public:
    RecordingPlayer();
    ~RecordingPlayer() override;

    void play(const QString &file) override;
    bool isPlaying() const override { return m_playing; }

    static void install();
    static void uninstall();
    static QStringList played();
    // The file names only ("ONE.wav"), in the order played.
    static QStringList playedNames();
    static void clear();
    // While held, a clip plays until release() ends it; release() also ends
    // the clips playing now.
    static void hold();
    static void release();
    // Ends the clips playing now, even while held.
    static void finishPlaying();

private:
    void end();

    bool m_playing = false;
};
