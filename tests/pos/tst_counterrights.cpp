#include "app/callermodes.h"
#include "app/session.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/f_sale_ls_th.h"
#include "pos/login.h"
#include "modaloperator.h"
#include "operatorrights.h"
#include "testdatabase.h"

#include <QPushButton>
#include <QtTest>

// The document register of the counter screens ("票据查询"): the right it
// asks for is the one its refusal names.
namespace {

void cashier()
{
    Sql::exec("insert into t_user_info (userid, name, userbh) values (6, '王五', 'ww')");
    Session::start(6, QStringLiteral("王五"), QString(), QString());
}

// The screen's "票据查询" button pressed as the operator; what it said and
// which forms it opened.
struct Outcome
{
    QString caption;  // of the button
    QStringList said;
    QStringList opened;
};

Outcome pressRegister(const QString &screen)
{
    Outcome out;
    Dialogs::Script script;
    ModalOperator op;
    std::unique_ptr<QWidget> form;
    const char *button = nullptr;
    if (screen == QLatin1String("TFrmLogin")) {
        form.reset(new TFrmLogin);
        button = "RzBitBtn6";
    } else {
        form.reset(new Tt_sale_ls_th);
        button = "rzbtbtn10";
    }
    form->show();
    script.shown.clear();
    auto *b = form->findChild<QPushButton *>(QLatin1String(button));
    if (!b) {
        qWarning("no button %s", button);
        return out;
    }
    out.caption = b->text().trimmed();
    b->click();
    out.said = script.texts();
    out.opened = op.opened;
    form->close();
    return out;
}

} // namespace

class TestCounterRights : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        FormRegistry::setModalRunner(nullptr);
        Session::clear();
    }

    void registerAsksForTheRightItNames_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("mode");
        QTest::newRow("cashier screen") << "TFrmLogin" << 2;
        QTest::newRow("return screen") << "Tt_sale_ls_th" << 3;
    }
    void registerAsksForTheRightItNames()
    {
        QFETCH(QString, screen);
        QFETCH(int, mode);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        cashier();

        // Without the right: refused, naming the right that is asked for.
        Outcome o = pressRegister(screen);
        QCOMPARE(o.caption, QString("票据查询"));
        QCOMPARE(o.said, QStringList{"您没有[单据目录]权限，请联系系统管理员赋予权限"});
        QVERIFY(o.opened.isEmpty());

        // Granted the right the refusal named: the register opens.
        grant(6, "单据目录");
        storeinfomode = 0;
        o = pressRegister(screen);
        QVERIFY2(o.said.isEmpty(), qPrintable(o.said.join('|')));
        QCOMPARE(o.opened, QStringList{"Tt_store_info"});
        QCOMPARE(storeinfomode, mode);
    }
};

QTEST_MAIN(TestCounterRights)
#include "tst_counterrights.moc"
