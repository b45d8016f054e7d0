// A failure as the operator meets it on the finance forms: while another
// workstation holds the database's write lock past the (shortened) wait, a
// save says "数据库正忙，<failure>，请稍后再试"; a plain failure says the
// failure and its reason in Chinese. Never a statement, nothing written, and
// the form keeps what was typed.
#include "app/callermodes.h"
#include "database/f_dm.h"
#include "finance/f_qtzc.h"
#include "finance/f_yh_wh.h"
#include "finance/settlementform.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "modaloperator.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "settlementfixture.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Another workstation in the middle of a posting: it holds the write lock.
class WriteLock
{
public:
    explicit WriteLock(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
        db.setDatabaseName(path);
        ok = db.open();
        if (ok)
            Sql::exec(db, "begin immediate").finish();
    }
    ~WriteLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database("other", false);
            if (ok)
                Sql::exec(db, "rollback").finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("other");
    }
    bool ok = false;
};

QString books()
{
    return rowsText("select * from t_js_detail") + "#" + rowsText("select * from t_sz_detail") + "#"
           + rowsText("select * from t_yh_detail") + "#" + rowsText("select * from t_yfjs_detail") + "#"
           + rowsText("select * from t_company_info");
}

// The three forms, each brought to the point where one click saves.
struct Form
{
    std::unique_ptr<QDialog> dialog;
    std::function<void()> save;
    std::function<QString()> typed;  // what the form keeps after the failure
};

Form openForm(const QString &name)
{
    Form f;
    if (name == "其它支出单") {
        auto *form = new Tt_qtzc;
        f.dialog.reset(form);
        activateWindow(form);
        form->cxtxtdt2->setText("张三");
        form->cxtxtdt1->setText("供应商甲");
        form->cxtxtdt5->setText("工行");
        form->amount->setFocus();
        QTest::keyClicks(form->amount, "30");
        f.save = [form] { form->save->click(); };
        f.typed = [form] { return form->amount->text(); };
    } else if (name == "应付结算") {
        auto *form = static_cast<SettlementForm *>(FormRegistry::create("Tt_yfjs_detail", nullptr));
        f.dialog.reset(form);
        activateWindow(form);
        form->cxtxtdt5->setText("工行");
        form->cxtxtdt3->setText("张三");
        form->cxclcdt3->setFocus();
        form->cxclcdt3->selectAll();
        QTest::keyClicks(form->cxclcdt3, "1");
        f.save = [form] { QTest::keyClick(form->cxclcdt3, Qt::Key_F8); };
        f.typed = [form] { return form->cxclcdt3->text(); };
    } else {
        t_dm->yhdetail->open("select * from t_yh_detail");
        for (int r = 0; r < t_dm->yhdetail->recordCount(); ++r)
            if (t_dm->yhdetail->valueAt(r, t_dm->yhdetail->fieldIndex("yhname")).toString() == "工行")
                t_dm->yhdetail->moveTo(r);
        yhwhmode = 2;
        auto *form = new Tt_yh_wh;
        f.dialog.reset(form);
        activateWindow(form);
        form->cxclcdt3->setFocus();
        form->cxclcdt3->selectAll();
        QTest::keyClicks(form->cxclcdt3, "1050");
        f.save = [form] { form->btn1->click(); };
        f.typed = [form] { return form->cxclcdt3->text(); };
    }
    return f;
}

} // namespace

class TestFailureMessages : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        Tt_dm::setBusyWaitLimitMs(60000);
        Session::clear();
    }

    void saysWhyASaveFailed_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("busy");
        QTest::addColumn<QString>("plain");
        QTest::newRow("其它支出单") << "其它支出单" << "30" << "数据库正忙，操作失败，请稍后再试"
                               << "操作失败\n数据库操作出错";
        QTest::newRow("应付结算") << "应付结算" << "1" << "数据库正忙，结算失败，数据未作任何修改，请稍后再试"
                              << "结算失败，数据未作任何修改\n数据库操作出错";
        QTest::newRow("账户维护") << "账户维护" << "1050" << "数据库正忙，保存失败，请稍后再试"
                              << "保存失败\n数据库操作出错";
    }

    void saysWhyASaveFailed()
    {
        QFETCH(QString, form);
        QFETCH(QString, typed);
        QFETCH(QString, busy);
        QFETCH(QString, plain);
        Tt_dm::setBusyWaitLimitMs(300);  // taken when the database is connected
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        QVERIFY(postFixtureDocuments());
        Session::start(1, "系统管理员", tdb.path(), QString());
        Dialogs::Script script;
        Form f = openForm(form);
        const QString before = books();
        {
            WriteLock other(tdb.path());
            QVERIFY(other.ok);
            f.save();
        }
        QCOMPARE(script.texts(), QStringList{busy});
        QCOMPARE(books(), before);
        QCOMPARE(f.typed(), typed);

        // Every write of these saves moves an account: make that fail.
        Sql::exec("create trigger refused before update on t_yh_detail begin select raise(abort, 'locked'); end")
            .finish();
        f.save();
        QCOMPARE(script.texts().size(), 2);
        QCOMPARE(script.lastText(), plain);
        QCOMPARE(books(), before);
        QCOMPARE(f.typed(), typed);
    }
};

QTEST_MAIN(TestFailureMessages)
#include "tst_failuremessages.moc"
