/*
 * Turns a received amount and a change amount into an ordered list of sound-clip names, and maps a
 * clip name to its wav file under the program folder. Announcement reads the dialog's texts and
 * calls SpeakAmount for each amount. SpeakAmount writes the amount as text, rounded by
 * RoundAmountText when it has a fraction, and walks its characters: each nonzero digit gives a
 * digit clip and a place clip. No state is shared between calls.
 */
#include "pos/spokenamounts.h"

#include "platform/programfolder.h"

#include <cmath>

namespace SpokenAmounts {

namespace {

// Indexed by digit value; a '0' is handled before this lookup, so index 0 is never read.
const char *const DigitClips[] = {"", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};

// A whole float below 1e15 is written without a point; any other has one.
bool writtenWithPoint(float amount)
{
    return std::floor(amount) != amount || std::fabs(amount) >= 1e15f;
}

QString shortestText(double value) { return QString::number(value, 'g', 15); }

// A text read as a number the way the announcement reads the dialog's texts.
bool toAmount(const QString &text, float *amount)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    *amount = float(value);
    return ok;
}

} // namespace

QString RoundAmountText(int decimals, float amount)
{
    int m = 1;
    for (int i = 0; i < decimals; ++i)
        m *= 10;
    const float t = amount * float(m);
    // Adding 0.5 and truncating rounds half up for the non-negative amounts SpeakAmount passes:
    // with 2 decimals, 3.456 gives 345.6 + 0.5 = 346.1, which truncates to 346 and reads as 3.46.
    const float r = float(std::trunc(double(t) + 0.5));
    return shortestText(double(r) / m);
}

QStringList SpeakAmount(int decimals, float amount)
{
    QStringList clips;
    if (amount < 0) {
        clips << QStringLiteral("FU");
        amount = std::fabs(amount);
    }
    const QString q = writtenWithPoint(amount) ? RoundAmountText(decimals, amount) : shortestText(double(amount));
    const int length = q.size();
    const int point = q.indexOf(QLatin1Char('.')) + 1;  // counted from 1; 0 when there is none

    for (int i = 1; i <= length; ++i) {
        const QChar c = q.at(i - 1);
        const QChar next = i < length ? q.at(i) : QChar();
        if (i == 1 && c == QLatin1Char('0'))
            continue;  // the leading zero of an amount below 1

        if (c == QLatin1Char('.')) {
            clips << QStringLiteral("YUAN");
        } else if (c == QLatin1Char('0')) {
            if (next == QLatin1Char('0'))
                continue;  // a run of zeros says nothing, not even a unit
            if (i < length && next != QLatin1Char('.'))
                clips << QStringLiteral("LING");
        } else if (c.isDigit()) {
            clips << QLatin1String(DigitClips[c.digitValue()]);
        }

        if (c != QLatin1Char('0') && c != QLatin1Char('.')) {
            // Places count from the units digit as 1: in "12.5" (point 3) the 1 has place 2 and
            // takes SHI; in "100" (no point, length 3) the 1 has place 3 and takes BAI.
            const int place = point > 0 ? point - i : length - i + 1;
            const QChar afterNext = i + 1 < length ? q.at(i + 1) : QChar();
            switch (place) {
            case 2: clips << QStringLiteral("SHI"); break;
            case 3: clips << QStringLiteral("BAI"); break;
            case 4: clips << QStringLiteral("QIAN"); break;
            case 5: clips << QStringLiteral("WAN"); break;
            // WAN is said once: at place 6 it follows SHI only when the next digit is 0 (100000
            // gives ONE SHI WAN); otherwise the digit at place 5 says it.
            case 6:
                clips << QStringLiteral("SHI");
                if (next == QLatin1Char('0'))
                    clips << QStringLiteral("WAN");
                break;
            case 7:
                clips << QStringLiteral("BAI");
                if (next == QLatin1Char('0') && afterNext == QLatin1Char('0'))
                    clips << QStringLiteral("WAN");
                break;
            default: break;
            }
        }

        // The first digit after the point takes JIAO, the second FEN: 12.5 gives ONE SHI TWO YUAN
        // FIVE JIAO.
        if (point > 0 && i == point + 1)
            clips << QStringLiteral("JIAO");
        else if (point > 0 && i == point + 2)
            clips << QStringLiteral("FEN");
    }
    // A whole amount ends on YUAN ZHEN: 100 gives ONE BAI YUAN ZHEN, and 0 gives only YUAN ZHEN.
    if (point == 0)
        clips << QStringLiteral("YUAN") << QStringLiteral("ZHEN");
    return clips;
}

QString clipFile(const QString &name, bool female)
{
    // A clip without the female voice carries an M prefix: "ONE" becomes MONE.WAV.
    const QString file = (female ? name : QLatin1Char('M') + name).toUpper() + QStringLiteral(".wav");
    return ProgramFolder::filePath(QStringLiteral("sound/amounts/") + file);
}

QStringList Announcement(const QString &received, const QString &change, const QString &decimalsText)
{
    QStringList plan{QStringLiteral("SN"), QString()};
    bool ok = false;
    const int decimals = decimalsText.trimmed().toInt(&ok);
    float amount = 0;
    if (!ok || !toAmount(received, &amount))
        return {QStringLiteral("SN")};
    plan << SpeakAmount(decimals, amount) << QString() << QStringLiteral("ZN") << QString();
    if (!toAmount(change, &amount))
        return plan.mid(0, plan.size() - 1);
    plan << SpeakAmount(decimals, amount);
    return plan;
}

} // namespace SpokenAmounts
