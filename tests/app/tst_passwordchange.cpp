/*
 * Tests password changes at three levels: the PasswordChange::change rule run directly against a
 * fresh test database, the keyboard path through the Tt_mm form, and the first start, where
 * Tt_main::FormShow opens the log-in and then the change dialog. The helpers below write and read
 * the pass column of userid 1 directly, so each case sets its own starting password. init clears
 * the session and log-in state before every test. The first-start test can only operate its
 * dialogs from a timer, because each modal dialog runs inside FormShow.
 */
#include "app/f_login.h"
#include "app/f_mm.h"
#include "app/fmain.h"
#include "app/session.h"
#include "common/passwords.h"
#include "database/f_dm.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

void setPassword(int userId, const QString &password)
{
    // An empty password is stored as a null QString instead of a hash. This is the "no password"
    // state that Passwords::isUnset recognises, so setPassword(1, "") reproduces a new database's
    // administrator.
    Sql::exec("update t_user_info set pass=:p where userid=:a",
              {{"p", password.isEmpty() ? QString() : Passwords::hash(password)}, {"a", userId}});
}

QString storedPassword(int userId)
{
    // The value read back is the stored hash, so the tests check it through Passwords::verify
    // rather than comparing it with plain text.
    return Sql::scalar("select pass from t_user_info where userid=:a", {{"a", userId}}).toString();
}

} // namespace

class TestPasswordChange : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // QtTest calls init before each test function and each data row, so a session or log-in
        // state left by one case never reaches the next.
        Session::clear();
        Tt_login::resetForTests();
    }

    // The rule without a window. The administrator (userid 1) of a new database has no password.
    void change_data()
    {
        QTest::addColumn<QString>("before");  // the stored password, empty for none
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("after");  // what logs in afterwards, "-" for no password
        using O = PasswordChange::Outcome;
        QTest::newRow("wrong old") << "pw1" << "pw2" << "new" << "new" << int(O::WrongOld) << "pw1";
        QTest::newRow("mismatch") << "pw1" << "pw1" << "new" << "neu" << int(O::Mismatch) << "pw1";
        // Surrounding blanks are trimmed from all three inputs: " pw1 " matches the stored pw1,
        // and " new" and "new  " both become "new", so they count as equal.
        QTest::newRow("blanks ignored") << "pw1" << " pw1 " << " new" << "new  " << int(O::Changed) << "new";
        // Once a password is set, an empty new password is accepted and clears it.
        QTest::newRow("set password may be cleared") << "pw1" << "pw1" << "" << "" << int(O::Changed) << "-";
        QTest::newRow("none set: empty refused") << "" << "" << "" << "" << int(O::EmptyNew) << "-";
        QTest::newRow("none set: blanks are empty") << "" << "" << "  " << " " << int(O::EmptyNew) << "-";
        // With no password set, emptiness is checked before the repeat: "" against "x" reports
        // EmptyNew, not Mismatch.
        QTest::newRow("none set: empty before mismatch") << "" << "" << "" << "x" << int(O::EmptyNew) << "-";
        QTest::newRow("none set: a password is set") << "" << "" << "abc" << "abc" << int(O::Changed) << "abc";
    }
    void change()
    {
        QFETCH(QString, before);
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, repeat);
        QFETCH(int, outcome);
        QFETCH(QString, after);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        setPassword(1, before);
        // Outcome is compared as an int because the data column holds it as an int.
        QCOMPARE(int(PasswordChange::change(tdb.db(), 1, oldPassword, newPassword, repeat)), outcome);
        // "-" in the after column means the password must be left unset.
        if (after == "-")
            QVERIFY(Passwords::isUnset(storedPassword(1)));
        else
            QVERIFY(Passwords::verify(storedPassword(1), after));
    }

    // The operator's way: Enter from box to box and on "保存".
    void enterChainEndsOnSave()
    {
        TestDatabase tdb;
        setPassword(1, "old");
        Session::start(1, "系统管理员", tdb.path(), QString());
        Dialogs::Script script;
        Tt_mm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        auto *oldBox = form.findChild<QLineEdit *>("cxtxtdt1");
        oldBox->setFocus();
        QTest::keyClicks(oldBox, "old");
        // Return in a box moves the focus to the next box instead of saving, so the later keys go
        // to whatever now has the focus.
        QTest::keyClick(oldBox, Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "neu");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "neu");
        // Key_Enter, the keypad key, must move the focus just as Return does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), form.findChild<QPushButton *>("btn1"));
        QVERIFY(script.shown.isEmpty());  // Enter in the boxes saved nothing
        // Only Return on the focused btn1 saves; this is the first point where a message may
        // appear.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(script.texts(), QStringList{"密码更新成功，下次登录即时生效"});
        QVERIFY(Passwords::verify(storedPassword(1), "neu"));
        // The form stays open after a successful change.
        QVERIFY(form.isVisible());
    }

    // The first log-in without a password opens the change, which insists on a
    // password; until one is set, every log-in opens it again.
    void firstStartInsistsOnAPassword()
    {
        TestDatabase tdb;
        Dialogs::Script script;
        Tt_main main;
        QStringList steps;
        QString typed;  // what the operator types as the new password
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            const QString kind = modal->metaObject()->className();
            // The timer fires every 20 ms while a dialog stays open, so each dialog class is
            // handled once per FormShow.
            if (steps.contains(kind))
                return;
            steps << kind;
            if (kind == "Tt_login") {
                modal->findChild<QLineEdit *>("cxtxtdt1")->setText("admin");
                // The log-in password follows the stored state: empty while none is set, "pw"
                // after the second round sets it.
                modal->findChild<QLineEdit *>("cxtxtdt2")->setText(
                    Passwords::isUnset(storedPassword(1)) ? QString() : QStringLiteral("pw"));
                modal->findChild<QPushButton *>("btn1")->click();
            } else if (kind == "Tt_mm") {
                modal->findChild<QLineEdit *>("cxtxtdt2")->setText(typed);
                modal->findChild<QLineEdit *>("cxtxtdt3")->setText(typed);
                modal->findChild<QPushButton *>("btn1")->click();
                // The change dialog stays open after saving, so it is closed here to let FormShow
                // go on.
                modal->close();
            }
        });
        driver.start();

        main.FormShow();
        // In the first round typed is empty, so the change is refused with the empty-password
        // message, and the password stays unset.
        QCOMPARE(steps, (QStringList{"Tt_login", "Tt_mm"}));
        QCOMPARE(script.texts(), QStringList{"新密码不能为空，请输入新密码！"});
        QVERIFY(Passwords::isUnset(storedPassword(1)));

        steps.clear();
        typed = "pw";
        // Because the password is still unset, this log-in opens the change dialog again; this
        // time "pw" is saved.
        main.FormShow();
        QCOMPARE(steps, (QStringList{"Tt_login", "Tt_mm"}));
        QCOMPARE(script.lastText(), QStringLiteral("密码更新成功，下次登录即时生效"));
        QVERIFY(Passwords::verify(storedPassword(1), "pw"));

        steps.clear();
        // With a password now set, this log-in opens only the log-in dialog, and the status bar
        // shows the user.
        main.FormShow();
        QCOMPARE(steps, QStringList{"Tt_login"});
        QCOMPARE(main.statusText(1), QStringLiteral("系统管理员"));
    }
};

QTEST_MAIN(TestPasswordChange)
#include "tst_passwordchange.moc"
