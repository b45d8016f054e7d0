#include "app/application.h"
#include "database/f_dm.h"
#include "app/f_mm.h"
#include "common/passwords.h"
#include "app/session.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Runs on the program's own application object, so that an error escaping a
// handler takes the path it takes in the running program.
class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void escapedErrorIsShownAndTheProgramGoesOn()
    {
        QPushButton button;
        QObject::connect(&button, &QPushButton::clicked, [] {
            throw SqlError(QStringLiteral("no such table: t_x"), QStringLiteral("update t_x set a=1"));
        });
        Dialogs::Script script;
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(script.shown.size(), 1);
        // Worded for the operator: neither the engine's English nor the statement.
        QCOMPARE(script.lastText(), QStringLiteral("数据库结构不完整，请升级数据库"));
        QCOMPARE(script.lastCaption(), Dialogs::applicationTitle());
        QCOMPARE(script.shown.last().icon, Dialogs::Icon::Critical);
        // The loop still runs.
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        QTRY_VERIFY(ticked);
    }

    // A refused write of the password change reaches the error box; the
    // password stays as it was and the form stays open.
    void failedPasswordChangeKeepsThePassword()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("update t_user_info set pass=:p where userid=1", {{"p", Passwords::hash("old")}});
        Sql::exec("create trigger refuse before update of pass on t_user_info "
                  "begin select raise(abort, 'refused'); end");
        Session::start(1, QStringLiteral("系统管理员"), tdb.path(), QString());
        Dialogs::Script script;
        Tt_mm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.findChild<QLineEdit *>("cxtxtdt1")->setText("old");
        form.findChild<QLineEdit *>("cxtxtdt2")->setText("new");
        form.findChild<QLineEdit *>("cxtxtdt3")->setText("new");
        QTest::mouseClick(form.findChild<QPushButton *>("btn1"), Qt::LeftButton);
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(script.lastText(), QStringLiteral("数据库操作出错"));
        QCOMPARE(script.shown.last().icon, Dialogs::Icon::Critical);
        QVERIFY(form.isVisible());
        QVERIFY(Passwords::verify(Sql::scalar("select pass from t_user_info where userid=1").toString(), "old"));
    }
};

int main(int argc, char *argv[])
{
    MerovanApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
