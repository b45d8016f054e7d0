#pragma once
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Texts that reach amount and quantity boxes in a shop (a barcode scanned
// into the wrong box, a value pasted from elsewhere, a slip of the fingers):
// none of them may be read as a number. Type each as one key event (typeText),
// as a scanner or an input method delivers it, so the box's validator sees the
// whole text at once.
inline QStringList hostileNumberTexts()
{
    return {QStringLiteral("NaN"),
            QStringLiteral("nan"),
            QStringLiteral("inf"),
            QStringLiteral("-inf"),
            QStringLiteral("1e308"),
            QStringLiteral("-1e308"),
            QStringLiteral("69012345678901234567"), // a 20-digit scan
            QString(400, QLatin1Char('9')),
            QStringLiteral("abc"),
            QStringLiteral("12a"),
            QStringLiteral("1,000"),
            QStringLiteral("5\U0001F600")};
}

// Texts that no number box may store, whatever its kind: not finite, far
// beyond any bound, or no number at all.
inline QStringList unstorableNumberTexts()
{
    return {QStringLiteral("inf"),
            QStringLiteral("nan"),
            QStringLiteral("1e308"),
            QStringLiteral("1") + QString(308, QLatin1Char('0')),
            QString(22, QLatin1Char('9')),
            QString(400, QLatin1Char('9')),
            QStringLiteral("."),
            QStringLiteral("-"),
            QStringLiteral("\U0001F600")};
}

// Of the texts above, those that are a number too large for any box (a long
// digit string, "1e308"): refused as too large ("…必须小于…"), every other
// one as no number ("…必须是数字").
inline bool tooLargeNumberText(const QString &text)
{
    static const QRegularExpression huge(QStringLiteral("^-?([0-9]{20,}|[0-9]+[eE][0-9]+)$"));
    return huge.match(text).hasMatch();
}

// Full-width digits, as a Chinese input method types them: read as digits.
inline QString fullWidthDigits(const QString &ascii)
{
    QString out = ascii;
    for (QChar &c : out) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(0xFF10 + (c.unicode() - '0'));
        else if (c == QLatin1Char('.'))
            c = QChar(0xFF0E);
    }
    return out;
}
