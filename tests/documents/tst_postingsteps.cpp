#include "documents/postingsteps.h"
#include "platform/sqlexec.h"
#include "postingfixture.h"
#include "testdatabase.h"

#include <QtTest>

// The stock history row of a goods, changed by one set of steps that lines
// of different kinds go through in turn: each change writes exactly its own
// columns, whichever columns the step before named.

class TestPostingSteps : public QObject
{
    Q_OBJECT
private slots:
    void jxcColumnsChangeFromLineToLine();
};

void TestPostingSteps::jxcColumnsChangeFromLineToLine()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();  // goods 1: t_jxc total 10, amount 50, totalcg 10, amountcg 50; goods 2: no row

    const QVector<JxcChange> receipt{{"totalcg", 1}, {"amountcg", 5}, {"total", 1}, {"amount", 5}};
    const QVector<JxcChange> sale{{"totalxs", 2}, {"amountxs", 20}, {"total", -2}, {"amount", -10}, {"ml", 10}};

    Sql::Transaction transaction(Sql::connection());
    PostingSteps steps(Sql::connection());
    steps.addToJxc(1, receipt);
    steps.addToJxc(1, sale, true);  // the margin rate as well: 10 / 20
    steps.addToJxc(2, receipt);     // a new row takes the receipt's columns only
    steps.addToJxc(1, receipt);
    steps.addToJxc(1, sale, false); // the same columns without the rate: it keeps 50
    transaction.commit();

    const QString columns = QStringLiteral("select total, amount, totalcg, amountcg, totalxs, amountxs, ml, mll "
                                           "from t_jxc where goodsid=%1");
    QCOMPARE(rowsText(columns.arg(1)), QStringLiteral("8|40|12|60|4|40|20|50"));
    QCOMPARE(rowsText(columns.arg(2)), QStringLiteral("1|5|1|5|null|null|null|null"));
}

QTEST_GUILESS_MAIN(TestPostingSteps)
#include "tst_postingsteps.moc"
