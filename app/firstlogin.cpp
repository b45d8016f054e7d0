/*
 * Keeps the first-login rule on column t_user_info.xgmm: a database without the column needs no
 * password change and its flag is never written. complete shows a notice, opens the Tt_mm form
 * modally and reads the flag again, so the log-in completes only when that form cleared it. Any
 * SqlError is shown and counts as not completed. SessionBackup copies the session's four values
 * when built and restore starts the session again with them.
 */
#include "app/firstlogin.h"

#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

namespace FirstLogin {

bool passwordChangeRequired(const QSqlDatabase &db, int userId)
{
    // A file from before the flag existed has no operator waiting to change.
    if (!Sql::columnExists(db, QStringLiteral("t_user_info"), QStringLiteral("xgmm")))
        return false;
    // Any nonzero value of the flag counts as a pending change.
    return Sql::scalar(db, QStringLiteral("select xgmm from t_user_info where userid=:a"),
                       {{QStringLiteral("a"), userId}})
               .toInt()
        != 0;
}

void passwordChanged(const QSqlDatabase &db, int userId)
{
    if (Sql::columnExists(db, QStringLiteral("t_user_info"), QStringLiteral("xgmm")))
        Sql::exec(db, QStringLiteral("update t_user_info set xgmm=0 where userid=:a"), {{QStringLiteral("a"), userId}});
}

bool complete(QWidget *parent, int userId)
{
    try {
        if (!passwordChangeRequired(t_dm->connection(), userId))
            return true;
        Dialogs::message(parent, QStringLiteral("您是首次登录，请先修改初始密码"), QStringLiteral("提示"),
                         Dialogs::Icon::Information, Dialogs::Buttons::Ok);
        FormRegistry::openModal(QStringLiteral("Tt_mm"), parent);
        // Read again after the modal form closed: the form alone decides whether the flag was
        // cleared.
        if (!passwordChangeRequired(t_dm->connection(), userId))
            return true;
        Dialogs::message(parent, QStringLiteral("未修改初始密码，不能登录"), QStringLiteral("提示"),
                         Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
    } catch (const SqlError &e) {
        Dialogs::message(parent, FailureText::message(QString(), e), QStringLiteral("提示"), Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
    }
    return false;
}

SessionBackup::SessionBackup()
    : m_userId(Session::userId()),
      m_name(Session::userName()),
      m_path(Session::databasePath()),
      m_note(Session::supportNote())
{
}

void SessionBackup::restore() const
{
    Session::start(m_userId, m_name, m_path, m_note);
}

} // namespace FirstLogin
