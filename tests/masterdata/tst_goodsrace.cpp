// Two workstations in 修改商品 on one goods: one raises the retail and member
// prices, the other opened the goods at the same time to change only the
// remark. Whichever saves first (or both at once), both changes stay.
#include "app/callermodes.h"
#include "database/f_dm.h"
#include "masterdata/f_goods_wh.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "formdriving.h"
#include "rowstext.h"
#include "testdatabase.h"
#include "workstations.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// --child DB prices|remark TEXT late|now: the editor opened on goods 1 and its
// boxes typed, then (at go, after a second release when late) 保存.
int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    // mid(2) drops the program path and --child, so value(0) is the database path, value(1) the
    // role (prices or remark), value(2) the remark text and value(3) late or now, in the order the
    // parent passes them to Workstations::start.
    const QStringList args = app.arguments().mid(2);
    // Each child process builds its own t_dm and connects it to the shared test database file
    // before the editor exists.
    t_dm = new Tt_dm;
    QString error;
    if (!t_dm->connectDatabase(args.value(0), &error)) {
        // A failed connection prints an err line and exits with 1, which the parent's exit-code
        // check then reports with this output.
        std::printf("err %s\n", error.toUtf8().constData());
        return 1;
    }
    // The script records every message the editor shows, so the child can print them and judge the
    // save by the last one.
    Dialogs::Script script;
    // Mode 2 edits the goods the shared goodsinfo dataset stands on, so that dataset is opened on
    // goods 1 before the form is built.
    t_dm->goodsinfo->open(QStringLiteral("select * from t_goods_info where goodsid=1"));
    goodswhmode = 2;
    Tt_goods_wh form;
    form.show();
    // Focus and selectAll come first, so the typed text replaces what the box showed instead of
    // being added to it.
    auto type = [&](const char *name, const QString &text) {
        auto *box = form.findChild<QLineEdit *>(QLatin1String(name));
        box->setFocus();
        box->selectAll();
        typeKeys(box, text);
    };
    if (args.value(1) == QLatin1String("prices")) {
        // The prices child changes only the two price boxes and the remark child only the remark
        // box, so each save has fields that the other one leaves alone.
        type("cxclcdt1", QStringLiteral("5.50"));
        type("cxclcdt2", QStringLiteral("4.80"));
    } else {
        type("cxtxtdt3", args.value(2));
    }
    // Both children wait here with their edits made but not saved, so both editors have read the
    // goods before either one saves.
    Workstations::awaitRelease();
    // A late child waits for a second release, which the parent gives only after the early child
    // has exited; its save then meets a record changed after it was read.
    if (args.value(3) == QLatin1String("late"))
        Workstations::awaitRelease();
    form.findChild<QPushButton *>(QStringLiteral("btn1"))->click();
    // The messages, joined by slashes, reach the parent's failure text through
    // Workstations::outputLines.
    std::printf("%s\n", script.texts().join(QLatin1Char('/')).toUtf8().constData());
    // The exit code is 0 only when the last message is the save-success text.
    return script.lastText() == QStringLiteral("保存成功！") ? 0 : 1;
}

} // namespace

class TestGoodsRace : public QObject
{
    Q_OBJECT
private slots:
    void bothChangesStay_data()
    {
        QTest::addColumn<QString>("first");  // "prices", "remark" or "" (both at once)
        // Each order runs twice, giving six rows; an empty first means both children save on the
        // first release.
        for (int round = 0; round < 2; ++round) {
            QTest::addRow("prices first, round %d", round) << "prices";
            QTest::addRow("remark first, round %d", round) << "remark";
            QTest::addRow("at once, round %d", round) << "";
        }
    }

    void bothChangesStay()
    {
        QFETCH(QString, first);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        // The starting remark and prices differ from everything the children type, so the final
        // rows show whose change survived.
        Sql::exec("insert into t_goods_info (goodsid, goods, pym, tm, class, unit, bz) "
                  "values (1, '可口可乐', 'kkkl', '6901', '饮料', '瓶', '旧备注')");
        Sql::exec("insert into t_goods_price (goodsid, jgclid, jgcl, price) values (1, 1, '零售价', 3.1635), "
                  "(1, 2, '会员价', 2.9995)");

        QTemporaryDir pricesFolder, remarkFolder;
        // Only the child that saves second gets late: prices waits when remark goes first and the
        // other way round, and with both at once both get now. Each child has its own temporary
        // folder.
        std::unique_ptr<QProcess> prices(Workstations::start(
            {tdb.path(), "prices", "", first == "remark" ? "late" : "now"}, pricesFolder.path()));
        std::unique_ptr<QProcess> remark(Workstations::start(
            {tdb.path(), "remark", "只改备注", first == "prices" ? "late" : "now"}, remarkFolder.path()));
        // The first release lets both children past their first wait; a child marked now saves at
        // once.
        QVERIFY(Workstations::releaseTogether({prices.get(), remark.get()}));
        if (!first.isEmpty()) {
            QProcess *early = first == "prices" ? prices.get() : remark.get();
            QProcess *late = first == "prices" ? remark.get() : prices.get();
            // The early child must have finished its save before the late one is released, so the
            // late save meets an already changed record.
            QVERIFY(early->waitForFinished(120000));
            QVERIFY(Workstations::releaseTogether({late}));
        }
        for (QProcess *child : {prices.get(), remark.get()}) {
            // A child may already have exited; otherwise it gets up to two minutes. Its printed
            // messages become the failure text when its exit code is not 0.
            QVERIFY(child->state() == QProcess::NotRunning || child->waitForFinished(120000));
            QVERIFY2(child->exitCode() == 0, qPrintable(Workstations::outputLines(child).join('\n')));
        }
        // Name and pinyin keep their inserted values and the remark is the typed one, whatever the
        // order.
        QCOMPARE(rowsText("select goods, pym, bz from t_goods_info where goodsid=1"),
                 QStringLiteral("可口可乐|kkkl|只改备注"));
        // Ordered by jgcl so the text has a fixed order; both prices are the typed 4.8 and 5.5.
        QCOMPARE(rowsText("select jgcl, price from t_goods_price where goodsid=1 order by jgcl"),
                 QStringLiteral("会员价|4.8;零售价|5.5"));
    }
};

int main(int argc, char **argv)
{
    // The same binary is both parent and child: --child runs one workstation and returns before
    // any test runs.
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    // When Workstations::answerIdRequest handles the arguments, the process ends with 0 and runs
    // no test.
    if (Workstations::answerIdRequest(argc, argv))
        return 0;
    QApplication app(argc, argv);
    TestGoodsRace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_goodsrace.moc"
