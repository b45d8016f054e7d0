/*
 * Gathers small routines the program shares: rounding to whole numbers and cents for an amount
 * due, a check for signed digit strings, a streamed Base64 encoder and decoder over QIODevice, and
 * the date and time display formats kept in one function-local static. The text wrappers encode to
 * GBK bytes, feed them through in-memory buffers and decode back to text. The decoder carries
 * unfinished groups from one read to the next, so a group split across reads still decodes.
 */
#include "common/sharedroutines.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "common/gbktext.h"

#include <QBuffer>
#include <QIODevice>
#include <cmath>

qint64 RoundHalfUp(double x)
{
    // Out of range for the result: nothing sensible to give, so no undefined cast.
    if (!(std::fabs(x) < 9.2e18))
        return 0;
    const double whole = std::trunc(x);
    const double fraction = x - whole;
    // The fraction has the sign of x, so only a positive value can gain 1: 2.5 gives whole 2 and
    // fraction 0.5, so 3.
    return qint64(whole) + (fraction >= 0.5 ? 1 : 0);
}

qint64 AmountDueCents(double total, double discountPercent)
{
    return Cents::percentOfAmount(total, discountPercent);
}

double AmountDue(double total, double discountPercent)
{
    return Cents::toAmount(AmountDueCents(total, discountPercent));
}

bool IsSignedDigits(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            continue;
        // Only the first character may be a sign: "+5" and "-" pass, "5-" fails.
        if (i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-')))
            continue;
        return false;
    }
    return true;
}

// --- Base64 -----------------------------------------------------------------

namespace {

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char *const InvalidCharacter = "Invalid Base64 Character";

// The 6-bit value of a Base64 character, or -1.
int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

void encodeChunk(const QByteArray &in, QByteArray &out)
{
    int i = 0;
    // The loop takes whole triplets only; with 4 bytes it runs once and rest is 1, giving six
    // characters then "==".
    for (; i + 2 < in.size(); i += 3) {
        const quint32 v = (quint8(in[i]) << 16) | (quint8(in[i + 1]) << 8) | quint8(in[i + 2]);
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += Alphabet[v & 63];
    }
    const int rest = in.size() - i;
    if (rest == 1) {
        const quint32 v = quint8(in[i]) << 16;
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const quint32 v = (quint8(in[i]) << 16) | (quint8(in[i + 1]) << 8);
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += '=';
    }
}

// One group of four characters; every character is checked before any byte
// is written.
void decodeGroup(const char *g, QByteArray &out)
{
    int v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = sextet(g[k]);
    if (v[0] < 0 || v[1] < 0)
        throw Base64Error();
    int bytes = 3;
    // A third "=" needs a fourth, so "AB=C" throws; "AB==" yields one byte.
    if (g[2] == '=') {
        if (g[3] != '=')
            throw Base64Error();
        bytes = 1;
    } else if (v[2] < 0) {
        throw Base64Error();
    } else if (g[3] == '=') {
        bytes = 2;
    } else if (v[3] < 0) {
        throw Base64Error();
    }
    // Padded positions count as 0, and only the bytes the group stands for are appended, e.g.
    // "TQ==" gives the single byte 'M'.
    const quint32 n = (quint32(v[0]) << 18) | (quint32(v[1]) << 12)
                      | (quint32(bytes > 1 ? v[2] : 0) << 6) | quint32(bytes > 2 ? v[3] : 0);
    out += char((n >> 16) & 0xFF);
    if (bytes > 1)
        out += char((n >> 8) & 0xFF);
    if (bytes > 2)
        out += char(n & 0xFF);
}

} // namespace

Base64Error::Base64Error() : std::runtime_error(InvalidCharacter) {}

QString Base64Error::message() const { return QString::fromLatin1(InvalidCharacter); }

void EncodeBase64Stream(QIODevice &source, QIODevice &destination)
{
    // 45 bytes are 60 characters with no padding, so chunks join into one line.
    while (true) {
        const QByteArray chunk = source.read(45);
        if (chunk.isEmpty())
            break;
        QByteArray out;
        encodeChunk(chunk, out);
        destination.write(out);
    }
}

void DecodeBase64Stream(QIODevice &source, QIODevice &destination)
{
    QByteArray carry; // characters of an unfinished group
    while (true) {
        // Reads are independent of group boundaries: the carry keeps any characters of a group the
        // read cut off.
        const QByteArray chunk = source.read(88);
        if (chunk.isEmpty())
            break;
        carry += chunk;
        QByteArray out;
        // With 90 characters carried, 88 are decoded and the last 2 wait for the next read.
        const int whole = carry.size() - carry.size() % 4;
        for (int i = 0; i < whole; i += 4)
            decodeGroup(carry.constData() + i, out);
        destination.write(out);
        carry.remove(0, whole);
    }
    // A short final group throws after the earlier groups' bytes have already been written to the
    // destination.
    if (!carry.isEmpty())
        throw Base64Error();
}

QString EncodeBase64(const QString &text)
{
    QByteArray bytes = Gbk::encode(text);
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    QByteArray encoded;
    QBuffer destination(&encoded);
    destination.open(QIODevice::WriteOnly);
    // The in-memory buffers let the text forms share the stream code; the GBK bytes are encoded as
    // they are, with no line breaks.
    EncodeBase64Stream(source, destination);
    return QString::fromLatin1(encoded);
}

QString DecodeBase64(const QString &base64)
{
    // Characters beyond Latin-1 cannot be Base64; keep them invalid rather than
    // letting the Latin-1 conversion turn them into "?".
    for (const QChar c : base64)
        if (c.unicode() > 0x7F)
            throw Base64Error();
    QByteArray text = base64.toLatin1();
    QBuffer source(&text);
    source.open(QIODevice::ReadOnly);
    QByteArray decoded;
    QBuffer destination(&decoded);
    destination.open(QIODevice::WriteOnly);
    DecodeBase64Stream(source, destination);
    return Gbk::decode(decoded);
}

// --- Date and time formats ----------------------------------------------------

namespace {
LocaleFormats programFormats()
{
    return {QString::fromLatin1(DisplayFormat::ShortDate), QString::fromLatin1(DisplayFormat::LongTime)};
}
LocaleFormats &formatsInForce()
{
    // Built on first use, so the program's formats are in force even before SetLocaleFormats is
    // called.
    static LocaleFormats formats = programFormats();
    return formats;
}
} // namespace

LocaleFormats SetLocaleFormats()
{
    // Replaces whatever is held with the program's formats again; CurrentLocaleFormats then
    // returns this copy.
    formatsInForce() = programFormats();
    return formatsInForce();
}

LocaleFormats CurrentLocaleFormats() { return formatsInForce(); }
