#include "app/callermodes.h"
#include "app/formregistry.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/f_rc.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

// The agenda list and its entry dialog driven by their controls.
namespace {

QVariant value(const QString &sql, const QVariantMap &p = {})
{
    return Sql::scalar(sql, p);
}

QString at(const QDate &day, const QTime &time)
{
    return DateText::stored(QDateTime(day, time));
}

// The test's reminders lie at 00:00:01 and 23:59:59 of today: run it when the
// first has passed and the second has not, and today lasts past the test.
QDate todayAwayFromMidnight()
{
    while (QTime::currentTime() < QTime(0, 0, 2) || QTime::currentTime() > QTime(23, 59, 30))
        QTest::qWait(200);
    return QDate::currentDate();
}

} // namespace

class TestRc : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { FormRegistry::setModalRunner(nullptr); }

    void addChangeDeleteAndRoll()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        const QDate today = todayAwayFromMidnight();
        // Passed daily, later-today daily, yesterday's one-off.
        Sql::exec("insert into t_rc (txtime, bz, mr) values (:a, '开店', 1), (:b, '关店', 1), (:c, '进货', 0)",
                  {{"a", at(today, QTime(0, 0, 1))}, {"b", at(today, QTime(23, 59, 59))},
                   {"c", at(today.addDays(-1), QTime(9, 0))}});
        rcmode = 1;
        Tt_rc list;
        list.show();
        QCOMPARE(list.findChild<DataGrid *>("cxgrd1") != nullptr, true);
        QCOMPARE(t_dm->rc->recordCount(), 2);

        // 新增: the dialog takes the current time and the typed text.
        FormRegistry::setModalRunner([&](QDialog *d) {
            QCOMPARE(d->objectName(), QString("t_rc_wh"));
            d->show();
            auto *when = d->findChild<QDateTimeEdit *>("cxdtdt1");
            QVERIFY(qAbs(when->dateTime().secsTo(QDateTime::currentDateTime())) < 5);
            when->setDateTime(QDateTime(today.addDays(3), QTime(8, 30, 0)));
            QTest::keyClicks(d->findChild<QPlainTextEdit *>("cxmm1"), "meeting");
            d->findChild<QCheckBox *>("cxchckbx1")->setChecked(true);
            Dialogs::Script script;
            d->findChild<QPushButton *>("btn1")->click();
            QCOMPARE(script.texts(), QStringList{"操作成功"});
        });
        list.findChild<QPushButton *>("btn1")->click();
        QCOMPARE(value("select txtime || mr from t_rc where bz='meeting'").toString(),
                 at(today.addDays(3), QTime(8, 30)) + "1");
        // The list then shows every reminder, the new one current.
        QCOMPARE(t_dm->rc->recordCount(), 4);
        QCOMPARE(t_dm->rc->asString("bz"), QString("meeting"));

        // 修改 on the current row.
        FormRegistry::setModalRunner([&](QDialog *d) {
            d->show();
            QCOMPARE(d->findChild<QPlainTextEdit *>("cxmm1")->toPlainText(), QString("meeting"));
            QVERIFY(d->findChild<QCheckBox *>("cxchckbx1")->isChecked());
            d->findChild<QPlainTextEdit *>("cxmm1")->setPlainText("meeting 2");
            d->findChild<QCheckBox *>("cxchckbx1")->setChecked(false);
            Dialogs::Script script;
            d->findChild<QPushButton *>("btn1")->click();
        });
        list.findChild<QPushButton *>("btn3")->click();
        QCOMPARE(value("select mr from t_rc where bz='meeting 2'").toInt(), 0);
        QCOMPARE(value("select count(*) from t_rc").toInt(), 4);

        // 删除 asks, and No keeps the row.
        {
            Dialogs::Script script;
            script.answer(Dialogs::Answer::No);
            list.findChild<QPushButton *>("btn2")->click();
            QCOMPARE(script.lastText(), QString("确定删除日程吗？"));
        }
        QCOMPARE(value("select count(*) from t_rc").toInt(), 4);
        {
            Dialogs::Script script;
            script.answer(Dialogs::Answer::Yes);
            list.findChild<QPushButton *>("btn2")->click();
        }
        QCOMPARE(value("select count(*) from t_rc where bz='meeting 2'").toInt(), 0);

        // Closing rolls the passed daily reminder to tomorrow; the later one
        // and the one-off stay.
        list.close();
        QCOMPARE(value("select txtime from t_rc where bz='开店'").toString(), at(today.addDays(1), QTime(0, 0, 1)));
        QCOMPARE(value("select txtime from t_rc where bz='关店'").toString(), at(today, QTime(23, 59, 59)));
        QCOMPARE(value("select txtime from t_rc where bz='进货'").toString(), at(today.addDays(-1), QTime(9, 0)));
    }

    // Raised by the timer: only the reminders of this very second; 修改 and
    // 删除 on an empty list do nothing.
    void dueNowOnly()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        const QDateTime now = QDateTime::currentDateTime();
        Sql::exec("insert into t_rc (txtime, bz, mr) values (:a, 'far', 0)", {{"a", DateText::stored(now.addSecs(3600))}});
        rcmode = 2;
        Tt_rc list;
        list.show();
        QCOMPARE(t_dm->rc->recordCount(), 0);
        bool opened = false;
        FormRegistry::setModalRunner([&](QDialog *) { opened = true; });
        Dialogs::Script script;
        list.findChild<QPushButton *>("btn3")->click();
        list.findChild<QPushButton *>("btn2")->click();
        QVERIFY(!opened);
        QVERIFY(script.texts().isEmpty());
        list.close();
    }
};

QTEST_MAIN(TestRc)
#include "tst_rc.moc"
