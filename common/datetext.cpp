/*
 * Converts dates between Qt types and the database's fixed text, and renders dates and numbers in
 * the program's display formats. The storing functions build text from the date's own fields.
 * parse tries the stored form, then an hour without a leading zero, then a date alone, then Qt's
 * ISO form with milliseconds. qtDateTimeFormat rewrites a "yyyy-mm-dd hh:nn:ss" style pattern into
 * Qt's, and dateTime caches that rewrite for each thread. number reads the decimals and grouping
 * from its pattern, rounds through RoundToDecimals, then inserts the separators.
 */
#include "common/datetext.h"

#include "common/numbers.h"

#include <QLocale>

namespace DateText {

const char *const StoredFormat = "yyyy-MM-dd HH:mm:ss";

QString stored(const QDateTime &moment) { return moment.toString(QLatin1String(StoredFormat)); }

QString stored(const QDate &day) { return dayStart(day); }

QString dayStart(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }

QString dayEnd(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"); }

QString month(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM")); }

QString now() { return stored(QDateTime::currentDateTime()); }

QDateTime parse(const QString &text)
{
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, QLatin1String(StoredFormat));
    if (dt.isValid())
        return dt;
    // Accepts a one-digit hour such as "2024-03-01 9:05:00", which the stored format refuses.
    dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd H:mm:ss"));
    if (dt.isValid())
        return dt;
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    // Last attempt: when the ISO form fails too, the result is an invalid QDateTime.
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

} // namespace DateText

namespace DisplayFormat {

const char *const ShortDate = "yyyy-MM-dd";
const char *const LongTime = "H:mm:ss";

QString qtDateTimeFormat(const QString &format)
{
    QString out;
    bool lastWasHour = false;
    // Letters are taken in runs, ignoring case: "yyyy-mm-dd hh:nn" splits into yyyy, -, mm, -, dd,
    // space, hh, :, nn, and each run is translated as a whole.
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        if (c == QLatin1Char('m')) {
            // Minutes right after an hour (or before seconds), months otherwise.
            bool beforeSeconds = false;
            // Only the next letter matters. In "mm:ss" it is s, so the run means minutes; in
            // "yyyy-mm-dd" it is d, so the run becomes the month "MM".
            for (int j = i + run; j < format.size(); ++j) {
                const QChar d = format.at(j).toLower();
                if (d.isLetter()) {
                    beforeSeconds = d == QLatin1Char('s');
                    break;
                }
            }
            out += (lastWasHour || beforeSeconds) ? QString(qMin(run, 2), QLatin1Char('m'))
                                                  : QString(run, QLatin1Char('M'));
            lastWasHour = false;
        } else if (c == QLatin1Char('n')) {
            out += QString(qMin(run, 2), QLatin1Char('m'));
            lastWasHour = false;
        } else if (c == QLatin1Char('h')) {
            out += QString(qMin(run, 2), QLatin1Char('H'));
            lastWasHour = true;
        } else if (c == QLatin1Char('y') || c == QLatin1Char('d') || c == QLatin1Char('s')) {
            out += QString(run, c == QLatin1Char('y') ? QLatin1Char('y') : c);
            lastWasHour = false;
        } else {
            // Punctuation and any other letter pass through unchanged, with their original case.
            out += format.mid(i, run);
        }
        i += run;
    }
    return out;
}

QString dateTime(const QDateTime &moment, const QString &format)
{
    // A grid shows a column's dates through one format: it is turned into
    // Qt's once, not for every cell.
    thread_local QString lastFormat;
    thread_local QString lastQtFormat = qtDateTimeFormat(QString());
    // Rebuilds the cached Qt format only when the caller's format differs from the previous call
    // on this thread.
    if (format != lastFormat) {
        lastQtFormat = qtDateTimeFormat(format);
        lastFormat = format;
    }
    return moment.toString(lastQtFormat);
}

QString number(double value, const QString &format)
{
    if (format.isEmpty())
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    const bool percent = format.contains(QLatin1Char('%'));
    const bool grouped = format.contains(QLatin1Char(','));
    const int dot = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    // Counts the run of '0' or '#' after the first point: "#,##0.00%" gives 2 decimals, and "0"
    // gives none.
    if (dot >= 0)
        for (int i = dot + 1; i < format.size() && (format.at(i) == '0' || format.at(i) == '#'); ++i)
            ++decimals;
    const double v = RoundToDecimals(value, decimals);
    QString text = QString::number(v, 'f', decimals);
    if (grouped) {
        // The sign is taken off first, so "-123" cannot gain a comma after its minus.
        const bool negative = text.startsWith(QLatin1Char('-'));
        if (negative)
            text.remove(0, 1);
        int intEnd = text.indexOf(QLatin1Char('.'));
        if (intEnd < 0)
            intEnd = text.size();
        // Inserts from the right, every three digits, stopping before position 0. For
        // "1234567.89", intEnd is 7, so commas go in at 4 and then 1: "1,234,567.89".
        for (int i = intEnd - 3; i > 0; i -= 3)
            text.insert(i, QLatin1Char(','));
        if (negative)
            text.prepend(QLatin1Char('-'));
    }
    // Only the sign is added; the value is not multiplied by 100.
    return percent ? text + QLatin1Char('%') : text;
}

} // namespace DisplayFormat
