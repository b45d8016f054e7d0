#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// The agenda of reminders in t_rc: a time, a text and the flag "每日提醒".
// Times are kept to the whole second, because the cashier screen's timer
// raises a reminder only in the second whose clock text equals its time.
struct Reminder
{
    qint64 id = 0;
    QDateTime txtime;
    QString bz;
    bool daily = false;
};

namespace Agenda {

// The reminders between two moments (both included), in time order.
QVector<Reminder> between(const QSqlDatabase &db, const QDateTime &from, const QDateTime &to);
// The reminders whose time is exactly that second.
QVector<Reminder> dueAt(const QSqlDatabase &db, const QDateTime &clock);

// Adds a reminder (id 0) or changes the one with r.id; fractions of a
// second are dropped. Returns the row's id. Throws SqlError.
qint64 save(const QSqlDatabase &db, const Reminder &r);
void remove(const QSqlDatabase &db, qint64 id);

// Where a daily reminder whose time has passed goes: its next occurrence
// after now at the same clock time (today when that time is still ahead,
// else tomorrow), so a daily reminder never skips a day.
QDateTime nextOccurrence(const QDateTime &txtime, const QDateTime &now);
// Moves every daily reminder whose time is before now to its next
// occurrence, in one transaction. Returns how many moved. Throws SqlError.
int rollDaily(const QSqlDatabase &db, const QDateTime &now = QDateTime::currentDateTime());

} // namespace Agenda
