#include "platform/failuretext.h"
#include "platform/sqlexec.h"
#include "pos/retailreturn.h"
#include "pos/retailsale.h"
#include "pos/settlement.h"
#include "pos/slip.h"
#include "../documents/postingfixture.h"
#include "plantedfigures.h"
#include "testdatabase.h"

#include <QtTest>

// The counter's postings with a line no box could have made (an older
// version's, or a file edited by hand) among the slip's lines: the sale, the
// return and the recall of a held slip refuse the whole slip with their own
// failure message and write nothing.

namespace {

enum class Counter { Sale, Return, Recall };

// Every table the three write.
QString books()
{
    QStringList out;
    for (const char *table : {"t_stock", "t_store", "t_jxc", "t_packno", "t_packthno", "t_bill_detail", "t_bill_header",
                              "t_company_info", "t_member", "t_goods_cx_detail", "t_sale", "t_sale_ls_th",
                              "t_sale_gdqd"})
        out << QLatin1String(table) + QLatin1Char('=')
                   + rowsText(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
    return out.join(QLatin1Char('\n'));
}

} // namespace

class TestPlantedLines : public QObject
{
    Q_OBJECT

private slots:
    void counterRefusesThePlantedLine_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("failure");
        const struct {
            Counter counter;
            const char *name;
            const char *failure;
        } postings[] = {{Counter::Sale, "sale", "零售失败"},
                        {Counter::Return, "return", "零售退回失败"},
                        {Counter::Recall, "recall", "取单失败！"}};
        // Each planted figure in each figure column of the line.
        for (const auto &p : postings)
            for (const char *column : {"total", "price", "amount"})
                for (const PlantedFigure &f : plantedFigures())
                    QTest::addRow("%s %s=%s", p.name, column, f.name)
                        << int(p.counter) << QString::fromLatin1(column) << f.sql << QString::fromUtf8(p.failure);
    }
    void counterRefusesThePlantedLine()
    {
        QFETCH(int, counter);
        QFETCH(QString, column);
        QFETCH(QString, figure);
        QFETCH(QString, failure);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        const QSqlDatabase db = Sql::connection();
        QString message;
        // Two lines as the counter takes them; then 商品丙's is overwritten.
        QString table;
        if (Counter(counter) == Counter::Return) {
            ReturnSlip slip(db);
            QVERIFY2(slip.add(1, "仓库A", "2", "5", &message), qPrintable(message));
            QVERIFY2(slip.add(3, "仓库A", "1", "6", &message), qPrintable(message));
            table = "t_sale_ls_th";
        } else {
            Slip slip(db);
            QVERIFY2(slip.addEntry({1, "仓库A", "2", "5"}, &message), qPrintable(message));
            QVERIFY2(slip.addEntry({3, "仓库A", "1", "6"}, &message), qPrintable(message));
            table = "t_sale";
            if (Counter(counter) == Counter::Recall) {
                QVERIFY(slip.hold(QString(), "零售价", QString()));
                table = "t_sale_gdqd";
            }
        }
        Sql::exec(QStringLiteral("update %1 set %2 = %3 where goodsid = 3").arg(table, column, figure));
        const QString before = books();

        const QString refusal = failure + "\n商品【商品丙】的数量、单价或金额超出范围";
        switch (Counter(counter)) {
        case Counter::Sale: {
            RetailSaleInput in;
            in.pay = Settlement::opening("16.00");  // what the two lines came to
            in.operatorId = 2;
            const RetailSaleResult r = RetailSale::post(db, in);
            QVERIFY(!r.posted);
            QCOMPARE(r.message, refusal);
            break;
        }
        case Counter::Return: {
            RetailReturnInput in;
            in.store = "仓库A";
            in.operatorId = 2;
            const RetailReturnResult r = RetailReturn::post(db, in);
            QVERIFY(!r.posted);
            QCOMPARE(r.message, refusal);
            break;
        }
        case Counter::Recall: {
            Slip slip(db);
            const QVector<HeldSlip> held = slip.heldSlips();
            QCOMPARE(held.size(), 1);
            QString said;
            try {
                slip.recall(held.first());
            } catch (const std::exception &e) {
                said = FailureText::message(failure, e);
            }
            QCOMPARE(said, refusal);
            break;
        }
        }
        QCOMPARE(books(), before);
    }

    // Lines whose figures are each in range but do not agree: a quantity of
    // 0 (or -0) would charge money for nothing, an amount of 0 would give
    // the goods away; each refuses the sale and the return, naming the
    // goods, with the file unchanged. An amount of seven places books its
    // whole cents.
    void counterLineHoldsTogether_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("refusal");  // empty: posted
        for (const auto &c : {std::make_pair(Counter::Sale, "sale"), std::make_pair(Counter::Return, "return")}) {
            const QString failure = c.first == Counter::Sale ? "零售失败" : "零售退回失败";
            QTest::addRow("%s quantity 0 with an amount", c.second)
                << int(c.first) << "total = 0, amount = 11001" << failure + "\n商品【商品丙】的数量0必须大于0";
            QTest::addRow("%s quantity -0", c.second)
                << int(c.first) << "total = -0.0" << failure + "\n商品【商品丙】的数量0必须大于0";
            QTest::addRow("%s amount 0 at a price", c.second)
                << int(c.first) << "amount = 0" << failure + "\n商品【商品丙】的金额0与数量1×单价6不符";
            QTest::addRow("%s amount a cent and more off", c.second)
                << int(c.first) << "amount = 6.02" << failure + "\n商品【商品丙】的金额6.02与数量1×单价6不符";
            QTest::addRow("%s seven places", c.second) << int(c.first) << "amount = 6.0000001" << QString();
            // A price of more places than cents multiplied out at its cents.
            QTest::addRow("%s amount at the price cut to cents", c.second)
                << int(c.first) << "price = 0.335, total = 100, amount = 34"
                << failure + "\n商品【商品丙】的金额34与数量100×单价0.335不符";
            // One rule with the documents: no cent beside quantity × price, at any size.
            QTest::addRow("%s a cent off at 11,001", c.second)
                << int(c.first) << "price = 11001, amount = 11001.01"
                << failure + "\n商品【商品丙】的金额11001.01与数量1×单价11001不符";
            // A spend-threshold remark changes nothing for a line whose price
            // is not its amount spread over its quantity.
            QTest::addRow("%s threshold remark, a cent off at 11,001", c.second)
                << int(c.first) << "price = 11001, amount = 11001.01, bz = '惠:满100元折1元'"
                << failure + "\n商品【商品丙】的金额11001.01与数量1×单价11001不符";
        }
    }
    void counterLineHoldsTogether()
    {
        QFETCH(int, counter);
        QFETCH(QString, planted);
        QFETCH(QString, refusal);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        const QSqlDatabase db = Sql::connection();
        QString message;
        const bool sale = Counter(counter) == Counter::Sale;
        if (sale) {
            Slip slip(db);
            QVERIFY2(slip.addEntry({1, "仓库A", "2", "5"}, &message), qPrintable(message));
            QVERIFY2(slip.addEntry({3, "仓库A", "1", "6"}, &message), qPrintable(message));
        } else {
            ReturnSlip slip(db);
            QVERIFY2(slip.add(1, "仓库A", "2", "5", &message), qPrintable(message));
            QVERIFY2(slip.add(3, "仓库A", "1", "6", &message), qPrintable(message));
        }
        Sql::exec(QStringLiteral("update %1 set %2 where goodsid = 3").arg(sale ? "t_sale" : "t_sale_ls_th", planted));
        const QString before = books();

        bool posted = false;
        if (sale) {
            RetailSaleInput in;
            in.pay = Settlement::opening("16.00");
            in.operatorId = 2;
            const RetailSaleResult r = RetailSale::post(db, in);
            posted = r.posted;
            message = r.message;
        } else {
            RetailReturnInput in;
            in.store = "仓库A";
            in.operatorId = 2;
            const RetailReturnResult r = RetailReturn::post(db, in);
            posted = r.posted;
            message = r.message;
        }
        if (!refusal.isEmpty()) {
            QVERIFY(!posted);
            QCOMPARE(message, refusal);
            QCOMPARE(books(), before);
            return;
        }
        QVERIFY2(posted, qPrintable(message));
        const double sign = sale ? 1 : -1;
        QCOMPARE(Sql::scalar("select amount from t_bill_detail where goodsid = 3").toDouble(), sign * 6.0);
        QCOMPARE(Sql::scalar("select amount from t_bill_header").toDouble(), sign * 16.0);
    }

    // A return pays back in cash no more than a sale may take as 实收:
    // planted lines that hold together but whose amount, or the slip's sum,
    // reaches 100,000,000 are refused before anything is written and the
    // drawer stays shut; a cent less posts. 商品甲's line is 2 × 5 = 10.00.
    void returnRefundsNoMoreThanASaleTakes_data()
    {
        QTest::addColumn<QString>("planted");  // 商品丙's line
        QTest::addColumn<QString>("refusal");  // empty: posted
        const QString line = "商品【商品丙】的金额必须小于100000000";
        QTest::newRow("9999.999999 x 999,999") << "price = 9999.999999, total = 999999, amount = 9999989999" << line;
        QTest::newRow("99,999,999.99 x 7") << "price = 99999999.99, total = 7, amount = 699999999.93" << line;
        QTest::newRow("a line of 100,000,000") << "price = 50000000, total = 2, amount = 100000000" << line;
        QTest::newRow("the slip at 100,000,000") << "price = 99999990, total = 1, amount = 99999990"
                                                 << "退款金额必须小于100000000";
        QTest::newRow("the slip a cent below") << "price = 99999989.99, total = 1, amount = 99999989.99" << "";
    }
    void returnRefundsNoMoreThanASaleTakes()
    {
        QFETCH(QString, planted);
        QFETCH(QString, refusal);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        const QSqlDatabase db = Sql::connection();
        QString message;
        ReturnSlip slip(db);
        QVERIFY2(slip.add(1, "仓库A", "2", "5", &message), qPrintable(message));
        QVERIFY2(slip.add(3, "仓库A", "1", "6", &message), qPrintable(message));
        Sql::exec("update t_sale_ls_th set " + planted + " where goodsid = 3");
        const QString before = books();

        RetailReturnInput in;
        in.store = "仓库A";
        in.operatorId = 2;
        in.openDrawer = true;
        RetailReturnHooks hooks;
        bool drawerOpened = false;
        hooks.openDrawer = [&] { drawerOpened = true; };
        const RetailReturnResult r = RetailReturn::post(db, in, hooks);
        if (!refusal.isEmpty()) {
            QVERIFY(!r.posted);
            QCOMPARE(r.message, refusal);
            QCOMPARE(r.focus, QString("cxgrdbtblvwGrid1DBTableView1"));
            QCOMPARE(books(), before);
            QVERIFY(!drawerOpened);
            return;
        }
        QVERIFY2(r.posted, qPrintable(r.message));
        QVERIFY(drawerOpened);
        QCOMPARE(Sql::scalar("select amount || '/' || xjje from t_bill_header").toString(),
                 QString("-99999999.99/-99999999.99"));
    }

    // Every line the counter's forms make posts, at the sizes its boxes
    // take: the entry row (the quantity and price it keeps, their cents), the
    // spend-threshold discount (its amount, the price spread over the
    // quantity at six places) and the return slip.
    void formsLinesPost_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("threshold");  // 满 X 元折 1 元; empty: none
        QTest::addColumn<double>("booked");      // the document line's amount, in size
        const int sale = int(Counter::Sale), back = int(Counter::Return);
        QTest::newRow("sale of a millionth") << sale << "0.000001" << "99999999.99" << "" << 100.0;
        QTest::newRow("sale of 999,999.999999 at a cent") << sale << "999999.999999" << "0.01" << "" << 10000.0;
        QTest::newRow("sale at six places each") << sale << "0.333333" << "0.3333339" << "" << 0.11;
        QTest::newRow("sale of 0.5 at 1.01") << sale << "0.5" << "1.01" << "" << 0.51;
        QTest::newRow("sale of 1 at 99,999,999.99") << sale << "1" << "99999999.99" << "" << 99999999.99;
        // 满100元折1元: n = whole hundreds of the amount, the amount less n.
        QTest::newRow("threshold on 3 units") << sale << "3" << "33.34" << "100" << 99.02;
        QTest::newRow("threshold on 33,333 units") << sale << "33333" << "3.33" << "100" << 109889.89;
        QTest::newRow("threshold on 77,777 units") << sale << "77777" << "9.99" << "100" << 769223.23;
        QTest::newRow("threshold on 999,999 units") << sale << "999999" << "0.99" << "100" << 980100.01;
        QTest::newRow("threshold on 999,999.999999 units") << sale << "999999.999999" << "99.99" << "1000"
                                                           << 99890010.0;
        QTest::newRow("return of a millionth") << back << "0.000001" << "99999999.99" << "" << 100.0;
        QTest::newRow("return of 999,999.999999 at a cent") << back << "999999.999999" << "0.01" << "" << 10000.0;
        // The sale's rule: 0.00499999 is 0.005000 at six places, a cent.
        QTest::newRow("return of 0.499999 at a cent") << back << "0.499999" << "0.01" << "" << 0.01;
        QTest::newRow("return of 1 at 99,999,999.99") << back << "1" << "99999999.99" << "" << 99999999.99;
    }
    void formsLinesPost()
    {
        QFETCH(int, counter);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, threshold);
        QFETCH(double, booked);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        const QSqlDatabase db = Sql::connection();
        QString message;
        bool posted = false;
        if (Counter(counter) == Counter::Sale) {
            Slip slip(db);
            QVERIFY2(slip.addEntry({1, "仓库A", quantity, price}, &message), qPrintable(message));
            if (!threshold.isEmpty())
                QVERIFY2(slip.applyThreshold(threshold.toDouble(), 1, threshold, "1", "零售价", &message),
                         qPrintable(message));
            RetailSaleInput in;
            in.pay = Settlement::opening(slip.totals().amountText());
            in.operatorId = 2;
            const RetailSaleResult r = RetailSale::post(db, in);
            posted = r.posted;
            message = r.message;
        } else {
            QVERIFY2(ReturnSlip(db).add(1, "仓库A", quantity, price, &message), qPrintable(message));
            RetailReturnInput in;
            in.store = "仓库A";
            in.operatorId = 2;
            const RetailReturnResult r = RetailReturn::post(db, in);
            posted = r.posted;
            message = r.message;
        }
        QVERIFY2(posted, qPrintable(message));
        QCOMPARE(Sql::scalar("select abs(amount) from t_bill_detail").toDouble(), booked);
    }
};

QTEST_GUILESS_MAIN(TestPlantedLines)
#include "tst_plantedlines.moc"
