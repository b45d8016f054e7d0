/*
 * Exercises the main window Tt_main through Qt Test. Each slot makes a fresh TestProgramFolder,
 * which holds the config.ini it may write, and builds a Tt_main whose loginRunner returns at once,
 * so the start sequence never waits on a login dialog. The slot then runs that sequence with
 * FormShow or show() and checks named child widgets, the window title, status texts and help
 * boxes. Dialogs::Script records message boxes instead of showing them and supplies queued
 * answers, so a question raised by a click can be checked by its text, caption and icon. Each
 * data-driven slot pairs a _data method that declares columns and rows with a body that reads them
 * through QFETCH.
 */
#include "database/f_dm.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "platform/sqlexec.h"
#include "platform/config.h"
#include "platform/dialogs.h"
#include "testdatabase.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

    static Tt_main::LoginOutcome loggedIn(Tt_main *) { return Tt_main::LoginOutcome::LoggedIn; }

    // Every test that uses this helper starts from the same immediate login and the same 1000x700
    // size, so layout checks do not depend on the screen.
    static void makeMain(Tt_main &main)
    {
        main.loginRunner = &loggedIn;
        main.resize(1000, 700);
    }
    // isVisibleTo asks whether the widget would be visible once main is shown, so it works before
    // show() is called. A name with no matching child counts as hidden instead of crashing.
    static bool shown(Tt_main &main, const char *name)
    {
        QWidget *w = main.findChild<QWidget *>(name);
        return w && w->isVisibleTo(&main);
    }

private slots:
    // Each row pairs a config.ini text with the expected title and with whether the alarm tabs
    // pnl4 and pnl5 show. A null QString means no file is written. An empty POSBIAOTI gives the
    // same default title as having no file, and KAIJITIXING=0 turns the alarms off.
    void caption_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("alarms");
        QTest::newRow("no config.ini") << QString() << "您的单位名称-DravikMerovan进销存" << true;
        QTest::newRow("empty title") << "[DATAQUIV]\nPOSBIAOTI=\n" << "您的单位名称-DravikMerovan进销存" << true;
        QTest::newRow("shop title") << "[DATAQUIV]\nPOSBIAOTI=红星超市\n" << "红星超市-DravikMerovan进销存" << true;
        QTest::newRow("alarms off") << "[DATAQUIV]\nPOSBIAOTI=红星超市\nKAIJITIXING=0\n"
                                    << "红星超市-DravikMerovan进销存" << false;
    }
    void caption()
    {
        QFETCH(QString, config);
        QFETCH(QString, caption);
        QFETCH(bool, alarms);
        TestProgramFolder folder;
        // Only a non-null config writes a file, so the "no config.ini" row runs with no file at
        // all.
        if (!config.isNull())
            folder.writeConfig(config);
        // The script exists before the window is built, so any message box raised during FormShow
        // is recorded and the final isEmpty check catches it.
        Dialogs::Script script;
        Tt_main main;
        makeMain(main);
        main.FormShow();
        QCOMPARE(main.windowTitle(), caption);
        QCOMPARE(shown(main, "pnl4"), alarms);
        QCOMPARE(shown(main, "pnl5"), alarms);
        // Without config.ini the box keeps its design state (unchecked).
        QCOMPARE(main.findChild<QCheckBox *>("chk1")->isChecked(), alarms && !config.isNull());
        QVERIFY(script.shown.isEmpty());
    }

    // FormShow reads POSBIAOTI each time it runs. Changing it through Config::ini() between two
    // calls changes the title on the second call without a new window.
    void reloginFollowsTheTitle()
    {
        TestProgramFolder folder;
        folder.writeConfig("[DATAQUIV]\nPOSBIAOTI=甲店\n");
        Tt_main main;
        makeMain(main);
        main.FormShow();
        QCOMPARE(main.windowTitle(), QStringLiteral("甲店-DravikMerovan进销存"));
        Config::ini().writeString("DATAQUIV", "POSBIAOTI", "乙店");
        main.FormShow();
        QCOMPARE(main.windowTitle(), QStringLiteral("乙店-DravikMerovan进销存"));
    }

    // With no config and no category chosen, the dashboard buttons, lbl1, pnl6 and the help boxes
    // other than RzGroupBox1 must stay hidden, while the listed toolbar, panels and status bar
    // show.
    void restingLayout()
    {
        TestProgramFolder folder;
        Tt_main main;
        makeMain(main);
        main.FormShow();
        // The object name is passed as the failure message, so a failed check names the widget at
        // fault.
        for (const char *hidden : {"lbl1", "pnl6", "btn19", "btn78", "btn14", "btn25", "RzGroupBox2", "rzgrpbx12"})
            QVERIFY2(!shown(main, hidden), hidden);
        for (const char *visible : {"tlb1", "pnl1", "btn34", "btn33", "btn7", "btn31", "btn35", "RzGroupBox1", "stat1"})
            QVERIFY2(shown(main, visible), visible);
    }

    // Each row names a category button, the dashboard buttons expected directly inside pnl8
    // written as "name@left,top", and the report buttons in pnl2 written as "name@top" (their left
    // is always 16). It also says whether the board pnl6 shows. For example, "btn19@34,122" means
    // btn19 at (34,122). btn20 sits at 172,182 in all three business categories. The query
    // category btn50 has neither list and shows the board instead.
    void categories_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("dashboard");  // name@left,top
        QTest::addColumn<QStringList>("reports");    // name@top
        QTest::addColumn<bool>("board");
        QTest::newRow("采购业务") << "btn10"
                              << QStringList{"btn19@34,122", "btn21@311,122", "btn20@172,182", "btn81@34,222", "btn109@311,222"}
                              << QStringList{"btn14@48", "btn22@80", "btn25@112", "btn26@144", "btn15@176", "btn42@208",
                                             "btn110@240", "btn111@272"}
                              << false;
        QTest::newRow("销售业务") << "btn11"
                              << QStringList{"btn39@34,122", "btn49@311,122", "btn20@172,182", "btn18@34,222",
                                             "btn23@311,222", "btn82@172,262"}
                              << QStringList{"btn14@48", "btn22@80", "btn25@112", "btn45@144", "btn44@176", "btn47@208",
                                             "btn40@240", "btn41@272", "btn27@304", "btn16@336", "btn46@368", "btn43@400"}
                              << false;
        QTest::newRow("仓储业务") << "btn12"
                              << QStringList{"btn86@74,92", "btn83@271,92", "btn28@34,182", "btn20@172,182",
                                             "btn13@311,182", "btn84@74,262", "btn85@271,262"}
                              << QStringList{"btn14@48", "btn22@80", "btn25@112", "btn37@144", "btn17@176", "btn38@208",
                                             "btn36@240", "btn95@272", "btn96@304", "btn97@336", "btn98@368",
                                             "btn99@400", "btn100@432"}
                              << false;
        QTest::newRow("统计查询") << "btn50" << QStringList{} << QStringList{} << true;
        QTest::newRow("系统维护") << "btn24"
                              << QStringList{"btn78@34,122", "btn79@311,122", "btn29@172,162", "btn30@34,222",
                                             "btn32@311,222"}
                              << QStringList{} << false;
    }
    void categories()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, dashboard);
        QFETCH(QStringList, reports);
        QFETCH(bool, board);
        TestProgramFolder folder;
        // KAIJITIXING=1 keeps the alarm tabs on, so the test can see them hidden by a category
        // click and brought back by FormShow.
        folder.writeConfig("[DATAQUIV]\nKAIJITIXING=1\n");
        Tt_main main;
        makeMain(main);
        main.FormShow();
        // Another category first, so that buttons it showed must go.
        main.findChild<QAbstractButton *>(category == "btn11" ? "btn12" : "btn11")->click();
        main.findChild<QAbstractButton *>(category)->click();

        // This is the union of dashboard buttons over all categories. Each one expected for this
        // category is removed, and whatever remains must be hidden.
        QStringList allDashboard = {"btn19", "btn21", "btn81", "btn109", "btn20", "btn39", "btn49", "btn18",
                                    "btn23", "btn82", "btn86", "btn83", "btn28", "btn13", "btn84", "btn85",
                                    "btn78", "btn79", "btn29", "btn30", "btn32"};
        for (const QString &d : dashboard) {
            // section('@', 0, 0) takes the text before '@', and section('@', 1) with split gives
            // left and top. For example, "btn21@311,122" gives btn21 and QPoint(311,122).
            const QString name = d.section('@', 0, 0);
            const QStringList pos = d.section('@', 1).split(',');
            // Only direct children of pnl8 are searched, so a widget of the same name elsewhere
            // cannot satisfy the check.
            QWidget *w = main.findChild<QWidget *>("pnl8")->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
            QVERIFY2(w && w->isVisibleTo(&main), qPrintable(name));
            QCOMPARE(w->pos(), QPoint(pos.at(0).toInt(), pos.at(1).toInt()));
            // Every dashboard button must have the fixed size 73x57.
            QCOMPARE(w->size(), QSize(73, 57));
            allDashboard.removeAll(name);
        }
        for (const QString &name : allDashboard)
            QVERIFY2(!shown(main, qPrintable(name)), qPrintable(name));
        QWidget *pnl2 = main.findChild<QWidget *>("pnl2");
        // Every button inside pnl2 is counted, adding 1 for each visible one. A report button left
        // over from the earlier category therefore breaks the count, even though the loop below
        // checks only the expected ones.
        int shownReports = 0;
        for (QAbstractButton *b : pnl2->findChildren<QAbstractButton *>())
            shownReports += b->isVisibleTo(&main);
        QCOMPARE(shownReports, reports.size());
        for (const QString &r : reports) {
            QWidget *w = pnl2->findChild<QWidget *>(r.section('@', 0, 0));
            QVERIFY2(w->isVisibleTo(&main), qPrintable(r));
            QCOMPARE(w->pos(), QPoint(16, r.section('@', 1).toInt()));
        }
        // The heading lbl1 shows exactly when the category has at least one report button.
        QCOMPARE(shown(main, "lbl1"), !reports.isEmpty());
        QCOMPARE(shown(main, "pnl6"), board);
        // Choosing any category hides both alarm tabs.
        QVERIFY(!shown(main, "pnl4"));
        QVERIFY(!shown(main, "pnl5"));
        if (board) {
            // Every bracketed button, the finance row included.
            auto *area = main.findChild<QScrollArea *>("pnl6");
            QStringList captions;
            for (QAbstractButton *b : area->widget()->findChildren<QAbstractButton *>())
                captions << b->text().trimmed();
            QCOMPARE(captions.size(), 44);
            for (const char *c : {"[应付汇总]", "[收支一览]", "[客户结算明细]", "[销售库存明细]", "[采购调价排行]"})
                QVERIFY2(captions.contains(QString::fromUtf8(c)), c);
        }
        // Only the next start sequence brings the alarm tabs back.
        main.FormShow();
        // With KAIJITIXING=1, the start sequence restores the alarm tab and clears the dashboard,
        // so btn19 from the purchase layout is hidden again.
        QVERIFY(shown(main, "pnl4"));
        QVERIFY(!shown(main, "btn19"));
    }

    // A capturing loginRunner counts start sequences. btn79 and btn2 each ask a question, and
    // answering No leaves both the count and the layout as they were. show() then runs the
    // sequence again, and Yes on btn2 runs it once more, which also resets the category layout.
    void reloginQuestions()
    {
        TestProgramFolder folder;
        Tt_main main;
        int logins = 0;
        main.loginRunner = [&](Tt_main *) {
            ++logins;
            return Tt_main::LoginOutcome::LoggedIn;
        };
        // makeMain is not used here because the login has to be counted. FormShow runs the start
        // sequence on its own, which makes logins 1.
        main.FormShow();
        main.findChild<QAbstractButton *>("btn24")->click();
        // The script is set up after FormShow, so lastText returns the question raised by the
        // click that follows.
        Dialogs::Script script;
        script.answer(Dialogs::Answer::No);
        main.findChild<QAbstractButton *>("btn79")->click();
        QCOMPARE(script.lastText(), QStringLiteral("确定更换操作员码？"));
        QCOMPARE(script.lastCaption(), QStringLiteral("提示"));
        QCOMPARE(logins, 1);
        QVERIFY(shown(main, "btn79"));  // the layout stays

        script.answer(Dialogs::Answer::No);
        main.findChild<QAbstractButton *>("btn2")->click();
        QCOMPARE(script.lastText(), QStringLiteral("确定注销码？"));
        QCOMPARE(logins, 1);

        // Yes hides and shows the window, which runs the start sequence again.
        main.show();
        // QTRY_COMPARE keeps the event loop running until the count reaches 2, because the start
        // sequence triggered by show() may run after show() returns.
        QTRY_COMPARE(logins, 2);
        script.answer(Dialogs::Answer::Yes);
        main.findChild<QAbstractButton *>("btn2")->click();
        QTRY_COMPARE(logins, 3);
        QVERIFY(main.isVisible());
        QVERIFY(!shown(main, "btn79"));
    }

    // btn9 asks a confirmation with a Question icon. Cancel leaves the program running and keeps
    // the purchase layout, so btn19 is still shown. With Ok queued, closing the window ends the
    // program and opens the form registered as "Tt_tcxt" exactly once.
    void exitQuestion()
    {
        TestProgramFolder folder;
        Tt_main main;
        makeMain(main);
        main.FormShow();
        main.findChild<QAbstractButton *>("btn10")->click();
        Dialogs::Script script;
        script.answer(Dialogs::Answer::Cancel);
        main.findChild<QAbstractButton *>("btn9")->click();
        QCOMPARE(script.lastText(), QStringLiteral("您确认退出本软件吗?"));
        QCOMPARE(script.lastCaption(), QStringLiteral("退出软件"));
        QCOMPARE(script.shown.last().icon, Dialogs::Icon::Question);
        QVERIFY(!main.programEnded());
        QVERIFY(shown(main, "btn19"));

        QStringList opened;
        // The factory records that it was used and returns a plain QDialog parented to main. The
        // empty modal runner keeps the dialog from blocking in exec.
        FormRegistry::add("Tt_tcxt", [&](QWidget *p) {
            opened << "Tt_tcxt";
            return new QDialog(p);
        });
        FormRegistry::setModalRunner([](QDialog *) {});
        script.answer(Dialogs::Answer::Ok);
        main.close();
        QVERIFY(main.programEnded());
        QCOMPARE(opened, QStringList{"Tt_tcxt"});
        // FormRegistry settings are process-wide, so the runner and factory are reset to keep
        // later slots unaffected.
        FormRegistry::setModalRunner(nullptr);
        FormRegistry::remove("Tt_tcxt");
    }

    // With no config.ini, chk1 starts unchecked. Each click writes KAIJITIXING at once: "1" on the
    // first click, "0" on the second. The alarm tabs follow only at the next FormShow.
    void alarmSwitchWritesConfig()
    {
        TestProgramFolder folder;
        Tt_main main;
        makeMain(main);
        main.FormShow();
        auto *chk1 = main.findChild<QCheckBox *>("chk1");
        chk1->click();
        QCOMPARE(Config::ini().readString("DATAQUIV", "KAIJITIXING"), QStringLiteral("1"));
        chk1->click();
        QCOMPARE(Config::ini().readString("DATAQUIV", "KAIJITIXING"), QStringLiteral("0"));
        // Nothing changes at once; the next start sequence obeys it.
        QVERIFY(shown(main, "pnl4"));
        main.FormShow();
        QVERIFY(!shown(main, "pnl4"));
    }

    // Alt and the letter in a menu's caption open that menu, whose caption
    // still reads as written.
    void altLetterOpensItsMenu_data()
    {
        // Each row maps a letter key to a QMenu object name and its caption without '&'. F opens
        // N7 and G opens N6, so the object names do not follow the letter order.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        QTest::newRow("A") << int(Qt::Key_A) << "N1" << "[A]系统维护";
        QTest::newRow("B") << int(Qt::Key_B) << "N2" << "[B]采购业务";
        QTest::newRow("C") << int(Qt::Key_C) << "N3" << "[C]销售业务";
        QTest::newRow("D") << int(Qt::Key_D) << "N4" << "[D]仓储业务";
        QTest::newRow("E") << int(Qt::Key_E) << "N5" << "[E]统计查询";
        QTest::newRow("F") << int(Qt::Key_F) << "N7" << "[F]财务管理";
        QTest::newRow("G") << int(Qt::Key_G) << "N6" << "[G]帮助";
    }
    void altLetterOpensItsMenu()
    {
        QFETCH(int, key);
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        TestProgramFolder folder;
        Dialogs::Script script;
        Tt_main main;
        makeMain(main);
        // The window is shown and activated because the Alt shortcut only reaches an active
        // window. qWaitForWindowActive fails the test if activation never happens.
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto *opened = main.findChild<QMenu *>(menu);
        QVERIFY(opened);
        // '&' marks the mnemonic letter in a Qt menu title, so it is removed before comparing with
        // the caption as written.
        QCOMPARE(opened->title().remove(QLatin1Char('&')), caption);
        QTest::keyClick(&main, Qt::Key(key), Qt::AltModifier);
        // The popup opens through the event loop, so QTRY polls until it is visible. It is then
        // closed so it does not outlive the slot.
        QTRY_VERIFY(opened->isVisible());
        opened->close();
    }

    // Session::start updates the status panels of a window that already exists, with no FormShow.
    // Panel 0 gets the number, 1 the name, 3 the path and 4 the note, while panel 5 stays empty.
    // Panel 2 holds the clock, which the next slot checks.
    void sessionInStatusBar()
    {
        TestProgramFolder folder;
        Tt_main main;
        makeMain(main);
        Session::start(12, "李四", "/data/shop.mdb", "note");
        QCOMPARE(main.statusText(0), QStringLiteral("12"));
        QCOMPARE(main.statusText(1), QStringLiteral("李四"));
        QCOMPARE(main.statusText(3), QStringLiteral("/data/shop.mdb"));
        QCOMPARE(main.statusText(4), QStringLiteral("note"));
        QCOMPARE(main.statusText(5), QString());
    }

    // The clock timer fires about once a second, up to 5 % early or late, so
    // a fixed wait of 1.5 s can end before the shown second has changed. The
    // dialog stays open until the clock moves on, for at most 10 s.
    void clockTicksInsideModalDialogs()
    {
        TestProgramFolder folder;
        Tt_main main;
        makeMain(main);
        const QString before = main.statusText(2);
        // Right after construction, the clock panel already holds a timestamp in this format.
        QVERIFY(QDateTime::fromString(before, "yyyy-MM-dd HH:mm:ss").isValid());
        QDialog dialog(&main);
        QString during;
        QTimer poll;
        // The 20 ms poll runs inside the modal dialog's own event loop. It can only see a change
        // if the window's clock keeps updating while exec() blocks.
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (main.statusText(2) != before) {
                during = main.statusText(2);
                dialog.accept();
            }
        });
        poll.start();
        QTimer::singleShot(10000, &dialog, &QDialog::reject);
        dialog.exec();
        // If the clock never moved, during stays empty and parses to an invalid QDateTime. An
        // invalid QDateTime compares below any valid one, so this check fails.
        QVERIFY(QDateTime::fromString(during, "yyyy-MM-dd HH:mm:ss") > QDateTime::fromString(before, "yyyy-MM-dd HH:mm:ss"));
    }

    // HelpBox is called through static functions. Before any Tt_main exists, show does nothing and
    // isShown stays false. After FormShow there are 38 named boxes. Showing one covers pnl3, and
    // hiding it leaves the resting box RzGroupBox1 shown.
    void helpBoxes()
    {
        TestProgramFolder folder;
        QVERIFY(!HelpBox::isShown("rzgrpbx12"));
        HelpBox::show("rzgrpbx12");  // no main window: nothing happens
        Tt_main main;
        makeMain(main);
        main.FormShow();
        QCOMPARE(main.helpBoxNames().size(), 38);
        QCOMPARE(main.helpBox("rzgrpbx12")->title(), QStringLiteral("权限设置"));
        QCOMPARE(main.helpBox("RzGroupBox6")->title(),
                 QStringLiteral("销售出库(主要针对批发或调拨客户,零售客户也可以使用,出库票据使用针式打印机)"));
        HelpBox::show("rzgrpbx12");
        QVERIFY(HelpBox::isShown("rzgrpbx12"));
        // The shown box sits at pnl3's origin with pnl3's full size.
        QCOMPARE(main.helpBox("rzgrpbx12")->geometry(), main.findChild<QWidget *>("pnl3")->rect());
        HelpBox::hide("rzgrpbx12");
        QVERIFY(!HelpBox::isShown("rzgrpbx12"));
        QVERIFY(HelpBox::isShown("RzGroupBox1"));
    }

    // A form's help box hides the bottom box's text beneath it, and its own
    // hint lines fit in the strip.
    void formHelpBoxCoversTheBottomBox_data()
    {
        // Each row pairs a registered form name with the help box that must show while that form
        // is open.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("box");
        QTest::newRow("权限设置") << "Tt_user_qx" << "rzgrpbx12";
        QTest::newRow("数据初始化") << "Tt_csh" << "rzgrpbx15";
    }
    void formHelpBoxCoversTheBottomBox()
    {
        QFETCH(QString, form);
        QFETCH(QString, box);
        // These forms open against a real test database, so the session is started with its path.
        // Session::clear at the end resets that session for later slots.
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Session::start(1, "系统管理员", tdb.path(), QString());
        Dialogs::Script script;
        Tt_main main;
        makeMain(main);
        // The window is left unmaximised at a fixed 1024x700, so the strip grabs have a known
        // size.
        main.setWindowState(Qt::WindowNoState);
        main.setGeometry(0, 0, 1024, 700);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTRY_VERIFY(shown(main, "RzGroupBox1"));
        QWidget *strip = main.findChild<QWidget *>("pnl3");
        // Grabs are converted to RGB32 so that a difference in image format alone cannot make
        // equal pixels compare unequal.
        auto image = [](QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        const QImage atRest = image(strip);

        QScopedPointer<QDialog> dialog(FormRegistry::create(form, &main));
        QVERIFY(dialog);
        dialog->show();
        QVERIFY(HelpBox::isShown(box));
        QGroupBox *help = main.helpBox(box);
        QCOMPARE(help->geometry(), strip->rect());
        // What the strip shows is the help box alone: nothing of the bottom box.
        const QImage seen = image(strip);
        QVERIFY(seen != atRest);
        QCOMPARE(seen, image(help));
        auto *hints = help->findChild<QLabel *>();
        // The hint label is at least as tall as its wrapped text needs at its current width, so no
        // hint line is cut off.
        QVERIFY(hints->height() >= hints->heightForWidth(hints->width()));

        dialog->close();
        // Closing the form hides its box, and the strip returns pixel for pixel to the image taken
        // at rest.
        QVERIFY(!HelpBox::isShown(box));
        QCOMPARE(image(strip), atRest);
        Session::clear();
    }

    // While the window is hidden for a re-login the window manager drops its
    // maximised state (as simulated here); it comes back maximised.
    void reloginKeepsTheWindowMaximised()
    {
        TestProgramFolder folder;
        Tt_main main;
        bool hiddenDuringLogIn = false;
        int logins = 0;
        // The runner records whether the window was hidden while the login ran.
        main.loginRunner = [&](Tt_main *m) {
            ++logins;
            hiddenDuringLogIn = !m->isVisible();
            return Tt_main::LoginOutcome::LoggedIn;
        };
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTRY_COMPARE(logins, 1);
        QVERIFY(main.windowState() & Qt::WindowMaximized);
        const QRect maximised = main.geometry();

        // A local event filter clears the window state on every Hide. It returns false, so the
        // event is still delivered normally.
        struct WindowManager : QObject
        {
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Hide)
                    static_cast<QWidget *>(watched)->setWindowState(Qt::WindowNoState);
                return false;
            }
        } windowManager;
        main.installEventFilter(&windowManager);
        // N100Click runs the re-login before it returns, since the count and the visibility are
        // checked right after without QTRY.
        main.N100Click();
        QCOMPARE(logins, 2);
        QVERIFY(hiddenDuringLogIn);
        QVERIFY(main.isVisible());
        QVERIFY(main.windowState() & Qt::WindowMaximized);
        // The window's geometry can settle after the state change, so QTRY waits until it matches
        // the saved maximised rectangle.
        QTRY_COMPARE(main.geometry(), maximised);
        main.removeEventFilter(&windowManager);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
