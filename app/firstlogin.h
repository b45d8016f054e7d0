#pragma once
#include <QSqlDatabase>
#include <QString>

class QWidget;

// An operator added by the employee editor logs in first with the initial
// password that the administrator gave, and must replace it then: until he
// has, t_user_info.xgmm is 1 and the log-in does not complete.
namespace FirstLogin {

// True when the operator still has to change the initial password.
// Throws SqlError.
bool passwordChangeRequired(const QSqlDatabase &db, int userId);
// Clears the flag, once the password was changed. Throws SqlError.
void passwordChanged(const QSqlDatabase &db, int userId);

// At a log-in: when the operator (the session's, already started) must
// change the password, says so and opens the password change; true when the
// log-in may complete (nothing was required, or the password was changed).
// A false answer has told the operator why.
bool complete(QWidget *parent, int userId);

// The session as it was before a log-in attempt, to put back when the
// attempt does not complete.
class SessionBackup
{
public:
    SessionBackup();
    void restore() const;

private:
    int m_userId;
    QString m_name;
    QString m_path;
    QString m_note;
};

} // namespace FirstLogin
