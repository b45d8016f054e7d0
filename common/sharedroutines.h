#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <stdexcept>

class QIODevice;

// Rounds to a whole number: the integer part (truncated toward zero) plus 1
// when the fraction is 0.5 or more. A negative value has a negative fraction
// and is only truncated: -2.5 and -2.7 both give -2.
// Do not use it on a product of doubles that should land on a half (25 % of
// 1.14 is 28.499999... in binary and gives 28): amounts due to the cent are
// computed with AmountDueCents below.
qint64 RoundHalfUp(double x);

// The amount due of a sale: total * discountPercent / 100 rounded to whole
// cents, half away from zero, computed in exact integers so that 25 % of 1.14
// gives 0.29 (the total is taken as stored, to six decimals, not rounded to
// cents first).
qint64 AmountDueCents(double total, double discountPercent);
double AmountDue(double total, double discountPercent); // the same as money

// True when every character is an ASCII digit, except that the first may be
// "+" or "-". The empty text, "+" and "-" give true, and so does a digit
// string too long for any integer type: a caller that converts must still
// check the conversion.
bool IsSignedDigits(const QString &text);

// Thrown by DecodeBase64 / DecodeBase64Stream on input that is not Base64.
class Base64Error : public std::runtime_error
{
public:
    Base64Error();
    QString message() const; // "Invalid Base64 Character"
};

// Standard Base64 (RFC 4648, "+" "/" and "=" padding) in one unbroken line.
// The streams are read from their current position to the end; the encoder
// reads 45 bytes at a time and writes 60 characters for each.
void EncodeBase64Stream(QIODevice &source, QIODevice &destination);
// Reads groups of four characters. A group whose third character is "="
// gives one byte, whose fourth is "=" two, any other three; decoding goes on
// with the next group. Throws Base64Error on any character outside the
// alphabet (white space and line breaks included), on "=" anywhere but the
// end of a group, and on a trailing group of fewer than four characters.
void DecodeBase64Stream(QIODevice &source, QIODevice &destination);

// Base64 of the GBK bytes of a text, and back (GBK bytes decoded to text).
QString EncodeBase64(const QString &text);
QString DecodeBase64(const QString &base64);

// The program's own date and time display formats. They are the program's,
// never the system's: nothing here touches the system locale or the
// environment.
struct LocaleFormats
{
    QString shortDate; // "yyyy-MM-dd"
    QString longTime;  // "H:mm:ss"
};
// Puts the program's formats in force (DisplayFormat::ShortDate and
// DisplayFormat::LongTime) and returns them. Called at start and when the exit
// dialog closes.
LocaleFormats SetLocaleFormats();
// The formats in force.
LocaleFormats CurrentLocaleFormats();
