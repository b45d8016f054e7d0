/*
 * The log-in dialog and the window-free rules it runs on. LoginRules reads the database path from
 * config.ini and connects through the shared data module t_dm. It brings the schema up to date,
 * loads the start-up reminder queries, and checks the operator's code and password. Tt_login
 * builds its form in the constructor and fills it on the first show. On "登陆" it passes the box
 * texts to LoginRules::attempt and turns the Result into accept, a message or a connection report.
 * After the dialog closes, callers read outcome and passwordUnset; s_everLoggedIn outlives every
 * dialog of the run.
 */
#include "app/f_login.h"

#include "app/callermodes.h"
#include "app/firstlogin.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "app/formkit.h"
#include "app/formplacement.h"
#include "app/formregistry.h"
#include "app/makerservices.h"
#include "common/passwords.h"
#include "app/session.h"
#include "database/upgrade.h"
#include "platform/config.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/programfolder.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// Set by the constructor. The destructor clears it only while it still points to that dialog, so a
// newer dialog's registration survives an older one's destruction.
Tt_login *t_login = nullptr;

namespace {

// Set only by a completed log-in in btn1Click and cleared only by resetForTests.
bool s_everLoggedIn = false;

// A function-local static, so the default lambda is built on first use. setVersionCheck assigns
// through this reference, and btn3Click tests it before calling, so an empty function makes the
// button do nothing.
std::function<void(QWidget *)> &versionCheck()
{
    static std::function<void(QWidget *)> check = [](QWidget *parent) {
        MakerServices::CheckNewVersion(parent, vernum, vertext);
    };
    return check;
}

// Kept as UTF-8 bytes; connectFailedText converts it with fromUtf8.
const char *const ConnectFailed = "连接失败";

} // namespace

namespace LoginRules {

// Falls back to data.mdb in the program folder both when config.ini is missing and when the key is
// empty.
QString initialPath()
{
    const IniFile ini = Config::ini();
    if (ini.fileExists()) {
        const QString path = ini.readString(QStringLiteral("DATA"), QStringLiteral("DATAONE"));
        if (!path.isEmpty())
            return path;
    }
    return ProgramFolder::filePath(QStringLiteral("data.mdb"));
}

QStringList birthdayPatterns(const QDate &today)
{
    // Stored dates read "yyyy-MM-dd HH:mm:ss": four year characters, then the
    // month and day of any year.
    QStringList patterns;
    // "_" in a LIKE pattern matches any one character. For a today of 28 February in a leap year,
    // the loop gives "____-02-28%", "____-02-29%" and "____-03-01%"; addDays carries over month
    // ends.
    for (int i = 0; i < 3; ++i)
        patterns << QStringLiteral("____-") + today.addDays(i).toString(QStringLiteral("MM-dd")) + QLatin1Char('%');
    return patterns;
}

void loadReminders(const QDate &today)
{
    const QStringList days = birthdayPatterns(today);
    // Each shared query is closed before its SQL and parameters change. The three patterns always
    // exist, so at(0) to at(2) are in range.
    Dataset *member = t_dm->member;
    member->close();
    member->setSql(QStringLiteral("select * from t_member where (csrq like :a) or (csrq like :b) or (csrq like :c)"));
    member->setParam(QStringLiteral("a"), days.at(0));
    member->setParam(QStringLiteral("b"), days.at(1));
    member->setParam(QStringLiteral("c"), days.at(2));
    member->open();

    // The alarm tab's own rows: the stock list reloading stockdetail leaves them.
    Dataset *stock = t_dm->stockalarm;
    stock->close();
    // Lists the rows whose kcxx is at or above total, with no parameters.
    stock->setSql(QStringLiteral("select * from t_stock_detail where kcxx>=total"));
    stock->open();

    // An item at exactly midnight is not listed, one at 23:59:59 is.
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    Dataset *rc = t_dm->rc;
    rc->close();
    rc->setSql(QStringLiteral("select * from t_rc where txtime between :a and :b"));
    // "between" includes both ends, so the window runs from 00:00:01 to 23:59:59 of the given day.
    rc->setParam(QStringLiteral("a"), day + QStringLiteral(" 00:00:01"));
    rc->setParam(QStringLiteral("b"), day + QStringLiteral(" 23:59:59"));
    rc->open();
}

QString supportNote()
{
    return QStringLiteral("技术支持:请联系软件供应商");
}

// The result starts as ConnectFailed. An early return after a failed connectDatabase therefore
// reports ConnectFailed, with the reason that connectDatabase wrote. Any std::exception from the
// upgrade, the reminders or the user query lands in the catch with the same outcome.
Result attempt(const QString &path, const QString &code, const QString &password, const QDate &today)
{
    Result result;
    const QString trimmedPath = path.trimmed();
    // Stored before connecting, so a path that fails is kept too.
    IniFile ini = Config::ini();
    // Written before connecting, and pathSaved records whether the write took. btn1Click only
    // warns on false; the log-in still goes on.
    result.pathSaved = ini.writeString(QStringLiteral("DATA"), QStringLiteral("DATAONE"), trimmedPath);
    try {
        if (!t_dm->connectDatabase(trimmedPath, &result.reason))
            return result;
        const QSqlDatabase db = t_dm->connection();
        // The stamp column is added before isNeeded reads the stamp. UpgradeDatabase is given the
        // path, not the open connection.
        Upgrade::ensureStampColumn(db);
        if (Upgrade::isNeeded(db))
            UpgradeDatabase(trimmedPath);

        // Reminders load only when config.ini exists and KAIJITIXING is true. A missing key counts
        // as true.
        if (ini.fileExists() && ini.readBool(QStringLiteral("DATAQUIV"), QStringLiteral("KAIJITIXING"), true))
            loadReminders(today);

        Dataset *q = t_dm->qryuserinfo;
        q->close();
        // The code is matched without regard to case, so several rows can match. The loop takes
        // the first row whose stored password verifies, and falls through to WrongUser when none
        // does.
        q->setSql(QStringLiteral("select * from t_user_info where userbh=:users collate nocase"));
        q->setParam(QStringLiteral("users"), code.trimmed());
        q->open();
        const QString typed = password.trimmed();
        for (q->first(); !q->eof(); q->next()) {
            const QString stored = q->asString(QStringLiteral("pass"));
            if (!Passwords::verify(stored, typed))
                continue;
            result.outcome = Result::LoggedIn;
            result.userId = static_cast<int>(q->asInteger(QStringLiteral("userid")));
            result.name = q->asString(QStringLiteral("name"));
            result.passwordUnset = Passwords::isUnset(stored);
            // The session is started before returning. A caller that later declines the log-in
            // must restore the earlier session itself, as btn1Click does.
            Session::start(result.userId, result.name, trimmedPath, supportNote());
            return result;
        }
        result.outcome = Result::WrongUser;
        return result;
    } catch (const std::exception &e) {
        result.outcome = Result::ConnectFailed;
        result.reason = FailureText::reason(e);
        return result;
    }
}

bool lookUpUserName(const QString &path, const QString &code, QString *name, QString *reason)
{
    // Cleared first, so a failed connection or an unknown code leaves name empty. Only a failed
    // connection returns false; a code that matches no row still returns true.
    name->clear();
    if (!t_dm->connectDatabase(path.trimmed(), reason))
        return false;
    Dataset *q = t_dm->qryuserinfo;
    q->close();
    q->setSql(QStringLiteral("select * from t_user_info where userbh=:a collate nocase"));
    q->setParam(QStringLiteral("a"), code.trimmed());
    q->open();
    if (!q->isEmpty()) {
        // When several rows match the code, only the first row's name is used.
        q->first();
        *name = q->asString(QStringLiteral("name"));
    }
    return true;
}

QString connectFailedText(const QString &reason)
{
    const QString failed = QString::fromUtf8(ConnectFailed);
    // A reason of "x" gives "连接失败\nx"; an empty reason gives "连接失败" alone.
    return reason.isEmpty() ? failed : failed + QLatin1Char('\n') + reason;
}

} // namespace LoginRules

Tt_login::Tt_login(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("t_login"));
    // Registers this dialog in the global before anything else can look it up.
    t_login = this;
    // A fixed frame without title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("用户登录"));
    // An invalid date makes btn1Click use the current date; setToday replaces it.
    m_today = QDate();

    auto *outer = new QVBoxLayout(this);
    lbl4 = new QLabel(this);
    lbl4->setObjectName(QStringLiteral("lbl4"));
    lbl4->setAlignment(Qt::AlignCenter);
    lbl4->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    outer->addWidget(lbl4);
    auto *img1 = new QLabel(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setFixedHeight(48);
    img1->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1E6FD9, stop:1 #87CEEB);"));
    outer->addWidget(img1);

    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    int r = 0;
    grid->addWidget(new QLabel(QStringLiteral("编号"), this), r, 0);
    cxtxtdt1 = new QLineEdit(this);
    cxtxtdt1->setObjectName(QStringLiteral("cxtxtdt1"));
    grid->addWidget(cxtxtdt1, r, 1);
    btn4 = namedButton(QStringLiteral("选择用户"), QStringLiteral("btn4"), this);
    btn4->setToolTip(QStringLiteral("选择登录用户"));
    grid->addWidget(btn4, r++, 2);
    grid->addWidget(new QLabel(QStringLiteral("口令"), this), r, 0);
    cxtxtdt2 = new QLineEdit(this);
    cxtxtdt2->setObjectName(QStringLiteral("cxtxtdt2"));
    cxtxtdt2->setEchoMode(QLineEdit::Password);
    // Each character shows as "#".
    cxtxtdt2->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));
    grid->addWidget(cxtxtdt2, r++, 1);
    auto *chosen = new QHBoxLayout;
    chosen->addWidget(new QLabel(QStringLiteral("您选择的用户是:"), this));
    lbl3 = new QLabel(this);
    lbl3->setObjectName(QStringLiteral("lbl3"));
    chosen->addWidget(lbl3, 1);
    grid->addLayout(chosen, r++, 0, 1, 3);
    // New operators' default password is not shown to anyone.
    lbl7 = new QLabel(this);
    lbl7->setObjectName(QStringLiteral("lbl7"));
    lbl7->hide();
    grid->addWidget(lbl7, r++, 0, 1, 3);

    // r is captured by reference and advanced once per call, so the three calls below fill
    // consecutive grid rows in order.
    auto boxRow = [&](QLineEdit **box, const char *boxName, const char *buttonName, const char *caption) {
        *box = new QLineEdit(this);
        (*box)->setObjectName(QString::fromLatin1(boxName));
        (*box)->setReadOnly(true);
        grid->addWidget(*box, r, 0, 1, 2);
        QPushButton *button = namedButton(QString::fromUtf8(caption), QString::fromLatin1(buttonName), this);
        grid->addWidget(button, r++, 2);
        return button;
    };
    QPushButton *rzbtbtn1 = boxRow(&cxtxtdt3, "cxtxtdt3", "rzbtbtn1", "数据库");
    QPushButton *RzBitBtn1 = boxRow(&cxtxtdt5, "cxtxtdt5", "RzBitBtn1", "安装路径");
    QPushButton *rzbtbtn2 = boxRow(&cxtxtdt4, "cxtxtdt4", "rzbtbtn2", "校对时间");

    auto *buttons = new QHBoxLayout;
    btn3 = namedButton(QStringLiteral("(新版本检测）"), QStringLiteral("btn3"), this);
    btn3->setFlat(true);
    buttons->addWidget(btn3);
    lbl6 = new QLabel(QStringLiteral(" 版本号:V2.7.0"), this);
    lbl6->setObjectName(QStringLiteral("lbl6"));
    buttons->addWidget(lbl6);
    buttons->addStretch(1);
    btn1 = namedButton(QStringLiteral("登陆"), QStringLiteral("btn1"), this);
    buttons->addWidget(btn1);
    btn2 = namedButton(QStringLiteral("退出"), QStringLiteral("btn2"), this);
    buttons->addWidget(btn2);
    outer->addLayout(buttons);
    lbl5 = new QLabel(this);
    lbl5->setObjectName(QStringLiteral("lbl5"));
    outer->addWidget(lbl5);

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(1000);
    connect(tmr1, &QTimer::timeout, this, &Tt_login::tmr1Timer);
    // Refreshes the clock box once a second. The direct call to tmr1Timer at the end of the
    // constructor fills the box before the first tick.
    tmr1->start();

    connect(btn1, &QPushButton::clicked, this, &Tt_login::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_login::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &Tt_login::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_login::btn4Click);
    connect(rzbtbtn1, &QPushButton::clicked, this, &Tt_login::rzbtbtn1Click);
    connect(rzbtbtn2, &QPushButton::clicked, this, &Tt_login::rzbtbtn2Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tt_login::RzBitBtn1Click);
    connect(cxtxtdt1, &QLineEdit::textChanged, this, &Tt_login::cxtxtdt1PropertiesChange);
    // Both boxes pass their key presses through eventFilter, which handles Enter in them.
    cxtxtdt1->installEventFilter(this);
    cxtxtdt2->installEventFilter(this);

    // The user picker is the employee list, when it is part of the program.
    btn4->setEnabled(FormRegistry::contains(QStringLiteral("Tt_user_info")));
    tmr1Timer();
}

Tt_login::~Tt_login()
{
    if (t_login == this)
        t_login = nullptr;
}

bool Tt_login::everLoggedIn()
{
    return s_everLoggedIn;
}

void Tt_login::resetForTests()
{
    s_everLoggedIn = false;
}

// Does nothing when there is no session path or no data module. A failed reconnect is not reported
// here.
void Tt_login::restoreSessionDatabase()
{
    const QString path = Session::databasePath();
    if (path.isEmpty() || !t_dm)
        return;
    Config::remember(QStringLiteral("DATA"), QStringLiteral("DATAONE"), path);
    t_dm->connectDatabase(path);
}

void Tt_login::setVersionCheck(std::function<void(QWidget *)> check)
{
    versionCheck() = std::move(check);
}

void Tt_login::showEvent(QShowEvent *event)
{
    // The dialog is centred only before its first show, so later shows keep where the user moved
    // it. FormShow runs once, after the base show.
    if (!m_shown)
        FormPlacement::centre(this);
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_login::FormShow()
{
    cxtxtdt3->setText(LoginRules::initialPath());
    lbl4->setText(QStringLiteral("Dravik《Merovan进销存财务一体化系统 》"));
    lbl5->setText(QStringLiteral("如有问题请联系软件供应商的技术支持"));
    btn3->setVisible(true);
    // The install folder is shown with native separators and a trailing separator.
    cxtxtdt5->setText(QDir::toNativeSeparators(ProgramFolder::path()) + QDir::separator());
    cxtxtdt1->setFocus();
}

void Tt_login::btn1Click()
{
    const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
    // Captured before attempt, because attempt starts a new session. It is restored when
    // FirstLogin::complete declines, which puts the earlier operator's session back.
    const FirstLogin::SessionBackup previousSession;
    const LoginRules::Result result =
        LoginRules::attempt(cxtxtdt3->text(), cxtxtdt1->text(), cxtxtdt2->text(), today);
    if (!result.pathSaved)
        Config::saveFailed(this);
    switch (result.outcome) {
    case LoginRules::Result::LoggedIn:
        // A new operator replaces the initial password before the log-in completes.
        if (!FirstLogin::complete(this, result.userId)) {
            previousSession.restore();
            cxtxtdt2->clear();
            cxtxtdt2->setFocus();
            break;
        }
        s_everLoggedIn = true;
        m_passwordUnset = result.passwordUnset;
        // accept() ends the dialog only after m_outcome is LoggedIn. reject() then keeps that
        // value if it is called.
        m_outcome = Tt_main::LoginOutcome::LoggedIn;
        accept();
        break;
    case LoginRules::Result::WrongUser:
        Dialogs::message(this, QStringLiteral("用户名或密码不正确，请重新输入"), QStringLiteral("提示"),
                         Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
        cxtxtdt1->selectAll();
        cxtxtdt1->setFocus();
        break;
    case LoginRules::Result::ConnectFailed:
        reportConnectFailed(result.reason, true);
        break;
    }
}

void Tt_login::reportConnectFailed(const QString &reason, bool always)
{
    const QString path = cxtxtdt3->text().trimmed();
    // With always false, a second failure for the same trimmed path is not shown again.
    // m_failureShownFor is updated on every report that is shown.
    if (!always && path == m_failureShownFor)
        return;
    m_failureShownFor = path;
    Dialogs::showMessage(LoginRules::connectFailedText(reason), this);
}

void Tt_login::btn2Click()
{
    // Calls QDialog::reject directly, skipping the override, which would otherwise replace Exit
    // with Closed.
    m_outcome = Tt_main::LoginOutcome::Exit;
    QDialog::reject();
}

void Tt_login::reject()
{
    // The system's close command (Alt+F4); what follows is the main window's decision.
    if (m_outcome != Tt_main::LoginOutcome::LoggedIn)
        m_outcome = Tt_main::LoginOutcome::Closed;
    QDialog::reject();
}

void Tt_login::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

void Tt_login::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close the dialog; only "退出" and the system's close command
    // do. Enter presses no default button: it moves on in the two boxes and
    // presses the button that has the focus.
    if (event->key() == Qt::Key_Escape || isEnterKey(event->key())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Tt_login::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // In the code box, a non-empty code moves on to the password. An empty code opens the
            // user picker when it is enabled. Enter is consumed in both cases.
            if (watched == cxtxtdt1) {
                if (!cxtxtdt1->text().trimmed().isEmpty())
                    cxtxtdt2->setFocus();
                else if (btn4->isEnabled())
                    btn4Click();
                return true;
            }
            if (watched == cxtxtdt2) {
                // Enter in the password box only moves focus to "登陆"; it does not log in.
                btn1->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tt_login::btn3Click()
{
    if (versionCheck())
        versionCheck()(this);
}

void Tt_login::btn4Click()
{
    try {
        QString reason;
        // Connects to the path box's database first, so the picker reads the chosen database. A
        // failure is always reported.
        if (!t_dm->connectDatabase(cxtxtdt3->text().trimmed(), &reason)) {
            reportConnectFailed(reason, true);
            return;
        }
        // This global mode is set before the user form opens.
        userinfomode = 8;
        FormRegistry::openModal(QStringLiteral("Tt_user_info"), this);
    } catch (const std::exception &e) {
        reportConnectFailed(FailureText::reason(e), true);
    }
}

void Tt_login::cxtxtdt1PropertiesChange()
{
    // Every change connects again; a path that fails is reported once, so that
    // a box popping up at each character does not swallow what is typed.
    try {
        QString name;
        QString reason;
        if (!LoginRules::lookUpUserName(cxtxtdt3->text(), cxtxtdt1->text(), &name, &reason)) {
            lbl3->clear();
            reportConnectFailed(reason, false);
            return;
        }
        // A success clears the remembered path, so a later failure of the same path is shown
        // again.
        m_failureShownFor.clear();
        lbl3->setText(name);
    } catch (const std::exception &e) {
        lbl3->clear();
        reportConnectFailed(FailureText::reason(e), false);
    }
}

void Tt_login::rzbtbtn1Click()
{
    if (!Dialogs::askYesNo(this, QStringLiteral("您确定调整数据库连接吗？(首次登陆用户建议不要随意调整)"),
                           QStringLiteral("小提示")))
        return;
    // The file dialog starts in the folder of the current path.
    const QString file = Dialogs::openFile(this, QString(), QFileInfo(cxtxtdt3->text().trimmed()).absolutePath(),
                                           QStringLiteral("All files (*.mdb)|*.*"));
    if (file.isEmpty())
        return;
    cxtxtdt3->setText(file);
    // The chosen file is saved to config.ini at once, before any log-in, with this dialog as the
    // parent for any message.
    Config::remember(QStringLiteral("DATA"), QStringLiteral("DATAONE"), file.trimmed(), this);
}

void Tt_login::rzbtbtn2Click()
{
    // The desktop's date and time settings, where one is installed.
    const QList<QStringList> tools = {{QStringLiteral("gnome-control-center"), QStringLiteral("datetime")},
                                      {QStringLiteral("kcmshell5"), QStringLiteral("clock")},
                                      {QStringLiteral("time-admin")}};
    // The tools are tried in list order, and the first one found on the search path is started.
    // The elements after its first are its arguments.
    for (const QStringList &tool : tools) {
        if (!QStandardPaths::findExecutable(tool.first()).isEmpty()) {
            QProcess::startDetached(tool.first(), tool.mid(1));
            return;
        }
    }
    Dialogs::showMessage(QStringLiteral("未找到系统的日期和时间设置程序"), this);
}

void Tt_login::RzBitBtn1Click()
{
    const QString folder = cxtxtdt5->text().trimmed();
    // An empty box opens nothing.
    if (!folder.isEmpty())
        ShellLaunch::openUrl(QUrl::fromLocalFile(folder));
}

void Tt_login::tmr1Timer()
{
    cxtxtdt4->setText(DisplayFormat::dateTime(QDateTime::currentDateTime(), QStringLiteral("yyyy-mm-dd hh:nn:ss")));
}
