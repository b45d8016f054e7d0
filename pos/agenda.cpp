/*
 * Reads and writes the reminder rows of t_rc through Sql::exec, and read() turns each selected row
 * into a Reminder. Times are stored as DateText text cut to the whole second, so dueAt can find a
 * clock second by plain equality and save never stores a fraction. rollDaily reads the daily rows
 * whose time has passed and rewrites each one with nextOccurrence, all inside one Sql::Transaction
 * that is committed after the last update.
 */
#include "pos/agenda.h"

#include "common/datetext.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>
#include <QVariant>

namespace Agenda {

namespace {

// Subtracts the milliseconds, so 10:15:30.750 becomes 10:15:30.000; a time already on the second
// is returned as it is.
QDateTime wholeSecond(const QDateTime &t)
{
    return t.addMSecs(-t.time().msec());
}

// Expects the columns in the order ID, txtime, bz, mr; any nonzero mr counts as daily. Consumes
// the query with next(), giving an empty vector when no row matched.
QVector<Reminder> read(QSqlQuery q)
{
    QVector<Reminder> out;
    while (q.next()) {
        Reminder r;
        r.id = q.value(0).toLongLong();
        r.txtime = DateText::parse(q.value(1).toString());
        r.bz = q.value(2).toString();
        r.daily = q.value(3).toInt() != 0;
        out << r;
    }
    return out;
}

} // namespace

QVector<Reminder> between(const QSqlDatabase &db, const QDateTime &from, const QDateTime &to)
{
    // The ID in the ordering keeps reminders of the same second in a fixed order.
    return read(Sql::exec(db, QStringLiteral("select ID, txtime, bz, mr from t_rc where txtime between :a and :b "
                                             "order by txtime, ID"),
                          {{QStringLiteral("a"), DateText::stored(from)}, {QStringLiteral("b"), DateText::stored(to)}}));
}

QVector<Reminder> dueAt(const QSqlDatabase &db, const QDateTime &clock)
{
    // The clock is cut to the whole second first, so 10:15:30.420 finds a row stored as 10:15:30.
    return read(Sql::exec(db, QStringLiteral("select ID, txtime, bz, mr from t_rc where txtime=:a order by ID"),
                          {{QStringLiteral("a"), DateText::stored(wholeSecond(clock))}}));
}

qint64 save(const QSqlDatabase &db, const Reminder &r)
{
    const QVariantMap values{{QStringLiteral("t"), DateText::stored(wholeSecond(r.txtime))},
                             {QStringLiteral("b"), r.bz},
                             {QStringLiteral("m"), r.daily ? 1 : 0}};
    // An id of 0 means a new row, and the database's generated id is returned; any other id is
    // updated in place and returned as given.
    if (r.id == 0) {
        QSqlQuery q = Sql::exec(db, QStringLiteral("insert into t_rc (txtime, bz, mr) values (:t, :b, :m)"), values);
        return q.lastInsertId().toLongLong();
    }
    QVariantMap withId = values;
    withId.insert(QStringLiteral("id"), r.id);
    Sql::exec(db, QStringLiteral("update t_rc set txtime=:t, bz=:b, mr=:m where ID=:id"), withId);
    return r.id;
}

void remove(const QSqlDatabase &db, qint64 id)
{
    Sql::exec(db, QStringLiteral("delete from t_rc where ID=:id"), {{QStringLiteral("id"), id}});
}

QDateTime nextOccurrence(const QDateTime &txtime, const QDateTime &now)
{
    QDateTime next(now.date(), txtime.time());
    // Equal counts as passed: with a time of 08:00, now at 07:30 gives today at 08:00, while now
    // at 08:00 or later gives tomorrow at 08:00.
    if (next <= now)
        next = QDateTime(now.date().addDays(1), txtime.time());
    return next;
}

int rollDaily(const QSqlDatabase &db, const QDateTime &now)
{
    Sql::Transaction transaction(db);
    // Strictly before now, so a reminder due in the current second stays where it is and dueAt can
    // still raise it.
    const QVector<Reminder> passed =
        read(Sql::exec(db, QStringLiteral("select ID, txtime, bz, mr from t_rc where txtime<:a and mr=1"),
                       {{QStringLiteral("a"), DateText::stored(wholeSecond(now))}}));
    for (const Reminder &r : passed)
        Sql::exec(db, QStringLiteral("update t_rc set txtime=:t where ID=:id"),
                  {{QStringLiteral("t"), DateText::stored(nextOccurrence(r.txtime, now))}, {QStringLiteral("id"), r.id}});
    transaction.commit();
    // The count of rows read, which is also the count updated.
    return passed.size();
}

} // namespace Agenda
