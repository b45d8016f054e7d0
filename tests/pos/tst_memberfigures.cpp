#include "platform/sqlexec.h"
#include "pos/retailreturn.h"
#include "pos/retailsale.h"
#include "pos/settlement.h"
#include "pos/slip.h"
#include "../documents/postingfixture.h"
#include "testdatabase.h"

#include <QtTest>

// The points and the stored value the counter writes for a member: a figure
// beyond the bound the member's wallet keeps refuses the sale or the return
// with nothing written, so the member's wallet can go on working; the stored
// value is written in whole cents.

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

// The posting shop, its goods 1 earning `points` a piece counted per goods,
// and member 8001.
void shop(const QString &points, const QString &memberPoints, const QString &wallet)
{
    loadPostingFixture();
    Sql::exec("update t_goods_info set dpjfqy=1, dpjf=" + points + " where goodsid=1").finish();
    Sql::exec("update t_jbsz set DANPIN=1, DANPINBEISHU=1, ZHENGDAN=0").finish();
    Sql::exec("insert into t_member (memberid, card, member, jf, dzqb, xfcs) values (1, '8001', '会员甲', " + memberPoints
              + ", " + wallet + ", 0)")
        .finish();
}

} // namespace

class TestMemberFigures : public QObject
{
    Q_OBJECT

private slots:
    void outsideTheWalletsBound_data();
    void outsideTheWalletsBound();
    void walletInWholeCents();
};

void TestMemberFigures::outsideTheWalletsBound_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("points");         // 单品积分 of goods 1
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("memberPoints");   // t_member.jf as stored
    QTest::addColumn<QString>("wallet");         // t_member.dzqb as stored
    QTest::addColumn<QString>("reason");

    const QString line = QStringLiteral("商品【商品甲】的积分超出范围");
    const QString member = QStringLiteral("会员【8001】的积分或电子钱包超出范围");
    const int sale = int(Counter::Sale), back = int(Counter::Return);
    // 99,999,999 × 999,999 = 99,999,899,000,001 points for one line.
    QTest::newRow("sale of 999,999 at 99,999,999 points") << sale << "99999999" << "999999" << "8001" << "0" << "0" << line;
    QTest::newRow("the same without a card") << sale << "99999999" << "999999" << "" << "0" << "0" << line;
    QTest::newRow("return of 999,999 at 99,999,999 points") << back << "99999999" << "999999" << "8001" << "0" << "0"
                                                            << line;
    QTest::newRow("sale beyond the member's points") << sale << "2" << "1" << "8001" << "9999999999999" << "0" << member;
    QTest::newRow("return below the member's points") << back << "2" << "1" << "8001" << "-9999999999999" << "0" << member;
    QTest::newRow("stored value as text") << sale << "2" << "1" << "8001" << "0" << "'abc'" << member;
    QTest::newRow("points as text") << back << "2" << "1" << "8001" << "'abc'" << "0" << member;
}

void TestMemberFigures::outsideTheWalletsBound()
{
    QFETCH(int, counter);
    QFETCH(QString, points);
    QFETCH(QString, quantity);
    QFETCH(QString, card);
    QFETCH(QString, memberPoints);
    QFETCH(QString, wallet);
    QFETCH(QString, reason);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(points, memberPoints, wallet);
    const QSqlDatabase db = Sql::connection();
    QString message;
    if (Counter(counter) == Counter::Sale) {
        QVERIFY2(Slip(db).addEntry(1, "仓库A", quantity, "5", &message), qPrintable(message));
        const QString total = rowsText("select printf('%.2f', sum(amount)) from t_sale");
        const QString before = books();
        RetailSaleInput in;
        in.pay = Settlement::opening(total);
        in.card = card;
        in.operatorId = 2;
        const RetailSaleResult r = RetailSale::post(db, in);
        QVERIFY(!r.posted);
        QCOMPARE(r.message, "零售失败\n" + reason);
        QCOMPARE(books(), before);
    } else {
        QVERIFY2(ReturnSlip(db).add(1, "仓库A", quantity, "5", &message), qPrintable(message));
        const QString before = books();
        RetailReturnInput in;
        in.store = "仓库A";
        in.card = card;
        in.operatorId = 2;
        const RetailReturnResult r = RetailReturn::post(db, in);
        QVERIFY(!r.posted);
        QCOMPARE(r.message, "零售退回失败\n" + reason);
        QCOMPARE(books(), before);
    }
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
    QVERIFY2(Slip(db).addEntry(1, "仓库A", "1", "0.1", &message), qPrintable(message));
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
