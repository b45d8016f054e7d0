#include <QtTest>

#include "common/datetext.h"
#include "masterdata/pricecascade.h"
#include "platform/sqlexec.h"
#include "promotions/specialprices.h"
#include "promotions/storediscount.h"
#include "plantedfigures.h"
#include "promotionfixture.h"
#include "testdatabase.h"

using namespace PromotionFixture;

namespace {

const QDateTime Now(QDate(2024, 5, 10), QTime(9, 30, 15));

SpecialPriceEntry entry(int goodsid, const QString &price, const QString &limit = "0")
{
    SpecialPriceEntry e;
    e.goodsKey = QString::number(goodsid);
    e.priceText = price;
    e.limitText = limit;
    e.timed = true;
    e.start = QDateTime(QDate(2024, 5, 10), QTime(8, 0, 0));
    e.end = QDateTime(QDate(2099, 6, 1), QTime(20, 0, 0));
    e.summary = "五月特价";
    return e;
}

// What the counter's price cascade reads for a goods: its special-price
// record in force ("select * from t_goods_cx_detail where yx=true and
// zztime>:a and goodsid=:b", the first row returned).
QString inForce(int goodsid, const QDateTime &at = QDateTime::currentDateTime())
{
    return rowsText("select price, total, xtotal from t_goods_cx_detail where yx=true and zztime>:a and goodsid=:b limit 1",
                {{"a", DateText::stored(at)}, {"b", goodsid}});
}

} // namespace

class TestPromotionRules : public QObject
{
    Q_OBJECT

private slots:
    void specialPriceChecks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("zero");
        QTest::newRow("accepted") << "" << "" << "" << false;
        QTest::newRow("no goods picked") << "goods" << "请重新选择商品信息！" << "cxtxtdt8" << false;
        QTest::newRow("start equal to end") << "equal" << "起始时间和终止时间不能相同,请调整终止时间！" << "cxdtdt4" << false;
        QTest::newRow("end one second before start")
            << "before" << "终止时间不能早于起始时间,请调整终止时间！" << "cxdtdt4" << false;
        QTest::newRow("without a period the dates do not count") << "untimed before" << "" << "" << false;
        QTest::newRow("negative price") << "price -1" << "特价不能为负数,请重新输入！" << "cxclcdt5" << false;
        QTest::newRow("price not a number") << "price -" << "请输入正确的特价" << "cxclcdt5" << false;
        QTest::newRow("limit not a number") << "limit ." << "请输入正确的限量" << "cxclcdt6" << false;
        QTest::newRow("negative limit") << "limit -5" << "限量不能为负数,请重新输入！" << "cxclcdt6" << false;
        QTest::newRow("limit of a million") << "limit 1000000" << "限量必须小于1000000" << "cxclcdt6" << false;
        QTest::newRow("price of 100 million") << "price 100000000" << "特价必须小于100000000" << "cxclcdt5" << false;
        QTest::newRow("price with 13 places") << "price 1.0000000000001" << "请输入正确的特价" << "cxclcdt5" << false;
        QTest::newRow("limit 0 is no limit") << "limit 0" << "" << "" << false;
        QTest::newRow("price 0 is confirmed first") << "price 0" << "" << "" << true;
        QTest::newRow("empty price is 0") << "price " << "" << "" << true;
    }
    void specialPriceChecks()
    {
        QFETCH(QString, change);
        QFETCH(bool, zero);
        TestDatabase tdb;
        load();
        SpecialPriceEntry e = entry(11, "3.5");
        if (change == "goods")
            e.goodsKey.clear();
        else if (change == "equal")
            e.end = e.start;
        else if (change.endsWith("before")) {
            e.end = e.start.addSecs(-1);
            e.timed = change == "before";
        } else if (change.startsWith("price "))
            e.priceText = change.mid(6);
        else if (change.startsWith("limit "))
            e.limitText = change.mid(6);
        bool zeroPrice = !zero;
        const PromotionResult r = SpecialPrices(Sql::connection()).check(e, &zeroPrice);
        QTEST(r.message, "message");
        QTEST(r.focus, "focus");
        if (r.done())
            QCOMPARE(zeroPrice, zero);
    }

    // A pending line copies the goods; without a period it runs from now to
    // 2099-12-30 23:59:59; empty boxes store 0 and 0.
    void addingPendingLines()
    {
        TestDatabase tdb;
        load();
        const SpecialPrices rules(Sql::connection());
        QVERIFY(rules.add(entry(11, "3.456789123", "20"), Now).done());
        SpecialPriceEntry open = entry(12, "", "");
        open.timed = false;
        QVERIFY(rules.add(open, Now).done());
        QCOMPARE(rowsText("select goodsid, goods, spec, unit, price, total, qstime, zztime, bz from t_goods_cx order by ID"),
                 QString("11|商品A|500ml|瓶|3.456789|20|2024-05-10 08:00:00|2099-06-01 20:00:00|五月特价;"
                         "12|商品B||包|0|0|2024-05-10 09:30:15|2099-12-30 23:59:59|五月特价"));
        const PromotionResult gone = rules.add(entry(99, "1"), Now);
        QCOMPARE(gone.message, QString("请检查商品信息后重新录入！"));
        QCOMPARE(gone.focus, QString("cxtxtdt8"));
        QCOMPARE(count("select count(*) from t_goods_cx"), 2);
    }

    // The approval: each line becomes the goods' record in force; a record in
    // force before is switched off with its end unchanged; of two lines for
    // one goods the later stays in force; a line whose goods is gone is
    // dropped; the list is emptied.
    void approval()
    {
        TestDatabase tdb;
        load();
        Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, czrq, jbrid, yx, bz) values "
                  "(12, 3, 0, '2024-01-01 00:00:00', '2099-01-01 00:00:00', '2024-01-01 00:00:00', 2, 1, '旧')");
        const SpecialPrices rules(Sql::connection());
        QVERIFY(rules.add(entry(11, "1.2", "10"), Now).done());
        QVERIFY(rules.add(entry(12, "3.5"), Now).done());
        QVERIFY(rules.add(entry(11, "1.1"), Now).done());
        QVERIFY(rules.add(entry(13, "6"), Now).done());
        Sql::exec("delete from t_goods_info where goodsid=13");

        QVERIFY(rules.approve(" 张三 ", " 摘要在审核时 ", Now).done());
        QCOMPARE(rowsText("select goodsid, price, total, qstime, zztime, czrq, xtotal, jbrid, yx, bz from t_goods_cx_detail "
                      "order by ID"),
                 QString("12|3|0|2024-01-01 00:00:00|2099-01-01 00:00:00|2024-01-01 00:00:00|null|2|0|旧;"
                         "11|1.2|10|2024-05-10 08:00:00|2099-06-01 20:00:00|2024-05-10 09:30:15|null|2|0|摘要在审核时;"
                         "12|3.5|0|2024-05-10 08:00:00|2099-06-01 20:00:00|2024-05-10 09:30:15|null|2|1|摘要在审核时;"
                         "11|1.1|0|2024-05-10 08:00:00|2099-06-01 20:00:00|2024-05-10 09:30:15|null|2|1|摘要在审核时"));
        QCOMPARE(count("select count(*) from t_goods_cx"), 0);
        // What the counter reads: the new special prices.
        QCOMPARE(inForce(11), QString("1.1|0|null"));
        QCOMPARE(inForce(12), QString("3.5|0|null"));
        // The records' view that prints the approval.
        QCOMPARE(rowsText("select goods, name, price from t_goods_cx_detail_detail where czrq=:a order by ID",
                      {{"a", SpecialPrices::approvalTime(Now)}}),
                 QString("商品A|张三|1.2;商品B|张三|3.5;商品A|张三|1.1"));
    }

    void approvalRefusedOrEmpty()
    {
        TestDatabase tdb;
        load();
        const SpecialPrices rules(Sql::connection());
        // An empty list: nothing, no message.
        QCOMPARE(int(rules.approve("张三", "", Now).outcome), int(PromotionResult::Nothing));
        QVERIFY(rules.add(entry(11, "1"), Now).done());
        for (const QString &handler : {QString(), QString("李四")}) {
            const PromotionResult r = rules.approve(handler, "", Now);
            QCOMPARE(r.message, QString("不存在该经办人，请重新选择有效【经办人】"));
            QCOMPARE(r.focus, QString("cxtxtdt10"));
        }
        QCOMPARE(count("select count(*) from t_goods_cx_detail"), 0);
        QCOMPARE(count("select count(*) from t_goods_cx"), 1);
    }

    // One transaction: a failure on the second line keeps neither the first
    // line's record nor the switching off, and the list stays.
    void approvalFailureLeavesNothing()
    {
        TestDatabase tdb;
        load();
        Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, czrq, jbrid, yx) values "
                  "(11, 3, 0, '2024-01-01 00:00:00', '2099-01-01 00:00:00', '2024-01-01 00:00:00', 2, 1)");
        const SpecialPrices rules(Sql::connection());
        QVERIFY(rules.add(entry(11, "1"), Now).done());
        QVERIFY(rules.add(entry(12, "2"), Now).done());
        failInsertWhen("t_goods_cx_detail", "new.goodsid = 12");
        const QString records = rowsText("select * from t_goods_cx_detail"), pending = rowsText("select * from t_goods_cx");
        const PromotionResult r = rules.approve("张三", "", Now);
        QCOMPARE(int(r.outcome), int(PromotionResult::Failed));
        QCOMPARE(r.message, QString("促销审核失败\n写入失败"));
        QCOMPARE(rowsText("select * from t_goods_cx_detail"), records);
        QCOMPARE(rowsText("select * from t_goods_cx"), pending);
    }

    // A pending line no box could have made (an older version's, a file
    // edited by hand): the approval fails before it writes, and the record
    // in force stays.
    void approvalRefusesPlantedLines_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *column : {"price", "total"})
            for (const PlantedFigure &f : plantedFigures())
                // An empty limit is none (approvalTakesAnEmptyLimitAsNone).
                if (QLatin1String(column) != QLatin1String("total") || f.sql != "null")
                    QTest::addRow("%s=%s", column, f.name) << QString::fromLatin1(column) + " = " + f.sql;
        QTest::newRow("negative limit") << "total = -5";
        QTest::newRow("negative price") << "price = -1";
    }
    void approvalRefusesPlantedLines()
    {
        QFETCH(QString, change);
        TestDatabase tdb;
        load();
        Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, czrq, jbrid, yx) values "
                  "(11, 3, 0, '2024-01-01 00:00:00', '2099-01-01 00:00:00', '2024-01-01 00:00:00', 2, 1)");
        const SpecialPrices rules(Sql::connection());
        QVERIFY(rules.add(entry(12, "2"), Now).done());
        QVERIFY(rules.add(entry(11, "1"), Now).done());
        Sql::exec("update t_goods_cx set " + change + " where goodsid = 11");
        const QString records = rowsText("select * from t_goods_cx_detail"), pending = rowsText("select * from t_goods_cx");
        const PromotionResult r = rules.approve("张三", "", Now);
        QCOMPARE(int(r.outcome), int(PromotionResult::Failed));
        QCOMPARE(r.message, QString("促销审核失败\n商品【商品A】的数量、单价或金额超出范围"));
        QCOMPARE(rowsText("select * from t_goods_cx_detail"), records);
        QCOMPARE(rowsText("select * from t_goods_cx"), pending);
    }

    // A pending line whose 限量 an older file left empty: no limit, as the
    // counter reads it. The line is approved (the rest of the list with it),
    // recorded with 0, and the counter charges it without limit; so it does
    // a record whose limit is empty.
    void approvalTakesAnEmptyLimitAsNone()
    {
        TestDatabase tdb;
        load();
        const SpecialPrices rules(Sql::connection());
        QVERIFY(rules.add(entry(11, "1.2", "10"), Now).done());
        QVERIFY(rules.add(entry(12, "3.5", "4"), Now).done());
        Sql::exec("update t_goods_cx set total = null where goodsid = 11");
        const PromotionResult r = rules.approve("张三", "", Now);
        QVERIFY2(r.done(), qPrintable(r.message));
        QCOMPARE(rowsText("select goodsid, price, total from t_goods_cx_detail order by ID"), QString("11|1.2|0;12|3.5|4"));
        QCOMPARE(count("select count(*) from t_goods_cx"), 0);
        const auto charged = [](int goodsid) {
            const PriceCascade::Result c = PriceCascade::price(Sql::connection(), goodsid, "", "零售价", "");
            return QString::number(c.price) + ' ' + c.label;
        };
        QCOMPARE(charged(11), QString("1.2 不限量特价"));
        QCOMPARE(charged(12), QString("3.5 限量特价"));
        Sql::exec("update t_goods_cx_detail set total = null where goodsid = 12");
        QCOMPARE(charged(12), QString("3.5 不限量特价"));
    }

    // A line whose end has passed still switches the record in force off and
    // leaves the goods without a special price.
    void approvingAnEndInThePast()
    {
        TestDatabase tdb;
        load();
        const SpecialPrices rules(Sql::connection());
        QVERIFY(rules.add(entry(11, "1"), Now).done());
        QVERIFY(rules.approve("张三", "", Now).done());
        SpecialPriceEntry past = entry(11, "0.5");
        past.start = QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0));
        past.end = QDateTime(QDate(2020, 1, 2), QTime(0, 0, 0));
        QVERIFY(rules.add(past, Now).done());
        QVERIFY(rules.approve("张三", "", QDateTime::currentDateTime()).done());
        QCOMPARE(inForce(11), QString());
    }

    // A special price approved to start later leaves the one in force
    // running, with its own end, until it starts; it is charged over its
    // period, the earlier one again after it. Of records yet to start, the
    // later approval wins from its own start. What the counter charges,
    // moment by moment.
    void approvalOfALaterStart()
    {
        TestDatabase tdb;
        load();
        Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, czrq, jbrid, yx, bz) values "
                  "(13, 6.5, 0, '2024-01-01 00:00:00', '2099-12-30 23:59:59', '2024-01-01 00:00:00', 2, 1, '旧')");
        const SpecialPrices rules(Sql::connection());
        const QDateTime tomorrow(QDate(2024, 5, 11), QTime(0, 0, 0));
        const auto approve = [&](const QString &price, const QDateTime &start, const QDateTime &end) {
            SpecialPriceEntry e = entry(13, price);
            e.start = start;
            e.end = end;
            QVERIFY(rules.add(e, Now).done());
            QVERIFY(rules.approve("张三", "", Now).done());
        };
        const auto charged = [](const QDateTime &at) {
            const PriceCascade::Result r = PriceCascade::price(Sql::connection(), 13, "饮料", "零售价", "", at);
            return QString::number(r.price) + ' ' + r.lineRemark();
        };

        approve("5", tomorrow, tomorrow.addDays(7));
        QCOMPARE(rowsText("select price, qstime, zztime, yx from t_goods_cx_detail order by ID"),
                 QString("6.5|2024-01-01 00:00:00|2099-12-30 23:59:59|1;"
                         "5|2024-05-11 00:00:00|2024-05-18 00:00:00|1"));
        QCOMPARE(charged(Now), QString("6.5 不限量特价"));
        QCOMPARE(charged(tomorrow.addSecs(-1)), QString("6.5 不限量特价"));
        QCOMPARE(charged(tomorrow), QString("5 不限量特价"));
        QCOMPARE(charged(tomorrow.addDays(7)), QString("6.5 不限量特价"));

        // One from the day after: tomorrow's runs a day, then this one, then
        // tomorrow's to its end.
        approve("4", tomorrow.addDays(1), tomorrow.addDays(3));
        QCOMPARE(charged(Now), QString("6.5 不限量特价"));
        QCOMPARE(charged(tomorrow), QString("5 不限量特价"));
        QCOMPARE(charged(tomorrow.addDays(1)), QString("4 不限量特价"));
        QCOMPARE(charged(tomorrow.addDays(3)), QString("5 不限量特价"));
        QCOMPARE(charged(tomorrow.addDays(7)), QString("6.5 不限量特价"));

        // Another from tomorrow replaces both records yet to start.
        approve("3", tomorrow, tomorrow.addDays(2));
        QCOMPARE(rowsText("select price, zztime, yx from t_goods_cx_detail order by ID"),
                 QString("6.5|2099-12-30 23:59:59|1;5|2024-05-18 00:00:00|0;4|2024-05-14 00:00:00|0;"
                         "3|2024-05-13 00:00:00|1"));
        QCOMPARE(charged(Now), QString("6.5 不限量特价"));
        QCOMPARE(charged(tomorrow.addDays(1)), QString("3 不限量特价"));
        QCOMPARE(charged(tomorrow.addDays(2)), QString("6.5 不限量特价"));

        // One from now switches off every record still running.
        approve("2", Now.addSecs(-60), tomorrow.addDays(30));
        QCOMPARE(rowsText("select price from t_goods_cx_detail where yx=1"), QString("2"));
        QCOMPARE(charged(Now), QString("2 不限量特价"));
        QCOMPARE(charged(tomorrow.addDays(1)), QString("2 不限量特价"));
    }

    // A 5.00 special for 30 days, a 4.00 one approved from tomorrow, then the
    // 4.00 record cancelled today: from tomorrow to the 30th day the goods
    // sells at 5.00 again, then at its retail price; the 5.00 record still
    // shows its own end.
    void cancellingALaterSpecialAcrossDays()
    {
        TestDatabase tdb;
        load();
        const SpecialPrices rules(Sql::connection());
        const QDateTime start = Now.addSecs(-3600), end = start.addDays(30);
        const QDateTime tomorrow(Now.date().addDays(1), QTime(0, 0, 0));
        const auto approve = [&](const QString &price, const QDateTime &from, const QDateTime &to) {
            SpecialPriceEntry e = entry(13, price);
            e.start = from;
            e.end = to;
            QVERIFY(rules.add(e, Now).done());
            QVERIFY(rules.approve("张三", "", Now).done());
        };
        const auto chargedFrom = [](const QDateTime &first, int days) {
            QStringList out;
            for (int d = 0; d < days; ++d) {
                const PriceCascade::Result r =
                    PriceCascade::price(Sql::connection(), 13, "饮料", "零售价", "", first.addDays(d));
                out << QString::number(r.price);
            }
            return out.join(' ');
        };
        const QString fiveUntilTheEnd = QString("5 ").repeated(30).trimmed();

        approve("5", start, end);
        approve("4", tomorrow, tomorrow.addDays(10));
        // Today 5.00, ten days of 4.00, 5.00 again to its own end.
        QCOMPARE(chargedFrom(Now, 1), QString("5"));
        QCOMPARE(chargedFrom(tomorrow, 11), QString("4 4 4 4 4 4 4 4 4 4 5"));
        QCOMPARE(chargedFrom(end.addSecs(-1), 2), QString("5 8"));

        const qint64 later = Sql::scalar("select ID from t_goods_cx_detail where price=4").toLongLong();
        rules.cancel(later, Now.addSecs(600));
        QCOMPARE(rowsText("select price, zztime, yx from t_goods_cx_detail where price=5"),
                 "5|" + DateText::stored(end) + "|1");
        // Each day at the time of approval, from today to the 30th day, then the day after it.
        QCOMPARE(chargedFrom(Now, 30), fiveUntilTheEnd);
        QCOMPARE(chargedFrom(end, 2), QString("8 8"));
    }

    void cancelling()
    {
        TestDatabase tdb;
        load();
        const SpecialPrices rules(Sql::connection());
        QVERIFY(rules.add(entry(11, "1"), Now).done());
        QVERIFY(rules.approve("张三", "", Now).done());
        const qint64 id = Sql::scalar("select ID from t_goods_cx_detail").toLongLong();
        const QDateTime later = QDateTime::currentDateTime();
        rules.cancel(id, later);
        QCOMPARE(rowsText("select yx, zztime from t_goods_cx_detail"), "0|" + DateText::stored(later));
        QCOMPARE(inForce(11), QString());
    }

    // "保存": the switch and the class always; type and per cent from the
    // chosen row's box, a whole number 1..100 (0 would give every goods
    // away), refused naming the box.
    void storeDiscount_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("storeBox");
        QTest::addColumn<QString>("classBox");
        QTest::addColumn<QString>("stored");   // QUANCHANGZHEKOU|ZHEKOULEIXING|ZHEKOU|ZHEKOULEIBIE, or the refusal
        QTest::addColumn<QString>("focus");
        QTest::newRow("store-wide 90") << true << 1 << "90" << "70" << "1|1|90|饮料" << "";
        QTest::newRow("class takes the second box") << true << 2 << "90" << "85" << "1|2|85|饮料" << "";
        QTest::newRow("off still stores what is shown") << false << 1 << "95" << "" << "0|1|95|饮料" << "";
        QTest::newRow("off, neither type: switch and class only") << false << 0 << "abc" << "" << "0|1|100|饮料" << "";
        // Switched on, a discount needs its type.
        QTest::newRow("on, neither type") << true << 0 << "90" << "" << "启用全场折扣时请选择【全场打折】或【分类打折】"
                                          << "rb5";
        QTest::newRow("0 is refused") << true << 2 << "" << "0" << "【分类打折】的折扣请输入1到100之间的整数"
                                      << "cxclcdt8";
        QTest::newRow("0 is refused while off too") << false << 1 << "0" << "" << "【全场打折】的折扣请输入1到100之间的整数"
                                                    << "cxclcdt7";
        QTest::newRow("1 and 100 are the bounds") << true << 2 << "" << "1" << "1|2|1|饮料" << "";
        QTest::newRow("100") << true << 1 << "100" << "" << "1|1|100|饮料" << "";
        QTest::newRow("full-width digits") << true << 1 << "９５" << "" << "1|1|95|饮料" << "";
        QTest::newRow("above 100") << true << 1 << "101" << "" << "【全场打折】的折扣请输入1到100之间的整数" << "cxclcdt7";
        QTest::newRow("negative") << true << 2 << "" << "-5" << "【分类打折】的折扣请输入1到100之间的整数" << "cxclcdt8";
        QTest::newRow("not whole") << true << 1 << "8.5" << "" << "【全场打折】的折扣请输入1到100之间的整数" << "cxclcdt7";
        QTest::newRow("empty") << true << 2 << "90" << " " << "【分类打折】的折扣请输入1到100之间的整数" << "cxclcdt8";
    }
    void storeDiscount()
    {
        QFETCH(bool, on);
        QFETCH(int, type);
        QFETCH(QString, storeBox);
        QFETCH(QString, classBox);
        TestDatabase tdb;
        load();
        const QString before = rowsText("select * from t_jbsz");
        const PromotionResult r =
            StoreDiscount::save(Sql::connection(), {on, type, storeBox, classBox, QStringLiteral(" 饮料 ")});
        const QString stored =
            r.done() ? rowsText("select QUANCHANGZHEKOU, ZHEKOULEIXING, ZHEKOU, ZHEKOULEIBIE from t_jbsz") : r.message;
        QTEST(stored, "stored");
        QTEST(r.focus, "focus");
        if (!r.done())
            QCOMPARE(rowsText("select * from t_jbsz"), before);
        const StoreDiscountSettings s = StoreDiscount::load(Sql::connection());
        QVERIFY(s.found);
        if (r.done()) {
            QCOMPARE(s.on, on);
            QCOMPARE(s.className, QString("饮料"));
        }
    }

    // What the counter's cascade reads after a save, and a database without
    // its settings row getting one.
    void storeDiscountAsTheCounterReadsIt()
    {
        TestDatabase tdb;
        load();
        Sql::exec("delete from t_jbsz");
        QVERIFY(!StoreDiscount::load(Sql::connection()).found);
        QVERIFY(StoreDiscount::save(Sql::connection(), {true, 2, "", "88", "零食"}).done());
        QCOMPARE(count("select count(*) from t_jbsz"), 1);
        QCOMPARE(rowsText("select ZHEKOULEIXING, ZHEKOU, ZHEKOULEIBIE from t_jbsz where QUANCHANGZHEKOU=true"),
                 QString("2|88|零食"));
        // The class matches the goods' class exactly.
        QCOMPARE(rowsText("select goodsid from t_goods_info where class=(select ZHEKOULEIBIE from t_jbsz)"), QString("12"));
        QVERIFY(StoreDiscount::save(Sql::connection(), {false, 0, "", "", "零食"}).done());
        QCOMPARE(count("select count(*) from t_jbsz where QUANCHANGZHEKOU=true"), 0);
    }
};

QTEST_MAIN(TestPromotionRules)
#include "tst_promotionrules.moc"
