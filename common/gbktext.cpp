/*
 * Converts text to and from GBK through one codec looked up once, and lays out text in GBK byte
 * columns for fixed-width output. cut builds the longest start of the text whose encoded width
 * fits the columns. padRight, padLeft and center each call cut, then fill the remaining columns
 * with spaces.
 */
#include "common/gbktext.h"

#include <QTextCodec>

namespace Gbk {

static QTextCodec *codec()
{
    static QTextCodec *c = QTextCodec::codecForName("GBK");
    return c;
}

QByteArray encode(const QString &text) { return codec()->fromUnicode(text); }

QByteArray deviceBytes(const QString &text)
{
    QString t = text;
    t.replace(QChar(0x20AC), QLatin1Char('?'));
    return encode(t);
}

QString decode(const QByteArray &bytes) { return codec()->toUnicode(bytes); }

int width(const QString &text) { return encode(text).size(); }

QString cut(const QString &text, int columns)
{
    if (columns <= 0)
        return QString();
    QString out;
    int used = 0;
    // Walk whole characters (surrogate pairs included) so none is split.
    for (int i = 0; i < text.size();) {
        // A high surrogate at the very end has no partner, so it is taken alone.
        const int len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        const int w = width(ch);
        // Stops at the first character that does not fit rather than skipping it. For "ab中" in 3
        // columns the result is "ab", because 中 takes 2.
        if (used + w > columns)
            break;
        out += ch;
        used += w;
        i += len;
    }
    return out;
}

QString padRight(const QString &text, int columns)
{
    const QString c = cut(text, columns);
    return c + QString(columns - width(c), QLatin1Char(' '));
}

QString padLeft(const QString &text, int columns)
{
    const QString c = cut(text, columns);
    return QString(columns - width(c), QLatin1Char(' ')) + c;
}

QString center(const QString &text, int columns)
{
    const QString c = cut(text, columns);
    const int spare = columns - width(c);
    const int left = spare / 2;
    // An odd spare column goes to the right: "中" in 5 columns leaves 3 spare, giving 1 space on
    // the left and 2 on the right.
    return QString(left, QLatin1Char(' ')) + c + QString(spare - left, QLatin1Char(' '));
}

} // namespace Gbk
