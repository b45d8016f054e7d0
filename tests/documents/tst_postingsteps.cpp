#include "documents/posting.h"
#include "documents/postingsteps.h"
#include "platform/sqlexec.h"
#include "pos/retailsale.h"
#include "pos/settlement.h"
#include "pos/slip.h"
#include "postingfixture.h"
#include "testdatabase.h"

#include <QtTest>

namespace {

// The tables a sale of goods 3 writes.
QString books()
{
    QStringList out;
    for (const char *table : {"t_stock", "t_store", "t_jxc", "t_bill_detail", "t_bill_header", "t_sale", "t_sale_ck"})
        out << QLatin1String(table) + QLatin1Char('=')
                   + rowsText(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
    return out.join(QLatin1Char('\n'));
}

// Sells 3 of goods 3 from 仓库A: at the counter, or on a 销售出库 document.
// Gives the failure message; empty when posted.
QString sellThree(bool counter)
{
    const QSqlDatabase db = Sql::connection();
    if (counter) {
        QString message;
        if (!Slip(db).addEntry({3, "仓库A", "3", "10"}, &message))
            return message;
        RetailSaleInput in;
        in.pay = Settlement::opening("30.00");
        in.operatorId = 2;
        return RetailSale::post(db, in).message;
    }
    const PostingKind *kind = postingKind(QStringLiteral("销售出库"));
    addScratchLine(kind->scratch, "3|仓库A|10|3");
    PostingHeader h;
    h.warehouse = QStringLiteral("仓库A");
    h.partner = QStringLiteral("客户乙");
    h.handler = QStringLiteral("张三");
    h.operatorId = 2;
    const PostingResult r = PostDocument(*kind, h);
    return r.posted() ? QString() : r.message;
}

} // namespace

// The stock history row of a goods, changed by one set of steps that lines
// of different kinds go through in turn: each change writes exactly its own
// columns, whichever columns the step before named.

class TestPostingSteps : public QObject
{
    Q_OBJECT
private slots:
    void jxcColumnsChangeFromLineToLine();
    void olderStockFigures_data();
    void olderStockFigures();
    void oneGoodsFromTwoWarehouses();
    void valuationStep_data();
    void valuationStep();
    void adjustmentShares_data();
    void adjustmentShares();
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

// A stock or statistics figure an older file left empty or as text is never
// taken as 0. The overall row is what its warehouses hold: rebuilt from them
// as they stood before the sale (1,000 + 1,000, less the 3 sold). A
// warehouse row's figure cannot be rebuilt: the sale is refused naming the
// goods, the warehouse and the figure, with nothing written; so is a
// statistics figure that is text, while one never written (empty) is 0.
void TestPostingSteps::olderStockFigures_data()
{
    QTest::addColumn<bool>("counter");
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("refusal");  // the reason after the failure message; empty: posted
    const struct {
        const char *name, *planted, *refusal;
    } cases[] = {
        {"overall quantity empty", "update t_stock set total = null where goodsid = 3", ""},
        {"overall quantity text", "update t_stock set total = 'abc' where goodsid = 3", ""},
        {"overall quantity inf", "update t_stock set total = 9e999 where goodsid = 3", ""},
        {"overall value text", "update t_stock set amount = 'abc' where goodsid = 3", ""},
        {"overall cost empty", "update t_stock set price = null where goodsid = 3", ""},
        {"warehouse cost text", "update t_store set price = 'abc' where goodsid = 3 and store = '仓库A'", ""},
        {"statistics never written", "update t_jxc set totalls = null, totalxs = null where goodsid = 3", ""},
        {"warehouse quantity empty", "update t_store set total = null where goodsid = 3 and store = '仓库A'",
         "商品【商品丙】在仓库【仓库A】的库存数量为空"},
        {"warehouse value text", "update t_store set amount = 'abc' where goodsid = 3 and store = '仓库A'",
         "商品【商品丙】在仓库【仓库A】的库存金额不是数字"},
        {"overall and the other warehouse empty",
         "update t_stock set total = null where goodsid = 3; update t_store set total = null where goodsid = 3 and store = '仓库B'",
         "商品【商品丙】在仓库【仓库B】的库存数量为空"},
        {"statistics quantity text", "update t_jxc set total = 'abc' where goodsid = 3",
         "商品【商品丙】进销存汇总的当前库存不是数字"},
        {"statistics value inf", "update t_jxc set amount = 9e999 where goodsid = 3",
         "商品【商品丙】进销存汇总的库存金额超出范围"},
    };
    for (const bool counter : {true, false})
        for (const auto &c : cases)
            QTest::addRow("%s: %s", counter ? "counter" : "document", c.name)
                << counter << QString::fromUtf8(c.planted)
                << QString::fromUtf8(c.refusal);
}

void TestPostingSteps::olderStockFigures()
{
    QFETCH(bool, counter);
    QFETCH(QString, planted);
    QFETCH(QString, refusal);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    // Goods 3: 1,000 at 6 in 仓库A and 1,000 at 9 in 仓库B.
    Sql::exec("update t_store set total = 1000, amount = 6000 where goodsid = 3 and store = '仓库A'").finish();
    Sql::exec("update t_store set total = 1000, amount = 9000 where goodsid = 3 and store = '仓库B'").finish();
    Sql::exec("update t_stock set total = 2000, amount = 15000, price = 7.5 where goodsid = 3").finish();
    Sql::exec("insert into t_jxc (goodsid, total, amount, totalls, totalxs) values (3, 2000, 15000, 0, 0)").finish();
    for (const QString &statement : planted.split(QStringLiteral("; ")))
        Sql::exec(statement).finish();
    const QString before = books();

    const QString message = sellThree(counter);
    if (!refusal.isEmpty()) {
        const QString failure = counter ? QStringLiteral("零售失败") : postingKind(QStringLiteral("销售出库"))->failure;
        QCOMPARE(message, failure + "\n" + refusal);
        // The line stays on its slip; nothing else moved.
        QCOMPARE(books().section(QLatin1Char('\n'), 0, 4), before.section(QLatin1Char('\n'), 0, 4));
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QString("0"));
        return;
    }
    QVERIFY2(message.isEmpty(), qPrintable(message));
    // 997 at 6 left in 仓库A; overall 1,997 worth 15,000 - 18.
    QCOMPARE(rowsText("select total, amount, price from t_store where goodsid = 3 and store = '仓库A'"),
             QString("997|5982|6"));
    QCOMPARE(rowsText("select total, amount, price from t_stock where goodsid = 3"), QString("1997|14982|7.502253"));
    QCOMPARE(rowsText("select total, amount from t_jxc where goodsid = 3"), QString("1997|14982"));
    QCOMPARE(rowsText("select coalesce(totalls, 0) + coalesce(totalxs, 0) from t_jxc where goodsid = 3"), QString("3"));
}

// Two counter lines of one goods: the overall row the second line moves is
// the one the first line left, never the row as it stood before the sale.
void TestPostingSteps::oneGoodsFromTwoWarehouses()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    Sql::exec("update t_store set total = 1000, amount = 6000 where goodsid = 3 and store = '仓库A'").finish();
    Sql::exec("update t_store set total = 1000, amount = 9000 where goodsid = 3 and store = '仓库B'").finish();
    Sql::exec("update t_stock set total = 2000, amount = 15000, price = 7.5 where goodsid = 3").finish();
    const QSqlDatabase db = Sql::connection();
    QString message;
    QVERIFY(Slip(db).addEntry({3, "仓库A", "3", "10"}, &message));
    QVERIFY(Slip(db).addEntry({3, "仓库B", "2", "10"}, &message));
    RetailSaleInput in;
    in.pay = Settlement::opening("50.00");
    in.operatorId = 2;
    const RetailSaleResult r = RetailSale::post(db, in);
    QVERIFY2(r.posted, qPrintable(r.message));
    // 3 at 6 and 2 at 9 out: 1,995 worth 15,000 - 18 - 18.
    QCOMPARE(rowsText("select total, amount, price from t_stock where goodsid = 3"), QString("1995|14964|7.500752"));
    QCOMPARE(rowsText("select total, amount from t_store where goodsid = 3 order by store"), QString("997|5982;998|8982"));
}

// The valuation step on one warehouse row, without a database: "total|amount|price"
// before, the movement, and the row after with the value moved.
void TestPostingSteps::valuationStep_data()
{
    QTest::addColumn<QString>("before");  // empty: no row
    QTest::addColumn<QString>("movement");  // out N | in N at V | adjust N by A
    QTest::addColumn<double>("carrying");
    QTest::addColumn<QString>("after");  // total|amount|price, then the value moved
    // 3 units at 3.163347.
    QTest::newRow("out of part at the average") << "3|9.490041|3.163347" << "out 1" << 3.163347 << "2|6.326694|3.163347|-3.163347";
    QTest::newRow("out of all takes what it holds") << "3|9.490041|3.163347" << "out 3" << 3.163347 << "0|0|3.163347|-9.490041";
    QTest::newRow("out past 0: carried at the last price")
        << "3|9.490041|3.163347" << "out 5" << 3.163347 << "-2|-6.326694|3.163347|-15.816735";
    QTest::newRow("out below 0") << "-2|-6.326694|3.163347" << "out 1" << 3.163347 << "-3|-9.490041|3.163347|-3.163347";
    QTest::newRow("in stays below 0: at the carrying price")
        << "-2|-6.326694|3.163347" << "in 1 at 10.01" << 3.163347 << "-1|-3.163347|3.163347|3.163347";
    QTest::newRow("in to 0 holds nothing") << "-2|-6.326694|3.163347" << "in 2 at 20.02" << 3.163347 << "0|0|3.163347|6.326694";
    QTest::newRow("in past 0: the rest at its own cost")
        << "-2|-6.326694|3.163347" << "in 6 at 60.06" << 3.163347 << "4|40.04|10.01|46.366694";
    QTest::newRow("in to a new row") << "" << "in 2 at 20.014" << 0.0 << "2|20.014|10.007|20.014";
    QTest::newRow("in to a row at 0") << "0|0|3.1" << "in 2 at 6" << 3.1 << "2|6|3|6";
    // A row never priced (at or below 0, price 0) is carried at the goods'
    // cost the caller passes; a fill that leaves it below 0 prices nothing.
    QTest::newRow("never priced: a fill left below 0 sets no price")
        << "-5|0|0" << "in 3 at 15" << 5.0 << "-2|0|0|0";
    QTest::newRow("never priced: sold past 0 at the goods' cost") << "-2|0|0" << "out 1" << 5.0 << "-3|-5|5|-5";
    QTest::newRow("never priced: back to 0 takes what filled it") << "-2|0|0" << "in 2 at 18" << 10.0 << "0|0|9|0";
    // A receipt at a negative price counts as typed, whatever the order of
    // the lines: the row is taken as it stands.
    QTest::newRow("negative price first, then a dearer line")
        << "5|-65.05|-13.01" << "in 14 at 629.86" << -13.01 << "19|564.81|29.726842|629.86";
    QTest::newRow("dearer line first, then a negative price")
        << "14|629.86|44.99" << "in 5 at -65.05" << 44.99 << "19|564.81|29.726842|-65.05";
    QTest::newRow("out of units received at a negative price") << "8|-114|-14.25" << "out 1" << -14.25
                                                                 << "7|-99.75|-14.25|14.25";
    // A price adjustment: the adjusted units still held, never below nothing.
    QTest::newRow("adjust all held") << "3|9.490041|3.163347" << "adjust 2 by -2" << 0.0 << "3|7.490041|2.496680|-2";
    QTest::newRow("adjust 1 of 2 held") << "1|3.163347|3.163347" << "adjust 2 by -2" << 0.0 << "1|2.163347|2.163347|-1";
    QTest::newRow("adjust below nothing") << "1|3.163347|3.163347" << "adjust 2 by -10" << 0.0 << "1|0|0|-3.163347";
    QTest::newRow("adjust of none held") << "-1|-3.163347|3.163347" << "adjust 2 by -2" << 0.0
                                         << "-1|-3.163347|3.163347|0";
}

void TestPostingSteps::valuationStep()
{
    QFETCH(QString, before);
    QFETCH(QString, movement);
    QFETCH(double, carrying);
    QFETCH(QString, after);
    StockFigures row;
    if (!before.isEmpty()) {
        const QStringList f = before.split('|');
        row = {true, f.at(0).toDouble(), f.at(1).toDouble(), f.at(2).toDouble()};
    }
    const QStringList m = movement.split(' ');
    StockMovement mv;
    if (m.at(0) == "out")
        mv = StockValuation::outflow(row, m.at(1).toDouble(), carrying);
    else if (m.at(0) == "in")
        mv = StockValuation::inflow(row, m.at(1).toDouble(), m.at(3).toDouble(), carrying);
    else
        mv = StockValuation::adjustment(row, StockValuation::adjustmentShares({row}, 0, m.at(1).toDouble(), m.at(3).toDouble()).at(0));
    const auto text = [](double v) { return QString::number(v + 0.0, 'f', 6).remove(QRegularExpression("\\.?0+$")); };
    const QString got = QStringList{text(mv.after.total), text(mv.after.amount), text(mv.after.price), text(mv.value)}.join('|');
    const auto norm = [&text](const QString &s) {
        QStringList out;
        for (const QString &f : s.split('|'))
            out << text(f.toDouble());
        return out.join('|');
    };
    QCOMPARE(got, norm(after));
}

// A price adjustment over the goods' warehouse rows: the adjusted units the
// shop still holds (at most its net units) take their share, the receipt's
// warehouse (the first row) as far as it holds them, the rest over the other
// rows holding units in proportion; a row at or below 0 takes none.
void TestPostingSteps::adjustmentShares_data()
{
    QTest::addColumn<QString>("rows");    // total per warehouse row
    QTest::addColumn<QString>("adjust");  // units by amount
    QTest::addColumn<QString>("shares");
    QTest::newRow("all moved to the front, none sold") << "0;10" << "10 by -5" << "0;-5";
    QTest::newRow("the back holds 5, the front owes 2") << "5;-2" << "10 by -5" << "-1.5;0";
    QTest::newRow("the receipt's warehouse holds them all") << "6;2" << "4 by 2" << "2;0";
    QTest::newRow("part sold there, the rest elsewhere") << "1;10" << "2 by -2" << "-1;-1";
    QTest::newRow("the rest in proportion") << "1;6;2" << "5 by -5" << "-1;-3;-1";
    QTest::newRow("the shop owes units") << "2;-5" << "4 by -4" << "0;0";
    QTest::newRow("thirds add up to the rest") << "0;1;1;1" << "3 by -1" << "0;-0.333333;-0.333333;-0.333334";
}

void TestPostingSteps::adjustmentShares()
{
    QFETCH(QString, rows);
    QFETCH(QString, adjust);
    QFETCH(QString, shares);
    QVector<StockFigures> figures;
    for (const QString &t : rows.split(';'))
        figures.append({true, t.toDouble(), 0, 0});
    const QStringList a = adjust.split(' ');
    const QVector<double> got = StockValuation::adjustmentShares(figures, 0, a.at(0).toDouble(), a.at(2).toDouble());
    QStringList text;
    for (double v : got)
        text << QString::number(v + 0.0, 'g', 12);
    QCOMPARE(text.join(';'), shares);
}

QTEST_GUILESS_MAIN(TestPostingSteps)
#include "tst_postingsteps.moc"
