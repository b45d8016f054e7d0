#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// Dates as the database keeps them: TEXT in exactly "yyyy-MM-dd HH:mm:ss"
// (a date alone at 00:00:00). Every date bound to a statement goes through
// here, never as a QDate/QDateTime (Qt would write "2024-01-02T03:04:05.000").
namespace DateText {
extern const char *const StoredFormat;  // "yyyy-MM-dd HH:mm:ss"
QString stored(const QDateTime &moment);
QString stored(const QDate &day);        // the day at 00:00:00
QString dayStart(const QDate &day);      // "yyyy-MM-dd 00:00:00"
QString dayEnd(const QDate &day);        // "yyyy-MM-dd 23:59:59"
QString month(const QDate &day);         // "yyyy-MM", the statistics month
QString now();                           // stored(QDateTime::currentDateTime())
// Reads the stored form, a date alone, or Qt's ISO form; invalid on anything else.
QDateTime parse(const QString &text);
}

// The program's own display formats (the system locale is never changed):
// short date "yyyy-MM-dd", time "H:mm:ss".
namespace DisplayFormat {
extern const char *const ShortDate;  // "yyyy-MM-dd"
extern const char *const LongTime;   // "H:mm:ss"
// Turns a format in the "yyyy-mm-dd hh:nn:ss" style (m after h or before s
// is minutes, n is minutes, h is always the 24-hour clock) into a Qt
// date-time format; other characters are copied.
QString qtDateTimeFormat(const QString &format);
QString dateTime(const QDateTime &moment, const QString &format);
// Numbers in formats such as "0.00", "0.00%", "#,##0.00", "0": the digits
// after the point give the decimals (rounded half away from zero), "," groups
// thousands, "%" is only appended (rates are stored already multiplied by
// 100). An empty format gives the shortest text of the value.
QString number(double value, const QString &format);
}
