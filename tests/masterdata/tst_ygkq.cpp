/*
 * Tests the staff attendance form Tt_ygkq. It covers clocking in and out for three shifts into
 * t_ygkq, overtime into t_jbkq and leave into t_qjkq, shift times in the USERKQ section of
 * config.ini, date range presets, deletion with a line in t_log, and export and print menus. Each
 * test builds a TestDatabase, adds employees through addEmployee, and installs Dialogs::Script to
 * answer and record messages. The form's now member is replaced by a lambda over a local
 * QDateTime, so a test can move the clock between steps and the form reads the new moment at each
 * click. init clears the Session, and cleanup clears the global modal runner between tests.
 */
#include <QtTest>

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "common/datetext.h"
#include "common/passwords.h"
#include "database/f_dm.h"
#include "masterdata/attendance.h"
#include "masterdata/f_ygkq.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "hostiletexts.h"
#include "modaloperator.h"
#include "testdatabase.h"

namespace {

// Stores only Passwords::hash of the password. The test that types the stored hash checks that the
// hash itself is refused.
void addEmployee(int id, const QString &name, const QString &code, const QString &password)
{
    Sql::exec("insert into t_user_info (userid, name, userbh, pass) values (:id, :n, :c, :p)",
              {{"id", id}, {"n", name}, {"c", code}, {"p", Passwords::hash(password)}});
}

// Joins the 11 columns of each row with a bar, ordered by day and then ID; null columns read as
// empty strings.
QStringList attendanceRows()
{
    QStringList rows;
    QSqlQuery q = Sql::exec("select gzrq, userbh, name, swsb, swxb, zwsb, zwxb, xwsb, xwxb, cd, zt "
                            "from t_ygkq order by gzrq, ID");
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 11; ++i)
            cells << q.value(i).toString();
        rows << cells.join('|');
    }
    return rows;
}

QPushButton *button(Tt_ygkq &form, const QString &name)
{
    return form.findChild<QPushButton *>(name);
}

// Formats both pickers with seconds as "start - end", the form the preset rows expect.
QString range(const QDateTimeEdit *start, const QDateTimeEdit *end)
{
    return start->dateTime().toString("yyyy-MM-dd HH:mm:ss") + " - " + end->dateTime().toString("yyyy-MM-dd HH:mm:ss");
}

// Records the kind, the template name and the dataset name, so the checks show which dataset each
// menu entry hands over.
class RecordingPresenter : public PrintTemplates::Presenter
{
public:
    QStringList calls;
    void print(QWidget *, const QDomDocument &, const Dataset *d, const QString &name) override
    {
        calls << "print " + name + " " + d->name();
    }
    void preview(QWidget *, const QDomDocument &, const Dataset *d, const QString &name) override
    {
        calls << "preview " + name + " " + d->name();
    }
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *d, const QString &name) override
    {
        calls << "design " + name + " " + d->name();
    }
};

} // namespace

class TestYgkq : public QObject
{
    Q_OBJECT

private slots:
    void init() { Session::clear(); }
    void cleanup() { FormRegistry::setModalRunner(nullptr); }

    // The six clocks, driven through the form (late and early counts stay
    // empty until the first): each step is
    // "button@yyyy-MM-dd HH:mm:ss"; shift times are the defaults
    // (08:00-14:00, 08:00-14:00, 14:00-22:00).
    void clocks_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("lastMessage");
        // By the rows below, the buttons fill these columns: btn25 swsb, btn26 swxb, btn24 zwsb,
        // btn29 zwxb, btn27 xwsb and btn28 xwxb.
        QTest::newRow("exactly on time")
            << QStringList{"btn25@2024-05-01 08:00:00", "btn26@2024-05-01 14:00:00"}
            << QStringList{"2024-05-01 00:00:00|z01|张三|08:00:00|14:00:00||||||"} << "";
        // 08:00:01 against 08:00 is late, and 14:30 against 14:00 is late, so cd = 2. 13:00
        // against 14:00 is early, so zt = 1.
        QTest::newRow("late twice, early once")
            << QStringList{"btn25@2024-05-01 08:00:01", "btn29@2024-05-01 13:00:00", "btn27@2024-05-01 14:30:00"}
            << QStringList{"2024-05-01 00:00:00|z01|张三|08:00:01|||13:00:00|14:30:00||2|1"} << "";
        QTest::newRow("first clock from a clock-out")
            << QStringList{"btn26@2024-05-01 15:00:00"}
            << QStringList{"2024-05-01 00:00:00|z01|张三||15:00:00||||||"} << "";
        // The 00:10 clock-out goes on the next day's row and counts as early against 22:00, so zt
        // = 1.
        QTest::newRow("clock-out after midnight is the next day's row")
            << QStringList{"btn27@2024-05-01 14:00:00", "btn28@2024-05-02 00:10:00"}
            << QStringList{"2024-05-01 00:00:00|z01|张三|||||14:00:00|||",
                           "2024-05-02 00:00:00|z01|张三||||||00:10:00||1"}
            << "";
        // The second click on btn24 finds zwsb already set. It writes nothing and says so, and
        // 08:30 against 08:00 counted one late.
        QTest::newRow("a filled column writes nothing")
            << QStringList{"btn24@2024-05-01 08:30:00", "btn24@2024-05-01 09:00:00"}
            << QStringList{"2024-05-01 00:00:00|z01|张三|||08:30:00||||1|"} << "中班考勤已经登记";
        // The code is stored as typed, Z01, and still matches employee z01.
        QTest::newRow("code in another case")
            << QStringList{"btn28@2024-05-01 22:00:00/Z01"}
            << QStringList{"2024-05-01 00:00:00|Z01|张三||||||22:00:00||"} << "";
    }
    void clocks()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, rows);
        QFETCH(QString, lastMessage);
        TestDatabase tdb;
        addEmployee(5, "张三", "z01", "pw5");
        Dialogs::Script script;
        Tt_ygkq form;
        // The clock starts at 07:00, and each step then sets its own moment.
        QDateTime moment(QDate(2024, 5, 1), QTime(7, 0));
        form.now = [&] { return moment; };
        form.show();
        for (const QString &step : steps) {
            const QStringList parts = step.split('@');
            const QStringList when = parts.at(1).split('/');
            moment = QDateTime::fromString(when.at(0), "yyyy-MM-dd HH:mm:ss");
            // A step may name its code after a slash; otherwise z01 is used.
            form.cbb1->setEditText(when.size() > 1 ? when.at(1) : QString("z01"));
            // The password is padded with spaces and still accepted, so it is trimmed before
            // checking.
            form.edt1->setText(" pw5 ");
            // Cleared so that first() is the confirmation for this click alone.
            script.shown.clear();
            button(form, parts.at(0))->click();
            QCOMPARE(script.shown.first().text.left(4), QString("确认进行"));
            // The password box is emptied after every click.
            QCOMPARE(form.edt1->text(), QString());
        }
        QCOMPARE(attendanceRows(), rows);
        if (!lastMessage.isEmpty()) {
            QCOMPARE(script.lastText(), lastMessage);
            QCOMPARE(script.lastCaption(), QString("温馨提示"));
        }
        // After the last clock, the line naming the operator is hidden again.
        QVERIFY(form.lbl11->isHidden());
    }

    void morningClockInConfirms()
    {
        TestDatabase tdb;
        addEmployee(5, "张三", "z01", "pw5");
        Dialogs::Script script;
        Tt_ygkq form;
        form.now = [] { return QDateTime(QDate::currentDate(), QTime(7, 59)); };
        form.show();
        form.cbb1->setEditText("z01");
        form.edt1->setText("pw5");
        // No writes nothing; the password is typed again before the second try.
        script.answer(Dialogs::Answer::No);
        form.btn25->click();
        QCOMPARE(script.lastText(), QString("确认进行早班上班登记吗？"));
        QCOMPARE(attendanceRows().size(), 0);
        form.edt1->setText("pw5");
        form.btn25->click();
        QCOMPARE(script.lastText(), QString("登记成功！"));
        // The list of the last seven days shows the new row, the footer counts it.
        QCOMPARE(form.cxgrd1->viewRowCount(), 1);
        QCOMPARE(form.cxgrd1->footerText("gzrq"), QString("1"));
    }

    void wrongPasswordWritesNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "z01" << "pw6";
        QTest::newRow("another's password") << "z01" << "pw7";
        QTest::newRow("unknown code") << "nobody" << "pw5";
        QTest::newRow("empty password") << "z01" << "";
        // HASH is replaced below by the stored hash, which must be refused like any other wrong
        // text.
        QTest::newRow("stored hash typed") << "z01" << "HASH";
    }
    void wrongPasswordWritesNothing()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        TestDatabase tdb;
        addEmployee(5, "张三", "z01", "pw5");
        addEmployee(7, "王五", "w01", "pw7");
        if (password == "HASH")
            password = Sql::scalar("select pass from t_user_info where userid=5").toString();
        Dialogs::Script script;
        Tt_ygkq form;
        form.show();
        form.cbb1->setEditText(code);
        form.edt1->setText(password);
        form.btn26->click();
        // Exactly one message and no confirmation, so the password is checked before the question.
        QCOMPARE(script.texts(), QStringList{"密码错误,请重新输入"});
        QCOMPARE(script.lastCaption(), QString("温馨提示"));
        QCOMPARE(form.edt1->text(), QString());
        QCOMPARE(attendanceRows().size(), 0);
    }

    void failedClockSaysSo()
    {
        TestDatabase tdb;
        addEmployee(5, "张三", "z01", "pw5");
        // The trigger aborts every insert into t_ygkq, so the form's failure path runs.
        Sql::exec("create trigger refuse before insert on t_ygkq begin select raise(abort, 'disk full'); end");
        Dialogs::Script script;
        Tt_ygkq form;
        form.show();
        form.cbb1->setEditText("z01");
        form.edt1->setText("pw5");
        form.btn28->click();
        QVERIFY2(script.lastText().startsWith("考勤登记失败"), qPrintable(script.lastText()));
        QCOMPARE(attendanceRows().size(), 0);
    }

    void staffCodeShowsTheName()
    {
        TestDatabase tdb;
        addEmployee(5, "张三", "z01", "pw5");
        Dialogs::Script script;
        Tt_ygkq form;
        form.show();
        // A partial code matches nobody, so the name line stays hidden.
        form.cbb1->setEditText("z0");
        QVERIFY(form.lbl11->isHidden());
        form.cbb1->setEditText("z01");
        QCOMPARE(form.lbl18->text(), QString("张三"));
        QCOMPARE(form.lbl11->text(), QString("员工:张三正在进行考勤操作..."));
        QVERIFY(!form.lbl11->isHidden());
        form.cbb1->setFocus();
        // Enter in the code box moves to the password box.
        QTest::keyClick(form.cbb1, Qt::Key_Return);
        QCOMPARE(form.focusWidget(), form.edt1);

        // The picker button opens the employee list in its attendance mode.
        int mode = 0;
        // The picker button opens the employee list with userinfomode 24.
        FormRegistry::setModalRunner([&](QDialog *) { mode = userinfomode; });
        form.btn3->click();
        QCOMPARE(mode, 24);
    }

    // --- shift times ------------------------------------------------------------

    void shiftTimes_data()
    {
        QTest::addColumn<QString>("config");  // "none": no config.ini
        QTest::addColumn<QStringList>("times");
        // Picker order: dtp1 and dtp2 morning, dtp13 and dtp14 midday, dtp3 and dtp4 evening.
        const QStringList defaults{"08:00:00", "14:00:00", "08:00:00", "14:00:00", "14:00:00", "22:00:00"};
        QTest::newRow("no config.ini") << "none" << defaults;
        QTest::newRow("config.ini without the keys") << "[DATA]\nDATAONE=x\n" << defaults;
        // An empty value, abc and 25:00:00 each fall back to that key's default.
        QTest::newRow("empty and unreadable values") << "[USERKQ]\nSWSB=\nSWXB=abc\nXWXB=25:00:00\n" << defaults;
        // ZWSB=9:00:00 with a one-digit hour is read as 09:00:00.
        QTest::newRow("set times") << "[USERKQ]\nSWSB=07:30:00\nSWXB=12:00:00\nZWSB=9:00:00\nZWXB=15:00:00\n"
                                      "XWSB=16:00:00\nXWXB=23:59:59\n"
                                   << QStringList{"07:30:00", "12:00:00", "09:00:00", "15:00:00", "16:00:00", "23:59:59"};
    }
    void shiftTimes()
    {
        QFETCH(QString, config);
        QFETCH(QStringList, times);
        TestDatabase tdb;
        if (config != "none")
            tdb.folder().writeConfig(config);
        Dialogs::Script script;
        Tt_ygkq form;
        form.show();
        const QStringList pickers{"dtp1", "dtp2", "dtp13", "dtp14", "dtp3", "dtp4"};
        QStringList shown;
        for (const QString &p : pickers)
            shown << form.findChild<QTimeEdit *>(p)->time().toString("HH:mm:ss");
        QCOMPARE(shown, times);
        // Showing the form writes nothing.
        QCOMPARE(Config::exists(), config != "none");

        // A change is written at once, config.ini made when missing.
        form.findChild<QTimeEdit *>("dtp14")->setTime(QTime(9, 5, 7));
        QCOMPARE(Config::ini().readString("USERKQ", "ZWXB"), QString("09:05:07"));
    }

    void shiftTimesDecideLateAndEarly()
    {
        TestDatabase tdb;
        // With 09:00 to 17:00 as the morning shift, 08:59:59 is not late and 17:00:01 is not
        // early, so cd and zt stay empty.
        tdb.folder().writeConfig("[USERKQ]\nSWSB=09:00:00\nSWXB=17:00:00\n");
        addEmployee(5, "张三", "z01", "pw5");
        Dialogs::Script script;
        Tt_ygkq form;
        QDateTime moment(QDate(2024, 5, 1), QTime(8, 59, 59));
        form.now = [&] { return moment; };
        form.show();
        for (const auto &step : {qMakePair(QString("btn25"), QTime(8, 59, 59)), qMakePair(QString("btn26"), QTime(17, 0, 1))}) {
            moment.setTime(step.second);
            form.cbb1->setEditText("z01");
            form.edt1->setText("pw5");
            button(form, step.first)->click();
        }
        QCOMPARE(attendanceRows(), QStringList{"2024-05-01 00:00:00|z01|张三|08:59:59|17:00:01||||||"});
    }

    // --- overtime and leave --------------------------------------------------------

    void approvals_data()
    {
        QTest::addColumn<bool>("overtime");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("approver");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("stored");
        // Code, hours, reason and approver are padded and stored trimmed. After saving, focus goes
        // to the reason box.
        QTest::newRow("overtime") << true << " z01 " << " 2.5 " << " 王经理 " << "" << "edt5" << "z01|张三|2024-05-03 00:00:00|2.5|盘点|王经理";
        // Negative hours are accepted and stored as typed.
        QTest::newRow("negative hours") << true << "z01" << "-2" << "王经理" << "" << "edt5" << "z01|张三|2024-05-03 00:00:00|-2|盘点|王经理";
        // Zero hours are refused like empty ones, and focus goes to the hours box.
        QTest::newRow("zero hours") << true << "z01" << "0" << "王经理" << "请输入加班时间" << "cxclcdt1" << "";
        QTest::newRow("no hours") << true << "z01" << "" << "王经理" << "请输入加班时间" << "cxclcdt1" << "";
        QTest::newRow("no approver") << true << "z01" << "2" << "  " << "请输入批准人" << "cbb4" << "";
        QTest::newRow("unknown code") << true << "x99" << "2" << "王经理" << "请输入有效员工编号" << "cbb1" << "";
        QTest::newRow("leave") << false << "z01" << "4" << "王经理" << "" << "edt2" << "z01|张三|2024-05-03 00:00:00|4|盘点|王经理";
        // The leave tab asks for the leave, not for overtime.
        QTest::newRow("leave, zero hours") << false << "z01" << "0" << "王经理" << "请输入请假时间" << "cxclcdt2" << "";
        QTest::newRow("leave, no hours") << false << "z01" << "" << "王经理" << "请输入请假时间" << "cxclcdt2" << "";
    }
    void approvals()
    {
        QFETCH(bool, overtime);
        QFETCH(QString, code);
        QFETCH(QString, hours);
        QFETCH(QString, approver);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, stored);
        TestDatabase tdb;
        addEmployee(5, "张三", "z01", "pw5");
        const QString table = overtime ? "t_jbkq" : "t_qjkq";
        // An old row outside the date range: the list shows every row after an approval.
        Sql::exec(QString("insert into %1 (userbh, name, gzrq) values ('z01', '张三', '2020-01-01 00:00:00')").arg(table));
        Dialogs::Script script;
        Tt_ygkq form;
        // Every approval is stored on this day at midnight.
        form.now = [] { return QDateTime(QDate(2024, 5, 3), QTime(10, 0)); };
        form.show();
        form.rzpgcntrl1->setCurrentIndex(overtime ? 1 : 2);
        // The password box is hidden on the overtime and leave tabs.
        QVERIFY(form.edt1->isHidden());
        form.cbb1->setEditText(code);
        (overtime ? form.cxclcdt1 : form.cxclcdt2)->setText(hours);
        (overtime ? form.edt5 : form.edt2)->setText(" 盘点 ");
        (overtime ? form.cbb4 : form.cbb6)->setEditText(approver);
        (overtime ? form.btn20 : form.btn5)->click();
        QCOMPARE(form.focusWidget() ? form.focusWidget()->objectName() : QString(), focus);
        // gzrq is compared as text, so the 2020 row falls below '2021' and only the new row is
        // read.
        QSqlQuery q = Sql::exec(QString("select userbh, name, gzrq, %1, %2, pzr from %3 where gzrq>'2021'")
                                    .arg(overtime ? "jbsj" : "qjsj", overtime ? "jbyy" : "qjyy", table));
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 6; ++i)
                cells << q.value(i).toString();
            rows << cells.join('|');
        }
        if (message.isEmpty()) {
            QVERIFY(script.shown.isEmpty());
            QCOMPARE(rows, QStringList{stored});
            // Two rows: the old row and the new one.
            QCOMPARE((overtime ? form.cxGrid1 : form.cxGrid2)->viewRowCount(), 2);
        } else {
            QCOMPARE(script.lastText(), message);
            QCOMPARE(script.lastCaption(), QString("温馨提示"));
            QVERIFY(rows.isEmpty());
        }
    }

    // Hours typed into either tab: what is no plain number in range is
    // refused by the box's name and nothing is written.
    void hostileHours_data()
    {
        QTest::addColumn<bool>("overtime");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("message");
        for (const bool overtime : {true, false}) {
            const QString caption = overtime ? QStringLiteral("加班时间") : QStringLiteral("请假时间");
            // Every text from unstorableNumberTexts must be refused. tooLargeNumberText picks the
            // too-large message over the not-a-number one.
            for (const QString &text : unstorableNumberTexts()) {
                const bool huge = tooLargeNumberText(text);
                QTest::addRow("%s %s", overtime ? "overtime" : "leave", qPrintable(text.left(24)))
                    << overtime << text << caption + (huge ? QStringLiteral("必须小于1000000") : QStringLiteral("必须是数字"));
            }
            // 1000000 itself is refused, so the limit is exclusive.
            QTest::addRow("%s a million", overtime ? "overtime" : "leave")
                << overtime << "1000000" << caption + QStringLiteral("必须小于1000000");
        }
    }
    void hostileHours()
    {
        QFETCH(bool, overtime);
        QFETCH(QString, hours);
        QFETCH(QString, message);
        TestDatabase tdb;
        addEmployee(5, "张三", "z01", "pw5");
        Dialogs::Script script;
        Tt_ygkq form;
        activateWindow(&form);
        form.rzpgcntrl1->setCurrentIndex(overtime ? 1 : 2);
        form.cbb1->setEditText("z01");
        auto *box = form.findChild<QLineEdit *>(overtime ? "cxclcdt1" : "cxclcdt2");
        box->setFocus();
        typeText(box, hours);
        // The hours box keeps every character typed, so the check happens on click, not while
        // typing.
        QCOMPARE(box->text(), hours);
        (overtime ? form.cbb4 : form.cbb6)->setEditText("王经理");
        form.findChild<QPushButton *>(overtime ? "btn20" : "btn5")->click();
        QCOMPARE(script.texts(), QStringList{message});
        // Focus stays on the refused hours box.
        QCOMPARE(form.focusWidget(), box);
        QCOMPARE(Sql::scalar(QString("select count(*) from %1").arg(overtime ? "t_jbkq" : "t_qjkq")).toInt(), 0);
    }

    void approverListFilledOnDropDown()
    {
        TestDatabase tdb;
        addEmployee(5, "张三", "z01", "pw5");
        Dialogs::Script script;
        Tt_ygkq form;
        form.show();
        form.cbb4->showPopup();
        QStringList items;
        for (int i = 0; i < form.cbb4->count(); ++i)
            items << form.cbb4->itemText(i);
        // Filled when the list first drops down; a second drop-down leaves the count at 2, so no
        // items are duplicated.
        QCOMPARE(items, QStringList({"admin", "z01"}));
        form.cbb4->hidePopup();
        form.cbb4->showPopup();
        QCOMPARE(form.cbb4->count(), 2);
        form.cbb4->hidePopup();
    }

    void queryByRangeAndCode()
    {
        TestDatabase tdb;
        // Two of the four rows fall on the queried day.
        Sql::exec("insert into t_ygkq (userbh, name, gzrq, cd, zt) values "
                  "('z01', '张三', '2024-04-30 00:00:00', 1, 0), ('z01', '张三', '2024-05-01 00:00:00', 1, 1), "
                  "('w01', '王五', '2024-05-01 00:00:00', null, 2), ('w01', '王五', '2024-05-02 00:00:00', 0, 0)");
        Dialogs::Script script;
        Tt_ygkq form;
        form.show();
        form.dtp5->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        form.dtp6->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59)));
        form.btn19->click();
        QCOMPARE(form.cxgrd1->viewRowCount(), 2);
        // The footers sum their columns: cd 1 + null = 1 and zt 1 + 2 = 3.
        QCOMPARE(form.cxgrd1->footerText("cd"), QString("1"));
        QCOMPARE(form.cxgrd1->footerText("zt"), QString("3"));
        // The padded code is trimmed. Enter moves focus to the query button, which then finds
        // w01's one row with zt 2.
        form.cbb2->setEditText(" w01 ");
        form.cbb2->setFocus();
        QTest::keyClick(form.cbb2, Qt::Key_Return);
        QCOMPARE(form.focusWidget(), form.btn19);
        form.btn19->click();
        QCOMPARE(form.cxgrd1->viewRowCount(), 1);
        QCOMPARE(form.cxgrd1->footerText("zt"), QString("2"));
    }

    // --- date presets ----------------------------------------------------------------

    void presets_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("expected");
        // 30天 covers today and the 29 days before it, so the 31st goes back to the 2nd.
        QTest::newRow("30天 on 31 March") << QDate(2010, 3, 31) << "30天" << "2010-03-02 00:00:00 - 2010-03-31 23:59:59";
        // 前月 is two months back, and in January it falls in the previous year.
        QTest::newRow("前月 in March") << QDate(2010, 3, 15) << "前月" << "2010-01-01 00:00:00 - 2010-01-31 23:59:59";
        QTest::newRow("前月 in January") << QDate(2024, 1, 10) << "前月" << "2023-11-01 00:00:00 - 2023-11-30 23:59:59";
        QTest::newRow("上月 in January") << QDate(2024, 1, 10) << "上月" << "2023-12-01 00:00:00 - 2023-12-31 23:59:59";
        QTest::newRow("上月 in a leap March") << QDate(2024, 3, 31) << "上月" << "2024-02-01 00:00:00 - 2024-02-29 23:59:59";
        QTest::newRow("昨天 on 1 January") << QDate(2024, 1, 1) << "昨天" << "2023-12-31 00:00:00 - 2023-12-31 23:59:59";
        // 7天 covers today and the 6 days before, counting the leap day: 25 to 29 plus the 1st and
        // 2nd.
        QTest::newRow("7天") << QDate(2024, 3, 2) << "7天" << "2024-02-25 00:00:00 - 2024-03-02 23:59:59";
        QTest::newRow("本年") << QDate(2024, 5, 3) << "本年" << "2024-01-01 00:00:00 - 2024-05-03 23:59:59";
        QTest::newRow("去年") << QDate(2024, 5, 3) << "去年" << "2023-01-01 00:00:00 - 2023-12-31 23:59:59";
        QTest::newRow("前年 in 2010") << QDate(2010, 6, 1) << "前年" << "2008-01-01 00:00:00 - 2008-12-31 23:59:59";
        // 指定时间段 keeps the dates in the pickers but sets the times to the day's start and end.
        QTest::newRow("指定时间段 keeps the days") << QDate(2024, 5, 3) << "指定时间段" << "2024-04-26 00:00:00 - 2024-05-03 23:59:59";
    }
    void presets()
    {
        QFETCH(QDate, today);
        QFETCH(QString, preset);
        QFETCH(QString, expected);
        TestDatabase tdb;
        Dialogs::Script script;
        Tt_ygkq form;
        // Today is fixed at 15:30; only the date may show in the range.
        form.now = [&] { return QDateTime(today, QTime(15, 30)); };
        form.show();
        // The form opens on the last seven days; a preset only sets the range.
        QCOMPARE(range(form.dtp5, form.dtp6), today.addDays(-7).toString("yyyy-MM-dd") + " 00:00:00 - "
                                                  + today.toString("yyyy-MM-dd") + " 23:59:59");
        // The third strip starts at a 10:00 time, so the reset to 00:00:00 is visible.
        form.dtp11->setDateTime(QDateTime(today.addDays(-7), QTime(10, 0)));
        const QList<QPair<QComboBox *, QPair<QDateTimeEdit *, QDateTimeEdit *>>> strips{
            {form.cbb9, {form.dtp5, form.dtp6}}, {form.cbb10, {form.dtp7, form.dtp8}}, {form.cbb8, {form.dtp11, form.dtp12}}};
        for (const auto &s : strips) {
            const int index = s.first->findText(preset);
            QVERIFY(index >= 0);
            s.first->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, so it is emitted by hand, as a click would
            // emit it.
            emit s.first->activated(index);
            QCOMPARE(range(s.second.first, s.second.second), expected);
        }
    }

    // --- deletion -------------------------------------------------------------------

    void deleteWritesItsLogLine_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("log");
        // 迟到:2 comes from cd; 早退:0 comes from zt, which the insert leaves null.
        QTest::newRow("attendance") << 0 << "确定删除本条考勤记录吗？" << "删除员工张三2024-05-01的考勤记录(迟到:2次,早退:0)";
        QTest::newRow("overtime") << 1 << "确定删除本条加班记录吗？" << "删除员工张三2024-05-01的加班记录";
        QTest::newRow("leave") << 2 << "确定删除本条请假记录吗？" << "删除员工张三2024-05-01的请假记录";
    }
    void deleteWritesItsLogLine()
    {
        QFETCH(int, tab);
        QFETCH(QString, question);
        QFETCH(QString, log);
        TestDatabase tdb;
        addEmployee(5, "张三", "z01", "pw5");
        // The session user 5 is the userid the log line must carry.
        Session::start(5, "张三", tdb.path(), QString());
        Sql::exec("insert into t_ygkq (userbh, name, gzrq, cd) values ('z01', '张三', '2024-05-01 00:00:00', 2)");
        Sql::exec("insert into t_jbkq (userbh, name, gzrq, jbsj) values ('z01', '张三', '2024-05-01 00:00:00', 2)");
        Sql::exec("insert into t_qjkq (userbh, name, gzrq, qjsj) values ('z01', '张三', '2024-05-01 00:00:00', 3)");
        const QString table = tab == 0 ? "t_ygkq" : tab == 1 ? "t_jbkq" : "t_qjkq";
        Dialogs::Script script;
        Tt_ygkq form;
        form.now = [] { return QDateTime(QDate(2024, 5, 3), QTime(10, 11, 12, 500)); };
        form.show();
        form.rzpgcntrl1->setCurrentIndex(tab);
        // The delete button stays hidden until F7 shows it.
        QVERIFY(form.btn4->isHidden());
        QTest::keyClick(&form, Qt::Key_F7);
        QVERIFY(!form.btn4->isHidden());

        // A failure keeps both the row and the log as they were, and says so.
        Sql::exec("create trigger refuse before insert on t_log begin select raise(abort, 'locked'); end");
        form.btn4->click();
        // The first message is the question with its caption; the last is the failure.
        QCOMPARE(script.shown.first().text, question);
        QCOMPARE(script.shown.first().caption, QString("小提示"));
        QVERIFY2(script.lastText().startsWith("删除失败"), qPrintable(script.lastText()));
        QCOMPARE(Sql::scalar(QString("select count(*) from %1").arg(table)).toInt(), 1);
        Sql::exec("drop trigger refuse");

        form.btn4->click();
        QCOMPARE(Sql::scalar(QString("select count(*) from %1").arg(table)).toInt(), 0);
        Dataset l;
        l.open("select * from t_log");
        QCOMPARE(l.recordCount(), 1);
        QCOMPARE(l.asString("czzy"), log);
        // The log time comes from now, with the milliseconds dropped.
        QCOMPARE(l.asString("czrq"), QString("2024-05-03 10:11:12"));
        QCOMPARE(l.asInteger("userid"), 5);
        // The other lists keep their rows.
        QCOMPARE(Sql::scalar("select (select count(*) from t_ygkq)+(select count(*) from t_jbkq)+"
                             "(select count(*) from t_qjkq)").toInt(), 2);
    }

    void exportAndTemplatesFollowTheTab()
    {
        TestDatabase tdb;
        // PRINTS=1 enables the print menu's actions.
        tdb.folder().writeConfig("[PRINTS]\nPRINTS=1\n");
        Sql::exec("insert into t_jbkq (userbh, name, gzrq, jbsj, jbyy, pzr) values "
                  "('z01', '张三', :d, 2, '盘点', '王经理')", {{"d", DateText::stored(QDate::currentDate())}});
        Dialogs::Script script;
        Tt_ygkq form;
        form.show();
        form.rzpgcntrl1->setCurrentIndex(1);
        const QString file = tdb.filePath("加班.txt");
        script.choosePath(file);
        // btn14 exports the overtime tab's list to the chosen path, headers included.
        form.btn14->click();
        QFile out(file);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(out.readAll());
        QVERIFY(text.contains("加班原因") && text.contains("盘点") && text.contains("王经理"));

        RecordingPresenter presenter;
        PrintTemplates::setPresenter(&presenter);
        QStringList captions;
        // Walks every entry of pm1. Each template has a design and a print entry, with separators
        // between templates, and each hands over its own dataset: ygkq, jbkq or qjkq.
        for (QAction *a : form.pm1->actions()) {
            captions << (a->isSeparator() ? QString("-") : a->text());
            if (!a->isSeparator())
                a->trigger();
        }
        PrintTemplates::setPresenter(nullptr);
        QCOMPARE(captions, QStringList({"<员工考勤>设计", "<员工考勤>打印", "-", "<加班报表>设计", "<加班报表>打印", "-",
                                        "<请假报表>设计", "<请假报表>打印"}));
        QCOMPARE(presenter.calls, QStringList({"design 员工考勤 ygkq", "print 员工考勤 ygkq", "design 加班报表 jbkq",
                                               "print 加班报表 jbkq", "design 请假报表 qjkq", "print 请假报表 qjkq"}));
    }

    void openedFromTheMenuByName()
    {
        // The form is registered under its class name, so the menu can open it.
        QVERIFY(FormRegistry::contains("Tt_ygkq"));
    }
};

QTEST_MAIN(TestYgkq)
#include "tst_ygkq.moc"
