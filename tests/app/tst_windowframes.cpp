#include "app/appsetup.h"
#include "app/callermodes.h"
#include "app/f_login.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "platform/dialogs.h"
#include "testdatabase.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>

namespace {

// The text a desktop platform (X11, Wayland) puts in the title bar: the
// window's title, followed by " — " and the application's display name when
// the program has set one and the title does not already end with it. The
// offscreen platform shows titles unchanged, so the rule is applied here.
QString titleBarText(QWidget *window)
{
    const QString title = window->windowHandle()->title();
    // applicationDisplayName() follows the application name unless the
    // program set a display name of its own.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name + QStringLiteral("?"));
    const QString display = QGuiApplication::applicationDisplayName();
    const bool ownDisplayName = display != QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name);
    if (!ownDisplayName || title.endsWith(display))
        return title;
    return title.isEmpty() ? display : title + QString::fromUtf8(" \u2014 ") + display;
}

// Centres within a pixel or two (frame margins are whole pixels).
bool sameCentre(const QRect &a, const QRect &b)
{
    return (a.center() - b.center()).manhattanLength() <= 3;
}

Tt_main::LoginOutcome loggedIn(Tt_main *)
{
    return Tt_main::LoginOutcome::LoggedIn;
}

} // namespace

class TestWindowFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppSetup::configure(*qApp); }

    void init()
    {
        Session::start(1, QStringLiteral("系统管理员"), QString(), QString());
        flwhmode = 2;
    }
    void cleanup()
    {
        Session::clear();
        flwhmode = 0;
    }

    // Every caption is the form's own text; only the main window names the program.
    void captions_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::newRow("log-in") << "Tt_login" << "用户登录";
        QTest::newRow("password change") << "Tt_mm" << "修改密码";
        QTest::newRow("rights") << "Tt_user_qx" << "权限设置";
        QTest::newRow("data initialisation") << "Tt_csh" << "数据初始化";
        QTest::newRow("warehouses") << "Tt_flwh" << "仓库维护";
        QTest::newRow("main window") << "Tt_main" << "您的单位名称-DravikMerovan进销存";
    }
    void captions()
    {
        QFETCH(QString, form);
        QFETCH(QString, caption);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Dialogs::Script script;
        QScopedPointer<QWidget> window;
        if (form == "Tt_login") {
            window.reset(new Tt_login);
        } else if (form == "Tt_main") {
            auto *main = new Tt_main;
            main->loginRunner = &loggedIn;
            window.reset(main);
        } else {
            window.reset(FormRegistry::create(form, nullptr));
        }
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        QCOMPARE(titleBarText(window.data()), caption);
    }

    // Forms open centred on the main window, wherever it stands.
    void formsOpenCentredOnTheMainWindow_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("log-in") << "Tt_login";
        QTest::newRow("password change") << "Tt_mm";
    }
    void formsOpenCentredOnTheMainWindow()
    {
        QFETCH(QString, form);
        TestDatabase tdb;
        Dialogs::Script script;
        Tt_main main;
        main.loginRunner = &loggedIn;
        main.setWindowState(Qt::WindowNoState);
        main.setGeometry(20, 30, 520, 420);  // off the screen's centre
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QRect screen = main.screen()->availableGeometry();
        QVERIFY(!sameCentre(main.frameGeometry(), screen));

        QScopedPointer<QWidget> dialog(form == "Tt_login" ? new Tt_login(&main) : FormRegistry::create(form, &main));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
        QVERIFY2(sameCentre(dialog->frameGeometry(), main.frameGeometry()),
                 qPrintable(QStringLiteral("%1 over %2").arg(dialog->frameGeometry().center().x())
                                .arg(main.frameGeometry().center().x())));
        QVERIFY(screen.contains(dialog->frameGeometry()));
    }

    // A re-login hides the main window: the log-in stands in the screen's centre.
    void logInCentredOnTheScreenWhileTheMainWindowIsHidden()
    {
        TestDatabase tdb;
        Dialogs::Script script;
        Tt_main main;
        main.loginRunner = &loggedIn;
        main.setWindowState(Qt::WindowNoState);
        main.setGeometry(20, 30, 520, 420);
        Tt_login dialog(&main);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(sameCentre(dialog.frameGeometry(), dialog.screen()->availableGeometry()));
    }

    // A form larger than the main window stays on the screen, title bar first.
    void largeFormStaysOnTheScreen()
    {
        TestDatabase tdb;
        Dialogs::Script script;
        Tt_main main;
        main.loginRunner = &loggedIn;
        main.setWindowState(Qt::WindowNoState);
        main.setGeometry(400, 300, 300, 200);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QScopedPointer<QDialog> form(FormRegistry::create("Tt_flwh", &main));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.data()));
        const QRect screen = form->screen()->availableGeometry();
        QVERIFY(form->frameGeometry().top() >= screen.top());
        QVERIFY(form->frameGeometry().left() >= screen.left());
    }

    // Three boxes and two buttons: the password change is as large as they need.
    void passwordChangeIsSizedToItsContent()
    {
        TestDatabase tdb;
        QScopedPointer<QDialog> form(FormRegistry::create("Tt_mm", nullptr));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.data()));
        QVERIFY2(form->width() <= 480 && form->height() <= 320,
                 qPrintable(QStringLiteral("%1 x %2").arg(form->width()).arg(form->height())));
        QVERIFY(form->width() >= form->minimumSizeHint().width());
        QVERIFY(form->height() >= form->minimumSizeHint().height());
        for (const char *name : {"cxtxtdt1", "cxtxtdt2", "cxtxtdt3", "btn1", "btn2"}) {
            QWidget *w = form->findChild<QWidget *>(name);
            QVERIFY2(w && form->rect().contains(QRect(w->mapTo(form.data(), QPoint()), w->size())), name);
        }
    }
};

QTEST_MAIN(TestWindowFrames)
#include "tst_windowframes.moc"
