#include "platform/clipplayer.h"
#include "pos/announcer.h"
#include "pos/spokenamounts.h"
#include "pos/spokenclock.h"
#include "recordingplayer.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

QString soundFolder() { return QStringLiteral(TESTS_SOURCE_DIR "/../resources/sound"); }

// The fields of a WAV file's format chunk that the clips must have.
struct WavFormat
{
    int format = 0, channels = 0, rate = 0, bits = 0;
};

bool readWavFormat(const QString &path, WavFormat *f)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(64);
    if (head.size() < 36 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    const int fmt = head.indexOf("fmt ");
    if (fmt < 0)
        return false;
    auto u16 = [&](int at) { return int(quint8(head[at])) | int(quint8(head[at + 1])) << 8; };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    f->format = u16(fmt + 8);
    f->channels = u16(fmt + 10);
    f->rate = u32(fmt + 12);
    f->bits = u16(fmt + 22);
    return true;
}

} // namespace

// Spoken amounts and the spoken clock: the clips of each amount and time,
// the announcement under the workstation's options, the order of quick
// successive announcements and the recorded clips themselves.
class TestSpokenAmounts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { RecordingPlayer::uninstall(); }

    void roundAmountText_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<float>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("17.4, 1") << 1 << 17.4f << "17.4";
        QTest::newRow("12.96, 1") << 1 << 12.96f << "13";
        QTest::newRow("17.5, 0") << 0 << 17.5f << "18";
        QTest::newRow("negative decimals as 0") << -1 << 2.5f << "3";
        QTest::newRow("10.05, 2") << 2 << 10.05f << "10.05";
        QTest::newRow("0.04, 1") << 1 << 0.04f << "0";
    }
    void roundAmountText()
    {
        QFETCH(int, decimals);
        QFETCH(float, amount);
        QFETCH(QString, text);
        QCOMPARE(SpokenAmounts::RoundAmountText(decimals, amount), text);
    }

    void speakAmount_data()
    {
        QTest::addColumn<float>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("clips");
        QTest::newRow("0") << 0.0f << 1 << "YUAN ZHEN";
        QTest::newRow("12") << 12.0f << 1 << "ONE SHI TWO YUAN ZHEN";
        QTest::newRow("105") << 105.0f << 1 << "ONE BAI LING FIVE YUAN ZHEN";
        QTest::newRow("1010") << 1010.0f << 1 << "ONE QIAN LING ONE SHI YUAN ZHEN";
        QTest::newRow("100000") << 100000.0f << 1 << "ONE SHI WAN YUAN ZHEN";
        QTest::newRow("1000000") << 1000000.0f << 1 << "ONE BAI WAN YUAN ZHEN";
        QTest::newRow("12.5") << 12.5f << 1 << "ONE SHI TWO YUAN FIVE JIAO";
        QTest::newRow("100.5") << 100.5f << 1 << "ONE BAI YUAN FIVE JIAO";
        QTest::newRow("0.5") << 0.5f << 1 << "YUAN FIVE JIAO";
        QTest::newRow("10.05, 2") << 10.05f << 2 << "ONE SHI YUAN LING JIAO FIVE FEN";
        QTest::newRow("12.96 rounds to whole") << 12.96f << 1 << "ONE SHI THREE YUAN ZHEN";
        QTest::newRow("-3") << -3.0f << 1 << "FU THREE YUAN ZHEN";
        QTest::newRow("received 100") << 100.0f << 1 << "ONE BAI YUAN ZHEN";
        QTest::newRow("change 17.40") << 17.4f << 1 << "ONE SHI SEVEN YUAN FOUR JIAO";
        QTest::newRow("17.5, no decimals") << 17.5f << 0 << "ONE SHI EIGHT YUAN ZHEN";
        QTest::newRow("eight digits: no place word") << 10000000.0f << 1 << "ONE YUAN ZHEN";
        QTest::newRow("15000: a run of zeros") << 15000.0f << 1 << "ONE WAN FIVE QIAN YUAN ZHEN";
        QTest::newRow("120000") << 120000.0f << 1 << "ONE SHI TWO WAN YUAN ZHEN";
        QTest::newRow("2300.75, 2") << 2300.75f << 2 << "TWO QIAN THREE BAI YUAN SEVEN JIAO FIVE FEN";
        QTest::newRow("0.08, 2") << 0.08f << 2 << "YUAN LING JIAO EIGHT FEN";
        QTest::newRow("-0.5") << -0.5f << 1 << "FU YUAN FIVE JIAO";
    }
    void speakAmount()
    {
        QFETCH(float, amount);
        QFETCH(int, decimals);
        QFETCH(QString, clips);
        QCOMPARE(SpokenAmounts::SpeakAmount(decimals, amount).join(' '), clips);
    }

    // What an announcement plays under the options of config.ini: nothing
    // without the file or with speech off; female clips by default and when
    // both voices are on; male clips when only the male voice or neither is on.
    void announcementOptions_data()
    {
        QTest::addColumn<QString>("config");  // "-" for no config.ini
        QTest::addColumn<QString>("names");
        const QString female = "SN - ONE BAI YUAN ZHEN - ZN - ONE SHI SEVEN YUAN FOUR JIAO";
        const QString male = "MSN - MONE MBAI MYUAN MZHEN - MZN - MONE MSHI MSEVEN MYUAN MFOUR MJIAO";
        QTest::newRow("no config.ini") << "-" << "";
        QTest::newRow("speech off") << "[SALE]\nYUNYIN=0\n" << "";
        QTest::newRow("defaults") << "[DATA]\nDATAONE=data.mdb\n" << female;
        QTest::newRow("both on") << "[SALE]\nYUNYINNAN=1\nYUNYINNV=1\n" << female;
        QTest::newRow("male") << "[SALE]\nYUNYINNAN=1\nYUNYINNV=0\n" << male;
        QTest::newRow("neither") << "[SALE]\nYUNYINNAN=0\nYUNYINNV=0\n" << male;
        QTest::newRow("no decimals") << "[SALE]\nYUNYINWEISHU=0\n"
                                     << "SN - ONE BAI YUAN ZHEN - ZN - ONE SHI SEVEN YUAN ZHEN";
        QTest::newRow("decimals not a number") << "[SALE]\nYUNYINWEISHU=x\n" << "SN";
    }
    void announcementOptions()
    {
        QFETCH(QString, config);
        QFETCH(QString, names);
        TestProgramFolder folder;
        if (config != "-")
            folder.writeConfig(config);
        QStringList got;
        for (const QString &step : Announcer::plan("100.00", "17.40")) {
            if (step.isEmpty()) {
                got << "-";
                continue;
            }
            QVERIFY(step.startsWith(folder.filePath("sound/amounts/")));
            got << QFileInfo(step).completeBaseName();
        }
        QCOMPARE(got.join(' '), names);
    }

    // Two sales settled at once are spoken one after the other, each with its
    // own amounts, and starting them never waits for the speaker.
    void announcementsInOrder()
    {
        TestProgramFolder folder;
        folder.writeConfig("[SALE]\nYUNYINNV=1\n");
        RecordingPlayer::install();
        RecordingPlayer::hold();
        QElapsedTimer timer;
        timer.start();
        Announcer::announce("50", "2.5");
        Announcer::announce("20", "0");
        QVERIFY(timer.elapsed() < 1000);
        // The first clip of the first sale plays and is held; nothing of the second has started.
        QTRY_COMPARE(RecordingPlayer::playedNames(), QStringList{"SN.wav"});
        RecordingPlayer::release();
        QVERIFY(Announcer::waitUntilIdle());
        QCOMPARE(RecordingPlayer::playedNames().join(' '),
                 QString("SN.wav FIVE.wav SHI.wav YUAN.wav ZHEN.wav ZN.wav TWO.wav YUAN.wav FIVE.wav JIAO.wav "
                         "SN.wav TWO.wav SHI.wav YUAN.wav ZHEN.wav ZN.wav YUAN.wav ZHEN.wav"));
    }

    // The clock: the sentences of the times the counter says.
    void timeSentence_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("clips");
        QTest::newRow("14:25") << QTime(14, 25) << "TIMENOW pm t2 POINT 20 5 min";
        QTest::newRow("9:05") << QTime(9, 5) << "TIMENOW am 9 POINT 0 5 min";
        QTest::newRow("20:30") << QTime(20, 30) << "TIMENOW em 8 POINT 30 min";
        QTest::newRow("0:00") << QTime(0, 0) << "TIMENOW t0 0 POINT";
        QTest::newRow("12:00") << QTime(12, 0) << "TIMENOW am 12 POINT";
        QTest::newRow("13:40") << QTime(13, 40) << "TIMENOW pm 1 POINT 40 min";
        QTest::newRow("2:02") << QTime(2, 2) << "TIMENOW t0 t2 POINT 0 2 min";
        QTest::newRow("6:59") << QTime(6, 59) << "TIMENOW t0 6 POINT 50 9 min";
        QTest::newRow("7:10") << QTime(7, 10) << "TIMENOW am 7 POINT 10 min";
        QTest::newRow("19:11") << QTime(19, 11) << "TIMENOW pm 7 POINT 10 1 min";
        QTest::newRow("23:59") << QTime(23, 59) << "TIMENOW em 11 POINT 50 9 min";
    }
    void timeSentence()
    {
        QFETCH(QTime, time);
        QFETCH(QString, clips);
        QStringList names;
        for (const QString &file : SpokenClock::TimeSentence(time)) {
            QVERIFY(file.endsWith(".wav"));
            names << file.chopped(4);
        }
        QCOMPARE(names.join(' '), clips);
    }

    // The queue goes on one clip per tick while nothing plays; a second press
    // restarts the sentence; a reminder ends it; a missing file is passed over.
    void clockQueue()
    {
        TestProgramFolder folder;
        RecordingPlayer::install();
        SpokenClock *clock = SpokenClock::instance();
        clock->resetPlayer();
        RecordingPlayer::hold();

        clock->SayTime(QTime(14, 25));
        QCOMPARE(RecordingPlayer::played(), QStringList{folder.filePath("sound/TIMENOW.wav")});
        clock->PlayNextClip();  // still playing: nothing
        QCOMPARE(RecordingPlayer::played().size(), 1);
        RecordingPlayer::finishPlaying();
        QTRY_VERIFY(!clock->isPlaying());
        clock->PlayNextClip();
        QCOMPARE(RecordingPlayer::playedNames().last(), QString("pm.wav"));

        // Pressed again: from the beginning.
        RecordingPlayer::finishPlaying();
        QTRY_VERIFY(!clock->isPlaying());
        RecordingPlayer::clear();
        clock->SayTime(QTime(9, 5));
        QCOMPARE(clock->clippos(), 1);
        RecordingPlayer::release();
        for (int tick = 0; tick < 10; ++tick) {
            QTRY_VERIFY(!clock->isPlaying());
            clock->PlayNextClip();
        }
        QCOMPARE(RecordingPlayer::playedNames().join(' '),
                 QString("TIMENOW.wav am.wav 9.wav POINT.wav 0.wav 5.wav min.wav"));

        // A reminder in the middle of a sentence plays alone and ends it.
        RecordingPlayer::clear();
        clock->SayTime(QTime(20, 30));
        QTRY_VERIFY(!clock->isPlaying());
        clock->PlayNextClip();
        clock->PlayMessageSound();
        for (int tick = 0; tick < 5; ++tick) {
            QTRY_VERIFY(!clock->isPlaying());
            clock->PlayNextClip();
        }
        QCOMPARE(RecordingPlayer::playedNames().join(' '), QString("TIMENOW.wav em.wav msg.wav"));
        QCOMPARE(clock->cliplist().at(0), QString("msg.wav"));
        QVERIFY(clock->cliplist().at(1).isEmpty());
        clock->resetPlayer();
    }

    // Every clip a sentence or an announcement can name is committed, in both
    // voices, as PCM mono 22050 Hz 8-bit.
    void clipsAreCommitted()
    {
        QStringList files;
        for (const char *name : {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "LING",
                                 "SHI", "BAI", "QIAN", "WAN", "YUAN", "JIAO", "FEN", "ZHEN", "FU", "SN", "ZN"}) {
            files << QStringLiteral("amounts/%1.wav").arg(name) << QStringLiteral("amounts/M%1.wav").arg(name);
        }
        for (int h = 0; h < 24; ++h)
            for (int m = 0; m < 60; ++m)
                for (const QString &clip : SpokenClock::TimeSentence(QTime(h, m)))
                    if (!files.contains(clip))
                        files << clip;
        files << "msg.wav";
        for (const QString &file : files) {
            WavFormat f;
            QVERIFY2(readWavFormat(soundFolder() + '/' + file, &f), qPrintable(file));
            QCOMPARE(f.format, 1);
            QCOMPARE(f.channels, 1);
            QCOMPARE(f.rate, 22050);
            QCOMPARE(f.bits, 8);
        }
        QCOMPARE(QDir(soundFolder() + "/amounts").entryList({"*.wav"}).size(), 42);
    }

    // The program's own player ends a committed clip, and a missing file at
    // once, on a machine without a sound card.
    void mediaPlayerEnds()
    {
        std::unique_ptr<ClipPlayer> player(ClipPlayers::create());
        QElapsedTimer timer;
        timer.start();
        ClipPlayers::playToEnd(player.get(), soundFolder() + "/amounts/SN.wav", 15000);
        QVERIFY(!player->isPlaying());
        ClipPlayers::playToEnd(player.get(), soundFolder() + "/no-such-clip.wav", 15000);
        QVERIFY(!player->isPlaying());
        QVERIFY(timer.elapsed() < 14000);
    }
};

QTEST_MAIN(TestSpokenAmounts)
#include "tst_spokenamounts.moc"
