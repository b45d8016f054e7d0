#include "common/pinyin.h"

#include "common/gbktext.h"

namespace {

// GB2312 level 1 is ordered by pinyin, so a handful of code ranges settle it.
// Each row runs from its bound up to the next row's bound minus one; the
// ranges are bounds on the code, whatever its second byte.
struct Level1Range
{
    quint16 from;
    char letter;
};

constexpr Level1Range Level1[] = {
    {0xB0A1, 'a'}, {0xB0C5, 'b'}, {0xB2C1, 'c'}, {0xB4EE, 'd'}, {0xB6EA, 'e'}, {0xB7A2, 'f'},
    {0xB8C1, 'g'}, {0xB9FE, 'h'}, {0xBBF7, 'j'}, {0xBFA6, 'k'}, {0xC0AC, 'l'}, {0xC2E8, 'm'},
    {0xC4C3, 'n'}, {0xC5B6, 'o'}, {0xC5BE, 'p'}, {0xC6DA, 'q'}, {0xC8BB, 'r'}, {0xC8F6, 's'},
    {0xCBFA, 't'}, {0xCDDA, 'w'}, {0xCEF4, 'x'}, {0xD1B9, 'y'}, {0xD4D1, 'z'},
};
constexpr quint16 Level1Last = 0xD7F9; // D7FA..D7FE are unassigned

} // namespace

char pinyinInitialOf(quint16 code)
{
    if (code >= Level1[0].from && code <= Level1Last) {
        char letter = Level1[0].letter;
        for (const Level1Range &r : Level1) {
            if (code < r.from)
                break;
            letter = r.letter;
        }
        return letter;
    }
    const int hi = code >> 8;
    const int lo = code & 0xFF;
    if (code < PinyinTable::Level2First || code > PinyinTable::Level2Last || lo < 0xA1 || lo > 0xFE)
        return 0;
    const int index = (hi - (PinyinTable::Level2First >> 8)) * PinyinTable::CellsPerRow + (lo - 0xA1);
    const char letter = PinyinTable::level2Initials[index];
    return letter == '-' ? 0 : letter;
}

QString GetPinyinInitial(const QByteArray &pair)
{
    if (pair.size() != 2)
        return QString();
    const quint16 code = quint16((quint8(pair.at(0)) << 8) | quint8(pair.at(1)));
    const char letter = pinyinInitialOf(code);
    return letter ? QString(QLatin1Char(letter)) : QString();
}

QByteArray GetPinyinCodeBytes(const QByteArray &gbk)
{
    QByteArray out;
    out.reserve(gbk.size());
    int pending = -1; // first byte of a pair, or none
    for (const char c : gbk) {
        const quint8 b = quint8(c);
        if (b == 0x20)
            continue;
        if (b <= 0xA0) {
            out.append(c);
            pending = -1;
        } else if (pending < 0) {
            pending = b;
        } else {
            const char letter = pinyinInitialOf(quint16((pending << 8) | b));
            if (letter)
                out.append(letter);
            pending = -1;
        }
    }
    return out;
}

QString GetPinyinCode(const QString &name)
{
    return Gbk::decode(GetPinyinCodeBytes(Gbk::encode(name)));
}
