#include "documents/posting.h"
#include "platform/sqlexec.h"
#include "postingfixture.h"
#include "testdatabase.h"

#include <QtTest>

#include <cstdint>

// Goods sold by weight or in fractions: quantities that cancel in decimal
// must cancel in the stock tables too, and no sequence of receipts, sales and
// returns may drive the average cost outside the prices that were paid.

namespace {

struct Step
{
    QString ywlx;
    double quantity;
    double price;
};

PostingHeader headerFor(const QString &ywlx)
{
    PostingHeader h;
    h.handler = QStringLiteral("张三");
    h.operatorId = 1;
    h.warehouse = QStringLiteral("仓库A");
    const bool purchase = ywlx.startsWith(QStringLiteral("购进"));
    h.partner = purchase ? QStringLiteral("供应商甲") : QStringLiteral("客户乙");
    return h;
}

bool post(const Step &s, QString *error)
{
    const PostingKind *kind = postingKind(s.ywlx);
    addScratchLine(kind->scratch, QStringLiteral("2|仓库A|%1|%2")
                                      .arg(QString::number(s.price, 'g', 17), QString::number(s.quantity, 'g', 17)));
    const PostingResult r = PostDocument(*kind, headerFor(s.ywlx));
    if (!r.posted())
        *error = r.message + QLatin1Char(' ') + r.error;
    return r.posted();
}

double number(const QString &sql)
{
    return Sql::scalar(sql).toDouble();
}

// A small generator of our own, so that a seed gives the same sequence on
// every machine and library.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // 0 .. n-1
    int below(int n)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return int(m_state % std::uint64_t(n));
    }

private:
    std::uint64_t m_state;
};

} // namespace

Q_DECLARE_METATYPE(Step)

class TestFractionalCosts : public QObject
{
    Q_OBJECT
private slots:
    void cancellingQuantities_data();
    void cancellingQuantities();
    void randomSequences_data();
    void randomSequences();
};

void TestFractionalCosts::cancellingQuantities_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QString>("stockAfter");  // t_stock total|amount|price
    QTest::addColumn<QString>("nextSale");    // cb|ml of one more unit sold at 9

    // A purchase return that empties the stock takes what it held, whatever its price.
    QTest::newRow("receipts 0.1 and 0.2, purchase return 0.3")
        << QList<Step>{{"购进入库", 0.1, 3}, {"购进入库", 0.2, 3.3}, {"购进退货", 0.3, 4}} << "0|0|3.2" << "3.2|5.8";
    QTest::newRow("receipt 0.3, sales of 0.1 and 0.2")
        << QList<Step>{{"购进入库", 0.3, 3}, {"销售出库", 0.1, 9}, {"销售出库", 0.2, 9}} << "0|0|3" << "3|6";
    QTest::newRow("receipts 0.7 and 0.1, sale of 0.8")
        << QList<Step>{{"购进入库", 0.7, 2.1}, {"购进入库", 0.1, 2.2}, {"销售出库", 0.8, 5}} << "0|0|2.1125"
        << "2.1125|6.8875";
    QTest::newRow("receipt 1.1, sale 0.2, sales return 0.1, sale 1")
        << QList<Step>{{"购进入库", 1.1, 3}, {"销售出库", 0.2, 5}, {"销售退回", 0.1, 5}, {"销售出库", 1, 5}} << "0|0|3"
        << "3|6";
}

// The stock of goods 2 returns to exactly 0 units and 0 value and keeps its
// last average; the next sale costs that, not the residue's absurd price.
void TestFractionalCosts::cancellingQuantities()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QString, stockAfter);
    QFETCH(QString, nextSale);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    QString error;
    for (const Step &s : steps)
        QVERIFY2(post(s, &error), qPrintable(error));

    QCOMPARE(rowsText("select total, amount, price from t_stock where goodsid=2"), stockAfter);
    QCOMPARE(rowsText("select total, amount, price from t_store where goodsid=2"), stockAfter);
    QCOMPARE(rowsText("select total from t_jxc where goodsid=2"), QStringLiteral("0"));
    QCOMPARE(rowsText("select pjcb from t_packno where goodsid=2"), stockAfter.section('|', 2));

    QVERIFY2(post({"销售出库", 1, 9}, &error), qPrintable(error));
    QCOMPARE(rowsText("select cb, ml from t_bill_detail order by ID desc limit 1"), nextSale);
    QCOMPARE(rowsText("select total from t_stock where goodsid=2"), QStringLiteral("-1"));
}

void TestFractionalCosts::randomSequences_data()
{
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 16; ++seed)
        QTest::addRow("seed %d", seed) << seed;
}

// Receipts at prices between 1 and 20, sales of part or all of the stock and
// returns of part of what was sold, in quantities of up to three decimals.
// The stock never goes below zero, so after every posting the stock total is
// exactly the decimal sum, and while goods are in stock the average price
// lies between the lowest and the highest price paid (give or take a cent
// for the six-decimal rounding of prices), also once it is sold out: an empty
// row holds no value and keeps its last average. The sequences return goods
// only while some are in stock.
void TestFractionalCosts::randomSequences()
{
    QFETCH(int, seed);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    Random random{std::uint64_t(seed)};
    const double Tolerance = 0.01;

    qint64 stock = 0;     // thousandths
    qint64 returnable = 0;
    double lowest = 0, highest = 0;
    QString error;
    for (int i = 0; i < 30; ++i) {
        const int choice = random.below(10);
        Step step;
        qint64 quantity = 0;
        if (stock == 0 || choice < 4) {
            // A whole number of tenths, or of thousandths as a scale weighs.
            quantity = random.below(2) ? 100 * (1 + random.below(30)) : 1 + random.below(5000);
            step = {"购进入库", quantity / 1000.0, (100 + random.below(1901)) / 100.0};
            lowest = lowest == 0 ? step.price : qMin(lowest, step.price);
            highest = qMax(highest, step.price);
            stock += quantity;
        } else if (choice < 8 || returnable == 0) {
            // Now and then all that is left, whose binary sum differs from its decimal one.
            quantity = random.below(3) == 0 ? stock : 1 + random.below(int(stock));
            step = {"销售出库", quantity / 1000.0, 25};
            stock -= quantity;
            returnable += quantity;
        } else {
            quantity = 1 + random.below(int(qMin(returnable, stock)));
            step = {"销售退回", quantity / 1000.0, 25};
            stock += quantity;
            returnable -= quantity;
        }
        const QString where = QStringLiteral("step %1 (%2 %3 at %4)").arg(i).arg(step.ywlx).arg(step.quantity).arg(step.price);
        QVERIFY2(post(step, &error), qPrintable(where + QLatin1Char(' ') + error));

        for (const char *table : {"t_stock", "t_store"}) {
            const QString sql = QStringLiteral("select %2 from %1 where goodsid=2").arg(QLatin1String(table));
            const double total = number(sql.arg("total"));
            const double price = number(sql.arg("price"));
            QVERIFY2(total == RoundTo6(stock / 1000.0),
                     qPrintable(QStringLiteral("%1: %2 total %3").arg(where, table).arg(total, 0, 'g', 17)));
            if (stock == 0)
                QVERIFY2(number(sql.arg("amount")) == 0,
                         qPrintable(QStringLiteral("%1: %2 value %3 of an empty stock").arg(where, table).arg(number(sql.arg("amount")))));
            QVERIFY2(price >= lowest - Tolerance && price <= highest + Tolerance,
                         qPrintable(QStringLiteral("%1: %2 price %3 outside %4..%5").arg(where, table).arg(price).arg(lowest).arg(highest)));
        }
        if (step.ywlx == QStringLiteral("销售出库")) {
            const double cost = number("select cb from t_bill_detail order by ID desc limit 1");
            QVERIFY2(cost >= step.quantity * (lowest - Tolerance) && cost <= step.quantity * (highest + Tolerance),
                     qPrintable(QStringLiteral("%1: cost %2").arg(where).arg(cost)));
        }
    }
}

QTEST_MAIN(TestFractionalCosts)
#include "tst_fractionalcosts.moc"
