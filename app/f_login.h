#pragma once
#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/fmain.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The rules of the log-in, without any window: the database path, the
// connection, the schema stamp, the start-up reminders and the user check.
namespace LoginRules {

// The path the dialog starts with: [DATA] DATAONE when config.ini has it,
// else data.mdb in the program folder.
QString initialPath();

struct Result
{
    enum Outcome { LoggedIn, ConnectFailed, WrongUser };
    Outcome outcome = ConnectFailed;
    int userId = 0;
    QString name;
    bool passwordUnset = false;  // the user's stored password is empty
    QString reason;              // ConnectFailed: why, in Chinese
    bool pathSaved = true;       // false: config.ini could not take the path
};

// One log-in attempt: stores the trimmed path in [DATA] DATAONE, connects,
// adds and checks the schema stamp (running the upgrade when it is old),
// loads the reminders when [DATAQUIV] KAIJITIXING is on, then finds the user
// by the trimmed code (without regard to case) and verifies the trimmed
// password. Any database failure gives ConnectFailed with the reason the
// connection or the failed statement gave. On success the session is
// started. today is the day the reminders are for.
Result attempt(const QString &path, const QString &code, const QString &password, const QDate &today);

// The three reminders of the alarm tabs, into the shared queries member,
// stockdetail and rc. Throws SqlError.
void loadReminders(const QDate &today);
// The "like" patterns of the birthday reminder: today, tomorrow and the day after.
QStringList birthdayPatterns(const QDate &today);

// The name of the user with this (trimmed) code, empty when none. Connects
// to path first (every change of the code does). Throws SqlError; false when
// the connection fails, with its reason in reason.
bool lookUpUserName(const QString &path, const QString &code, QString *name, QString *reason = nullptr);

// The message of a failed connection: "连接失败", and the reason under it.
QString connectFailedText(const QString &reason);

// The note that status panel 4 shows.
QString supportNote();

} // namespace LoginRules

// The log-in dialog, opened by the main window every time it is shown.
class Tt_login : public QDialog
{
    Q_OBJECT
public:
    explicit Tt_login(QWidget *parent = nullptr);
    ~Tt_login() override;

    // How the dialog ended.
    Tt_main::LoginOutcome outcome() const { return m_outcome; }
    bool passwordUnset() const { return m_passwordUnset; }

    // True once any operator logged in during this run.
    static bool everLoggedIn();
    static void resetForTests();
    // After a re-login closed without a new log-in: the session's database
    // again, in the connection and in [DATA] DATAONE.
    static void restoreSessionDatabase();

    // The day the reminders are loaded for; today unless a test sets it.
    void setToday(const QDate &day) { m_today = day; }

    // The version check button's service; replaceable (the default is the
    // maker service's version check).
    static void setVersionCheck(std::function<void(QWidget *)> check);

    // Handlers.
    void FormShow();
    void btn1Click();
    void btn2Click();
    void btn3Click();
    void btn4Click();
    void cxtxtdt1PropertiesChange();
    void rzbtbtn1Click();
    void rzbtbtn2Click();
    void RzBitBtn1Click();
    void tmr1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    // "连接失败" with the reason. Typing in the code box reports a path once,
    // until the path changes; "登陆" and "选择用户" report every failure.
    void reportConnectFailed(const QString &reason, bool always);

    QLineEdit *cxtxtdt1 = nullptr;
    QLineEdit *cxtxtdt2 = nullptr;
    QLineEdit *cxtxtdt3 = nullptr;
    QLineEdit *cxtxtdt4 = nullptr;
    QLineEdit *cxtxtdt5 = nullptr;
    QLabel *lbl3 = nullptr;
    QLabel *lbl4 = nullptr;
    QLabel *lbl5 = nullptr;
    QLabel *lbl6 = nullptr;
    QLabel *lbl7 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn3 = nullptr;
    QPushButton *btn4 = nullptr;
    QTimer *tmr1 = nullptr;
    Tt_main::LoginOutcome m_outcome = Tt_main::LoginOutcome::Closed;
    bool m_passwordUnset = false;
    bool m_shown = false;
    QDate m_today;
    QString m_failureShownFor;  // the path whose failure the code box has reported
};

extern Tt_login *t_login;
