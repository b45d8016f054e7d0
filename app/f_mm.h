#pragma once
#include <QSqlDatabase>
#include <QString>

#include "app/f_base_1.h"

class QLineEdit;
class QPushButton;

// The operator's own password change, without any window.
namespace PasswordChange {

enum class Outcome { Changed, WrongOld, EmptyNew, Mismatch, InitialKept };

// Every input is trimmed first. The old password is verified against the
// stored hash (an empty stored value matches only an empty old password);
// an operator who has no password yet must give one (the change that the
// first log-in opens would otherwise open again at every log-in); then the
// new one and its repetition must agree; then the new password's hash is
// stored (an empty new password clears a password that was set). An operator
// who must replace the initial password (FirstLogin) cannot keep it or leave
// the password empty. Throws SqlError.
Outcome change(const QSqlDatabase &db, int userId, const QString &oldPassword, const QString &newPassword,
               const QString &repeat);

} // namespace PasswordChange

// "修改密码": changes the logged-in operator's password. No right is needed.
class Tt_mm : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_mm(QWidget *parent = nullptr);

    void btn1Click();
    void btn2Click();

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    QLineEdit *cxtxtdt1 = nullptr;
    QLineEdit *cxtxtdt2 = nullptr;
    QLineEdit *cxtxtdt3 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;
};
