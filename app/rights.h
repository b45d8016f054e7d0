#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

// Operators' rights: one row of t_user_qx per right granted to a user
// (userid, qxmc). There is no cache: every check reads the table, so a right
// granted in the rights editor counts at the very next check.

// True when the logged-in operator (Session::userId()) holds the right.
bool CheckRight(const QString &right);

namespace Rights {

// The built-in administrator: key 1. The rights editor opens for him without
// a check; he needs every other right like anyone else.
constexpr int AdministratorId = 1;

// The two wordings of the refusal message.
enum class Wording { A, B };  // A "...请联系系统管理赋予权限", B "...请联系系统管理员赋予权限"
QString refusal(const QString &right, Wording wording);

// True when userid holds the right (a row with that userid and exactly that name).
bool holds(const QSqlDatabase &db, int userId, const QString &right);

// The guarded opener's check: true when the logged-in operator holds the
// right; otherwise shows the refusal in a plain box and returns false.
bool require(const QString &right, Wording wording, QWidget *parent = nullptr);

// The vocabulary of rights: the root "全部权限", its eight groups and their
// leaves, in the order the rights editor shows them.
struct Group
{
    QString name;
    QStringList leaves;
};
QString rootName();                 // "全部权限"
QVector<Group> vocabulary();
QStringList leafNames();            // every leaf, in tree order

// One user's rows of t_user_qx, in the order stored.
QStringList load(const QSqlDatabase &db, int userId);
// Replaces the user's rows by names, in one transaction: a failure keeps the
// old rows and throws SqlError.
void save(const QSqlDatabase &db, int userId, const QStringList &names);

// Opens the rights editor: at once for the administrator, otherwise after
// the right "权限管理" (wording A). Used by the main menu and the employee
// form's rights button. False when refused or the editor is missing.
bool openRightsEditor(QWidget *parent);

} // namespace Rights
