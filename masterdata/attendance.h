#pragma once
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

class IniFile;

// Employee attendance without any window: the six clocks of the three
// shifts with the late and early counts, the shift times of this workstation
// (config.ini [USERKQ]), approved overtime and leave, and the deletion of a
// record with its line in the operation log.
namespace Attendance {

enum class Clock { MorningIn, MorningOut, MiddleIn, MiddleOut, EveningIn, EveningOut };

struct ClockInfo
{
    QString column;     // t_ygkq column that takes the time: swsb ...
    QString configKey;  // [USERKQ] key of the shift time: SWSB ...
    QTime defaultTime;  // when the key is absent, empty or not a time
    bool clockIn;       // a clock-in counts late, a clock-out early
    QString caption;    // the button's caption: "早班上班" ...
    QString question;   // asked before the clock
    QString already;    // told when the column is filled already
};
ClockInfo clockInfo(Clock clock);

// The shift time that a clock is tested against: the [USERKQ] key as
// "hh:mm:ss"; its default when config.ini, the key or its value is missing
// or not a time.
QTime shiftTime(const IniFile &ini, Clock clock);
// Writes the time as "hh:mm:ss" into the key (config.ini is created when missing).
bool storeShiftTime(IniFile &ini, Clock clock, const QTime &time);

// Compared as times of day to the second: a clock-in later than the shift
// start is late, a clock-out earlier than the shift end is early; exactly on
// time is neither.
bool isLate(const QTime &clockTime, const QTime &shiftStart);
bool isEarly(const QTime &clockTime, const QTime &shiftEnd);

// The employee with this staff code (trimmed, without regard to case) and
// password, checked against the stored hash as the log-in does. The name is
// set when true. Throws SqlError.
bool checkPassword(const QSqlDatabase &db, const QString &code, const QString &password, QString *name);
// The name of the employee with this staff code; false when there is none.
bool staffName(const QSqlDatabase &db, const QString &code, QString *name);

struct ClockResult
{
    bool recorded = false;  // false: the column was filled already, nothing written
    bool late = false;
    bool early = false;
};

// One clock of the employee at `now`: the row of the code and the calendar
// day of `now` is created at the first clock of the day; the clock's column
// takes the time "hh:mm:ss" unless it holds one already; a late clock-in
// adds 1 to cd, an early clock-out 1 to zt. One transaction. Throws SqlError.
ClockResult record(const QSqlDatabase &db, const QString &code, const QString &name, Clock clock,
                   const QDateTime &now, const QTime &shift);

// Approved overtime (t_jbkq) or leave (t_qjkq).
enum class Approval { Overtime, Leave };

struct ApprovalResult
{
    enum class Field { None, Approver, Hours, Code };
    bool written = false;
    QString message;  // the refusal
    Field focus = Field::None;
};

// Checks the approver (not empty), the hours (a number other than 0;
// negative hours are taken; empty or 0 asks for the overtime or the leave
// the tab approves) and the staff code (an employee), then appends the row.
// Texts are trimmed. Throws SqlError.
ApprovalResult approve(const QSqlDatabase &db, Approval kind, const QString &code, const QDate &day,
                       const QString &hours, const QString &reason, const QString &approver);

// The three lists.
enum class List { Attendance, Overtime, Leave };
QString tableOf(List list);  // t_ygkq, t_jbkq, t_qjkq
// "select * from <table> where gzrq between :a and :b", and "and userbh=:c"
// when a code is given.
QString listStatement(List list, bool withCode);

// What the operation log says when a record is deleted.
QString deletionLogText(List list, const QString &name, const QDate &day, int late = 0, int early = 0);
// Deletes the record with the key and writes the log line (czrq = now to the
// second, the operator's key, the text) in one transaction; nothing of either
// is kept when one fails. Throws SqlError.
void deleteRecord(const QSqlDatabase &db, List list, qint64 id, int operatorId, const QDateTime &now);

} // namespace Attendance
