/*
 * Exercises PostDocument directly, without forms, for every posting kind. Each test builds a fresh
 * TestDatabase, usually loads the posting fixture, writes scratch lines for a kind and posts them
 * under a header parsed from a compact key=value string. kinds() checks the rows each kind writes
 * through "select => rows" expectations, together with the stored dates and an emptied scratch.
 * refusals() and failureAtEveryStep() require a refused or failing posting to leave the database
 * file byte-identical and the scratch lines in place. Other tests cover numbering, moving average
 * cost through zero and negative stock, voucher printing after the commit, and MarginRate.
 */
#include "database/f_dm.h"
#include "documents/posting.h"
#include "documents/postingsteps.h"
#include "platform/dataset.h"
#include "platform/sqlexec.h"
#include "otherconnection.h"
#include "postingfixture.h"
#include "testdatabase.h"

#include <QFile>
#include <QtTest>

namespace {

// The business date of the documents posted here: in another month than
// the posting itself, so that a month taken from it instead of from the
// moment of posting shows.
const QDate BusinessDate(2020, 1, 15);

// "key=value;..." of the header boxes; the handler is 张三 unless given.
PostingHeader header(const QString &text)
{
    // Starts from handler 张三, operator 1 and BusinessDate, then applies the pairs in order. A pair
    // without '=' gives an empty value, "wh=" sets an empty warehouse explicitly, and a key given
    // twice keeps the last value.
    PostingHeader h;
    h.handler = QStringLiteral("张三");
    h.operatorId = 1;
    h.businessDate = BusinessDate;
    for (const QString &pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("wh")) h.warehouse = value;
        else if (key == QLatin1String("in")) h.inWarehouse = value;
        else if (key == QLatin1String("partner")) h.partner = value;
        else if (key == QLatin1String("handler")) h.handler = value;
        else if (key == QLatin1String("settled")) h.settled = value;
        else if (key == QLatin1String("discount")) h.discount = value;
        else if (key == QLatin1String("account")) h.account = value;
        else if (key == QLatin1String("strategy")) h.priceStrategy = value;
        else if (key == QLatin1String("remark")) h.remark = value;
        else qFatal("unknown header key %s", qPrintable(key));
    }
    return h;
}

const PostingKind &kindOf(const QString &ywlx)
{
    // Aborts instead of dereferencing null when the business type has no kind, so a mistyped ywlx
    // fails loudly.
    const PostingKind *k = postingKind(ywlx);
    if (!k)
        qFatal("no kind %s", qPrintable(ywlx));
    return *k;
}

void addLines(const PostingKind &k, const QStringList &lines)
{
    // Each line is goodsid|store|price|quantity and is added in list order, the order in which
    // details are later read back "order by ID".
    for (const QString &l : lines)
        addScratchLine(k.scratch, l);
}

// The distinct values of one column over the rows a table holds.
QStringList distinctValues(const QString &table, const QString &column)
{
    // rowsText joins rows with ';' and columns with '|'. An empty result means no rows and must
    // give an empty list, because splitting an empty string gives one empty item.
    const QString text = rowsText(QStringLiteral("select distinct %1 from %2").arg(column, table));
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(';'));
}

// Every row a posting wrote carries the business date as fsrq, the moment
// of posting in whole seconds as czrq (kprq on the cash journal) and the
// month of posting as tjyf.
void checkDates(const QDateTime &before, const QDateTime &after)
{
    // fsrq is stored as midnight of the business date in this text form, for example "2020-01-15
    // 00:00:00".
    const QString fsrq = BusinessDate.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    // moment names each table's posting timestamp column, or null where none is checked; month
    // marks the one table whose tjyf is checked.
    const struct { const char *table; const char *moment; bool month; } tables[] = {
        {"t_bill_header", "czrq", false}, {"t_bill_detail", "czrq", true}, {"t_js_detail", "czrq", false},
        {"t_sz_detail", "kprq", false},  {"t_yfjs_detail", nullptr, false}, {"t_ysjs_detail", nullptr, false},
    };
    for (const auto &t : tables) {
        const QString table = QLatin1String(t.table);
        // Tables the kind did not write are skipped, so one checker serves every kind.
        if (rowsText(QStringLiteral("select count(*) from ") + table) == QLatin1String("0"))
            continue;
        QCOMPARE(distinctValues(table, QStringLiteral("fsrq")), QStringList{fsrq});
        if (!t.moment)
            continue;
        const QStringList moments = distinctValues(table, QLatin1String(t.moment));
        // One document is posted, so all its rows must share a single moment.
        QCOMPARE(moments.size(), 1);
        const QDateTime moment = QDateTime::fromString(moments.first(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(moment.isValid(), qPrintable(table + QLatin1Char(' ') + moments.first()));
        // Stored moments carry whole seconds, so the lower bound drops before's milliseconds. For
        // example, a posting begun at 10:00:00.700 and stored as 10:00:00 still passes.
        QVERIFY2(moment >= before.addMSecs(-before.time().msec()) && moment <= after,
                 qPrintable(table + QLatin1Char(' ') + moments.first()));
        if (t.month)
            QCOMPARE(distinctValues(table, QStringLiteral("tjyf")), QStringList{moments.first().left(7)});
    }
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // Reads the whole database file so a posting's effect on it can be compared byte for byte; a
    // file that cannot be opened gives empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPosting : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void refusals_data();
    void refusals();
    void nothingToPost();
    void numbering();
    void failureAtEveryStep_data();
    void failureAtEveryStep();
    void movingAverageThroughZero();
    void voucherAndWaitText();
    void voucherThatDidNotPrint_data();
    void voucherThatDidNotPrint();
    void marginRate_data();
    void marginRate();
};

// Each kind's worked examples: post the lines over the fixture, then read back
// what every table the kind writes holds.
void TestPosting::kinds_data()
{
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("lines");  // goodsid|store|price|quantity
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("expect"); // select => rows

    // Templates for the expect column: a query, " => ", then the wanted rows as rowsText prints
    // them, with '|' between columns and ';' between rows. %1 takes the goodsid and %2 the
    // warehouse.
    const QString stock = QStringLiteral("select total, amount, price from t_stock where goodsid=%1 => ");
    const QString store = QStringLiteral("select total, amount, price from t_store where goodsid=%1 and store='%2' => ");
    const QString packno = QStringLiteral("select packno, zjjj, zdjj, zgjj, pjcb from t_packno where goodsid=%1 => ");
    const QString packthno = QStringLiteral("select packthno, pjcb from t_packthno where goodsid=%1 => ");
    const QString hdr = QStringLiteral("select bseqid, ywlx, companyid, amount, yjs, wjs, yhje, store from t_bill_header => ");
    const QString payable = QStringLiteral("select amountyf, yfyjs, yfwjs from t_company_info where companyid=2 => ");
    const QString receivable = QStringLiteral("select amountys, ysyjs, yswjs from t_company_info where companyid=3 => ");
    const QString openPay = QStringLiteral("select ywlx, bseqid, companyid, companyinfo, amount, yhje, yjs, wjs, bz from t_yfjs_detail => ");
    const QString openRec = QStringLiteral("select ywlx, bseqid, companyid, companyinfo, amount, yhje, yjs, wjs, bz from t_ysjs_detail => ");
    const QString settle = QStringLiteral("select jslx, ywlx, bseqid, companyid, companyinfo, amount, jsamount, yhje, yjs, wjs, "
                                          "jsbseqid from t_js_detail => ");
    const QString expense = QStringLiteral("select szlb, szxm, jsbseqid, zc, zczh, amount, yhje, sr from t_sz_detail => ");
    const QString income = QStringLiteral("select szlb, szxm, jsbseqid, sr, srzh, amount, yhje, zc from t_sz_detail => ");
    const QString cash = QStringLiteral("select yhname, sr, zc, amount from t_yh_detail where yhname='现金' => ");
    const QString bank = QStringLiteral("select sr, zc, amount from t_yh_detail where yhname='工行' => ");
    const QString detail = QStringLiteral("select bseqid, ywlx, companyid, price, total, amount, userid, jbrid, store, bz "
                                          "from t_bill_detail order by ID => ");
    const QString saleLine = QStringLiteral("select price, total, amount, cb, ml, mll, store from t_bill_detail order by ID => ");
    const QString jxcSales = QStringLiteral("select totalxs, amountxs, total, amount, ml, mll from t_jxc where goodsid=%1 => ");
    // Sum of all four money tables, so "=> 0" asserts a kind wrote none of them.
    const QString noMoney = QStringLiteral("select (select count(*) from t_yfjs_detail) + (select count(*) from t_ysjs_detail) + "
                                           "(select count(*) from t_js_detail) + (select count(*) from t_sz_detail) => 0");

    // Goods 2 has no stock yet, so 5 at 4 make total 5, amount 20 and price 4. The empty line
    // warehouse takes wh, and with nothing settled the whole 20 stays payable and open.
    QTest::newRow("receipt: the first of a goods, unpaid")
        << "购进入库" << QStringList{} << QStringList{"2||4|5"} << "wh=仓库A;partner=供应商甲"
        << QStringList{stock.arg(2) + "5|20|4",
                       store.arg(2).arg("仓库A") + "5|20|4",
                       "select totalcg, amountcg, total, amount from t_jxc where goodsid=2 => 5|20|5|20",
                       detail + "1|购进入库|2|4|5|20|1|2|仓库A|备注乙",
                       packno.arg(2) + "1|4|4|4|4",
                       hdr + "1|购进入库|2|20|0|20|0|",
                       payable + "20|0|20",
                       openPay + "购进入库|1|2|供应商甲|20|0|0|20|",
                       "select count(*) from t_js_detail => 0",
                       "select count(*) from t_sz_detail => 0",
                       cash + "现金|null|0|0",
                       "select count(*) from t_buy_rk => 0"};
    // The fixture's 10 units of goods 1 worth 50, plus 10 at 6, give 20 units worth 110, an
    // average of 5.5. Settling the full 60 from the bank leaves no open payable, and the bank
    // balance falls by 60 to 940.
    QTest::newRow("receipt: paid in full from the bank")
        << "购进入库" << QStringList{} << QStringList{"1|仓库A|6|10"} << "wh=仓库A;partner=供应商甲;settled=60;account=工行;remark=一月"
        << QStringList{stock.arg(1) + "20|110|5.5",
                       store.arg(1).arg("仓库A") + "20|110|5.5",
                       "select totalcg, amountcg, total, amount from t_jxc where goodsid=1 => 20|110|20|110",
                       packno.arg(1) + "4|6|4|6|5.5",
                       hdr + "1|购进入库|2|60|60|0|0|",
                       payable + "60|60|0",
                       "select count(*) from t_yfjs_detail => 0",
                       settle + "应付|购进入库|1|2|供应商甲|60|60|0|60|0|1",
                       expense + "支出|支付货款|1|60|工行|60|0|null",
                       "select jsfs, bz, bseqid, companyid from t_sz_detail => |一月|1|2",
                       bank + "0|60|940",
                       "select count(*) from t_yh_detail where yhname='现金' => 0"};
    // Two lines of 1 at 8 and 1 at 5 move goods 3's stock from 4 worth 30 to 6 worth 43, and 43 /
    // 6 = 7.166667 at six decimals. The empty lowest and highest prices become 5 and 8, and the
    // latest price is 5.
    QTest::newRow("receipt: two lines of one goods, empty lowest and highest price")
        << "购进入库" << QStringList{} << QStringList{"3|仓库B|8|1", "3|仓库B|5|1"} << "wh=仓库A;partner=供应商甲"
        << QStringList{packno.arg(3) + "3|5|5|8|7.166667",
                       stock.arg(3) + "6|43|7.166667",
                       store.arg(3).arg("仓库B") + "4|31|7.75",
                       "select bseqid, price, total, amount from t_bill_detail order by ID => 1|8|1|8;1|5|1|5",
                       hdr + "1|购进入库|2|13|0|13|0|"};
    // A line naming a warehouse that does not exist is booked into the document's warehouse, and
    // no row is made for the unknown one.
    QTest::newRow("receipt: a line's unknown warehouse falls back to the document's")
        << "购进入库" << QStringList{} << QStringList{"1|旧仓库|5|2"} << "wh=仓库A;partner=供应商甲"
        << QStringList{store.arg(1).arg("仓库A") + "12|60|5",
                       "select count(*) from t_store where store='旧仓库' => 0",
                       "select store from t_bill_detail => 仓库A"};
    // The line's 9.9975 is booked as 10.00: nothing is left over, either way.
    QTest::newRow("receipt: settled above the total by less than half a cent")
        << "购进入库" << QStringList{} << QStringList{"2||9.9975|1"} << "wh=仓库A;partner=供应商甲;settled=10"
        << QStringList{"select count(*) from t_yfjs_detail => 0",
                       settle + "应付|购进入库|1|2|供应商甲|10|10|0|10|0|1",
                       payable + "10|10|0"};
    // The total is rounded half away from zero to cents: 10.005 books as 10.01, so settling 10.01
    // is the whole amount, leaving no open item and one settlement row.
    QTest::newRow("receipt: a total at a tie rounds away from zero")
        << "购进入库" << QStringList{} << QStringList{"2||10.005|1"} << "wh=仓库A;partner=供应商甲;settled=10.01"
        << QStringList{"select count(*) from t_yfjs_detail => 0", "select count(*) from t_js_detail => 1"};
    // With nothing paid, a discount of 2 still counts as settled. The settlement shows 0 paid,
    // yhje 2, yjs 2 and wjs 18 of the 20, and a zero cash expense is written with the discount.
    QTest::newRow("receipt: settled 0 with a discount")
        << "购进入库" << QStringList{} << QStringList{"2||4|5"} << "wh=仓库A;partner=供应商甲;discount=2"
        << QStringList{settle + "应付|购进入库|1|2|供应商甲|20|0|2|2|18|1",
                       expense + "支出|支付货款|1|0|现金|20|2|null",
                       openPay + "购进入库|1|2|供应商甲|20|2|2|18|"};

    // Returning 2 of goods 2, which has no cost yet, leaves stock at -2 with amount 0. t_jxc's
    // purchase columns take -6 at the return price, and the 6 received is cash income.
    QTest::newRow("purchase return: the first of a goods, money received")
        << "购进退货" << QStringList{} << QStringList{"2|仓库B|3|2"} << "wh=仓库A;partner=供应商甲;settled=6"
        // Out at the warehouse's carrying cost: the goods have none yet.
        << QStringList{stock.arg(2) + "-2|0|0",
                       store.arg(2).arg("仓库B") + "-2|0|0",
                       "select totalcg, amountcg, total, amount from t_jxc where goodsid=2 => -2|-6|-2|0",
                       detail + "1|购进退货|2|3|-2|-6|1|2|仓库B|备注乙",
                       packno.arg(2) + "0|null|null|null|0",
                       packthno.arg(2) + "1|null",
                       hdr + "1|购进退货|2|-6|-6|0|0|",
                       payable + "-6|-6|0",
                       "select count(*) from t_yfjs_detail => 0",
                       settle + "应付|购进退货|1|2|供应商甲|-6|-6|0|-6|0|1",
                       income + "收入|收退货款|1|6|现金|-6|0|null",
                       cash + "现金|6|null|6"};
    // wh is empty, so the line's own warehouse is used. 2 of the fixture's 10 units worth 50 leave
    // at the average 5, leaving 8 worth 40. With nothing settled, the -10 stays open as a payable
    // credit and no cash moves.
    QTest::newRow("purchase return: the second return raises the return number")
        << "购进退货" << QStringList{} << QStringList{"1|仓库A|5|2"} << "wh=;partner=供应商甲"
        << QStringList{packthno.arg(1) + "2|5",
                       packno.arg(1) + "3|5|4|6|5",
                       stock.arg(1) + "8|40|5",
                       openPay + "购进退货|1|2|供应商甲|-10|0|0|-10|",
                       "select count(*) from t_sz_detail => 0",
                       cash + "现金|0|null|0"};

    // Selling 2 at 8 costs 2 × 5 = 10 at the warehouse's price, giving margin 6 and rate 6 / 16 =
    // 37.5. The 10 received plus the discount 2 settle 12 of the 16, leaving 4 receivable and
    // open.
    QTest::newRow("delivery: goods leave at the warehouse's cost")
        << "销售出库" << QStringList{} << QStringList{"1|仓库A|8|2"} << "wh=;partner=客户乙;settled=10;discount=2"
        << QStringList{store.arg(1).arg("仓库A") + "8|40|5",
                       stock.arg(1) + "8|40|5",
                       jxcSales.arg(1) + "2|16|8|40|6|37.5",
                       saleLine + "8|2|16|10|6|37.5|仓库A",
                       packno.arg(1) + "3|5|4|6|5",
                       packthno.arg(1) + "2|5",
                       hdr + "1|销售出库|3|16|12|4|2|",
                       receivable + "16|12|4",
                       openRec + "销售出库|1|3|客户乙|16|2|12|4|",
                       settle + "应收|销售出库|1|3|客户乙|16|10|2|12|4|1",
                       income + "收入|收销售款|1|10|现金|16|2|null",
                       cash + "现金|10|null|10"};
    // No cost of its own: the goods' overall average.
    QTest::newRow("delivery: from a warehouse that never held the goods")
        << "销售出库" << QStringList{} << QStringList{"1|仓库B|8|2"} << "wh=仓库A;partner=客户乙"
        << QStringList{store.arg(1).arg("仓库B") + "-2|-10|5",
                       stock.arg(1) + "8|40|5",
                       saleLine + "8|2|16|10|6|37.5|仓库B",
                       jxcSales.arg(1) + "2|16|8|40|6|37.5",
                       "select count(*) from t_js_detail => 0",
                       cash + "现金|0|null|0"};
    // The first line takes 2 of the warehouse's 2 worth 12 at 6 each. The second line is costed at
    // the price the first left, 6 again, so the warehouse ends at -1 worth -6.
    QTest::newRow("delivery: the second line costs at the price the first left")
        << "销售出库" << QStringList{} << QStringList{"3|仓库A|10|2", "3|仓库A|10|1"} << "wh=仓库A;partner=客户乙"
        << QStringList{saleLine + "10|2|20|12|8|40|仓库A;10|1|10|6|4|40|仓库A",
                       store.arg(3).arg("仓库A") + "-1|-6|6",
                       // 仓库B holds 2 at 9 while 仓库A owes 1: the goods cost what is held.
                       stock.arg(3) + "1|12|9",
                       jxcSales.arg(3) + "3|30|-3|-18|12|40"};
    // A zero price gives sales 0 against a cost of 10, so margin -10; with no sales the rate is
    // 100, as marginRate_data also expects. A delivery with no partner money open writes no
    // receivable row.
    QTest::newRow("delivery: a line priced 0 at a cost")
        << "销售出库" << QStringList{} << QStringList{"1|仓库A|0|2"} << "wh=仓库A;partner=客户乙"
        << QStringList{saleLine + "0|2|0|10|-10|100|仓库A", "select count(*) from t_ysjs_detail => 0"};
    // Half a unit at 0.333333 costs 0.1666665, rounded away from zero to 0.166667. The margin is
    // 0.5 - 0.166667 = 0.333333, the rate 66.6666, and the warehouse amount falls from 50 to
    // 49.833333.
    QTest::newRow("delivery: a cost at a tie rounds away from zero")
        << "销售出库" << QStringList{"update t_store set price=0.333333 where goodsid=1 and store='仓库A'"}
        << QStringList{"1|仓库A|1|0.5"} << "wh=仓库A;partner=客户乙"
        << QStringList{"select cb, ml, mll from t_bill_detail => 0.166667|0.333333|66.6666",
                       "select amount from t_store where goodsid=1 and store='仓库A' => 49.833333"};

    // Two units come back at the warehouse's cost of 6, not at the sale price 10. The warehouse
    // goes from 2 worth 12 to 4 worth 24, and the line's margin 8 against sales -20 gives a rate
    // of -40.
    QTest::newRow("sales return: every table at the warehouse's cost")
        << "销售退回" << QStringList{} << QStringList{"3|仓库A|10|2"} << "wh=仓库A;partner=客户乙;settled=20"
        << QStringList{stock.arg(3) + "6|42|7",
                       store.arg(3).arg("仓库A") + "4|24|6",
                       jxcSales.arg(3) + "-2|-20|2|12|-8|40",
                       saleLine + "10|-2|-20|12|8|-40|仓库A",
                       packno.arg(3) + "1|7|null|null|7",
                       packthno.arg(3) + "1|7",
                       hdr + "1|销售退回|3|-20|-20|0|0|",
                       receivable + "-20|-20|0",
                       "select count(*) from t_ysjs_detail => 0",
                       settle + "应收|销售退回|1|3|客户乙|-20|-20|0|-20|0|1",
                       expense + "支出|付退回款|1|20|现金|-20|0|null",
                       cash + "现金|null|20|-20"};
    // At a cost, never at the sale price: this goods has none yet.
    QTest::newRow("sales return: a goods without stock rows or cost")
        << "销售退回" << QStringList{} << QStringList{"2|仓库B|5|3"} << "wh=仓库B;partner=客户乙"
        << QStringList{stock.arg(2) + "3|0|0",
                       store.arg(2).arg("仓库B") + "3|0|0",
                       saleLine + "5|-3|-15|0|15|-100|仓库B",
                       jxcSales.arg(2) + "-3|-15|3|0|-15|100",
                       openRec + "销售退回|1|3|客户乙|-15|0|0|-15|"};

    // An order writes only a header and details with an empty warehouse and null settlement
    // columns. Stock, t_jxc, packno, the partner's payable and every money table stay as the
    // fixture left them.
    QTest::newRow("purchase order: lines and header, nothing else")
        << "采购订单" << QStringList{} << QStringList{"1||5|2", "2||3|1"} << "partner=供应商甲"
        << QStringList{hdr + "1|采购订单|2|13|null|null|null|",
                       "select bseqid, ywlx, price, total, amount, store from t_bill_detail order by ID => "
                       "1|采购订单|5|2|10|;1|采购订单|3|1|3|",
                       stock.arg(1) + "10|50|5",
                       "select count(*) from t_stock => 2",
                       "select count(*) from t_jxc => 1",
                       packno.arg(1) + "3|5|4|6|5",
                       payable + "null|null|null",
                       noMoney,
                       "select count(*) from t_yh_detail => 1"};
    QTest::newRow("sales order")
        << "销售订单" << QStringList{} << QStringList{"1||5|1"} << "partner=客户乙"
        << QStringList{hdr + "1|销售订单|3|5|null|null|null|", noMoney};

    // Adjusting 10 units by 2.5 adds 25 to their value without changing the quantity: 50 becomes
    // 75 and the price 7.5. The 25 is payable and stays open.
    QTest::newRow("price adjustment: 10 units by 2.5")
        << "购进调价" << QStringList{} << QStringList{"1|仓库A|2.5|10"} << "partner=供应商甲"
        << QStringList{stock.arg(1) + "10|75|7.5",
                       store.arg(1).arg("仓库A") + "10|75|7.5",
                       "select totaltj, amounttj, total, amount from t_jxc where goodsid=1 => 10|25|10|75",
                       packno.arg(1) + "3|5|4|6|7.5",
                       hdr + "1|购进调价|2|25|0|25|0|",
                       openPay + "购进调价|1|2|供应商甲|25|0|0|25|",
                       payable + "25|0|25"};
    // A credit of -10 on 3 units takes 30 off, so 50 becomes 20 over 10 units, price 2. The
    // settled 20 and discount 5 are booked with the credit's sign: -25 settled and -5 open. The
    // cash journal shows the -20 as a negative expense, raising cash to 20.
    QTest::newRow("price adjustment: a credit of 30")
        << "购进调价" << QStringList{} << QStringList{"1|仓库A|-10|3"} << "partner=供应商甲;settled=20;discount=5"
        << QStringList{stock.arg(1) + "10|20|2",
                       hdr + "1|购进调价|2|-30|-25|-5|-5|",
                       payable + "-30|-25|-5",
                       openPay + "购进调价|1|2|供应商甲|-30|-5|-25|-5|",
                       settle + "应付|购进调价|1|2|供应商甲|-30|-20|-5|-25|-5|1",
                       expense + "支出|支付货款|1|-20|现金|-30|-5|null",
                       cash + "现金|null|-20|20"};
    // Settling the whole 30 of a credit leaves nothing open.
    QTest::newRow("price adjustment: a fully settled credit leaves no open item")
        << "购进调价" << QStringList{} << QStringList{"1|仓库A|-10|3"} << "partner=供应商甲;settled=30"
        << QStringList{"select count(*) from t_yfjs_detail => 0", hdr + "1|购进调价|2|-30|-30|0|0|"};
    // With no stock rows, the adjustment creates them at zero quantity and value. t_jxc records 4
    // units by 2 as 8, while its quantity stays null.
    QTest::newRow("price adjustment: a goods without stock rows")
        << "购进调价" << QStringList{} << QStringList{"2|仓库B|2|4"} << "partner=供应商甲"
        << QStringList{stock.arg(2) + "0|0|0",
                       store.arg(2).arg("仓库B") + "0|0|0",
                       "select totaltj, amounttj, total, amount from t_jxc where goodsid=2 => 4|8|null|0",
                       packno.arg(2) + "1|null|null|null|0"};

    // The header's remark is kept on the header, while each detail keeps its line's own remark.
    QTest::newRow("other stock-in: the reason is the remark")
        << "异动入库" << QStringList{} << QStringList{"2||4|5"} << "wh=仓库A;partner=供应商甲;settled=20;account=工行;remark=捐赠"
        << QStringList{"select totalyd, amountyd, total, amount from t_jxc where goodsid=2 => 5|20|5|20",
                       store.arg(2).arg("仓库A") + "5|20|4",
                       expense + "支出|异动支付|1|20|工行|20|0|null",
                       "select h.bz, d.bz from t_bill_header h join t_bill_detail d on d.bseqid = h.bseqid => 捐赠|备注乙",
                       bank + "0|20|980",
                       payable + "20|20|0"};
    // Like the purchase return, goods 2 leaves without a cost, so stock goes to -2 worth 0, and
    // the 8 settled comes in as cash income.
    QTest::newRow("other stock-out: the first of a goods")
        << "异动出库" << QStringList{} << QStringList{"2|仓库B|4|2"} << "wh=;partner=供应商甲;settled=8"
        << QStringList{stock.arg(2) + "-2|0|0",
                       store.arg(2).arg("仓库B") + "-2|0|0",
                       "select totalyd, amountyd, total, amount from t_jxc where goodsid=2 => -2|-8|-2|0",
                       packno.arg(2) + "0|null|null|null|0",
                       packthno.arg(2) + "1|null",
                       hdr + "1|异动出库|2|-8|-8|0|0|",
                       payable + "-8|-8|0",
                       settle + "应付|异动出库|1|2|供应商甲|-8|-8|0|-8|0|1",
                       income + "收入|异动收入|1|8|现金|-8|0|null",
                       cash + "现金|8|null|8"};

    // A transfer posts two documents on companyid 1: the outgoing half as bseqid 1 with -3, and
    // the incoming half as 2 with +3. 3 of 10 at 5 leave 7 worth 35 and arrive as 3 worth 15,
    // while the goods' overall stock and t_jxc are unchanged.
    QTest::newRow("transfer: 3 of 10 at 5 into an empty warehouse")
        << "异动移出" << QStringList{} << QStringList{"1|仓库A||3"} << "wh=仓库A;in=仓库B"
        << QStringList{store.arg(1).arg("仓库A") + "7|35|5",
                       store.arg(1).arg("仓库B") + "3|15|5",
                       stock.arg(1) + "10|50|5",
                       "select total, amount from t_jxc where goodsid=1 => 10|50",
                       "select bseqid, ywlx, companyid, price, total, amount, store from t_bill_detail order by ID => "
                       "1|异动移出|1|5|-3|-15|仓库A;2|异动移入|1|5|3|15|仓库B",
                       "select bseqid, ywlx, companyid, amount, yjs, wjs, yhje, store, bz from t_bill_header order by bseqid => "
                       "1|异动移出|1|-15|-15|0|0||仓库B;2|异动移入|1|15|15|0|0|仓库B|仓库A",
                       // The fixed partner of a new database, key 1.
                       "select companyid, companyinfo, khmc, pym, bz from t_company_info where companyinfo='临时往来单位' => "
                       "1|临时往来单位|期初新增|lswldw|临时往来单位",
                       "select khmc, parentname, IsBase from t_kh_class where khmc='期初新增' => 期初新增|全部|0",
                       noMoney};
    // With wh empty, each line leaves its own warehouse. Goods 2 has no cost and moves at 0, and
    // goods 3 moves 1 at 9, so the two halves carry -9 and 9.
    QTest::newRow("transfer: out of a warehouse without a row, lines leave their own warehouses")
        << "异动移出" << QStringList{} << QStringList{"2|仓库B||2", "3|仓库B||1"} << "wh=;in=仓库A"
        << QStringList{store.arg(2).arg("仓库B") + "-2|0|0",
                       store.arg(2).arg("仓库A") + "2|0|0",
                       store.arg(3).arg("仓库B") + "1|9|9",
                       store.arg(3).arg("仓库A") + "3|21|7",
                       "select amount from t_bill_header order by bseqid => -9;9"};

    // Counting 12 against the 10 on record gains 2 at the average 5, worth 10. pdqtotal keeps the
    // quantity before the count, and no partner or money rows are written.
    QTest::newRow("stocktaking: a gain at average cost")
        << "盘点盈亏" << QStringList{} << QStringList{"1|仓库A||12"} << "wh=;strategy=平均成本价"
        << QStringList{store.arg(1).arg("仓库A") + "12|60|5",
                       stock.arg(1) + "12|60|5",
                       "select totalyk, amountyk, total, amount from t_jxc where goodsid=1 => 2|10|12|60",
                       "select ywlx, companyid, price, total, pdqtotal, amount, store from t_bill_detail => 盘点盈亏|1|5|2|10|10|仓库A",
                       "select ywlx, companyid, amount, yjs, store from t_bill_header => 盘点盈亏|1|10|null|",
                       packno.arg(1) + "3|5|4|6|5",
                       packthno.arg(1) + "2|5",
                       noMoney};
    // A count of 0 in a warehouse holding 2 at 9 loses 2 worth 18. The warehouse keeps its price 9
    // at zero quantity.
    QTest::newRow("stocktaking: a count of 0")
        << "盘点盈亏" << QStringList{} << QStringList{"3|仓库B||0"} << "strategy=平均成本价"
        << QStringList{store.arg(3).arg("仓库B") + "0|0|9",
                       stock.arg(3) + "2|12|6",
                       "select totalyk, amountyk, total, amount from t_jxc where goodsid=3 => -2|-18|-2|-18",
                       "select total, pdqtotal, amount from t_bill_detail => -2|2|-18",
                       "select amount from t_bill_header => -18"};
    // Under the latest-price strategy, a goods without a cost record has its gain valued at 0, and
    // a pack-return row 1 at 0 is created.
    QTest::newRow("stocktaking: the latest price of a goods without a cost record")
        << "盘点盈亏" << QStringList{} << QStringList{"2|仓库A||3"} << "strategy=最近进价"
        << QStringList{store.arg(2).arg("仓库A") + "3|0|0",
                       stock.arg(2) + "3|0|0",
                       "select totalyk, amountyk, total, amount from t_jxc where goodsid=2 => 3|0|3|0",
                       packno.arg(2) + "0|null|null|null|0",
                       packthno.arg(2) + "1|0"};
    // The gain of 1 is valued at the latest purchase price 7, and the averages are recomputed from
    // it. The warehouse goes from 2 worth 12 to 3 worth 19 (6.333333), and the stock from 4 worth
    // 30 to 5 worth 37 (7.4).
    QTest::newRow("stocktaking: the latest price values the gain, the average follows")
        << "盘点盈亏" << QStringList{} << QStringList{"3|仓库A||3"} << "strategy=最近进价"
        << QStringList{store.arg(3).arg("仓库A") + "3|19|6.333333",
                       stock.arg(3) + "5|37|7.4",
                       "select price, total, amount from t_bill_detail => 7|1|7"};

    // The surplus goes to wh, not to the line's warehouse. That warehouse's 2 worth 18 plus 2 at
    // its average 9 make 4 worth 36, and the goods' stock goes from 4 worth 30 to 6 worth 48.
    QTest::newRow("surplus: at average cost, both prices the moving average")
        << "库存报溢" << QStringList{} << QStringList{"3|仓库A||2"} << "wh=仓库B;strategy=平均成本价"
        << QStringList{store.arg(3).arg("仓库B") + "4|36|9",
                       store.arg(3).arg("仓库A") + "2|12|6",
                       stock.arg(3) + "6|48|8",
                       "select totalby, amountby, total, amount from t_jxc where goodsid=3 => 2|18|2|18",
                       "select ywlx, companyid, price, total, byqtotal, amount, store from t_bill_detail => 库存报溢|1|9|2|2|18|仓库B",
                       "select ywlx, companyid, amount, yjs, store from t_bill_header => 库存报溢|1|18|null|仓库B",
                       packno.arg(3) + "1|7|null|null|8",
                       packthno.arg(3) + "1|8"};
    // The setup gives goods 2 a latest price of 3, which values the 4 units at 12 in every row the
    // surplus creates.
    QTest::newRow("surplus: the rows a goods did not have are valued at V")
        << "库存报溢" << QStringList{"insert into t_packno (goodsid, packno, zjjj) values (2, 1, 3)"}
        << QStringList{"2|仓库A||4"} << "wh=仓库B;strategy=最近进价"
        << QStringList{store.arg(2).arg("仓库B") + "4|12|3",
                       stock.arg(2) + "4|12|3",
                       "select totalby, amountby, total, amount from t_jxc where goodsid=2 => 4|12|4|12",
                       "select amount from t_bill_header => 12"};
}

void TestPosting::kinds()
{
    QFETCH(QString, ywlx);
    QFETCH(QStringList, setup);
    QFETCH(QStringList, lines);
    QFETCH(QString, header);
    QFETCH(QStringList, expect);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    // finish() runs each setup statement to completion before lines are added.
    for (const QString &sql : setup)
        Sql::exec(sql).finish();
    const PostingKind &kind = kindOf(ywlx);
    addLines(kind, lines);

    // The posting is bracketed by two clock readings, so checkDates can bound the stored posting
    // moment.
    const QDateTime before = QDateTime::currentDateTime();
    const PostingResult r = PostDocument(kind, ::header(header));
    const QDateTime after = QDateTime::currentDateTime();
    // On failure the result's message and error are both printed.
    QVERIFY2(r.posted(), qPrintable(r.message + QLatin1Char(' ') + r.error));
    QVERIFY(r.message.isEmpty());
    checkDates(before, after);
    QCOMPARE(rowsText("select count(*) from " + kind.scratch), QStringLiteral("0"));
    QCOMPARE(t_dm->query(kind.dataset)->recordCount(), 0);
    for (const QString &e : expect) {
        const QString sql = e.section(QStringLiteral(" => "), 0, 0);
        const QString want = e.section(QStringLiteral(" => "), 1);
        // A failing expectation prints the query, what it returned and what was wanted.
        QVERIFY2(rowsText(sql) == want, qPrintable(QStringLiteral("%1\n   got  %2\n   want %3").arg(sql, rowsText(sql), want)));
    }
    // SQLite's integrity check must report "ok" after all the writes.
    QCOMPARE(rowsText("pragma integrity_check"), QStringLiteral("ok"));
}

// Checks stop the approval before anything is written: the message, the
// control to focus, and the database file unchanged byte for byte.
void TestPosting::refusals_data()
{
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // Object name of the lines grid, which takes focus for refusals about the lines themselves.
    const QString grid = QStringLiteral("cxgrdbtblvwGrid1DBTableView1");
    QTest::newRow("receipt: no warehouse") << "购进入库" << QStringList{"1|仓库A|5|1"} << "wh=;partner=供应商甲"
                                           << "请选择有效【存放仓库】" << "cbb1";
    // Checks run in a fixed order: with both warehouse and partner unknown, the warehouse message
    // is reported.
    QTest::newRow("receipt: unknown warehouse before unknown partner")
        << "购进入库" << QStringList{"1|仓库A|5|1"} << "wh=仓库X;partner=无此单位" << "请选择有效【存放仓库】" << "cbb1";
    QTest::newRow("receipt: unknown partner") << "购进入库" << QStringList{"1|仓库A|5|1"} << "wh=仓库A;partner=无此单位"
                                              << "请选择有效【供货单位】" << "cxtxtdt1";
    QTest::newRow("receipt: unknown handler") << "购进入库" << QStringList{"1|仓库A|5|1"}
                                              << "wh=仓库A;partner=供应商甲;handler=李四" << "请选择有效【经办人】" << "cxtxtdt3";
    // Two lines of 5 × 2 total 10. Settled 9.5 plus discount 0.51 is 10.01, one cent above the
    // total, and is refused.
    QTest::newRow("receipt: settled one cent above the total")
        << "购进入库" << QStringList{"1|仓库A|5|2"} << "wh=仓库A;partner=供应商甲;settled=9.5;discount=0.51"
        << "结算金额大于入库金额,请重新收入" << "cxclcdt3";
    QTest::newRow("receipt: negative settled") << "购进入库" << QStringList{"1|仓库A|5|2"}
                                               << "wh=仓库A;partner=供应商甲;settled=-1" << "结算金额输入正数即可" << "cxclcdt3";
    // A negative line is taken; lines that add up to less than 0 are what
    // is refused, not the settled amount the form proposed from them.
    QTest::newRow("receipt: lines below 0, settled proposed from them")
        << "购进入库" << QStringList{"1|仓库A|-5|2"} << "wh=仓库A;partner=供应商甲;settled=-10"
        << "明细金额合计为-10.00,不能小于0,请检查明细的数量和单价" << grid;
    QTest::newRow("receipt: lines below 0, nothing settled")
        << "购进入库" << QStringList{"1|仓库A|5|2", "1|仓库A|-6|2"} << "wh=仓库A;partner=供应商甲;settled=0"
        << "明细金额合计为-2.00,不能小于0,请检查明细的数量和单价" << grid;
    QTest::newRow("receipt: settled not a number") << "购进入库" << QStringList{"1|仓库A|5|2"}
                                                   << "wh=仓库A;partner=供应商甲;settled=12a" << "结算金额必须是数字" << "cxclcdt3";
    QTest::newRow("receipt: negative discount") << "购进入库" << QStringList{"1|仓库A|5|2"}
                                                << "wh=仓库A;partner=供应商甲;discount=-0.5" << "优惠金额输入正数即可" << "cxclcdt4";
    QTest::newRow("receipt: unknown account") << "购进入库" << QStringList{"1|仓库A|5|2"}
                                              << "wh=仓库A;partner=供应商甲;settled=10;account=农行" << "请选择有效【付款账户】"
                                              << "cxtxtdt5";
    QTest::newRow("receipt: a line whose goods is gone")
        << "购进入库" << QStringList{"1|仓库A|5|2", "99|仓库A|5|2"} << "wh=仓库A;partner=供应商甲"
        << "商品【已删除商品】已不存在，请先删除该商品" << grid;
    // For returns, the amount check comes before the partner check, so an empty partner still
    // yields the amount message.
    QTest::newRow("purchase return: amounts before the partner")
        << "购进退货" << QStringList{"1|仓库A|5|2"} << "wh=仓库A;partner=;settled=11" << "结算金额大于退货金额,请重新收入"
        << "cxclcdt3";
    QTest::newRow("purchase return: the fallback warehouse must exist")
        << "购进退货" << QStringList{"1||5|2"} << "wh=;partner=供应商甲" << "请选择有效【退货仓库】" << "cbb1";
    QTest::newRow("purchase return: unknown account") << "购进退货" << QStringList{"1|仓库A|5|2"}
                                                      << "wh=;partner=供应商甲;account=农行" << "请选择有效【收款账户】"
                                                      << "cxtxtdt5";
    QTest::newRow("delivery: partner first") << "销售出库" << QStringList{"1|仓库A|5|2"} << "wh=;partner=;handler="
                                             << "请选择有效【采购单位】" << "cxtxtdt1";
    QTest::newRow("delivery: the fallback warehouse must exist")
        << "销售出库" << QStringList{"1|仓库A|5|2", "1|旧仓库|5|2"} << "wh=仓库X;partner=客户乙" << "请选择有效【出货仓库】" << "cbb1";
    QTest::newRow("sales return: the document warehouse even when lines carry one")
        << "销售退回" << QStringList{"1|仓库A|5|2"} << "wh=;partner=客户乙" << "请选择有效【存放仓库】" << "cbb1";
    QTest::newRow("sales return: settled above the total") << "销售退回" << QStringList{"1|仓库A|5|2"}
                                                           << "wh=仓库A;partner=客户乙;settled=10.01"
                                                           << "结算金额大于退回金额,请重新收入" << "cxclcdt3";
    QTest::newRow("order: partner") << "采购订单" << QStringList{"1||5|2"} << "partner=" << "请选择有效【供货单位】"
                                    << "cxtxtdt1";
    // The sales order is refused with the supplier wording, unlike a delivery.
    QTest::newRow("sales order: the purchase wording") << "销售订单" << QStringList{"1||5|2"} << "partner=无此单位"
                                                       << "请选择有效【供货单位】" << "cxtxtdt1";
    QTest::newRow("price adjustment: settled above the size of a credit")
        << "购进调价" << QStringList{"1|仓库A|-10|3"} << "partner=供应商甲;settled=30.01" << "结算金额大于入库金额,请重新收入"
        << "cxclcdt3";
    QTest::newRow("price adjustment: a negative settled amount")
        << "购进调价" << QStringList{"1|仓库A|10|3"} << "partner=供应商甲;settled=-5;discount=0" << "结算金额输入正数即可"
        << "cxclcdt3";
    // 3 units at 10 make 30, and a discount of 35 exceeds it. Although settled is negative too,
    // the discount message is the one reported.
    QTest::newRow("price adjustment: a discount above the document")
        << "购进调价" << QStringList{"1|仓库A|10|3"} << "partner=供应商甲;settled=-5;discount=35"
        << "优惠金额不能大于单据金额30.00" << "cxclcdt4";
    QTest::newRow("other stock-in: warehouse after handler") << "异动入库" << QStringList{"1||5|2"}
                                                             << "wh=;partner=供应商甲" << "请选择有效【存放仓库】" << "cbb1";
    QTest::newRow("other stock-out: the fallback warehouse must exist")
        << "异动出库" << QStringList{"1|旧仓库|5|2"} << "wh=;partner=供应商甲" << "请选择有效【出库仓库】" << "cbb1";
    QTest::newRow("other stock-out: partner wording") << "异动出库" << QStringList{"1|仓库A|5|2"} << "wh=;partner="
                                                      << "请选择有效【购货单位】" << "cxtxtdt1";
    QTest::newRow("transfer: no in-warehouse") << "异动移出" << QStringList{"1|仓库A||2"} << "wh=仓库A;in="
                                               << "请选择有效【调入仓库】" << "cxtxtdt2";
    QTest::newRow("transfer: the same warehouse") << "异动移出" << QStringList{"1|仓库A||2"} << "wh=仓库B;in=仓库B"
                                                  << "【调出仓库】与【调入仓库】相同仓库,无需做移库调拨" << "cxtxtdt2";
    QTest::newRow("transfer: the out-warehouse a line falls back to")
        << "异动移出" << QStringList{"1||2|2"} << "wh=;in=仓库B" << "请选择有效【调出仓库】" << "cxtxtdt1";
    // For transfers, the focus for a gone goods is cxgrd1, not the table view.
    QTest::newRow("transfer: a goods that is gone") << "异动移出" << QStringList{"99|仓库A||2"} << "wh=;in=仓库B"
                                                    << "商品【已删除商品】已不存在，请先删除该商品" << "cxgrd1";
    QTest::newRow("stocktaking: no handler") << "盘点盈亏" << QStringList{"1|仓库A||2"} << "handler="
                                             << "请选择有效【经办人】" << "cxtxtdt3";
    QTest::newRow("stocktaking: unknown handler") << "盘点盈亏" << QStringList{"1|仓库A||2"} << "handler=李四"
                                                  << "不存在该经办人，请重新选择有效【经办人】" << "cxtxtdt3";
    QTest::newRow("surplus: no warehouse") << "库存报溢" << QStringList{"1|仓库A||2"} << "wh="
                                           << "请选择有效【报溢仓库】" << "cxtxtdt1";
}

void TestPosting::refusals()
{
    QFETCH(QString, ywlx);
    QFETCH(QStringList, lines);
    QFETCH(QString, header);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    const PostingKind &kind = kindOf(ywlx);
    addLines(kind, lines);
    // The file is read before posting and compared after, so any byte written to the database
    // fails the test; the scratch must still hold every line.
    const QByteArray before = fileBytes(tdb.path());

    const PostingResult r = PostDocument(kind, ::header(header));
    QCOMPARE(int(r.outcome), int(PostingResult::Refused));
    QCOMPARE(r.message, message);
    QCOMPARE(r.focus, focus);
    QVERIFY(fileBytes(tdb.path()) == before);
    QCOMPARE(rowsText("select count(*) from " + kind.scratch), QString::number(lines.size()));
}

void TestPosting::nothingToPost()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // No fixture and no lines: an empty scratch gives NothingToPost with no message, even though
    // wh and partner are empty.
    const PostingResult r = PostDocument(kindOf("购进入库"), header("wh=;partner="));
    QCOMPARE(int(r.outcome), int(PostingResult::NothingToPost));
    QVERIFY(r.message.isEmpty());
}

// Lines and header share one number, one above the last document; a second
// document takes the next; a transfer takes two.
void TestPosting::numbering()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    // A header of another kind with bseqid 41 sets the counter, so the next document takes 42.
    Sql::exec("insert into t_bill_header (bseqid, ywlx) values (41, '零售出库')").finish();

    const PostingKind &receipt = kindOf("购进入库");
    addLines(receipt, {"1|仓库A|5|1", "2|仓库A|4|1", "3|仓库B|3|1"});
    QCOMPARE(PostDocument(receipt, header("wh=仓库A;partner=供应商甲;settled=5")).bseqid, 42);
    addLines(receipt, {"1|仓库A|5|1"});
    QCOMPARE(PostDocument(receipt, header("wh=仓库A;partner=供应商甲;settled=5")).bseqid, 43);
    const PostingKind &transfer = kindOf("异动移出");
    addLines(transfer, {"1|仓库A||1", "3|仓库A||1"});
    // The transfer's halves take 44 and 45, and the result reports 45.
    QCOMPARE(PostDocument(transfer, header("wh=仓库A;in=仓库B")).bseqid, 45);

    QCOMPARE(rowsText("select bseqid, count(*) from t_bill_detail group by bseqid order by bseqid"),
             QStringLiteral("42|3;43|1;44|2;45|2"));
    QCOMPARE(rowsText("select bseqid from t_bill_header order by bseqid"), QStringLiteral("41;42;43;44;45"));
    // Settlement numbers jsbseqid count on their own, 1 and 2 for the two settled receipts,
    // whatever the document numbers are.
    QCOMPARE(rowsText("select bseqid, jsbseqid from t_js_detail order by ID"), QStringLiteral("42|1;43|2"));
    QCOMPARE(rowsText("select bseqid, jsbseqid from t_sz_detail order by ID"), QStringLiteral("42|1;43|2"));
}

// A failure at any step leaves the database file exactly as it was and the
// scratch lines in place, with the kind's failure message.
void TestPosting::failureAtEveryStep_data()
{
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("header");
    QTest::newRow("购进入库") << "购进入库" << QStringList{"1|仓库A|5|2", "2||4|1", "3|仓库B|6|1", "1|仓库A|5|1", "2|仓库A|4|3"}
                            << "wh=仓库A;partner=供应商甲;settled=10;discount=1";
    QTest::newRow("购进退货") << "购进退货" << QStringList{"1|仓库A|5|2", "2|仓库B|4|1"} << "wh=;partner=供应商甲;settled=3";
    QTest::newRow("销售出库") << "销售出库" << QStringList{"1|仓库A|8|2", "3|仓库B|9|1"} << "wh=;partner=客户乙;settled=5";
    QTest::newRow("销售退回") << "销售退回" << QStringList{"3|仓库A|10|2"} << "wh=仓库A;partner=客户乙;settled=5";
    QTest::newRow("采购订单") << "采购订单" << QStringList{"1||5|2", "2||3|1"} << "partner=供应商甲";
    QTest::newRow("购进调价") << "购进调价" << QStringList{"1|仓库A|-10|3"} << "partner=供应商甲;settled=20";
    QTest::newRow("异动入库") << "异动入库" << QStringList{"2||4|5"} << "wh=仓库A;partner=供应商甲;settled=2";
    QTest::newRow("异动出库") << "异动出库" << QStringList{"2|仓库B|4|2"} << "wh=;partner=供应商甲;settled=8";
    QTest::newRow("异动移出") << "异动移出" << QStringList{"1|仓库A||3", "3|仓库A||1"} << "wh=仓库A;in=仓库B";
    QTest::newRow("盘点盈亏") << "盘点盈亏" << QStringList{"1|仓库A||12", "2|仓库A||1"} << "strategy=平均成本价";
    QTest::newRow("库存报溢") << "库存报溢" << QStringList{"1|仓库A||3"} << "wh=仓库A;strategy=平均成本价";
}

void TestPosting::failureAtEveryStep()
{
    QFETCH(QString, ywlx);
    QFETCH(QStringList, lines);
    QFETCH(QString, header);
    const PostingKind &kind = kindOf(ywlx);

    // The steps of a successful posting, in order.
    QStringList steps;
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        addLines(kind, lines);
        // A first posting on its own database records the step names a successful posting reports,
        // in order.
        PostingHooks hooks;
        hooks.stepStarted = [&](const QString &step) { steps << step; };
        QVERIFY(PostDocument(kind, ::header(header), hooks).posted());
    }
    QVERIFY(steps.contains("Commit"));

    // For each failAt, the hook throws a SqlError when step number failAt starts. The result must
    // be Failed with the kind's failure text and the error on a new line, the file unchanged, and
    // the dataset still holding every line.
    for (int failAt = 0; failAt < steps.size(); ++failAt) {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        addLines(kind, lines);
        const QByteArray before = fileBytes(tdb.path());
        int seen = 0;
        PostingHooks hooks;
        hooks.stepStarted = [&](const QString &) {
            if (seen++ == failAt)
                throw SqlError(QStringLiteral("注入的故障"), QString());
        };
        const PostingResult r = PostDocument(kind, ::header(header), hooks);
        QVERIFY2(r.outcome == PostingResult::Failed, qPrintable(steps.at(failAt)));
        QCOMPARE(r.message, kind.failure + QStringLiteral("\n注入的故障"));
        QVERIFY2(fileBytes(tdb.path()) == before, qPrintable(QStringLiteral("changed after a failure at %1").arg(steps.at(failAt))));
        QCOMPARE(t_dm->query(kind.dataset)->recordCount(), lines.size());
    }
}

// The average cost through negative stock and back through zero: a delivery
// out of nothing, a receipt that brings the total to exactly 0, a receipt after.
void TestPosting::movingAverageThroughZero()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    const PostingKind &delivery = kindOf("销售出库");
    const PostingKind &receipt = kindOf("购进入库");

    // Goods 2 starts without stock or cost, so selling 5 puts the stock at -5 worth 0.
    addLines(delivery, {"2|仓库A|9|5"});
    QVERIFY(PostDocument(delivery, header("wh=;partner=客户乙")).posted());
    QCOMPARE(rowsText("select total, amount, price from t_stock where goodsid=2"), QStringLiteral("-5|0|0"));

    addLines(receipt, {"2|仓库A|4|5"});
    QVERIFY(PostDocument(receipt, header("wh=仓库A;partner=供应商甲")).posted());
    // Sold before any was received, at no cost: what comes in brings the
    // stock back to 0 units, which hold no value.
    QCOMPARE(rowsText("select total, amount, price from t_stock where goodsid=2"), QStringLiteral("0|0|4"));
    QCOMPARE(rowsText("select total, amount, price from t_store where goodsid=2"), QStringLiteral("0|0|4"));
    QCOMPARE(rowsText("select packno, zjjj, pjcb from t_packno where goodsid=2"), QStringLiteral("1|4|0"));

    // 2 more at 3 give 2 units worth 6, average 3. The lowest price becomes 3 while the highest
    // stays 4.
    addLines(receipt, {"2|仓库A|3|2"});
    QVERIFY(PostDocument(receipt, header("wh=仓库A;partner=供应商甲")).posted());
    QCOMPARE(rowsText("select total, amount, price from t_stock where goodsid=2"), QStringLiteral("2|6|3"));
    QCOMPARE(rowsText("select packno, zjjj, zdjj, zgjj, pjcb from t_packno where goodsid=2"), QStringLiteral("2|3|3|4|3"));

    // Out again below zero at the warehouse's average cost.
    addLines(delivery, {"2|仓库A|9|3"});
    QVERIFY(PostDocument(delivery, header("wh=;partner=客户乙")).posted());
    // Selling 3 out of the warehouse's 2 at 3 costs 9 and leaves -1 worth -3, still priced 3.
    QCOMPARE(rowsText("select total, amount, price from t_store where goodsid=2"), QStringLiteral("-1|-3|3"));
    QCOMPARE(rowsText("select cb from t_bill_detail where bseqid=4"), QStringLiteral("9"));
}

// The voucher is printed after the commit over the document's lines, the
// transfer's from its incoming half; while its print dialog stands, another
// workstation writes without waiting. The wait text names each line's goods.
void TestPosting::voucherAndWaitText()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();

    QStringList printed, waits, otherWrites;
    PostingHooks hooks;
    hooks.wait = [&](const QString &t) { waits << t; };
    // The print hook records the kind and line count, and writes through a second connection while
    // it runs; an empty string back means that write did not have to wait on the posting.
    hooks.printVoucher = [&](Dataset *lines, const QString &name) {
        printed << QStringLiteral("%1:%2").arg(name).arg(lines->recordCount());
        otherWrites << otherConnectionWrites(
            tdb.path(), QStringLiteral("insert into t_yh_detail (yhname, sr, zc, amount) values ('收款机2', 0, 0, 0)"));
        return PrintOutcome::Done;
    };

    const PostingKind &receipt = kindOf("购进入库");
    addLines(receipt, {"1|仓库A|5|1", "2|仓库A|4|1", "3|仓库B|3|1"});
    PostingHeader h = header("wh=仓库A;partner=供应商甲");
    h.print = true;
    PostingResult r = PostDocument(receipt, h, hooks);
    QVERIFY(r.posted());
    QCOMPARE(r.message, QString());
    QCOMPARE(otherWrites, QStringList{QString()});
    // Each line's goods name is shown as wait text, then cleared with an empty text before the
    // next line.
    QCOMPARE(waits, (QStringList{"正在处理入库商品：商品甲，请稍候...", "", "正在处理入库商品：商品乙，请稍候...", "",
                                 "正在处理入库商品：商品丙，请稍候...", ""}));

    const PostingKind &transfer = kindOf("异动移出");
    addLines(transfer, {"1|仓库A||1", "3|仓库A||1"});
    h = header("wh=仓库A;in=仓库B");
    h.print = true;
    QVERIFY(PostDocument(transfer, h, hooks).posted());
    // The transfer's halves are documents 2 and 3; the voucher's lines come from the incoming
    // half, bseqid 3.
    QCOMPARE(rowsText("select distinct ywlx from t_detail where bseqid=3"), QStringLiteral("异动移入"));

    // Without the tick nothing is printed.
    addLines(receipt, {"1|仓库A|5|1"});
    QVERIFY(PostDocument(receipt, header("wh=仓库A;partner=供应商甲"), hooks).posted());
    // Only the two posts with print set reach the hook: the receipt's 3 lines and the transfer's
    // 2.
    QCOMPARE(printed, (QStringList{"购进入库:3", "异动移出:2"}));
    QCOMPARE(otherWrites, (QStringList{QString(), QString()}));
    QCOMPARE(rowsText("select count(*) from t_yh_detail where yhname='收款机2'"), QStringLiteral("2"));
}

// Whatever becomes of the print, the document stays posted; a print that
// fails or is cancelled says so and where the voucher is printed again.
void TestPosting::voucherThatDidNotPrint_data()
{
    QTest::addColumn<int>("outcome");  // PrintOutcome; -1: the print throws
    QTest::addColumn<QString>("message");
    const QString again = QStringLiteral("\n可在【单据目录】中用“票据补打”重新打印。");
    QTest::newRow("printed") << int(PrintOutcome::Done) << QString();
    QTest::newRow("nothing to print") << int(PrintOutcome::Nothing) << QString();
    QTest::newRow("cancelled") << int(PrintOutcome::Cancelled) << QStringLiteral("单据已保存，票据打印已取消。") + again;
    QTest::newRow("failed, reason told") << int(PrintOutcome::Failed)
                                         << QStringLiteral("单据已保存，但票据打印失败。") + again;
    QTest::newRow("throws") << -1 << QStringLiteral("单据已保存，但票据打印失败：打印机故障") + again;
}

void TestPosting::voucherThatDidNotPrint()
{
    QFETCH(int, outcome);
    QFETCH(QString, message);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    PostingHooks hooks;
    QString headersSeen;
    // The hook counts headers when printing starts, so a count of 1 shows the voucher prints after
    // the commit.
    hooks.printVoucher = [&](Dataset *, const QString &) {
        headersSeen = rowsText("select count(*) from t_bill_header");
        // An outcome of -1 makes the hook throw, as a failing printer would.
        if (outcome < 0)
            throw std::runtime_error("打印机故障");
        return PrintOutcome(outcome);
    };
    const PostingKind &receipt = kindOf("购进入库");
    addLines(receipt, {"1|仓库A|5|1"});
    PostingHeader h = header("wh=仓库A;partner=供应商甲");
    h.print = true;
    const PostingResult r = PostDocument(receipt, h, hooks);
    // Whatever the print outcome, the document is posted as number 1 for 5, and the scratch and
    // its dataset are emptied.
    QCOMPARE(r.outcome, PostingResult::Posted);
    QCOMPARE(r.message, message);
    QCOMPARE(r.bseqid, 1);
    QCOMPARE(headersSeen, QStringLiteral("1"));
    QCOMPARE(rowsText("select count(*) from t_buy_rk"), QStringLiteral("0"));
    QCOMPARE(rowsText("select bseqid, amount from t_bill_header"), QStringLiteral("1|5"));
    QCOMPARE(t_dm->query(receipt.dataset)->recordCount(), 0);
}

void TestPosting::marginRate_data()
{
    QTest::addColumn<double>("profit");
    QTest::addColumn<double>("sales");
    QTest::addColumn<double>("rate");
    // MarginRate is profit over sales as a percentage: 6 / 16 gives 37.5.
    QTest::newRow("profit over sales") << 6.0 << 16.0 << 37.5;
    QTest::newRow("no profit") << 0.0 << 16.0 << 0.0;
    // With no sales, any nonzero profit, loss or gain, gives 100.
    QTest::newRow("no sales, a loss") << -10.0 << 0.0 << 100.0;
    QTest::newRow("no sales, a profit") << 3.0 << 0.0 << 100.0;
    // With both profit and sales at 0, the rate is 0.
    QTest::newRow("nothing") << 0.0 << 0.0 << 0.0;
    // A return line's negative sales give a negative rate: 8 / -20 gives -40.
    QTest::newRow("a return line") << 8.0 << -20.0 << -40.0;
    // 1 / 3 gives 33.333333, rounded to six decimals.
    QTest::newRow("rounded to six decimals") << 1.0 << 3.0 << 33.333333;
}

void TestPosting::marginRate()
{
    QFETCH(double, profit);
    QFETCH(double, sales);
    QFETCH(double, rate);
    QCOMPARE(MarginRate(profit, sales), rate);
}

QTEST_MAIN(TestPosting)
#include "tst_posting.moc"
