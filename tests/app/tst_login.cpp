/*
 * Tests log-in on temporary databases. LoginRules::attempt takes a path, a code, a password and a
 * date. It returns an outcome, user id, name, passwordUnset flag and reason, and it also stores
 * the path as DATAONE and fills Session. Further tests cover the BBH schema stamp, the reminder
 * datasets opened at log-in, the Tt_login dialog's fields, keys and messages, and Tt_main's start
 * and re-login sequence. Dialogs::Script records every message box and supplies scripted answers
 * and file choices. The fixed date passed to each attempt keeps the date-dependent reminders
 * predictable.
 */
#include "database/f_dm.h"
#include "app/f_login.h"
#include "app/f_mm.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "common/passwords.h"
#include "app/session.h"
#include "platform/config.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTimer>
#include <QDir>
#include <QtTest>

class TestLogin : public QObject
{
    Q_OBJECT

private:
    // Binds all values as parameters. The stored pass column is Passwords::hash of the password,
    // so tests check passwords only through the log-in, never by comparing text.
    static void addUser(int id, const QString &name, const QString &code, const QString &password)
    {
        Sql::exec(QStringLiteral("insert into t_user_info (userid, name, userbh, pass) values (:id, :n, :c, :p)"),
                  {{"id", id}, {"n", name}, {"c", code}, {"p", Passwords::hash(password)}});
    }
    static QString bbh() { return Sql::scalar(QStringLiteral("select BBH from t_jbsz")).toString(); }

private slots:
    // QtTest runs init before every test function. Clearing Session and Tt_login's static state
    // there means no log-in, and no everLoggedIn flag, carries over from an earlier test.
    void init()
    {
        Session::clear();
        Tt_login::resetForTests();
    }

    void firstStartWithoutConfig()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        QVERIFY(!Config::exists());
        // Without config.ini the initial path is data.mdb in the test's folder, which is the same
        // file as tdb.path().
        QCOMPARE(LoginRules::initialPath(), tdb.filePath("data.mdb"));

        Dialogs::Script script;
        // The code " admin " is padded on both sides and still matches. The empty password logs in
        // user 1, whose password is not yet set.
        const auto r = LoginRules::attempt(LoginRules::initialPath(), " admin ", "", QDate(2024, 5, 1));
        QCOMPARE(r.outcome, LoginRules::Result::LoggedIn);
        QCOMPARE(r.userId, 1);
        QCOMPARE(r.name, QStringLiteral("系统管理员"));
        QVERIFY(r.passwordUnset);
        QVERIFY(Config::exists());
        QCOMPARE(Config::ini().readString("DATA", "DATAONE"), tdb.path());
        QCOMPARE(Session::userId(), 1);
        QCOMPARE(Session::databasePath(), tdb.path());
    }

    void pathIsStoredEvenWhenConnectingFails()
    {
        TestDatabase tdb;
        Dialogs::Script script;
        const QString missing = tdb.filePath("nothere.mdb");
        // The path has two leading blanks and one trailing blank. It is stored trimmed, it is
        // stored even though connecting fails, and the attempt does not create the missing file.
        const auto r = LoginRules::attempt("  " + missing + " ", "admin", "", QDate(2024, 5, 1));
        QCOMPARE(r.outcome, LoginRules::Result::ConnectFailed);
        QCOMPARE(Config::ini().readString("DATA", "DATAONE"), missing);
        QVERIFY(!QFile::exists(missing));
    }

    void schemaStamp_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<bool>("upgrades");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("refusal");  // the connection's own reason when it refuses the file
        QTest::newRow("269") << "269" << true << false << "";
        QTest::newRow("270") << "270" << true << false << "";
        QTest::newRow("271") << "271" << false << false << "";
        QTest::newRow("300") << "300" << false << true << "数据库版本高于本程序";
        QTest::newRow("empty") << "" << true << false << "";
        QTest::newRow("abc") << "abc" << false << true << "数据库版本无法识别（abc）";
    }
    void schemaStamp()
    {
        QFETCH(QString, stamp);
        QFETCH(bool, upgrades);
        QFETCH(bool, fails);
        QFETCH(QString, refusal);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        // A view that only the upgrade makes again shows whether it ran.
        Sql::exec("drop view t_detail");
        // The update has no where clause, so every row of t_jbsz gets the stamp.
        Sql::exec("update t_jbsz set BBH=:b", {{"b", stamp}});

        Dialogs::Script script;
        const auto r = LoginRules::attempt(tdb.path(), "admin", "", QDate(2024, 5, 1));
        QCOMPARE(r.outcome, fails ? LoginRules::Result::ConnectFailed : LoginRules::Result::LoggedIn);
        // The connection stays open exactly when the row expects no refusal.
        QCOMPARE(t_dm->isConnected(), refusal.isEmpty());
        if (!t_dm->isConnected()) {
            // A database of a newer program, or with a stamp that is no
            // version, is refused by the connection itself, with its reason.
            QVERIFY2(t_dm->lastConnectError().contains(refusal), qPrintable(t_dm->lastConnectError()));
            QVERIFY(!Session::loggedIn());
            return;
        }
        // tableExists also sees the view. For "269", upgrades is true, so t_detail exists again
        // and BBH reads 271. For "271", the view stays dropped and BBH stays 271.
        QCOMPARE(Sql::tableExists(tdb.db(), "t_detail"), upgrades);
        QCOMPARE(bbh(), upgrades ? QStringLiteral("271") : stamp);
        QCOMPARE(Session::loggedIn(), !fails);
        if (fails)
            QVERIFY2(r.reason.contains(stamp), qPrintable(r.reason));  // the reason names the bad stamp
    }

    // A step of the log-in that fails on the file (here a stored query the
    // file lacks) is named in Chinese under "连接失败", never in the
    // engine's words.
    void failedStepIsWordedForTheOperator()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        // KAIJITIXING=1 turns on the reminder step of the log-in. With t_stock_detail dropped,
        // that step fails and the whole attempt reports ConnectFailed.
        tdb.folder().writeConfig("[DATAQUIV]\nKAIJITIXING=1\n");
        Sql::exec("drop view t_stock_detail");
        const auto r = LoginRules::attempt(tdb.path(), "admin", "", QDate(2024, 5, 1));
        QCOMPARE(r.outcome, LoginRules::Result::ConnectFailed);
        // connectFailedText turns the raw reason into the fixed operator text shown here.
        QCOMPARE(LoginRules::connectFailedText(r.reason), QStringLiteral("连接失败\n数据库结构不完整，请升级数据库"));
        QVERIFY(!Session::loggedIn());
    }

    void missingStampColumnIsAddedAndUpgradeRuns()
    {
        TestDatabase tdb;
        // With the BBH column gone, the attempt still logs in and leaves the stamp at 271, so the
        // column is added back and the upgrade runs.
        Sql::exec("alter table t_jbsz drop column BBH");
        Dialogs::Script script;
        const auto r = LoginRules::attempt(tdb.path(), "admin", "", QDate(2024, 5, 1));
        QCOMPARE(r.outcome, LoginRules::Result::LoggedIn);
        QCOMPARE(bbh(), QStringLiteral("271"));
    }

    void emptySettingsTableKeepsUpgrading()
    {
        TestDatabase tdb;
        // With no row in t_jbsz the log-in still succeeds. The count check afterwards shows that
        // neither the upgrade nor the log-in inserted a settings row.
        Sql::exec("delete from t_jbsz");
        Dialogs::Script script;
        QCOMPARE(LoginRules::attempt(tdb.path(), "admin", "", QDate(2024, 5, 1)).outcome,
                 LoginRules::Result::LoggedIn);
        QCOMPARE(Sql::scalar("select count(*) from t_jbsz").toInt(), 0);
    }

    void codeAndPassword_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        // Code and password are both trimmed, the code matches in any case, and the password is
        // case-sensitive. An empty password fails once a password is set. A code that carries SQL
        // quote text must match no user.
        QTest::newRow("exact") << "u01" << "secret" << true;
        QTest::newRow("blanks around both") << "  u01 " << "  secret  " << true;
        QTest::newRow("code in another case") << "U01" << "secret" << true;
        QTest::newRow("wrong password") << "u01" << "Secret" << false;
        QTest::newRow("empty password") << "u01" << "" << false;
        QTest::newRow("unknown code") << "u02" << "secret" << false;
        QTest::newRow("quote in code") << "u01' or '1'='1" << "secret" << false;
    }
    void codeAndPassword()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        TestDatabase tdb;
        addUser(7, "张三", "u01", "secret");
        Dialogs::Script script;
        const auto r = LoginRules::attempt(tdb.path(), code, password, QDate(2024, 5, 1));
        // Every failing row is WrongUser, never ConnectFailed, because the database itself is
        // fine.
        QCOMPARE(r.outcome, ok ? LoginRules::Result::LoggedIn : LoginRules::Result::WrongUser);
        if (ok) {
            QCOMPARE(r.userId, 7);
            QCOMPARE(Session::userName(), QStringLiteral("张三"));
            // passwordUnset is false because this user has a stored hash.
            QVERIFY(!r.passwordUnset);
        }
    }

    void sameCodeAndPasswordTakesFirstRow()
    {
        TestDatabase tdb;
        // Users 7 and 8 share both code and password, so the lower id, inserted first, wins. User
        // 9 has the same code with another password, and that password selects only user 9.
        addUser(7, "甲", "dup", "pw");
        addUser(8, "乙", "dup", "pw");
        addUser(9, "丙", "dup", "other");
        Dialogs::Script script;
        QCOMPARE(LoginRules::attempt(tdb.path(), "dup", "pw", QDate(2024, 5, 1)).userId, 7);
        QCOMPARE(LoginRules::attempt(tdb.path(), "dup", "other", QDate(2024, 5, 1)).userId, 9);
    }

    void birthdaysOverTheYearEnd()
    {
        TestDatabase tdb;
        // With the log-in on the second-last day of the year, birthdays on that day and the next
        // two days count, across the year end. The day before, the third day after and a day a
        // month earlier are left out.
        const QStringList born = {"1980-12-29 00:00:00", "1990-12-30 00:00:00", "2001-12-31 00:00:00",
                                  "1975-01-01 00:00:00", "1975-01-02 00:00:00", "2012-11-30 00:00:00"};
        for (int i = 0; i < born.size(); ++i)
            Sql::exec("insert into t_member (memberid, card, member, csrq) values (:i, :c, :m, :d)",
                      {{"i", i + 1}, {"c", QString::number(1000 + i)}, {"m", born.at(i)}, {"d", born.at(i)}});
        Dialogs::Script script;
        QVERIFY(LoginRules::attempt(tdb.path(), "admin", "", QDate(2024, 12, 30)).outcome
                == LoginRules::Result::LoggedIn);
        QStringList listed;
        // The member dataset is the one the attempt opened. The test only reads it.
        for (t_dm->member->first(); !t_dm->member->eof(); t_dm->member->next())
            listed << t_dm->member->asString("csrq");
        listed.sort();
        QCOMPARE(listed, QStringList({"1975-01-01 00:00:00", "1990-12-30 00:00:00", "2001-12-31 00:00:00"}));
    }

    void agendaOfToday()
    {
        TestDatabase tdb;
        // Of the six agenda times, only those of the log-in day strictly after midnight are
        // listed. An entry at exactly 00:00:00 of that day is left out, as are the next day and
        // the day before.
        const QStringList times = {"2024-05-01 00:00:00", "2024-05-01 00:00:01", "2024-05-01 12:30:00",
                                   "2024-05-01 23:59:59", "2024-05-02 00:00:00", "2024-04-30 23:59:59"};
        for (const QString &t : times)
            Sql::exec("insert into t_rc (txtime, bz) values (:t, :b)", {{"t", t}, {"b", t}});
        // Goods 1 has stock total 5 against a kcxx of 5 and is listed. Goods 2 has total 3 against
        // a kcxx of 1 and is not. A single alarm row for goods 1 follows.
        Sql::exec("insert into t_goods_info (goodsid, goods, kcxx) values (1, 'low', 5), (2, 'fine', 1)");
        Sql::exec("insert into t_stock (goodsid, total, amount, price) values (1, 5, 50, 10), (2, 3, 30, 10)");
        Dialogs::Script script;
        QVERIFY(LoginRules::attempt(tdb.path(), "admin", "", QDate(2024, 5, 1)).outcome
                == LoginRules::Result::LoggedIn);
        QStringList listed;
        for (t_dm->rc->first(); !t_dm->rc->eof(); t_dm->rc->next())
            listed << t_dm->rc->asString("txtime");
        listed.sort();
        QCOMPARE(listed, QStringList({"2024-05-01 00:00:01", "2024-05-01 12:30:00", "2024-05-01 23:59:59"}));
        QCOMPARE(t_dm->stockalarm->recordCount(), 1);
        QCOMPARE(t_dm->stockalarm->asInteger("goodsid"), 1);
    }

    void remindersOffLeavesDatasetsUntouched()
    {
        TestDatabase tdb;
        tdb.folder().writeConfig("[DATAQUIV]\nKAIJITIXING=0\n");
        Sql::exec("insert into t_rc (txtime, bz) values ('2024-05-01 10:00:00', 'x')");
        // rc is reopened on a query that matches nothing. With reminders off, its SQL and empty
        // result must survive the log-in unchanged.
        t_dm->rc->close();
        t_dm->rc->setSql("select * from t_rc where 1=0");
        t_dm->rc->open();
        Dialogs::Script script;
        QVERIFY(LoginRules::attempt(tdb.path(), "admin", "", QDate(2024, 5, 1)).outcome
                == LoginRules::Result::LoggedIn);
        QCOMPARE(t_dm->rc->sql(), QStringLiteral("select * from t_rc where 1=0"));
        QCOMPARE(t_dm->rc->recordCount(), 0);
    }

    void dialogWrongPasswordMessage()
    {
        TestDatabase tdb;
        addUser(7, "张三", "u01", "secret");
        Dialogs::Script script;
        Tt_login dialog;
        dialog.show();
        // The window must be exposed before the isVisible checks on child labels mean anything.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *code = dialog.findChild<QLineEdit *>("cxtxtdt1");
        auto *pass = dialog.findChild<QLineEdit *>("cxtxtdt2");
        QCOMPARE(dialog.findChild<QLineEdit *>("cxtxtdt3")->text(), tdb.path());
        QVERIFY(!dialog.findChild<QLabel *>("lbl7")->isVisible());
        code->setText("u01");
        // lbl3 follows each edit of the code box: a full code shows that user's name, and the
        // partial "u0" clears it.
        QCOMPARE(dialog.findChild<QLabel *>("lbl3")->text(), QStringLiteral("张三"));
        code->setText("u0");
        QCOMPARE(dialog.findChild<QLabel *>("lbl3")->text(), QString());
        code->setText("u01");
        pass->setText("wrong");
        dialog.findChild<QPushButton *>("btn1")->click();
        QCOMPARE(script.lastText(), QStringLiteral("用户名或密码不正确，请重新输入"));
        QCOMPARE(script.lastCaption(), QStringLiteral("提示"));
        QCOMPARE(script.shown.last().icon, Dialogs::Icon::Critical);
        QVERIFY(dialog.isVisible());
        // After the wrong-password message the dialog stays open, with the code selected for
        // retyping.
        QCOMPARE(code->selectedText(), QStringLiteral("u01"));

        // The password is padded with blanks and still matches, because it is trimmed.
        pass->setText(" secret ");
        dialog.findChild<QPushButton *>("btn1")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.outcome(), Tt_main::LoginOutcome::LoggedIn);
        QVERIFY(Tt_login::everLoggedIn());
    }

    // A path config.ini cannot take is said to the operator; the log-in goes on.
    void pathThatCannotBeSavedIsShown()
    {
        TestDatabase tdb;
        addUser(7, "张三", "u01", "secret");
        QFile::remove(Config::path());
        // A directory now sits where config.ini belongs, so every write of the settings fails.
        QVERIFY(QDir().mkdir(Config::path()));  // every save fails
        Dialogs::Script script;
        Tt_login dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.findChild<QLineEdit *>("cxtxtdt3")->setText(tdb.path());
        dialog.findChild<QLineEdit *>("cxtxtdt1")->setText("u01");
        dialog.findChild<QLineEdit *>("cxtxtdt2")->setText("secret");
        dialog.findChild<QPushButton *>("btn1")->click();
        // Exactly one message names the failed save, and the log-in still completes.
        QCOMPARE(script.texts(), QStringList{QStringLiteral("设置未能保存到 config.ini，请检查程序文件夹是否可写！")});
        QCOMPARE(dialog.outcome(), Tt_main::LoginOutcome::LoggedIn);
    }

    // The database button: after the question, the chosen file goes into the
    // path box and into the settings; the dialog offers .mdb files first.
    void chooseDatabaseFile()
    {
        TestDatabase tdb;
        Dialogs::Script script;
        Tt_login dialog;
        dialog.show();
        const QString other = tdb.filePath("other.mdb");
        // The Yes answer and the chosen file are queued before the click. fileFilters records one
        // filter string for each file dialog opened.
        script.answer(Dialogs::Answer::Yes);
        script.choosePath(other);
        dialog.findChild<QPushButton *>("rzbtbtn1")->click();
        QCOMPARE(script.fileFilters, QStringList{"All files (*.mdb)|*.*"});
        QCOMPARE(dialog.findChild<QLineEdit *>("cxtxtdt3")->text(), other);
        QCOMPARE(Config::ini().readString("DATA", "DATAONE"), other);

        // "否" leaves the path as it is and asks for no file.
        script.answer(Dialogs::Answer::No);
        dialog.findChild<QPushButton *>("rzbtbtn1")->click();
        // After No no file dialog opens, so only the first filter entry remains.
        QCOMPARE(script.fileFilters.size(), 1);
        QCOMPARE(dialog.findChild<QLineEdit *>("cxtxtdt3")->text(), other);
    }

    // An unusable database: the reason under "连接失败", once per path while
    // the code is typed (a box at every character swallowed the keys), again at
    // "登陆" and when the path changes.
    void unusableDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // The three bad files are a missing path, 4096 bytes of 'x', and a valid SQLite file whose
        // only table is unrelated.
        QTest::newRow("missing file") << "missing" << "数据库文件不存在";
        QTest::newRow("not a database") << "text" << "不是有效的数据库文件";
        QTest::newRow("another program's database") << "foreign" << "不是本系统的数据库文件";
    }
    void unusableDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestDatabase tdb;
        addUser(7, "张三", "u01", "secret");
        const QString bad = tdb.filePath("bad.mdb");
        if (kind == "text") {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else if (kind == "foreign") {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            other.setDatabaseName(bad);
            QVERIFY(other.open());
            Sql::exec(other, "create table accounts (id integer)");
            other.close();
        }
        // The call sits outside the block, after the local QSqlDatabase handle has gone out of
        // scope, and it runs for every row.
        QSqlDatabase::removeDatabase("foreign");

        Dialogs::Script script;
        Tt_login dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        auto *code = dialog.findChild<QLineEdit *>("cxtxtdt1");
        dialog.findChild<QLineEdit *>("cxtxtdt3")->setText(bad);
        code->setFocus();
        // Typing five characters raises only one message, and all five keys still reach the box.
        QTest::keyClicks(code, "admin");
        QCOMPARE(code->text(), QStringLiteral("admin"));
        QCOMPARE(script.shown.size(), 1);
        QVERIFY2(script.lastText().startsWith(QStringLiteral("连接失败\n")), qPrintable(script.lastText()));
        QVERIFY2(script.lastText().contains(reason), qPrintable(script.lastText()));
        QVERIFY(script.lastText().contains(bad));

        // "登陆" reports the same path again. The following Backspace adds nothing, because this
        // path was already reported.
        dialog.findChild<QPushButton *>("btn1")->click();
        QCOMPARE(script.shown.size(), 2);
        QVERIFY(script.lastText().startsWith(QStringLiteral("连接失败\n")));
        QVERIFY(script.lastText().contains(reason));
        QTest::keyClick(code, Qt::Key_Backspace);
        QCOMPARE(script.shown.size(), 2);

        // Another path is reported once more; the good one names the user.
        const QString missing = tdb.filePath("other.mdb");
        // A different missing path gets exactly one new message over the next two keys.
        dialog.findChild<QLineEdit *>("cxtxtdt3")->setText(missing);
        QTest::keyClicks(code, "n");
        QTest::keyClicks(code, "x");
        QCOMPARE(script.shown.size(), 3);
        QVERIFY(script.lastText().contains(missing));
        // Back on the good path, the typed code shows the user's name and raises no message.
        dialog.findChild<QLineEdit *>("cxtxtdt3")->setText(tdb.path());
        code->setText("u01");
        QCOMPARE(dialog.findChild<QLabel *>("lbl3")->text(), QStringLiteral("张三"));
        QCOMPARE(script.shown.size(), 3);
        QVERIFY(dialog.isVisible());
    }

    void enterKeys()
    {
        TestDatabase tdb;
        Dialogs::Script script;
        Tt_login dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        auto *code = dialog.findChild<QLineEdit *>("cxtxtdt1");
        code->setFocus();
        QTest::keyClicks(code, "admin");
        // Return moves focus from code to password and then to "登陆" without pressing it.
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit *>("cxtxtdt2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QPushButton *>("btn1"));
        QVERIFY(dialog.isVisible());
        // Esc does not close it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        // Enter in a box presses no button, not even "登陆".
        auto *pathBox = dialog.findChild<QLineEdit *>("cxtxtdt3");
        pathBox->setFocus();
        QTest::keyClick(pathBox, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QVERIFY(script.shown.isEmpty());
        // Enter on the focused "登陆" logs in.
        dialog.findChild<QPushButton *>("btn1")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.outcome(), Tt_main::LoginOutcome::LoggedIn);
    }

    // The main window's start sequence with the real dialog, closed by the
    // system's close command.
    void altF4BeforeAndAfterLogIn()
    {
        TestDatabase tdb;
        addUser(7, "张三", "u01", "secret");
        Dialogs::Script script;

        // Each call queues one step with singleShot(0). The step runs inside the modal loop that
        // FormShow starts, while t_login is the live dialog. It may fill the fields and press
        // "登陆", then it closes the dialog only if it is still visible. After a successful log-in
        // the dialog is already hidden, so it is not closed.
        auto closeDialog = [](const QString &code, const QString &password, bool attempt) {
            QTimer::singleShot(0, [=] {
                QVERIFY(t_login);
                if (attempt) {
                    t_login->findChild<QLineEdit *>("cxtxtdt1")->setText(code);
                    t_login->findChild<QLineEdit *>("cxtxtdt2")->setText(password);
                    t_login->findChild<QPushButton *>("btn1")->click();
                }
                if (t_login && t_login->isVisible())
                    t_login->close();
            });
        };
        {
            // A wrong password, then Alt+F4: the program ends.
            Tt_main main;
            closeDialog("u01", "bad", true);
            main.FormShow();
            // A wrong password followed by closing the dialog ends the program.
            QVERIFY(main.programEnded());
        }
        {
            Tt_main main;
            closeDialog("u01", "secret", true);
            main.FormShow();
            QVERIFY(!main.programEnded());
            // Status fields 0, 1 and 3 hold the user id, the user name and the database path.
            QCOMPARE(main.statusText(0), QStringLiteral("7"));
            QCOMPARE(main.statusText(1), QStringLiteral("张三"));
            QCOMPARE(main.statusText(3), tdb.path());

            // Re-login: another database is tried, then the dialog is closed;
            // the operator and the session's database stay.
            TestProgramFolder other;
            // The lambda captures by reference and runs inside the second FormShow. It tries
            // other.mdb, then closes the dialog. The checks after it require that the operator,
            // DATAONE and the open connection all keep the first session's values.
            QTimer::singleShot(0, [&] {
                t_login->findChild<QLineEdit *>("cxtxtdt3")->setText(tdb.filePath("other.mdb"));
                t_login->findChild<QPushButton *>("btn1")->click();
                t_login->close();
            });
            main.FormShow();
            QVERIFY(!main.programEnded());
            QCOMPARE(main.statusText(1), QStringLiteral("张三"));
            QCOMPARE(Config::ini().readString("DATA", "DATAONE"), tdb.path());
            QVERIFY(t_dm->isConnected());
            QCOMPARE(t_dm->databasePath(), tdb.path());

            // "退出" always ends the program.
            QTimer::singleShot(0, [] { t_login->findChild<QPushButton *>("btn2")->click(); });
            // "退出" is pressed while logged in, and the program still ends.
            main.FormShow();
            QVERIFY(main.programEnded());
        }
    }

    void versionCheckWithoutTheMakersSite()
    {
        TestDatabase tdb;
        Dialogs::Script script;
        Tt_login dialog;
        dialog.show();
        // btn3's check cannot reach a server here, so the fixed no-connection message is the last
        // text.
        dialog.findChild<QPushButton *>("btn3")->click();
        QCOMPARE(script.lastText(), QStringLiteral("未连接到Internet或者无法连接到服务器"));
    }

    // The first run: the administrator without a password, then the
    // password change, then the main window with the session.
    void firstRunThroughTheRealDialogs()
    {
        // A fresh machine: an empty program folder, no config.ini, no database;
        // the start makes the database as the program's entry does.
        TestProgramFolder folder;
        // The guard disconnects t_dm when the test function returns, also when a failing check
        // returns early. Later tests therefore do not start on this folder's database.
        struct Disconnect
        {
            ~Disconnect()
            {
                if (t_dm)
                    t_dm->disconnectDatabase();
            }
        } disconnectAtEnd;
        // t_dm is created with qApp as parent only when no instance exists yet.
        if (!t_dm)
            t_dm = new Tt_dm(qApp);
        t_dm->disconnectDatabase();
        const QString dataFile = folder.filePath("data.mdb");
        QVERIFY(!QFile::exists(dataFile));
        QVERIFY(!Config::exists());
        QString error;
        // ensureDefaultDatabase creates data.mdb in the fresh folder and fills error on failure.
        QVERIFY2(Tt_dm::ensureDefaultDatabase(&error), qPrintable(error));
        QVERIFY(QFile::exists(dataFile));
        Dialogs::Script script;
        Tt_main main;
        QStringList steps;
        QString password;
        // Every 20 ms the driver looks at the active modal widget and acts once per class name, so
        // repeated ticks during one dialog never click twice. Tt_login is filled with "admin" and
        // the current value of password. Tt_mm gets the new password twice, is confirmed, then
        // closed.
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            const QString kind = modal->metaObject()->className();
            if (steps.contains(kind))
                return;
            steps << kind;
            if (kind == "Tt_login") {
                modal->findChild<QLineEdit *>("cxtxtdt1")->setText("admin");
                modal->findChild<QLineEdit *>("cxtxtdt2")->setText(password);
                modal->findChild<QPushButton *>("btn1")->click();
            } else if (kind == "Tt_mm") {
                modal->findChild<QLineEdit *>("cxtxtdt2")->setText("neu");
                modal->findChild<QLineEdit *>("cxtxtdt3")->setText("neu");
                modal->findChild<QPushButton *>("btn1")->click();
                modal->close();
            }
        });
        driver.start();
        main.show();
        // The QTRY_ macros process events until the condition holds or the default timeout passes,
        // which lets the driver's timer run.
        QTRY_COMPARE(steps, QStringList({"Tt_login", "Tt_mm"}));
        QTRY_COMPARE(main.statusText(1), QStringLiteral("系统管理员"));
        QCOMPARE(main.statusText(0), QStringLiteral("1"));
        QCOMPARE(main.statusText(3), dataFile);
        QCOMPARE(script.lastText(), QStringLiteral("密码更新成功，下次登录即时生效"));
        // The stored hash of user 1 now verifies against "neu".
        QVERIFY(Passwords::verify(Sql::scalar("select pass from t_user_info where userid=1").toString(), "neu"));
        QVERIFY(!main.programEnded());

        // Logging in again ("登录", answered Yes) with the new password goes
        // straight to the main window; the empty password no longer opens it.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // Clearing steps lets the driver handle Tt_login again, now with "neu". Tt_mm must not
        // open this time, because a password is set.
        steps.clear();
        password = QStringLiteral("neu");
        Session::clear();
        main.findChild<QAbstractButton *>("btn2")->click();
        QTRY_COMPARE(main.statusText(1), QStringLiteral("系统管理员"));
        QCOMPARE(steps, QStringList{"Tt_login"});
        QCOMPARE(main.statusText(0), QStringLiteral("1"));
        QVERIFY(main.isVisible());
        QVERIFY(!main.programEnded());
        // In the whole run the wrong-password message never appeared.
        QVERIFY(!script.texts().contains(QStringLiteral("用户名或密码不正确，请重新输入")));
    }

    void passwordChangeOpensOnceWhenNoneIsSet()
    {
        TestDatabase tdb;
        Dialogs::Script script;
        QStringList opened;
        // The runner replaces the real modal run, so Tt_mm only records its class name and is
        // never shown.
        FormRegistry::setModalRunner([&](QDialog *d) { opened << d->metaObject()->className(); });
        QVERIFY(FormRegistry::contains("Tt_mm"));
        Tt_main main;
        QTimer::singleShot(0, [] {
            t_login->findChild<QLineEdit *>("cxtxtdt1")->setText("admin");
            t_login->findChild<QPushButton *>("btn1")->click();
        });
        main.FormShow();
        QCOMPARE(opened, QStringList{"Tt_mm"});

        // With a password set, the next log-in goes straight on.
        PasswordChange::change(tdb.db(), 1, "", "pw1", "pw1");
        opened.clear();
        QTimer::singleShot(0, [] {
            t_login->findChild<QLineEdit *>("cxtxtdt1")->setText("admin");
            t_login->findChild<QLineEdit *>("cxtxtdt2")->setText("pw1");
            t_login->findChild<QPushButton *>("btn1")->click();
        });
        main.FormShow();
        QVERIFY(opened.isEmpty());
        QCOMPARE(main.statusText(0), QStringLiteral("1"));
        FormRegistry::setModalRunner(nullptr);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
