/*
 * Drives the user rights editor and the password change form against a test database, checking
 * what reaches t_user_qx and t_user_info. Each test creates its own TestDatabase, adds users with
 * addUser and builds the form. It then acts on it through tree items, button clicks or key
 * presses. A Dialogs::Script captures the message boxes shown meanwhile and supplies their
 * answers, so the tests check the texts and no box waits for input. Saved rights are read back
 * with Rights::load and compared sorted.
 */
#include "database/f_dm.h"
#include "app/f_mm.h"
#include "app/f_user_qx.h"
#include "app/fmain.h"
#include "common/passwords.h"
#include "app/rights.h"
#include "app/session.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

// The helpers below go through Sql on the connection the current TestDatabase provides, so they
// are only valid inside a test that has one.
class TestRightsEditor : public QObject
{
    Q_OBJECT

    static void addUser(int id, const QString &name, const QString &password = QString())
    {
        // The password is stored through Passwords::hash, and the user code is "u" followed by the
        // id, for example u6.
        Sql::exec("insert into t_user_info (userid, name, userbh, pass) values (:i, :n, :c, :p)",
                  {{"i", id}, {"n", name}, {"c", QString("u%1").arg(id)}, {"p", Passwords::hash(password)}});
    }
    // Sorting makes the comparison independent of the order in which rows are stored.
    static QStringList rows(int user)
    {
        QStringList names = Rights::load(Sql::connection(), user);
        names.sort();
        return names;
    }
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }

private slots:
    void listsUsersAndOpensOnTheLast()
    {
        TestDatabase tdb;
        addUser(5, "sys");
        addUser(6, "王五");
        // A leaf, a group name and a name outside the rights tree are stored, to show which of
        // them the editor turns into checks.
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '商品信息'), (6, '信息维护'), (6, '不存在的权限')");
        Tt_user_qx form;
        QTreeWidgetItem *root = form.policeTree()->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("姓名"));
        QStringList users;
        for (int i = 0; i < root->childCount(); ++i)
            users << root->child(i)->text(0);
        // User 5 ("sys") is not listed, while an entry for id 1 is.
        QCOMPARE(users, QStringList({"系统管理员[1]", "王五[6]"}));
        QCOMPARE(form.findChild<QLabel *>("lbl1")->text(), QStringLiteral("\"王五[6]\":权限设置"));
        // The form opens on the last user in the list.
        QCOMPARE(form.editedUserId(), 6);
        // Only the leaf is checked; a stored group or unknown name checks nothing.
        QCOMPARE(form.rightItem("商品信息")->checkState(0), Qt::Checked);
        QCOMPARE(form.rightItem("信息维护")->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(form.rightItem("全部权限")->checkState(0), Qt::PartiallyChecked);
        // Partially checked items count as checked here and are listed in tree order, root first.
        QCOMPARE(form.checkedNames(), QStringList({"全部权限", "信息维护", "商品信息"}));
        QVERIFY(!form.isChanged());
        QCOMPARE(form.purviewTree()->topLevelItem(0)->childCount(), 8);
        // Every node of the rights tree is open, and the root of the user list.
        for (QTreeWidgetItemIterator it(form.purviewTree()); *it; ++it)
            if ((*it)->childCount() > 0)
                QVERIFY2((*it)->isExpanded(), qPrintable((*it)->text(0)));
        QVERIFY(root->isExpanded());
    }

    void checkingAGroupStoresRootGroupAndLeaves()
    {
        TestDatabase tdb;
        addUser(6, "王五");
        Tt_user_qx form;
        QCOMPARE(form.editedUserId(), 6);
        // Checking a group checks every leaf under it.
        form.rightItem("其它权限")->setCheckState(0, Qt::Checked);
        QVERIFY(form.isChanged());
        Dialogs::Script script;
        QVERIFY(form.btn1Click());
        QCOMPARE(script.lastText(), QStringLiteral("保存成功！"));
        QCOMPARE(script.lastCaption(), QStringLiteral("提示"));
        // The save stores the root and the group as well as each leaf.
        QCOMPARE(rows(6), sorted({"全部权限", "其它权限", "价格维护", "钱箱出入款历史", "整单打折", "单价折扣调整", "开钱箱需密码"}));
        QVERIFY(!form.isChanged());

        // Everything unchecked deletes all rows.
        form.rightItem("全部权限")->setCheckState(0, Qt::Unchecked);
        QVERIFY(form.btn1Click());
        QVERIFY(rows(6).isEmpty());
    }

    void failedSaveKeepsOldRights()
    {
        TestDatabase tdb;
        addUser(6, "王五");
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '商品信息')");
        // The trigger makes the insert of one leaf fail halfway through the save.
        Sql::exec("create trigger refuse before insert on t_user_qx when new.qxmc='整单打折' "
                  "begin select raise(abort, 'refused'); end");
        Tt_user_qx form;
        form.rightItem("其它权限")->setCheckState(0, Qt::Checked);
        Dialogs::Script script;
        QVERIFY(!form.btn1Click());
        QCOMPARE(script.lastText(), QStringLiteral("保存失败\n数据库操作出错"));
        // The existing row is still there after the failure, so the whole save, delete included,
        // is undone as one unit, and the form stays changed.
        QCOMPARE(rows(6), QStringList{"商品信息"});
        QVERIFY(form.isChanged());
    }

    void usersAreFoundByKey()
    {
        TestDatabase tdb;
        // Two users share a name, so users must be told apart by id.
        addUser(6, "同名");
        addUser(7, "同名");
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '商品信息'), (7, '库存查询')");
        Tt_user_qx form;
        Dialogs::Script script;
        form.PoliceTreeClick(form.userItem(6));
        QCOMPARE(form.editedUserId(), 6);
        QCOMPARE(form.checkedNames().last(), QStringLiteral("商品信息"));
        form.PoliceTreeClick(form.userItem(7));
        QCOMPARE(form.editedUserId(), 7);
        QCOMPARE(form.checkedNames().last(), QStringLiteral("库存查询"));
        // Switching users with nothing changed asks nothing.
        QVERIFY(script.shown.isEmpty());

        // The root only changes the label.
        form.PoliceTreeClick(form.policeTree()->topLevelItem(0));
        QCOMPARE(form.findChild<QLabel *>("lbl1")->text(), QStringLiteral("\"姓名\":权限设置"));
        // Clicking the root does not change the user being edited.
        QCOMPARE(form.editedUserId(), 7);
    }

    void switchingAsksToSaveChanges()
    {
        TestDatabase tdb;
        addUser(6, "甲");
        addUser(7, "乙");
        Tt_user_qx form;
        form.PoliceTreeClick(form.userItem(6));
        form.rightItem("库存查询")->setCheckState(0, Qt::Checked);
        Dialogs::Script script;
        // Answering No discards the change but still switches users; Yes below saves user 6 before
        // the switch.
        script.answer(Dialogs::Answer::No);
        form.PoliceTreeClick(form.userItem(7));
        QCOMPARE(script.shown.first().text, QStringLiteral("权限已改变，是否保存修改？"));
        QCOMPARE(script.shown.first().icon, Dialogs::Icon::Warning);
        QVERIFY(rows(6).isEmpty());

        form.PoliceTreeClick(form.userItem(6));
        form.rightItem("库存查询")->setCheckState(0, Qt::Checked);
        script.answer(Dialogs::Answer::Yes);
        form.PoliceTreeClick(form.userItem(7));
        QCOMPARE(rows(6), sorted({"全部权限", "仓储业务", "库存查询"}));
        QCOMPARE(form.editedUserId(), 7);
    }

    // The editor shows its help box while it is open; Esc closes it and the
    // box goes with it.
    void helpBoxWhileOpen()
    {
        TestDatabase tdb;
        addUser(6, "王五");
        Tt_main main;
        // Replacing the login runner lets FormShow go ahead without a real login dialog.
        main.loginRunner = [](Tt_main *) { return Tt_main::LoginOutcome::LoggedIn; };
        main.FormShow();
        QVERIFY(!HelpBox::isShown("rzgrpbx12"));
        Tt_user_qx form(&main);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(HelpBox::isShown("rzgrpbx12"));
        form.activateWindow();
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QVERIFY(!HelpBox::isShown("rzgrpbx12"));
    }

    void grantedRightCountsAtTheNextCheck()
    {
        TestDatabase tdb;
        addUser(6, "王五");
        Session::start(6, "王五", tdb.path(), QString());
        QVERIFY(!CheckRight("价格查询"));
        Tt_user_qx form;
        form.rightItem("价格查询")->setCheckState(0, Qt::Checked);
        Dialogs::Script script;
        form.btn1Click();
        // The right saved by the editor counts at the next CheckRight, within the same session.
        QVERIFY(CheckRight("价格查询"));
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("nowValid");
        // focus names the box that must get focus with its text selected after the message;
        // nowValid is the password the stored value must verify.
        QTest::newRow("wrong old") << "abc" << "abd" << "x" << "x" << "原密码输入错误，请重新输入！" << "cxtxtdt1" << "abc";
        QTest::newRow("mismatch") << "abc" << "abc" << "x1" << "x2" << "两次密码输入不一致，请重新输入！" << "cxtxtdt2" << "abc";
        QTest::newRow("changed") << "abc" << "abc" << "new" << "new" << "密码更新成功，下次登录即时生效" << "" << "new";
        // Every box is trimmed before it is compared or saved.
        QTest::newRow("blanks ignored") << "abc" << "  abc " << " new" << "new  " << "密码更新成功，下次登录即时生效" << "" << "new";
        QTest::newRow("none set before") << "" << "" << "first" << "first" << "密码更新成功，下次登录即时生效" << "" << "first";
        // A blank new password and a blank repeat both trim to empty, which clears the stored
        // password.
        QTest::newRow("cleared") << "abc" << "abc" << "" << " " << "密码更新成功，下次登录即时生效" << "" << "";
    }
    void passwordChange()
    {
        QFETCH(QString, stored);
        QFETCH(QString, old);
        QFETCH(QString, newPassword);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, nowValid);
        TestDatabase tdb;
        addUser(6, "王五", stored);
        Session::start(6, "王五", tdb.path(), QString());
        Dialogs::Script script;
        Tt_mm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.findChild<QLineEdit *>("cxtxtdt1")->setText(old);
        form.findChild<QLineEdit *>("cxtxtdt2")->setText(newPassword);
        form.findChild<QLineEdit *>("cxtxtdt3")->setText(repeat);
        form.findChild<QPushButton *>("btn1")->click();
        QCOMPARE(script.lastText(), message);
        if (!focus.isEmpty()) {
            auto *box = form.findChild<QLineEdit *>(focus);
            QVERIFY(box->hasFocus());
            QCOMPARE(box->selectedText(), box->text());
        }
        const QString now = Sql::scalar("select pass from t_user_info where userid=6").toString();
        QVERIFY(Passwords::verify(now, nowValid));
        // The stored value is empty exactly when the expected password is empty.
        QCOMPARE(now.isEmpty(), nowValid.isEmpty());
        // The form stays open after each message, success included.
        QVERIFY(form.isVisible());
    }

    void passwordChangeEnterKeys()
    {
        TestDatabase tdb;
        Session::start(1, "系统管理员", tdb.path(), QString());
        Tt_mm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        form.findChild<QLineEdit *>("cxtxtdt1")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cxtxtdt2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cxtxtdt3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Return moves focus from box to box and then to the button, and Esc then closes the form.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btn1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestRightsEditor)
#include "tst_rightseditor.moc"
