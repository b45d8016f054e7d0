/*
 * Checks operators' rights and stores them as rows of t_user_qx, one per userid and right name.
 * CheckRight runs the check on the shared userqx query when the data module provides one, and
 * otherwise counts rows through holds. require adds the refusal box on top of CheckRight, and
 * openRightsEditor adds the administrator exemption on top of require. save replaces the stored
 * rows that load reads back.
 */
#include "app/rights.h"

#include "database/f_dm.h"
#include "app/formregistry.h"
#include "database/schema.h"
#include "app/session.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"

bool CheckRight(const QString &right)
{
    // The shared query userqx, as every guarded opener uses it.
    Dataset *q = t_dm ? t_dm->userqx : nullptr;
    if (!q)
        return Rights::holds(Sql::connection(), Session::userId(), right);
    // The shared query may still be open from an earlier check, so it is closed before its SQL and
    // parameters are replaced.
    q->close();
    q->setSql(QStringLiteral("select * from t_user_qx where userid=:a and qxmc=:b"));
    q->setParam(QStringLiteral("a"), Session::userId());
    q->setParam(QStringLiteral("b"), right);
    q->open();
    return q->recordCount() > 0;
}

namespace Rights {

QString refusal(const QString &right, Wording wording)
{
    // The two wordings differ only in the ending "管理" (A) versus "管理员" (B).
    return QStringLiteral("您没有[") + right
        + (wording == Wording::A ? QStringLiteral("]权限，请联系系统管理赋予权限")
                                 : QStringLiteral("]权限，请联系系统管理员赋予权限"));
}

bool holds(const QSqlDatabase &db, int userId, const QString &right)
{
    return Sql::scalar(db, QStringLiteral("select count(*) from t_user_qx where userid=:a and qxmc=:b"),
                       {{QStringLiteral("a"), userId}, {QStringLiteral("b"), right}})
               .toInt()
        > 0;
}

bool require(const QString &right, Wording wording, QWidget *parent)
{
    if (CheckRight(right))
        return true;
    Dialogs::message(parent, refusal(right, wording), Dialogs::applicationTitle(), Dialogs::Icon::None,
                     Dialogs::Buttons::Ok);
    return false;
}

QString rootName()
{
    return Schema::rightsRootName();
}

QVector<Group> vocabulary()
{
    QVector<Group> groups;
    for (const Schema::RightGroup &g : Schema::rightGroups())
        groups.append({g.name, g.rights});
    return groups;
}

QStringList leafNames()
{
    return Schema::rightNames();
}

QStringList load(const QSqlDatabase &db, int userId)
{
    QStringList names;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select qxmc from t_user_qx where userid=:a"),
                            {{QStringLiteral("a"), userId}});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

void save(const QSqlDatabase &db, int userId, const QStringList &names)
{
    Sql::Transaction tx(db);
    Sql::exec(db, QStringLiteral("delete from t_user_qx where userid=:a"), {{QStringLiteral("a"), userId}});
    // Each name is trimmed before it is inserted. A name that occurs twice in names is inserted
    // twice.
    for (const QString &name : names)
        Sql::exec(db, QStringLiteral("insert into t_user_qx (userid, qxmc) values (:a, :b)"),
                  {{QStringLiteral("a"), userId}, {QStringLiteral("b"), name.trimmed()}});
    // The delete and the inserts take effect together when the transaction commits here.
    tx.commit();
}

bool openRightsEditor(QWidget *parent)
{
    // The administrator's id short-circuits the check, so he never sees a refusal box for this
    // right.
    if (Session::userId() != AdministratorId && !require(QStringLiteral("权限管理"), Wording::A, parent))
        return false;
    return FormRegistry::openModal(QStringLiteral("Tt_user_qx"), parent);
}

} // namespace Rights
