/*
 * Data-driven Qt tests for the routines that turn Chinese names into pinyin search codes.
 * GetPinyinCode works on a whole QString, GetPinyinCodeBytes does the same walk on raw GBK bytes,
 * and GetPinyinInitial maps one two-byte GBK code to a single letter or to an empty string. The
 * initials rows check each bound of the level-1 ranges, chosen level-2 characters, and codes that
 * must give no letter. The radical-form and completeness tests sweep the level-2 table through
 * pinyinInitialOf. Rows that name a character first check Gbk::encode, so a wrong code in a row
 * fails by itself rather than showing up as a wrong letter.
 */
#include "common/pinyin.h"
#include "common/gbktext.h"

#include <QtTest>

// Codes are written as four hex digits, "B0A1" for the bytes B0 A1.
static QByteArray pairOf(const char *hex) { return QByteArray::fromHex(hex); }

class TestPinyin : public QObject
{
    Q_OBJECT
private slots:
    // Each expected code keeps ASCII letters in their case and copies digits, punctuation and
    // tabs. Han characters become a lower-case initial, while ASCII and full-width spaces, GB2312
    // symbols and radical forms add nothing. Trace: "可口 可乐 Cola 500ml" gives k, k, k, l, loses
    // both spaces and keeps "Cola500ml", so the result is "kkklCola500ml".
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("spaces removed, ASCII kept") << QString("可口 可乐 Cola 500ml") << QString("kkklCola500ml");
        QTest::newRow("full-width brackets vanish") << QString("（特价）长虹彩电") << QString("tjchcd");
        // Each initial comes from the range that holds the code: 重 is D6D8, inside D4D1–D7F9, so
        // it gives z; 行 is D0D0, inside CEF4–D1B8, so it gives x.
        QTest::newRow("level-1 sort reading") << QString("重庆行") << QString("zqx");
        QTest::newRow("upper case stays") << QString("ABC def") << QString("ABCdef");
        // 亍 gives c, 丨 is one of the 42 radical forms and gives nothing, and 讴 gives o, so the
        // result is "co".
        QTest::newRow("radical form adds nothing") << QString("亍丨讴") << QString("co");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only spaces") << QString("   ") << QString();
        QTest::newRow("full-width space vanishes, tab kept") << QString("甲\t乙　丙") << QString("j\tyb");
        QTest::newRow("level-2 characters") << QString("齄莞荠圜蕃腌佴呒") << QString("zgjhfaem");
        QTest::newRow("punctuation and digits") << QString("A-1/可乐.") << QString("A-1/kl.");
        // 丂 is the extension code 8140, so it is copied as the character itself rather than
        // dropped; 中 gives z.
        QTest::newRow("extension character passes whole") << QString("丂中") << QString("丂z");
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(GetPinyinCode(name), code);
    }

    // The walk on raw GBK bytes, where the extension characters and stray
    // bytes show.
    void bytes_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("lone first byte at the end dropped") << QByteArray("ab\xB0") << QByteArray("ab");
        QTest::newRow("lone first byte before ASCII dropped") << QByteArray("\xB0" "a") << QByteArray("a");
        // 81 40 is copied as both bytes, and D6 D0 then gives z.
        QTest::newRow("8140 then D6D0") << QByteArray("\x81\x40\xD6\xD0") << QByteArray("\x81\x40z");
        // AA waits for a second byte and gets the ASCII 61 instead, so AA is dropped as in the row
        // above while the 61 is kept as "a".
        QTest::newRow("AA 61 D6 D0") << QByteArray("\xAA\x61\xD6\xD0") << QByteArray("az");
        // 81 copied; its A1 pairs with B0 (a symbol, nothing), the next A1 is
        // left pending and dropped by the x.
        QTest::newRow("out of step until a low byte") << QByteArray("\x81\xA1\xB0\xA1x") << QByteArray("\x81x");
        // Spaces are skipped even between the two bytes, so B0 and A1 still pair and give a.
        QTest::newRow("space inside a pair ignored") << QByteArray("\xB0 \xA1") << QByteArray("a");
        // A1A1 and A3A8 are symbol codes, so nothing is written and the result is an empty array.
        QTest::newRow("GB2312 symbols vanish") << QByteArray("\xA1\xA1\xA3\xA8") << QByteArray();
    }
    void bytes()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QCOMPARE(GetPinyinCodeBytes(input), expected);
    }

    // Rows with an empty character column test only the letter, because these codes are range
    // bounds or have no character at all.
    void initials_data()
    {
        QTest::addColumn<QByteArray>("pair");
        QTest::addColumn<QString>("character"); // empty when the code has none
        QTest::addColumn<QString>("initial");
        // First and last code of every level-1 range.
        const char *const ranges[][3] = {
            {"B0A1", "B0C4", "a"}, {"B0C5", "B2C0", "b"}, {"B2C1", "B4ED", "c"}, {"B4EE", "B6E9", "d"},
            {"B6EA", "B7A1", "e"}, {"B7A2", "B8C0", "f"}, {"B8C1", "B9FD", "g"}, {"B9FE", "BBF6", "h"},
            {"BBF7", "BFA5", "j"}, {"BFA6", "C0AB", "k"}, {"C0AC", "C2E7", "l"}, {"C2E8", "C4C2", "m"},
            {"C4C3", "C5B5", "n"}, {"C5B6", "C5BD", "o"}, {"C5BE", "C6D9", "p"}, {"C6DA", "C8BA", "q"},
            {"C8BB", "C8F5", "r"}, {"C8F6", "CBF9", "s"}, {"CBFA", "CDD9", "t"}, {"CDDA", "CEF3", "w"},
            {"CEF4", "D1B8", "x"}, {"D1B9", "D4D0", "y"}, {"D4D1", "D7F9", "z"},
        };
        // The 23 ranges give 46 rows. No range has the letters i, u or v.
        for (const auto &r : ranges) {
            QTest::addRow("%s first", r[0]) << pairOf(r[0]) << QString() << QString(r[2]);
            QTest::addRow("%s last", r[1]) << pairOf(r[1]) << QString() << QString(r[2]);
        }
        // Level 1 by sort reading; the bounds hold whatever the second byte.
        QTest::newRow("长") << pairOf("B3A4") << QString("长") << QString("c");
        QTest::newRow("重") << pairOf("D6D8") << QString("重") << QString("z");
        QTest::newRow("行") << pairOf("D0D0") << QString("行") << QString("x");
        // B0FF lies between B0C5 and B2C0 as a 16-bit number, so it counts as b even though FF is
        // no valid second byte.
        QTest::newRow("B0FF inside b") << pairOf("B0FF") << QString() << QString("b");
        // Level 2: the telling rows and the characters of several readings.
        const char *const level2[][3] = {
            {"D8A1", "亍", "c"}, {"DAA9", "讴", "o"}, {"DAC0", "诶", "e"}, {"E0B8", "喔", "o"},
            {"F7FE", "齄", "z"}, {"DDB8", "莞", "g"}, {"DCF9", "荠", "j"}, {"E0F7", "圜", "h"},
            {"DEAC", "蕃", "f"}, {"EBE7", "腌", "a"}, {"D9A6", "佴", "e"}, {"DFBC", "呒", "m"},
        };
        // Level-2 codes are not in letter order, so each row checks its own table entry.
        for (const auto &r : level2)
            QTest::addRow("%s %s", r[0], r[1]) << pairOf(r[0]) << QString::fromUtf8(r[1]) << QString(r[2]);
        // Codes without an initial.
        QTest::newRow("full-width space") << pairOf("A1A1") << QString("　") << QString();
        QTest::newRow("full-width bracket") << pairOf("A3A8") << QString("（") << QString();
        // A9FE closes the symbol rows. B0A0 sits one below the first level-1 code. D7FA–D7FE lie
        // after D7F9, the last code of z. D8A0 and D8FF have second bytes outside A1–FE. F8A1 and
        // FEFE lie beyond row F7. All of these must give an empty string.
        QTest::newRow("last symbol row") << pairOf("A9FE") << QString() << QString();
        QTest::newRow("just below level 1") << pairOf("B0A0") << QString() << QString();
        QTest::newRow("unassigned D7FA") << pairOf("D7FA") << QString() << QString();
        QTest::newRow("unassigned D7FE") << pairOf("D7FE") << QString() << QString();
        QTest::newRow("level-2 row, low second byte") << pairOf("D8A0") << QString() << QString();
        QTest::newRow("level-2 row, second byte FF") << pairOf("D8FF") << QString() << QString();
        QTest::newRow("F8A1") << pairOf("F8A1") << QString() << QString();
        QTest::newRow("FEFE") << pairOf("FEFE") << QString() << QString();
        QTest::newRow("extension 8140") << pairOf("8140") << QString("丂") << QString();
    }
    void initials()
    {
        QFETCH(QByteArray, pair);
        QFETCH(QString, character);
        QFETCH(QString, initial);
        // The encode check only runs when the row names a character.
        if (!character.isEmpty())
            QCOMPARE(Gbk::encode(character), pair); // the row names the right code
        QCOMPARE(GetPinyinInitial(pair), initial);
    }

    void radicalFormsHaveNoInitial_data()
    {
        QTest::addColumn<QByteArray>("pair");
        QTest::addColumn<QString>("character");
        // codes[i] belongs to the i-th character of the string below, so the two lists must stay
        // in the same order.
        const char *const codes[] = {
            "D8AD", "D8AF", "D8BC", "D8CE", "D8D6", "D8E7", "D8E9", "D9E8", "D9EF", "D9FB", "DAA2",
            "DAA5", "DAE0", "DAE2", "DBC8", "DBC9", "DCB3", "DEC3", "DED0", "E0ED", "E1EA", "E1EB",
            "E2BA", "E2BB", "E2E0", "E3DC", "E3DF", "E5B2", "E5C1", "E5E6", "E5F8", "E6F9", "E7DD",
            "EBB6", "ECE1", "ECEA", "EDB1", "EEC4", "F0DA", "F1C2", "F2AE", "F4E9",
        };
        const QString characters = QString::fromUtf8("丨丿丶匚刂冂亻勹亠冫冖讠卩阝廴凵艹廾扌囗彡犭夂饣忄丬氵"
                                                     "宀辶彐屮纟巛攵灬礻肀钅疒衤虍糸");
        // A missing or extra character fails here, instead of shifting every later code onto the
        // wrong character.
        QCOMPARE(characters.size(), 42);
        for (int i = 0; i < 42; ++i)
            QTest::addRow("%s", codes[i]) << pairOf(codes[i]) << characters.mid(i, 1);
    }
    void radicalFormsHaveNoInitial()
    {
        QFETCH(QByteArray, pair);
        QFETCH(QString, character);
        QCOMPARE(Gbk::encode(character), pair);
        QCOMPARE(GetPinyinInitial(pair), QString());
        // A radical form on its own gives an empty search code, not just an empty initial.
        QCOMPARE(GetPinyinCode(character), QString());
    }

    // Every level-2 code but the 42 radical forms has a letter, never i, u or v.
    void level2TableIsComplete()
    {
        // Rows D8–F7 are 32 rows, each with the second bytes A1–FE (94 values), so 3008 codes in
        // all: 2966 with a letter plus the 42 radical forms.
        int entries = 0;
        int none = 0;
        for (int hi = 0xD8; hi <= 0xF7; ++hi) {
            for (int lo = 0xA1; lo <= 0xFE; ++lo) {
                // pinyinInitialOf returns 0 for a code without a letter.
                const char letter = pinyinInitialOf(quint16(hi << 8 | lo));
                if (!letter) {
                    ++none;
                    continue;
                }
                QVERIFY2(letter >= 'a' && letter <= 'z' && letter != 'i' && letter != 'u' && letter != 'v',
                         qPrintable(QString::number(hi << 8 | lo, 16)));
                ++entries;
            }
        }
        QCOMPARE(entries, 2966);
        QCOMPARE(none, 42);
        // qstrlen stops at the first zero byte, so this also proves that level2Initials has no
        // zero byte before Level2Size.
        QCOMPARE(int(qstrlen(PinyinTable::level2Initials)), PinyinTable::Level2Size);
    }

    // Only exactly two bytes are looked up: an empty array, one byte and three bytes all give an
    // empty string.
    void initialNeedsTwoBytes()
    {
        QCOMPARE(GetPinyinInitial(QByteArray()), QString());
        QCOMPARE(GetPinyinInitial(pairOf("B0")), QString());
        QCOMPARE(GetPinyinInitial(pairOf("B0A1B0")), QString());
    }
};

QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
