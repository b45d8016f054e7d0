#include "platform/sqlexec.h"
#include "pos/retailreturn.h"
#include "pos/retailsale.h"
#include "pos/settlement.h"
#include "pos/slip.h"
#include "../documents/postingfixture.h"
#include "testdatabase.h"

#include <QtTest>

// The points and the stored value the counter writes for a member: points
// that would pass the bound the member boxes keep (below 100,000,000) refuse
// the sale or the return with nothing written, naming the goods, the slip or
// the member and what the cashier can do; the stored value is money, bounded
// as money and written in whole cents.

namespace {

enum class Counter { Sale, Return };

// Every table the two write.
QString books()
{
    QStringList out;
    for (const char *table : {"t_stock", "t_store", "t_jxc", "t_packno", "t_packthno", "t_bill_detail", "t_bill_header",
                              "t_company_info", "t_member", "t_member_gz", "t_sale", "t_sale_ls_th"})
        out << QLatin1String(table) + QLatin1Char('=')
                   + rowsText(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
    return out.join(QLatin1Char('\n'));
}

// Points counted per goods, one point a yuan counted per slip.
const char *const PerGoods = "DANPIN=1, DANPINBEISHU=1, ZHENGDAN=0";

// The posting shop, its goods 1 earning `points` a piece, the points rules
// `settings` (t_jbsz), and member 8001.
void shop(const QString &points, const QString &memberPoints, const QString &wallet,
          const QString &settings = QString::fromLatin1(PerGoods))
{
    loadPostingFixture();
    Sql::exec("update t_goods_info set dpjfqy=1, dpjf=" + points + " where goodsid=1").finish();
    Sql::exec("update t_jbsz set " + settings).finish();
    Sql::exec("insert into t_member (memberid, card, member, jf, dzqb, xfcs) values (1, '8001', '会员甲', " + memberPoints
              + ", " + wallet + ", 0)")
        .finish();
}

// Posts the counter's slip of goods 1 as entered; *message says why not.
bool post(Counter counter, const QString &quantity, const QString &price, const QString &card, QString *message)
{
    const QSqlDatabase db = Sql::connection();
    if (counter == Counter::Sale) {
        if (!Slip(db).addEntry({1, "仓库A", quantity, price}, message))
            return false;
        RetailSaleInput in;
        in.pay = Settlement::opening(Slip(db).totals().amountText());
        in.card = card;
        in.operatorId = 2;
        const RetailSaleResult r = RetailSale::post(db, in);
        *message = r.message;
        return r.posted;
    }
    if (!ReturnSlip(db).add(1, "仓库A", quantity, price, message))
        return false;
    RetailReturnInput in;
    in.store = "仓库A";
    in.card = card;
    in.operatorId = 2;
    const RetailReturnResult r = RetailReturn::post(db, in);
    *message = r.message;
    return r.posted;
}

} // namespace

class TestMemberFigures : public QObject
{
    Q_OBJECT

private slots:
    void outsideThePointsBound_data();
    void outsideThePointsBound();
    void pointsUpToTheBound_data();
    void pointsUpToTheBound();
    void walletInWholeCents();
};

void TestMemberFigures::outsideThePointsBound_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("settings");       // the points rules in t_jbsz
    QTest::addColumn<QString>("points");         // 单品积分 of goods 1
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("memberPoints");   // t_member.jf as stored
    QTest::addColumn<QString>("wallet");         // t_member.dzqb as stored
    QTest::addColumn<QString>("reason");

    const int sale = int(Counter::Sale), back = int(Counter::Return);
    const QString perGoods = QString::fromLatin1(PerGoods);
    // 单品积分 9999 at 单品倍积分 999: 999,999 pieces at 0.01 earn
    // 9,988,991,010,999 points, which one sale booked with no word.
    const QString multiplied = "DANPIN=1, DANPINBEISHU=999, ZHENGDAN=0";
    const QString tooMany = "商品【商品甲】本单的积分为9988991010999，超过一单积分上限99999999，请减少该商品的数量，分几单结算";
    QTest::newRow("sale of 999,999 at 9999 x 999 points") << sale << multiplied << "9999" << "999999" << "0.01" << "8001"
                                                           << "48" << "0" << tooMany;
    QTest::newRow("the same without a card") << sale << multiplied << "9999" << "999999" << "0.01" << "" << "0" << "0"
                                             << tooMany;
    QTest::newRow("its return from a member of 50 points")
        << back << multiplied << "9999" << "999999" << "0.01" << "8001" << "50" << "0"
        << "商品【商品甲】本单退回的积分为9988991010999，超过一单积分上限99999999，请减少该商品的数量，分几单结算";
    // Whole-slip points: 999 for every 0.01 yuan of 9,999.99.
    const QString wholeSlip = "DANPIN=0, ZHENGDAN=1, ZHENGDANJIFEN=0.01, ZHENGDANBEISHU=999";
    QTest::newRow("the sale counted per slip") << sale << wholeSlip << "9999" << "999999" << "0.01" << "8001" << "48"
                                               << "0" << "本单的积分为998999001，超过一单积分上限99999999，请把商品分几单结算";
    QTest::newRow("its return counted per slip")
        << back << wholeSlip << "9999" << "999999" << "0.01" << "8001" << "50" << "0"
        << "本单退回的积分为998999001，超过一单积分上限99999999，请把商品分几单结算";
    // Within the bound for one slip, beyond it for the member.
    QTest::newRow("sale beyond the member's points")
        << sale << perGoods << "2" << "1" << "5" << "8001" << "99999998" << "0"
        << "会员【8001】的积分将为100000000，超过积分上限99999999，请先兑换或调整该会员的积分再办理";
    QTest::newRow("return below the member's points")
        << back << perGoods << "2" << "1" << "5" << "8001" << "-99999998" << "0"
        << "会员【8001】的积分将为-100000000，低于积分下限-99999999，请先调整该会员的积分再办理";
    // Figures no box could have stored.
    QTest::newRow("stored value as text") << sale << perGoods << "2" << "1" << "5" << "8001" << "0" << "'abc'"
                                          << "会员【8001】的电子钱包超出范围";
    QTest::newRow("points as text") << back << perGoods << "2" << "1" << "5" << "8001" << "'abc'" << "0"
                                    << "会员【8001】的积分不是数字";
}

void TestMemberFigures::outsideThePointsBound()
{
    QFETCH(int, counter);
    QFETCH(QString, settings);
    QFETCH(QString, points);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, card);
    QFETCH(QString, memberPoints);
    QFETCH(QString, wallet);
    QFETCH(QString, reason);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(points, memberPoints, wallet, settings);
    // The slip as entered, then the posting refused with nothing written.
    QString message;
    const Counter c = Counter(counter);
    const QSqlDatabase db = Sql::connection();
    if (c == Counter::Sale)
        QVERIFY2(Slip(db).addEntry({1, "仓库A", quantity, price}, &message), qPrintable(message));
    else
        QVERIFY2(ReturnSlip(db).add(1, "仓库A", quantity, price, &message), qPrintable(message));
    const QString before = books();
    if (c == Counter::Sale) {
        RetailSaleInput in;
        in.pay = Settlement::opening(Slip(db).totals().amountText());
        in.card = card;
        in.operatorId = 2;
        const RetailSaleResult r = RetailSale::post(db, in);
        QVERIFY(!r.posted);
        QCOMPARE(r.message, "零售失败\n" + reason);
    } else {
        RetailReturnInput in;
        in.store = "仓库A";
        in.card = card;
        in.operatorId = 2;
        const RetailReturnResult r = RetailReturn::post(db, in);
        QVERIFY(!r.posted);
        QCOMPARE(r.message, "零售退回失败\n" + reason);
    }
    QCOMPARE(books(), before);
}

// Up to the bound itself the points are booked: a slip of 99,999,999 points
// and a member brought to 99,999,999 (or to -99,999,999 by a return).
void TestMemberFigures::pointsUpToTheBound_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("memberPoints");
    QTest::addColumn<double>("after");  // t_member.jf
    QTest::newRow("a slip of 99,999,999 points") << int(Counter::Sale) << "100" << "999999.99" << "0" << 99999999.0;
    QTest::newRow("a member brought to the bound") << int(Counter::Sale) << "1" << "1" << "99999998" << 99999999.0;
    QTest::newRow("a return to the bound below") << int(Counter::Return) << "1" << "1" << "-99999998" << -99999999.0;
}

void TestMemberFigures::pointsUpToTheBound()
{
    QFETCH(int, counter);
    QFETCH(QString, points);
    QFETCH(QString, quantity);
    QFETCH(QString, memberPoints);
    QFETCH(double, after);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(points, memberPoints, "0");
    QString message;
    QVERIFY2(post(Counter(counter), quantity, "1", "8001", &message), qPrintable(message));
    QCOMPARE(Sql::scalar("select jf from t_member").toDouble(), after);
}

// 0.10 paid from a stored value of 0.30 leaves exactly 0.20, as the double
// of its cents (0.3 - 0.1 is 0.19999999999999998).
void TestMemberFigures::walletInWholeCents()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop("2", "0.1", "0.3");
    const QSqlDatabase db = Sql::connection();
    QString message;
    QVERIFY2(Slip(db).addEntry({1, "仓库A", "1", "0.1"}, &message), qPrintable(message));
    RetailSaleInput in;
    in.pay = Settlement::opening("0.10");
    in.pay.storedValue = "0.1";
    in.pay.storedValueChanged();
    in.card = "8001";
    in.operatorId = 2;
    const RetailSaleResult r = RetailSale::post(db, in);
    QVERIFY2(r.posted, qPrintable(r.message));
    const double wallet = Sql::scalar("select dzqb from t_member").toDouble();
    QVERIFY2(wallet == 0.2, qPrintable(QString::number(wallet, 'g', 17)));
    QCOMPARE(Sql::scalar("select jf from t_member").toDouble(), 2.1);
    QCOMPARE(Sql::scalar("select hyjf from t_bill_header").toDouble(), 2.1);
}

QTEST_GUILESS_MAIN(TestMemberFigures)
#include "tst_memberfigures.moc"
