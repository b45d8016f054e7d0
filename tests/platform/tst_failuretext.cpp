/*
 * Pins how FailureText turns an SqlError or a std::exception into the message shown to the
 * operator, through one table of cases that messages runs. Each row gives a kind, the error text,
 * the operation's failure text and the expected message, and the statement passed with every
 * SqlError is checked never to appear in the reason.
 */
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

#include <QtTest>

#include <stdexcept>

// How a failure reads for the operator: the operation's failure, then the
// reason in Chinese; a busy database in one sentence; never a statement or
// the engine's English.
class TestFailureText : public QObject
{
    Q_OBJECT
private slots:
    void messages_data()
    {
        QTest::addColumn<QString>("kind");  // sql, busy, other
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("busy") << "busy" << "数据库正忙，请稍后再试" << "入库失败" << "数据库正忙，入库失败，请稍后再试";
        QTest::newRow("busy, the failure's closing mark dropped")
            << "busy" << "数据库正忙，请稍后再试" << "挂单失败！" << "数据库正忙，挂单失败，请稍后再试";
        QTest::newRow("busy without a failure text") << "busy" << "数据库正忙，请稍后再试" << ""
                                                     << "数据库正忙，请稍后再试";
        QTest::newRow("our own reason") << "sql" << "账户已不存在" << "操作失败" << "操作失败\n账户已不存在";
        // The reason before the driver's trailing phrase is kept and the phrase itself is removed.
        QTest::newRow("our own reason from a trigger, the driver's words left out")
            << "sql" << "写入失败 Unable to fetch row" << "捆绑失败" << "捆绑失败\n写入失败";
        QTest::newRow("our own reason alone") << "sql" << "该记录已被删除" << "" << "该记录已被删除";
        // A known engine text is replaced by a fixed Chinese reason, and the table name inside it
        // does not appear.
        QTest::newRow("a duplicate") << "sql" << "UNIQUE constraint failed: t_yh_detail.yhname Unable to fetch row"
                                     << "保存失败" << "保存失败\n数据重复，已有相同的记录";
        // An engine text that is not recognised gets a general database reason instead.
        QTest::newRow("a trigger's text") << "sql" << "locked Unable to fetch row" << "结算失败"
                                          << "结算失败\n数据库操作出错";
        QTest::newRow("read-only file") << "sql" << "attempt to write a readonly database" << "保存失败"
                                        << "保存失败\n数据库文件是只读的，不能写入";
        QTest::newRow("damaged file") << "sql" << "database disk image is malformed" << "" << "数据库文件已损坏";
        QTest::newRow("a missing table") << "sql" << "no such table: t_x" << "查询失败"
                                         << "查询失败\n数据库结构不完整，请升级数据库";
        QTest::newRow("an amount beyond counting") << "other" << "金额超出范围" << "结算失败" << "结算失败\n金额超出范围";
        // An exception text that is not in Chinese is shown as a general internal-error reason.
        QTest::newRow("a failure in English") << "other" << "std::bad_alloc" << "操作失败" << "操作失败\n程序内部错误";
    }

    void messages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        const QString statement = "update t_yh_detail set amount=amount+:a where yhname=:n";
        if (kind == "other") {
            // Any other exception goes through the std::exception overload and must never count as
            // busy.
            const std::runtime_error e(text.toStdString());
            QCOMPARE(FailureText::message(failure, e), message);
            QVERIFY(!FailureText::busy(e));
            return;
        }
        // The third argument flags the error as busy, and it is set for busy rows only.
        const SqlError e(text, statement, kind == "busy");
        QCOMPARE(FailureText::message(failure, e), message);
        QCOMPARE(FailureText::busy(e), kind == "busy");
        // The statement names t_yh_detail, so this proves the reason never quotes the statement.
        QVERIFY(!FailureText::reason(e).contains("t_yh_detail"));
    }
};

// The checks create no widgets, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestFailureText)
#include "tst_failuretext.moc"
