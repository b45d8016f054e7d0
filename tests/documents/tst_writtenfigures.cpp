#include <QtTest>

#include "common/numbers.h"
#include "documents/posting.h"
#include "platform/sqlexec.h"
#include "postingfixture.h"
#include "testdatabase.h"

// What a posting computes and writes is held to the bounds of what it reads:
// a running figure that a document would push out of range (a stock or
// warehouse quantity, a stock value, a statistics column, an account, a
// partner's balance) refuses the document with the message of the figures
// it comes from, and nothing is written.

namespace {

// Every table a document posting writes.
QString books()
{
    QStringList out;
    for (const char *table : {"t_stock", "t_store", "t_jxc", "t_packno", "t_packthno", "t_bill_detail", "t_bill_header",
                              "t_company_info", "t_yh_detail", "t_js_detail", "t_sz_detail", "t_yfjs_detail",
                              "t_ysjs_detail", "t_buy_rk", "t_sale_ck"})
        out << QLatin1String(table) + QLatin1Char('=')
                   + rowsText(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
    return out.join(QLatin1Char('\n'));
}

// One below the largest amount: any positive change takes it out of range.
const QString Full = QStringLiteral("9999999999999");

} // namespace

class TestWrittenFigures : public QObject
{
    Q_OBJECT

private slots:
    void runningFigureOutOfRange_data();
    void runningFigureOutOfRange();
};

void TestWrittenFigures::runningFigureOutOfRange_data()
{
    QTest::addColumn<QString>("planted");  // the running figure, one below its bound
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<QString>("line");     // goodsid|store|price|quantity
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("settled");
    QTest::addColumn<QString>("reason");

    const QString goods = Figures::lineRefusal(QStringLiteral("商品甲"));
    const QString money = QStringLiteral("金额超出范围");
    QTest::newRow("stock quantity") << "update t_stock set total=" + Full + " where goodsid=1"
                                    << "购进入库" << "1|仓库A|5|3" << "供应商甲" << "15" << goods;
    QTest::newRow("warehouse quantity") << "update t_store set total=" + Full + " where goodsid=1"
                                        << "购进入库" << "1|仓库A|5|3" << "供应商甲" << "15" << goods;
    QTest::newRow("stock value") << "update t_stock set amount=" + Full + " where goodsid=1"
                                 << "购进入库" << "1|仓库A|5|3" << "供应商甲" << "15" << goods;
    QTest::newRow("stock below the range") << "update t_store set total=-" + Full + " where goodsid=1"
                                           << "销售出库" << "1|仓库A|5|3" << "客户乙" << "15" << goods;
    QTest::newRow("statistics") << "update t_jxc set amountcg=" + Full + " where goodsid=1"
                                << "购进入库" << "1|仓库A|5|3" << "供应商甲" << "15" << goods;
    QTest::newRow("account received") << "update t_yh_detail set amount=" + Full + " where yhname='工行'"
                                      << "销售出库" << "1|仓库A|5|3" << "客户乙" << "15" << money;
    QTest::newRow("account income column") << "update t_yh_detail set sr=" + Full + " where yhname='工行'"
                                           << "销售出库" << "1|仓库A|5|3" << "客户乙" << "15" << money;
    QTest::newRow("partner payable") << "update t_company_info set amountyf=" + Full + " where companyid=2"
                                     << "购进入库" << "1|仓库A|5|3" << "供应商甲" << "" << money;
    QTest::newRow("partner receivable unsettled") << "update t_company_info set yswjs=" + Full + " where companyid=3"
                                                  << "销售出库" << "1|仓库A|5|3" << "客户乙" << "" << money;
}

void TestWrittenFigures::runningFigureOutOfRange()
{
    QFETCH(QString, planted);
    QFETCH(QString, ywlx);
    QFETCH(QString, line);
    QFETCH(QString, partner);
    QFETCH(QString, settled);
    QFETCH(QString, reason);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    Sql::exec(planted).finish();
    const PostingKind *k = postingKind(ywlx);
    QVERIFY(k);
    addScratchLine(k->scratch, line);
    const QString before = books();

    PostingHeader h;
    h.warehouse = QStringLiteral("仓库A");
    h.partner = partner;
    h.handler = QStringLiteral("张三");
    h.settled = settled;
    h.account = QStringLiteral("工行");
    h.operatorId = 1;
    h.businessDate = QDate(2020, 1, 15);
    const PostingResult r = PostDocument(*k, h);
    QCOMPARE(int(r.outcome), int(PostingResult::Failed));
    QCOMPARE(r.message, k->failure + QLatin1Char('\n') + reason);
    QCOMPARE(books(), before);
}

QTEST_MAIN(TestWrittenFigures)
#include "tst_writtenfigures.moc"
