/*
 * Holds the attendance rules and storage with no window involved. A fixed record per clock gives
 * its column, config key, default time and texts, and shift times are read from and written to one
 * IniFile section. Late and early are judged on times truncated to the second. record creates the
 * day's t_ygkq row on the first clock, fills each clock column only once and adds to the late or
 * early counts, all in one transaction. approve checks the approver, the hours and the staff code
 * in that order before inserting into t_jbkq or t_qjkq. deleteRecord reads the row to build the
 * log text, then writes the log line and deletes the row in one transaction.
 */
#include "masterdata/attendance.h"

#include "app/formkit.h"
#include "common/datetext.h"
#include "common/numbers.h"
#include "common/passwords.h"
#include "platform/inifile.h"
#include "platform/sqlexec.h"

namespace Attendance {

namespace {

// Every shift time is kept under this one section, with the keys taken from clockInfo.
const char *const Section = "USERKQ";

QTime toSecond(const QTime &t)
{
    // Drops the milliseconds, so 08:00:00.500 compares equal to 08:00:00 and is not late.
    return QTime(t.hour(), t.minute(), t.second());
}

} // namespace

ClockInfo clockInfo(Clock clock)
{
    // Morning and middle shifts share the defaults 08:00 to 14:00, and the evening shift runs
    // 14:00 to 22:00.
    switch (clock) {
    case Clock::MorningIn:
        return {QStringLiteral("swsb"), QStringLiteral("SWSB"), QTime(8, 0), true, QStringLiteral("早班上班"),
                QStringLiteral("确认进行早班上班登记吗？"), QStringLiteral("早班考勤已经登记")};
    case Clock::MorningOut:
        return {QStringLiteral("swxb"), QStringLiteral("SWXB"), QTime(14, 0), false, QStringLiteral("早班下班"),
                QStringLiteral("确认进行早班下班登记吗？"), QStringLiteral("早班下班考勤已经登记")};
    case Clock::MiddleIn:
        return {QStringLiteral("zwsb"), QStringLiteral("ZWSB"), QTime(8, 0), true, QStringLiteral("中班上班"),
                QStringLiteral("确认进行中班上班登记吗？"), QStringLiteral("中班考勤已经登记")};
    case Clock::MiddleOut:
        return {QStringLiteral("zwxb"), QStringLiteral("ZWXB"), QTime(14, 0), false, QStringLiteral("中班下班"),
                QStringLiteral("确认进行中班下班登记吗？"), QStringLiteral("中班下班考勤已经登记")};
    case Clock::EveningIn:
        return {QStringLiteral("xwsb"), QStringLiteral("XWSB"), QTime(14, 0), true, QStringLiteral("晚班上班"),
                QStringLiteral("确认进行晚班上班登记吗？"), QStringLiteral("晚班上班考勤已经登记")};
    case Clock::EveningOut:
        // EveningOut breaks out of the switch, so the return after it covers this clock and any
        // value outside the enum.
        break;
    }
    return {QStringLiteral("xwxb"), QStringLiteral("XWXB"), QTime(22, 0), false, QStringLiteral("晚班下班"),
            QStringLiteral("确认进行晚班下班登记吗？"), QStringLiteral("晚班下班考勤已经登记")};
}

QTime shiftTime(const IniFile &ini, Clock clock)
{
    const ClockInfo info = clockInfo(clock);
    // With no config file, the default is returned without reading anything.
    if (!ini.fileExists())
        return info.defaultTime;
    const QString text = ini.readString(QLatin1String(Section), info.configKey).trimmed();
    // Tries H:mm:ss first, then H:mm. "9:30" fails the first format and gives 09:30:00; text that
    // fits neither, such as "9.30", falls back to the default.
    QTime t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("H:mm"));
    return t.isValid() ? t : info.defaultTime;
}

bool storeShiftTime(IniFile &ini, Clock clock, const QTime &time)
{
    // Always writes the seconds, so shiftTime's first format reads the value back.
    return ini.writeString(QLatin1String(Section), clockInfo(clock).configKey, time.toString(QStringLiteral("HH:mm:ss")));
}

bool isLate(const QTime &clockTime, const QTime &shiftStart)
{
    return toSecond(clockTime) > toSecond(shiftStart);
}

bool isEarly(const QTime &clockTime, const QTime &shiftEnd)
{
    return toSecond(clockTime) < toSecond(shiftEnd);
}

bool checkPassword(const QSqlDatabase &db, const QString &code, const QString &password, QString *name)
{
    QStringList fields;
    QVector<QVector<QVariant>> rows;
    // Every user with the trimmed code is tried, lowest userid first, and the first whose stored
    // hash verifies supplies the name.
    Sql::select(db, QStringLiteral("select name, pass from t_user_info where userbh=:a order by userid"),
                {{QStringLiteral("a"), code.trimmed()}}, &fields, &rows);
    const QString typed = password.trimmed();
    for (const QVector<QVariant> &row : qAsConst(rows)) {
        if (Passwords::verify(row.at(1).toString(), typed)) {
            *name = row.at(0).toString();
            return true;
        }
    }
    return false;
}

bool staffName(const QSqlDatabase &db, const QString &code, QString *name)
{
    // The rows are ordered by userid, so when a code repeats, the row with the lowest key comes
    // first.
    const QVariant found = Sql::scalar(db, QStringLiteral("select name from t_user_info where userbh=:a order by userid"),
                                       {{QStringLiteral("a"), code.trimmed()}});
    if (!found.isValid())
        return false;
    *name = found.toString();
    return true;
}

ClockResult record(const QSqlDatabase &db, const QString &code, const QString &name, Clock clock,
                   const QDateTime &now, const QTime &shift)
{
    const ClockInfo info = clockInfo(clock);
    ClockResult result;
    // The time is truncated once, so the stored text and the late and early tests use the same
    // value.
    const QTime at = toSecond(now.time());
    // Only a clock-in can be late and only a clock-out early. With a shift time of 08:00:00, a
    // clock-in at 08:00:01 is late and one at 08:00:00 is not.
    result.late = info.clockIn && isLate(at, shift);
    result.early = !info.clockIn && isEarly(at, shift);
    const QString time = at.toString(QStringLiteral("HH:mm:ss"));
    // The row is keyed by the calendar date of now, so a clock after midnight goes to the next
    // day's row.
    const QVariantMap day{{QStringLiteral("a"), code.trimmed()}, {QStringLiteral("b"), DateText::stored(now.date())}};

    Sql::Transaction tx(db);
    QStringList fields;
    QVector<QVector<QVariant>> rows;
    Sql::select(db, QStringLiteral("select ID, %1 from t_ygkq where userbh=:a and gzrq=:b order by ID").arg(info.column),
                day, &fields, &rows);
    // First clock of the day: the row is inserted with cd and zt set to 1 or to SQL NULL, never 0.
    if (rows.isEmpty()) {
        Sql::exec(db,
                  QStringLiteral("insert into t_ygkq (userbh, name, gzrq, %1, cd, zt) values (:a, :n, :b, :t, :cd, :zt)")
                      .arg(info.column),
                  {{QStringLiteral("a"), code.trimmed()},
                   {QStringLiteral("n"), name},
                   {QStringLiteral("b"), DateText::stored(now.date())},
                   {QStringLiteral("t"), time},
                   {QStringLiteral("cd"), result.late ? QVariant(1) : QVariant(QVariant::Int)},
                   {QStringLiteral("zt"), result.early ? QVariant(1) : QVariant(QVariant::Int)}});
    } else {
        // A non-blank column means this clock was made already. The early return skips commit and
        // leaves recorded false.
        if (!rows.first().at(1).toString().trimmed().isEmpty())
            return result;  // filled already: nothing is written
        QString sql = QStringLiteral("update t_ygkq set %1=:t").arg(info.column);
        // coalesce starts a NULL count from 0, so a NULL cd plus a late clock-in gives 1.
        if (result.late)
            sql += QStringLiteral(", cd=coalesce(cd,0)+1");
        if (result.early)
            sql += QStringLiteral(", zt=coalesce(zt,0)+1");
        sql += QStringLiteral(" where ID=:id");
        // When several rows exist for the same code and day, the update goes to the one with the
        // lowest ID.
        Sql::exec(db, sql, {{QStringLiteral("t"), time}, {QStringLiteral("id"), rows.first().at(0)}});
    }
    tx.commit();
    // recorded is set only after commit, so a thrown SqlError never reaches the caller as a
    // recorded result.
    result.recorded = true;
    return result;
}

ApprovalResult approve(const QSqlDatabase &db, Approval kind, const QString &code, const QDate &day,
                       const QString &hours, const QString &reason, const QString &approver)
{
    // The checks run in the order approver, hours, staff code, so focus goes to the first box that
    // fails. Only the staff code check touches the database.
    ApprovalResult r;
    if (approver.trimmed().isEmpty()) {
        r.message = QStringLiteral("请输入批准人");
        r.focus = ApprovalResult::Field::Approver;
        return r;
    }
    // Hours may be negative (a correction); empty or 0 asks for hours, and
    // a text that is no plain number in range is refused by its box's name.
    const NumberRule rule = NumberRule::quantity(NumberRule::AnySign);
    const TypedNumber typed = TypedNumber::read(hours, rule.decimals, rule.limit);
    if (typed.status == TypedNumber::Empty || (typed.ok() && typed.value == 0)) {
        r.message = kind == Approval::Overtime ? QStringLiteral("请输入加班时间") : QStringLiteral("请输入请假时间");
        r.focus = ApprovalResult::Field::Hours;
        return r;
    }
    if (!typed.ok()) {
        r.message = numberRefusal(hours, kind == Approval::Overtime ? QStringLiteral("加班时间") : QStringLiteral("请假时间"),
                                  rule);
        r.focus = ApprovalResult::Field::Hours;
        return r;
    }
    const double value = typed.value;
    QString name;
    // The stored name comes from the looked-up employee, not from the form.
    if (!staffName(db, code, &name)) {
        r.message = QStringLiteral("请输入有效员工编号");
        r.focus = ApprovalResult::Field::Code;
        return r;
    }
    const bool overtime = kind == Approval::Overtime;
    // Table and column names are picked from fixed literals by kind, and all values go in as bound
    // parameters.
    Sql::exec(db,
              QStringLiteral("insert into %1 (userbh, name, gzrq, %2, %3, pzr) values (:a, :n, :d, :h, :y, :p)")
                  .arg(overtime ? QStringLiteral("t_jbkq") : QStringLiteral("t_qjkq"),
                       overtime ? QStringLiteral("jbsj") : QStringLiteral("qjsj"),
                       overtime ? QStringLiteral("jbyy") : QStringLiteral("qjyy")),
              {{QStringLiteral("a"), code.trimmed()},
               {QStringLiteral("n"), name},
               {QStringLiteral("d"), DateText::stored(day)},
               {QStringLiteral("h"), value},
               {QStringLiteral("y"), reason.trimmed()},
               {QStringLiteral("p"), approver.trimmed()}});
    r.written = true;
    return r;
}

QString tableOf(List list)
{
    switch (list) {
    case List::Attendance: return QStringLiteral("t_ygkq");
    case List::Overtime: return QStringLiteral("t_jbkq");
    // Leave, and any value outside the enum, falls through to t_qjkq.
    case List::Leave: break;
    }
    return QStringLiteral("t_qjkq");
}

QString listStatement(List list, bool withCode)
{
    // :a and :b are the first and last day. The caller binds :c only when withCode is true.
    QString sql = QStringLiteral("select * from %1 where gzrq between :a and :b").arg(tableOf(list));
    if (withCode)
        sql += QStringLiteral(" and userbh=:c");
    return sql;
}

QString deletionLogText(List list, const QString &name, const QDate &day, int late, int early)
{
    // The date, formatted yyyy-MM-dd, follows the name directly. Only the attendance text adds the
    // late and early counts.
    const QString text = QStringLiteral("删除员工") + name + day.toString(QStringLiteral("yyyy-MM-dd"));
    switch (list) {
    case List::Attendance:
        return text + QStringLiteral("的考勤记录(迟到:") + QString::number(late) + QStringLiteral("次,早退:")
            + QString::number(early) + QStringLiteral(")");
    case List::Overtime: return text + QStringLiteral("的加班记录");
    case List::Leave: break;
    }
    return text + QStringLiteral("的请假记录");
}

void deleteRecord(const QSqlDatabase &db, List list, qint64 id, int operatorId, const QDateTime &now)
{
    const QString table = tableOf(list);
    Sql::Transaction tx(db);
    QStringList fields;
    QVector<QVector<QVariant>> rows;
    // The overtime and leave tables have no cd or zt, so 0, 0 keeps the same four-column shape for
    // the reads below.
    const QString select = list == List::Attendance
        ? QStringLiteral("select name, gzrq, cd, zt from t_ygkq where ID=:id")
        : QStringLiteral("select name, gzrq, 0, 0 from %1 where ID=:id").arg(table);
    Sql::select(db, select, {{QStringLiteral("id"), id}}, &fields, &rows);
    // If the row is already gone, a SqlError carrying the select is thrown before anything is
    // written.
    if (rows.isEmpty())
        throw SqlError(QStringLiteral("该记录已被删除"), select);
    const QVector<QVariant> &r = rows.first();
    const QString text = deletionLogText(list, r.at(0).toString(), DateText::parse(r.at(1).toString()).date(),
                                         r.at(2).toInt(), r.at(3).toInt());
    // The log line is written before the delete, both inside the transaction, and commit comes
    // only after both succeed.
    Sql::exec(db, QStringLiteral("insert into t_log (czrq, userid, czzy) values (:t, :u, :z)"),
              {{QStringLiteral("t"), DateText::stored(now)},
               {QStringLiteral("u"), operatorId},
               {QStringLiteral("z"), text}});
    Sql::exec(db, QStringLiteral("delete from %1 where ID=:id").arg(table), {{QStringLiteral("id"), id}});
    tx.commit();
}

} // namespace Attendance
