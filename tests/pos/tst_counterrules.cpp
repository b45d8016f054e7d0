/*
 * Checks the counter's rules by calling PriceCascade, Slip, SpecialLimit, Settlement, RetailSale,
 * RetailReturn and SaleReceipt directly, with no form shown, against a TestDatabase that each test
 * builds for itself. Most tests seed the catalogue with shop(), run setup SQL, call one rule, and
 * read the result from its return value or from the tables through value() and rowsText(). Slip
 * lines sit in t_sale (t_sale_ls_th for returns), held slips in t_sale_gdqd and specials in
 * t_goods_cx_detail, all tagged by workstation, so Workstation::setIdForTests decides which
 * counter a call acts as. Settlement is driven field by field: a test sets a string and then calls
 * the matching ...Changed() or ...Left() so the dependent fields are recounted.
 */
#include "common/datetext.h"
#include "common/gbktext.h"
#include "common/numbers.h"
#include "common/sharedroutines.h"
#include "masterdata/pricecascade.h"
#include "masterdata/speciallimit.h"
#include "platform/sqlexec.h"
#include "platform/workstation.h"
#include "pos/retailreturn.h"
#include "pos/retailsale.h"
#include "pos/salereceipt.h"
#include "pos/settlement.h"
#include "pos/slip.h"
#include "otherconnection.h"
#include "rowstext.h"
#include "testdatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

// The counter's rules without a window: pricing, the slip, held slips, the
// spend-threshold discount, the settlement arithmetic, the sale posting and
// its receipt, and what the sale and return postings do to the slips of two
// workstations on one database.

namespace {

// Goods 1 可乐 (class 饮料, barcode 111, R 10, 会员价 8, 批发价 9) in stock at 仓库A;
// goods 2 面包 (class 食品, barcode 222, R 5, no other price) at 仓库A and 仓库B;
// goods 3 禁售品 (barcode 333, marked not for sale); goods 4 零库存 (barcode 444, 0 on hand).
// Member cards 8001 (level 金卡: discount 95 on) and 8002 (level 普通: discount off).
void shop()
{
    // Stock is kept per warehouse in t_store and overall in t_stock. For goods 2 that is 5 + 3 = 8
    // units worth 16 overall, an average of 2, which is the cost a sale from a warehouse without a
    // row takes. Only goods 1 has a t_jxc row, so the sale tests see one row updated and one
    // created. The member row's djzk 80 differs from its level's 95, so the tests can tell which
    // of the two prices a line and which one the recall shows.
    const char *statements[] = {
        "insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0), ('仓库B', '全部', 0)",
        "insert into t_goods_info (goodsid, goods, class, tm, pym, spec, unit, dpjfqy, dpjf, jjtc, bz) values "
        "(1, '可乐', '饮料', '111', 'KL', '500ml', '瓶', 1, 2, 0.5, '冷藏'), "
        "(2, '面包', '食品', '222', 'MB', '', '个', 0, 0, 0, ''), "
        "(3, '禁售品', '食品', '333', 'JSP', '', '个', 0, 0, 0, ''), "
        "(4, '零库存', '食品', '444', 'LKC', '', '个', 0, 0, 0, '')",
        "update t_goods_info set spjx=1 where goodsid=3",
        "insert into t_goods_price (goodsid, jgcl, price) values (1, '零售价', 10), (1, '会员价', 8), (1, '批发价', 9), "
        "(2, '零售价', 5), (3, '零售价', 1), (4, '零售价', 1)",
        "insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 1, 10, 60, 6), "
        "('仓库A', 2, 5, 10, 2), ('仓库B', 2, 3, 6, 2), ('仓库A', 3, 9, 9, 1), ('仓库A', 4, 0, 0, 0)",
        "insert into t_stock (goodsid, total, amount, price) values (1, 10, 60, 6), (2, 8, 16, 2)",
        "insert into t_jxc (goodsid, totalls, amountls, totalxs, amountxs, lsml) values (1, 1, 10, 2, 20, 4)",
        "insert into t_member_dj (hydj, djzk, zkqy) values ('金卡', 95, 1), ('普通', 90, 0)",
        "insert into t_member (memberid, card, member, hydj, djzk, jf, dzqb, xfcs) values "
        "(1, '8001', '张三', '金卡', 80, 100, 50, 3), (2, '8002', '张三', '普通', 0, 0, 0, 0)",
        "insert into t_user_info (userid, name, userbh) values (2, '李四', 'ls')",
    };
    // The statements run in order, so the spjx update finds the goods row inserted just before it.
    for (const char *s : statements)
        Sql::exec(QString::fromUtf8(s));
}

// Reads a single value of a query, with optional named bindings such as {{"n", 5}} for :n.
// wholeOrderPoints compares isNull() of the result, so a NULL column must come back as a null
// QVariant and not as 0.
QVariant value(const QString &sql, const QVariantMap &p = {})
{
    return Sql::scalar(sql, p);
}

// Turns receipt lines into the bytes sent to the printer: each line is GBK-encoded and ended by CR
// LF, so two receipts compare as whole byte streams, line count and endings included.
QByteArray receiptBytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += Gbk::encode(line) + "\r\n";
    return out;
}

} // namespace

// Each slot builds its own TestDatabase. Data-driven slots pair with a _data slot whose columns
// they fetch by name.
class TestCounterRules : public QObject
{
    Q_OBJECT

private slots:
    // Tests that act as workstation A or B set the id themselves. Clearing it after every test
    // keeps the next test from acting as the last counter used.
    void cleanup() { Workstation::setIdForTests(QString()); }

    // The first rule that applies decides; discounts apply to R.
    void cascade_data()
    {
        // setup is SQL split on ';' and run after shop(); scannerPrice is Result::scannerPrice(),
        // remark its lineRemark(), and entryText the text the entry row shows for the same result.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("goodsid");
        QTest::addColumn<QString>("goodsClass");
        QTest::addColumn<QString>("strategy");
        QTest::addColumn<QString>("card");
        QTest::addColumn<double>("scannerPrice");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("entryText");

        // The row names show what each column does in these cases: a NULL qstime means "without a
        // start", a past zztime means "ended", yx 0 means "inactive", and total 10 with xtotal 9
        // means "limited" with one unit left.
        const QString future = "insert into t_goods_cx_detail (goodsid, price, total, xtotal, qstime, zztime, yx) values ";
        // With no special, discount or member, the strategy's own price decides: 批发价 9 for 可乐. 面包
        // has no 批发价 row, so the result is 0 and the entry text is "0", not R.
        QTest::newRow("strategy price") << "" << 1 << "饮料" << "批发价" << "" << 9.0 << "批发价" << "9.00";
        QTest::newRow("strategy without a row") << "" << 2 << "食品" << "批发价" << "" << 0.0 << "批发价" << "0";
        // An unknown card is no member, so the strategy price stands. The blanks round " 8001 "
        // are trimmed and its 金卡 level has the discount on: 95 % of R 10 gives 9.50. The member
        // row's own 80 does not take part in pricing.
        QTest::newRow("unknown card: strategy") << "" << 1 << "饮料" << "批发价" << "9999" << 9.0 << "批发价" << "9.00";
        QTest::newRow("member level discount") << "" << 1 << "饮料" << "批发价" << " 8001 " << 9.5 << "会员95折扣"
                                               << "9.50";
        // 8002's level has its discount off, so the member price 8 applies ahead of the strategy's
        // 9.
        QTest::newRow("member price") << "" << 1 << "饮料" << "批发价" << "8002" << 8.0 << "会员价" << "8.00";
        // A member price missing or 0 is no price: the strategy's, else R.
        QTest::newRow("member price without a row: R when the strategy has none too")
            << "" << 2 << "食品" << "批发价" << "8002" << 5.0 << "零售价" << "5.00";
        // A member price of 0 counts as missing. Under 批发价 the strategy's 9 follows.
        QTest::newRow("member price 0: the strategy")
            << "update t_goods_price set price=0 where goodsid=1 and jgcl='会员价'" << 1 << "饮料" << "批发价" << "8002"
            << 9.0 << "批发价" << "9.00";
        // Under the 会员价 strategy a member price of 0 leaves nothing but R 10, remarked 零售价.
        QTest::newRow("member price 0 under the member strategy: R")
            << "update t_goods_price set price=0 where goodsid=1 and jgcl='会员价'" << 1 << "饮料" << "会员价" << "8002"
            << 10.0 << "零售价" << "10.00";
        // The 会员价 strategy without a row for 面包 falls back to R 5. This differs from 批发价 without a
        // row, which gives 0 above.
        QTest::newRow("strategy 会员价 without a row, no member: R")
            << "" << 2 << "食品" << "会员价" << "" << 5.0 << "零售价" << "5.00";
        // With no card at all, the 会员价 strategy still charges its own row, 8.
        QTest::newRow("strategy 会员价 with a row") << "" << 1 << "饮料" << "会员价" << "" << 8.0 << "会员价" << "8.00";
        // A special price is charged from its start to its end.
        QTest::newRow("special starting later does not apply yet")
            << future + "(1, 7.5, 0, 0, '2999-01-01 00:00:00', '2999-12-31 00:00:00', 1)" << 1 << "饮料" << "批发价"
            << "8001" << 9.5 << "会员95折扣" << "9.50";
        // A NULL start counts as already started. In the row before, a special that starts in the
        // future is skipped entirely and the member's 95 % still decides, so a special not yet
        // begun blocks nothing.
        QTest::newRow("special without a start applies")
            << future + "(1, 7.5, 0, 0, NULL, '2999-12-31 00:00:00', 1)" << 1 << "饮料" << "批发价" << "" << 7.5
            << "不限量特价" << "7.50";
        // A past end drops the record and the strategy's 9 prices, not R.
        QTest::newRow("special ended") << future + "(1, 7.5, 0, 0, '2000-01-01 00:00:00', '2001-01-01 00:00:00', 1)"
                                       << 1 << "饮料" << "批发价" << "" << 9.0 << "批发价" << "9.00";
        // yx 0 drops a record that is otherwise in force, with the same result as an ended one.
        QTest::newRow("special inactive") << future + "(1, 7.5, 0, 0, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 0)"
                                          << 1 << "饮料" << "批发价" << "" << 9.0 << "批发价" << "9.00";
        // A limit of 10 with 9 sold leaves one unit: 7.25, remarked 限量特价, against 不限量特价 for a
        // record without a limit.
        QTest::newRow("limited special") << future + "(1, 7.25, 10, 9, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)"
                                         << 1 << "饮料" << "批发价" << "" << 7.25 << "限量特价" << "7.25";
        // A record in force whose limit is spent stops the cascade at R 10 with an empty remark.
        // Member 8001's level discount is not applied.
        QTest::newRow("limit used up: R, no member rule")
            << future + "(1, 7.25, 10, 10, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)" << 1 << "饮料"
            << "批发价" << "8001" << 10.0 << "" << "10.00";
        // Of the specials in force, the one started last whose limit is not
        // used up; of equal starts, the one approved last.
        QTest::newRow("equal starts: the one approved last")
            << future + "(1, 7.5, 0, 0, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1), "
                        "(1, 7.25, 0, 0, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)"
            << 1 << "饮料" << "批发价" << "" << 7.25 << "不限量特价" << "7.25";
        // The 2001 record has sold 3 of its 3, so the 2000 record with 4 of 10 sold prices 7.50 as
        // a limited special.
        QTest::newRow("later special used up: the earlier one")
            << future + "(1, 7.5, 10, 4, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1), "
                        "(1, 7.25, 3, 3, '2001-01-01 00:00:00', '2999-01-01 00:00:00', 1)"
            << 1 << "饮料" << "批发价" << "8001" << 7.5 << "限量特价" << "7.50";
        // Of two equal starts the one inserted later would win, but it has sold 5 against a limit
        // of 3. The earlier, unlimited 7.50 prices instead.
        QTest::newRow("later of equal starts used up: the earlier one")
            << future + "(1, 7.5, 0, 0, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1), "
                        "(1, 7.25, 3, 5, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)"
            << 1 << "饮料" << "批发价" << "" << 7.5 << "不限量特价" << "7.50";
        // When every record in force is spent the result is R 10 with no remark, the same as with
        // a single spent record.
        QTest::newRow("every special used up: R")
            << future + "(1, 7.5, 2, 2, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1), "
                        "(1, 7.25, 3, 3, '2001-01-01 00:00:00', '2999-01-01 00:00:00', 1)"
            << 1 << "饮料" << "批发价" << "8001" << 10.0 << "" << "10.00";
        // A NULL limit on the later record is no limit, even with 5 sold, so 7.25 prices as 不限量特价.
        QTest::newRow("later special without a limit: no limit")
            << future + "(1, 7.5, 0, 0, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1), "
                        "(1, 7.25, NULL, 5, '2001-01-01 00:00:00', '2999-01-01 00:00:00', 1)"
            << 1 << "饮料" << "批发价" << "" << 7.25 << "不限量特价" << "7.25";
        // The limit as the approval reads it: empty is none; a record whose
        // limit no box could have stored (an older file, a hand edit) is no
        // special at all, also beside another: the special running before
        // it, or the later rules.
        QTest::newRow("limit empty: no limit")
            << future + "(1, 7.25, NULL, 9, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)" << 1 << "饮料"
            << "批发价" << "" << 7.25 << "不限量特价" << "7.25";
        // A special in force since 2000 at 7.50, placed behind each later record whose limit
        // cannot be read.
        const QString running = future + "(1, 7.5, 0, 0, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1), ";
        // Each of these values goes into the SQL as written: quoted ones are stored as text, and
        // 9e999 and -9e999 as numeric literals, which SQLite reads as infinities.
        const QStringList unreadable = {"'abc'", "9e999", "-9e999", "-1", "1000000", "''"};
        // Each limit makes two rows. Beside the running special, the 2001 record is skipped and
        // 7.50 stays. Alone, no special applies and the store-wide 80 % of R 10 gives 8.00.
        for (const QString &limit : unreadable) {
            // The record starts in 2001, after the running one, so it would win if its limit were
            // read as a number.
            const QString later = QString("(1, 7.25, %1, 0, '2001-01-01 00:00:00', '2999-01-01 00:00:00', 1)").arg(limit);
            QTest::newRow(qPrintable("later limit " + limit + ": the running special"))
                << running + later << 1 << "饮料" << "批发价" << "" << 7.5 << "不限量特价" << "7.50";
            QTest::newRow(qPrintable("limit " + limit + " alone: the store-wide discount"))
                << future + later + "; update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='1', ZHEKOU=80" << 1 << "饮料"
                << "批发价" << "" << 8.0 << "全场折扣" << "8.00";
        }
        // A limited special is charged while its limit leaves a whole unit.
        QTest::newRow("half a unit left: R")
            << future + "(1, 7.25, 10, 9.5, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)" << 1 << "饮料"
            << "批发价" << "" << 10.0 << "" << "10.00";
        // A store-wide discount (ZHEKOULEIXING '1') at 85 comes before any member rule: 8.50 for
        // 8001 instead of its level's 9.50.
        QTest::newRow("store-wide before member")
            << "update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='1', ZHEKOU=85" << 1 << "饮料" << "批发价" << "8001"
            << 8.5 << "全场折扣" << "8.50";
        // Type '2' applies only when ZHEKOULEIBIE equals the class passed to price().
        QTest::newRow("class discount") << "update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='2', ZHEKOU=85, "
                                           "ZHEKOULEIBIE='饮料'"
                                        << 1 << "饮料" << "批发价" << "" << 8.5 << "分类折扣" << "8.50";
        // '饮' is not '饮料': there is no partial match. A class discount that is on but misses gives
        // R 10 remarked 零售价, skipping both the member level and the strategy.
        QTest::newRow("other class: R even for a member")
            << "update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='2', ZHEKOU=85, ZHEKOULEIBIE='饮'" << 1 << "饮料"
            << "批发价" << "8001" << 10.0 << "零售价" << "10.00";
        // A special in force wins even against a 50 % store-wide discount.
        QTest::newRow("special before store-wide")
            << future + "(1, 7.5, 0, 0, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1);"
                        "update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='1', ZHEKOU=50"
            << 1 << "饮料" << "批发价" << "" << 7.5 << "不限量特价" << "7.50";
        // A discount switched on without a known type discounts nothing.
        QTest::newRow("store-wide on, no type: the member rule")
            << "update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING=NULL, ZHEKOU=NULL" << 1 << "饮料" << "批发价" << "8002"
            << 8.0 << "会员价" << "8.00";
        // Type '3' is unknown and ZHEKOU is 0, so nothing is discounted and the 零售价 strategy
        // prices 面包 at 5.
        QTest::newRow("store-wide on, unknown type: the strategy")
            << "update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='3', ZHEKOU=0" << 2 << "食品" << "零售价" << ""
            << 5.0 << "零售价" << "5.00";
        // A per cent that an older file holds out of 1..100 is no discount:
        // the goods neither goes out free nor above its price.
        QTest::newRow("store-wide 0 from an older file: the member rule")
            << "update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='1', ZHEKOU=0" << 1 << "饮料" << "批发价" << "8001"
            << 9.5 << "会员95折扣" << "9.50";
        // A stored 250 would raise the price. It is ignored and the strategy's 9 prices.
        QTest::newRow("store-wide 250 from an older file: the strategy")
            << "update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='1', ZHEKOU=250" << 1 << "饮料" << "批发价" << ""
            << 9.0 << "批发价" << "9.00";
        // A class per cent of 0 is dropped the same way; the strategy's 9 prices.
        QTest::newRow("class discount 0 from an older file: the strategy")
            << "update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='2', ZHEKOU=0, ZHEKOULEIBIE='饮料'" << 1 << "饮料"
            << "批发价" << "" << 9.0 << "批发价" << "9.00";
        // An out-of-range level per cent drops the level discount but not the membership: 8001
        // then gets the member price 8.
        QTest::newRow("level discount 0 from an older file: the member price")
            << "update t_member_dj set djzk=0 where hydj='金卡'" << 1 << "饮料" << "批发价" << "8001" << 8.0 << "会员价"
            << "8.00";
        // A level per cent of 250 is dropped the same way as 0.
        QTest::newRow("level discount 250 from an older file: the member price")
            << "update t_member_dj set djzk=250 where hydj='金卡'" << 1 << "饮料" << "批发价" << "8001" << 8.0
            << "会员价" << "8.00";
        // 100 is in range: it discounts nothing, so the charge is R 10 under its own remark
        // 会员100折扣.
        QTest::newRow("level discount 100: R") << "update t_member_dj set djzk=100 where hydj='金卡'" << 1 << "饮料"
                                              << "批发价" << "8001" << 10.0 << "会员100折扣" << "10.00";
        // 0.0101 × 33 % = 0.003333. The store-wide result is kept to six decimals, not cents, and
        // the entry text shows all six.
        QTest::newRow("store-wide rounds to six decimals")
            << "update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='1', ZHEKOU=33; "
               "update t_goods_price set price=0.0101 where goodsid=2 and jgcl='零售价'"
            << 2 << "食品" << "批发价" << "" << 0.003333 << "全场折扣" << "0.003333";
        // Half a cent rounds up, as every amount does: 90 % of 1.05 is 0.95
        // (the binary 0.945 would print 0.94), 90 % of 1.15 is 1.04.
        const QString r105 = "update t_goods_price set price=1.05 where goodsid=1 and jgcl='零售价'; "
                             "update t_member_dj set djzk=90 where hydj='金卡'";
        // Level discounts round to whole cents, half up: 1.05 × 90 % = 0.945 becomes 0.95.
        QTest::newRow("member level 90 % of 1.05") << r105 << 1 << "饮料" << "批发价" << "8001" << 0.95 << "会员90折扣"
                                                 << "0.95";
        // 1.15 × 90 % = 1.035 becomes 1.04: half a cent is rounded up again.
        QTest::newRow("member level 90 % of 1.15")
            << "update t_goods_price set price=1.15 where goodsid=1 and jgcl='零售价'; "
               "update t_member_dj set djzk=90 where hydj='金卡'"
            << 1 << "饮料" << "批发价" << "8001" << 1.04 << "会员90折扣" << "1.04";
        // The store-wide discount keeps six places instead of cents, so the same 0.945 stays 0.945
        // both as the scanner price and as the entry text.
        QTest::newRow("store-wide 90 % of 1.05: six places, scanned and proposed")
            << r105 + "; update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='1', ZHEKOU=90" << 1 << "饮料" << "批发价"
            << "" << 0.945 << "全场折扣" << "0.945";
    }
    void cascade()
    {
        QFETCH(QString, setup);
        QFETCH(int, goodsid);
        QFETCH(QString, goodsClass);
        QFETCH(QString, strategy);
        QFETCH(QString, card);
        QFETCH(double, scannerPrice);
        QFETCH(QString, remark);
        QFETCH(QString, entryText);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // The pieces of setup run one by one in order, and empty pieces are skipped, so a trailing
        // ';' does no harm.
        for (const QString &s : setup.split(';', Qt::SkipEmptyParts))
            Sql::exec(s);
        // Prices as of now. soldOutLaterSpecialGivesTheRunningOneBack passes an explicit moment as
        // a sixth argument.
        const PriceCascade::Result r = PriceCascade::price(tdb.db(), goodsid, goodsClass, strategy, card);
        // scannerPrice() and entryText() show different places: a whole 9 comes out as 9 and as
        // "9.00".
        QCOMPARE(r.scannerPrice(), scannerPrice);
        QCOMPARE(r.lineRemark(), remark);
        QCOMPARE(r.entryText(), entryText);
    }

    // A stored store-wide, class or level per cent counts only within the
    // forms' 1..100; anything else (an older file, a hand edit) is no
    // discount and the next rule prices 可乐 (R 10, 批发价 9, 会员价 8).
    void storedDiscountBounds_data()
    {
        // Each of the three kinds gets five rows. Stored 0.5, 0 and 100.5 fall through to the next
        // rule (9 from the strategy, 8 from the member price); 1 and 100 apply.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("card");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("remark");
        // at1 and at100 are the remarks at 1 % and 100 %; otherwise is the remark of the rule that
        // prices instead, at otherPrice.
        const struct
        {
            const char *name, *setup, *card, *at1, *at100, *otherwise;
            double otherPrice;
        } kinds[] = {
            {"store-wide", "update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='1', ZHEKOU=%1", "", "全场折扣", "全场折扣",
             "批发价", 9},
            {"class", "update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='2', ZHEKOU=%1, ZHEKOULEIBIE='饮料'", "",
             "分类折扣", "分类折扣", "批发价", 9},
            {"level", "update t_member_dj set djzk=%1 where hydj='金卡'", "8001", "会员1折扣", "会员100折扣", "会员价", 8},
        };
        for (const auto &k : kinds) {
            // The stored value goes into the SQL through arg(). 0.5 shows that fractions below 1
            // are out of range too.
            for (const char *stored : {"0.5", "0", "100.5"})
                QTest::newRow(qPrintable(QString("%1 %2").arg(k.name, stored)))
                    << QString(k.setup).arg(stored) << QString(k.card) << k.otherPrice
                    << QString::fromUtf8(k.otherwise);
            // 1 % of R 10 is 0.1, the lowest price a stored per cent in range can give.
            QTest::newRow(qPrintable(QString("%1 1").arg(k.name)))
                << QString(k.setup).arg(1) << QString(k.card) << 0.1 << QString::fromUtf8(k.at1);
            // At 100 % the price stays R 10, but the discount's remark is still reported.
            QTest::newRow(qPrintable(QString("%1 100").arg(k.name)))
                << QString(k.setup).arg(100) << QString(k.card) << 10.0 << QString::fromUtf8(k.at100);
        }
    }
    void storedDiscountBounds()
    {
        QFETCH(QString, setup);
        QFETCH(QString, card);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec(setup);
        // Always 可乐 under 批发价. The card is empty except in the level rows, which need 8001's
        // level.
        const PriceCascade::Result r = PriceCascade::price(tdb.db(), 1, "饮料", "批发价", card);
        // QTEST compares against the column of the same name in the current data row.
        QTEST(r.price, "price");
        QTEST(r.lineRemark(), "remark");
    }

    // The scanner path: a line per scan, the first stocked warehouse, refusals.
    void scannerPath()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Slip slip(tdb.db());
        QString message, shown;
        // The scan trims the barcode and reports the price it shows as "9.5", not "9.50" as
        // entryText formats it.
        QVERIFY(slip.scan(" 111 ", "批发价", "8001", &message, &shown));
        QCOMPARE(shown, QString("9.5"));
        // Scanning the same goods again adds a second line rather than raising the first line's
        // quantity.
        QVERIFY(slip.scan("111", "批发价", "", &message));
        const QVector<SlipLine> lines = slip.lines();
        QCOMPARE(lines.size(), 2);
        // The scan takes the first warehouse holding the goods; 可乐 is stocked only at 仓库A.
        QCOMPARE(lines[0].store, QString("仓库A"));
        // bqj keeps R 10 while price holds the 9.5 charged, and bz carries the cascade's remark.
        QCOMPARE(lines[0].bqj, 10.0);
        QCOMPARE(lines[0].bz, QString("会员95折扣"));
        QCOMPARE(lines[1].price, 9.0);
        QCOMPARE(lines[1].total, 1.0);
        QCOMPARE(lines[1].amount, 9.0);
        // A line priced at the strategy's own price gets dpzk 100.
        QCOMPARE(lines[1].dpzk, 100);
        QCOMPARE(lines[1].spec, QString("500ml"));

        // Goods flagged by spjx are refused by name, and the refusal adds no line.
        QVERIFY(!slip.scan("333", "批发价", "", &message));
        QCOMPARE(message, QString("商品:禁售品已禁销"));
        // A t_store row with 0 on hand counts as no stock.
        QVERIFY(!slip.scan("444", "批发价", "", &message));
        QVERIFY(message.startsWith("该条码商品库存不存在"));
        // An unknown barcode is refused too. A line count still at 2 shows that none of the three
        // refusals added a line.
        QVERIFY(!slip.scan("999", "批发价", "", &message));
        QCOMPARE(slip.lines().size(), 2);

        // 9.50 + 9.00 = 18.50 over 2 units, each shown with two places. An empty slip shows "0",
        // not "0.00".
        const SlipTotals t = slip.totals();
        QCOMPARE(t.amountText(), QString("18.50"));
        QCOMPARE(t.quantityText(), QString("2.00"));
        slip.clear();
        QCOMPARE(slip.totals().amountText(), QString("0"));
        QCOMPARE(slip.totals().quantityText(), QString("0"));
    }

    // The entry row: empty quantity and price, the goods' own remark, refusals.
    void entryRow()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Slip slip(tdb.db());
        QString message;
        // goodsid 0 means nothing was chosen and gets a different message from an id with no goods
        // row, such as 77.
        QVERIFY(!slip.addEntry({0, "仓库A", "1", "1"}, &message));
        QCOMPARE(message, QString("请重新选择商品信息！"));
        QVERIFY(!slip.addEntry({77, "仓库A", "1", "1"}, &message));
        QCOMPARE(message, QString("请检查商品信息后重新录入！"));
        QVERIFY(!slip.addEntry({3, "仓库A", "1", "1"}, &message));
        QCOMPARE(message, QString("商品:禁售品已禁销"));
        // Quantity "0" is taken as 1 and an empty price as 0. The line keeps the warehouse typed,
        // though 仓库B holds no 可乐, and takes the goods' own remark 冷藏.
        QVERIFY(slip.addEntry({1, "仓库B", "0", ""}, &message));
        // 2.5 × 3.333333 = 8.3333325. The price keeps six places and the amount is held to whole
        // cents, 8.33.
        QVERIFY(slip.addEntry({1, "仓库A", "2.5", "3.3333333"}, &message));
        const QVector<SlipLine> lines = slip.lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].total, 1.0);
        QCOMPARE(lines[0].price, 0.0);
        QCOMPARE(lines[0].bz, QString("冷藏"));
        QCOMPARE(lines[0].store, QString("仓库B"));
        QCOMPARE(lines[1].price, 3.333333);
        QCOMPARE(lines[1].amount, 8.33);  // money in whole cents, the price keeps its places
        QCOMPARE(lines[1].bqj, 10.0);
    }

    // 设为赠品 on a line of the slip: only a giftable goods, only this
    // counter's line; a refusal leaves the line as it was.
    void giftLine_data()
    {
        // Each row enters 2 units at 9 (amount 18) as workstation lineOf, runs setup, then asks
        // workstation A to make the line a gift.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("goodsid");
        QTest::addColumn<QString>("lineOf");   // the workstation that entered the line
        QTest::addColumn<bool>("gift");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");     // price|amount|dpzk|bz afterwards
        // A gift line becomes price 0, amount 0, dpzk 0 and remark 赠品.
        QTest::newRow("giftable goods") << "update t_goods_info set zp=1 where goodsid=2" << 2 << "A" << true << ""
                                        << "0|0|0|赠品";
        // With zp not set the request is refused, naming the goods, and the line keeps its remark
        // 冷藏.
        QTest::newRow("goods not giftable") << "" << 1 << "A" << false << "可乐不能设置为赠品" << "9|18|100|冷藏";
        // With the goods row removed after entry the request is still refused and the goods is
        // still named.
        QTest::newRow("goods deleted since the line was added") << "delete from t_goods_info where goodsid=2" << 2 << "A"
                                                                << false << "面包不能设置为赠品" << "9|18|100|";
        // Workstation B's line is out of A's reach: it is refused without a message, even though
        // the goods may be given.
        QTest::newRow("another counter's line") << "update t_goods_info set zp=1 where goodsid=2" << 2 << "B" << false
                                                << "" << "9|18|100|";
    }
    void giftLine()
    {
        QFETCH(QString, setup);
        QFETCH(int, goodsid);
        QFETCH(QString, lineOf);
        QFETCH(bool, gift);
        QFETCH(QString, message);
        QFETCH(QString, line);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Slip slip(tdb.db());
        QString m;
        // The line is entered as lineOf's, and its id is read back as the newest t_sale row.
        Workstation::setIdForTests(lineOf);
        QVERIFY2(slip.addEntry({goodsid, "仓库A", "2", "9"}, &m), qPrintable(m));
        const qint64 id = value("select max(ID) from t_sale").toLongLong();
        if (!setup.isEmpty())
            Sql::exec(setup);
        Workstation::setIdForTests("A");
        // Filling m first shows that makeGift sets the message on every outcome, clearing it when
        // it has nothing to say.
        m = "left over";
        QCOMPARE(slip.makeGift(id, &m), gift);
        QCOMPARE(m, message);
        // rowsText joins a row's columns with '|' and rows with ';', writing NULL as "null".
        QCOMPARE(rowsText("select price, amount, dpzk, bz from t_sale"), line);
        // A line that is gone: nothing to change, nothing to say.
        QVERIFY(!slip.makeGift(id + 1, &m));
        QCOMPARE(m, QString());
    }

    // The strategy the counter prices by must be chosen and must exist.
    void strategyCheck_data()
    {
        // refusal is what strategyRefusal returns; the row names mark an empty one as accepted.
        QTest::addColumn<QString>("strategy");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("none chosen") << "" << "请选择准确的销售[价格策略]";
        // Blanks alone count as no choice; the blanks round " 批发价 " are trimmed and the name
        // passes.
        QTest::newRow("blanks only") << "  " << "请选择准确的销售[价格策略]";
        QTest::newRow("a shipped strategy") << "零售价" << "";
        QTest::newRow("blanks around a strategy") << " 批发价 " << "";
        // 旧价 has a row without a jgclid and still passes, so the name alone is what must exist.
        // 零售价 passes without this test inserting it.
        QTest::newRow("a strategy without a key") << "旧价" << "";
        QTest::newRow("no such strategy") << "员工价" << "不存在[员工价],请选择准确的销售[价格策略]";
        // 促销价 is inserted and then deleted, so it is refused just like a name that was never
        // added.
        QTest::newRow("a deleted strategy") << "促销价" << "不存在[促销价],请选择准确的销售[价格策略]";
    }
    void strategyCheck()
    {
        QFETCH(QString, strategy);
        QFETCH(QString, refusal);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("insert into t_price_cl (jgclid, jgcl) values (7, '批发价'), (8, '促销价')");
        Sql::exec("insert into t_price_cl (jgcl) values ('旧价')");  // as an older file may hold it
        Sql::exec("delete from t_price_cl where jgcl='促销价'");
        QCOMPARE(PriceCascade::strategyRefusal(tdb.db(), strategy), refusal);
    }

    // A slip may trade up when some stocked goods marked for trade-up has a
    // threshold below the slip's amount.
    void tradeUp_data()
    {
        // The slip amount is passed in directly and compared with the hgamount of goods that have
        // hg set.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("offered");
        // Marks 面包 for trade-up at a threshold of 20.
        const QString bread = "update t_goods_info set hg=1, hgamount=20, hgprice=1 where goodsid=2";
        QTest::newRow("nothing marked") << "" << 100.0 << false;
        // The threshold must be strictly below the slip: 20.01 gets the offer, 20 does not.
        QTest::newRow("threshold below the slip") << bread << 20.01 << true;
        QTest::newRow("threshold equal to the slip") << bread << 20.0 << false;
        QTest::newRow("threshold above the slip") << bread << 19.99 << false;
        QTest::newRow("threshold set, not marked") << "update t_goods_info set hg=0, hgamount=1 where goodsid=2" << 50.0
                                                   << false;
        // Goods 9 has no t_store row at all, so it is never offered.
        QTest::newRow("marked, never stocked")
            << "insert into t_goods_info (goodsid, goods, hg, hgamount) values (9, '赠杯', 1, 1)" << 50.0 << false;
        // Goods 4 has a t_store row with 0 on hand; that row alone is enough to offer it at a
        // threshold of 1.
        QTest::newRow("marked, stock used up") << "update t_goods_info set hg=1, hgamount=1 where goodsid=4" << 50.0
                                               << true;
    }
    void tradeUp()
    {
        QFETCH(QString, setup);
        QFETCH(double, amount);
        QFETCH(bool, offered);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        if (!setup.isEmpty())
            Sql::exec(setup);
        // An empty Slip is enough, since the amount comes in as the argument.
        QCOMPARE(Slip(tdb.db()).reachesTradeUp(amount), offered);
    }

    void holdAndRecall()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Slip slip(tdb.db());
        // Holding an empty slip fails and writes no held row.
        QVERIFY(!slip.hold("8001", "批发价", "李四"));
        QCOMPARE(value("select count(*) from t_sale_gdqd").toInt(), 0);

        QString m;
        // The half second on the moment shows that fssj is listed only to the second.
        const QDateTime moment(QDate(2024, 5, 6), QTime(7, 8, 9, 500));
        slip.addEntry({1, "仓库A", "2", "9"}, &m);
        // The card is held with its blanks, yet recalling it below still finds the member.
        QVERIFY(slip.hold(" 8001 ", "批发价", "李四", moment));
        // Two more holds in the same second, alike in card, strategy and
        // salesman: three slips, each with its own number.
        slip.addEntry({2, "仓库A", "1", "5"}, &m);
        QVERIFY(slip.hold("", "零售价", "", moment));
        slip.addEntry({1, "仓库A", "4", "9"}, &m);
        slip.addEntry({2, "仓库A", "6", "5"}, &m);
        QVERIFY(slip.hold("", "零售价", "", moment));
        // Each successful hold empties the working slip.
        QVERIFY(slip.isEmpty());
        QVector<HeldSlip> held = slip.heldSlips();
        QCOMPARE(held.size(), 3);
        QCOMPARE(held[0].fssj, QString("2024-05-06 07:08:09"));
        QCOMPARE(held[1].fssj, held[2].fssj);
        QVERIFY(held[1].gdid != held[2].gdid);
        QCOMPARE(slip.heldLines(held[2]).size(), 2);
        // 1 + 1 + 2 lines are held, each marked 零售出库.
        QCOMPARE(value("select count(*) from t_sale_gdqd where ywlx='零售出库'").toInt(), 4);

        // A slip with a line of its own takes the held lines after it: exactly
        // the recalled slip's, the others stay held.
        slip.addEntry({2, "仓库B", "3", "5"}, &m);
        // The member boxes are filled from card 8001: jf 100 and the member row's djzk 80, not its
        // level's 95.
        const MemberBoxes boxes = slip.recall(held[0]);
        QVERIFY(boxes.found);
        QCOMPARE(boxes.member, QString("张三"));
        QCOMPARE(boxes.jf, QString("100"));
        QCOMPARE(boxes.djzk, QString("80"));
        QVector<SlipLine> lines = slip.lines();
        QCOMPARE(lines.size(), 2);
        // The slip's own 仓库B line stays first, and the recalled 2 × 9 = 18 follows it.
        QCOMPARE(lines[0].store, QString("仓库B"));
        QCOMPARE(lines[1].amount, 18.0);
        QCOMPARE(slip.heldSlips().size(), 2);
        // Recalling held[2] appends its two lines, leaving only held[1], a single 面包 unit.
        slip.recall(held[2]);
        lines = slip.lines();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[2].total, 4.0);
        QCOMPARE(lines[3].total, 6.0);
        held = slip.heldSlips();
        QCOMPARE(held.size(), 1);
        QCOMPARE(slip.heldLines(held[0]).size(), 1);
        QCOMPARE(slip.heldLines(held[0]).first().total, 1.0);
        slip.recall(held[0]);
        QCOMPARE(slip.heldSlips().size(), 0);

        // Lines held before slips were numbered are one slip per moment.
        Sql::exec("insert into t_sale_gdqd (fsrq, goodsid, goods, price, total, amount, workstation) values "
                  "('2024-05-01 10:00:00', 1, '旧', 3, 1, 3, :w), ('2024-05-01 10:00:00', 2, '旧', 3, 2, 6, :w)",
                  {{"w", Workstation::id()}});
        // Rows without a gdid that share one fsrq are listed as one held slip of two lines.
        held = slip.heldSlips();
        QCOMPARE(held.size(), 1);
        QCOMPARE(slip.heldLines(held[0]).size(), 2);
        // Clearing first makes the two recalled lines the only ones on the slip.
        slip.clear();
        slip.recall(held[0]);
        QCOMPARE(slip.lines().size(), 2);

        // A slip held without a member clears the member.
        QVERIFY(slip.hold("", "零售价", "", moment.addSecs(5)));
        const MemberBoxes none = slip.recall(slip.heldSlips().first());
        QVERIFY(!none.found);
        QCOMPARE(none.jf, QString("0"));
    }

    // A failed hold leaves both tables as they were.
    void holdIsOneTransaction()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Slip slip(tdb.db());
        QString m;
        slip.addEntry({1, "仓库A", "1", "9"}, &m);
        slip.addEntry({2, "仓库A", "1", "5"}, &m);
        // The trigger aborts only the second line's insert, after the first row has gone in.
        Sql::exec("create trigger fail_second before insert on t_sale_gdqd when new.goodsid=2 "
                  "begin select raise(abort, 'disk full'); end");
        // hold throws SqlError instead of returning false. The first row is rolled back, and both
        // working lines remain.
        QVERIFY_EXCEPTION_THROWN(slip.hold("", "零售价", ""), SqlError);
        QCOMPARE(slip.lines().size(), 2);
        QCOMPARE(value("select count(*) from t_sale_gdqd").toInt(), 0);
    }

    // Two counters on one database, holding in the same second: each lists,
    // counts and recalls only its own held slip; the other's stays.
    void heldSlipsBelongToTheirWorkstation()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Slip slip(tdb.db());
        QString m;
        const QDateTime moment(QDate(2024, 5, 6), QTime(7, 8, 9));
        Workstation::setIdForTests("A");
        slip.addEntry({1, "仓库A", "2", "9"}, &m);
        QVERIFY(slip.hold("", "零售价", "", moment));
        Workstation::setIdForTests("B");
        slip.addEntry({2, "仓库A", "1", "5"}, &m);
        slip.addEntry({1, "仓库A", "1", "9"}, &m);
        // Both workstations hold in the same second, so only the workstation tells the two slips
        // apart.
        QVERIFY(slip.hold("", "零售价", "", moment));

        // As B: two held lines making one held slip, both B's.
        QCOMPARE(slip.heldLineCount(), 2);
        QCOMPARE(slip.heldSlips().size(), 1);
        slip.recall(slip.heldSlips().first());
        QCOMPARE(slip.lines().size(), 2);
        QCOMPARE(slip.heldSlips().size(), 0);

        Workstation::setIdForTests("A");
        // Back as A: only A's one line is held, and A's working slip is empty although B's
        // recalled lines are now in t_sale.
        QCOMPARE(slip.heldLineCount(), 1);
        const QVector<HeldSlip> held = slip.heldSlips();
        QCOMPARE(held.size(), 1);
        QVERIFY(slip.isEmpty());
        slip.recall(held.first());
        QCOMPARE(slip.lines().size(), 1);
        QCOMPARE(slip.lines().first().total, 2.0);
        // Recalled already (by another copy on this workstation): refused, nothing added.
        QVERIFY_EXCEPTION_THROWN(slip.recall(held.first()), SqlError);
        QCOMPARE(slip.lines().size(), 1);
        // The held table is empty: each successful recall removed what it took.
        QCOMPARE(value("select count(*) from t_sale_gdqd").toInt(), 0);
    }

    void threshold_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("accepted");
        // Refused cases: X of 0 or below, a negative Y, and a Y not below X. Each must leave a
        // message and every amount unchanged.
        QTest::newRow("X 0") << 0.0 << 0.0 << false;
        QTest::newRow("X negative") << -10.0 << 1.0 << false;
        QTest::newRow("Y negative") << 100.0 << -1.0 << false;
        QTest::newRow("Y equal to X") << 100.0 << 100.0 << false;
        // The accepted case takes 10 off every whole 100 a line holds.
        QTest::newRow("100 take off 10") << 100.0 << 10.0 << true;
    }
    void threshold()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, accepted);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Slip slip(tdb.db());
        QString m;
        slip.addEntry({1, "仓库A", "2", "125"}, &m);    // 250: twice 100
        slip.addEntry({2, "仓库A", "1", "99.99"}, &m);  // below X
        slip.addEntry({2, "仓库A", "1", "100"}, &m);    // exactly X, no 批发价 row
        slip.addEntry({1, "仓库A", "1", "300"}, &m);
        Sql::exec("update t_sale set total=0 where ID=(select max(ID) from t_sale)");  // quantity 0
        const QVector<SlipLine> before = slip.lines();
        // X and Y go in both as numbers and as the typed texts that appear in the remark, such as
        // 惠:满100元折10元.
        const bool ok = slip.applyThreshold(x, y, QString::number(x), QString::number(y), "批发价", &m);
        QCOMPARE(ok, accepted);
        const QVector<SlipLine> after = slip.lines();
        if (!accepted) {
            QVERIFY(!m.isEmpty());
            for (int i = 0; i < after.size(); ++i)
                QCOMPARE(after[i].amount, before[i].amount);
            return;
        }
        // 250 holds 100 twice, so 2 × 10 comes off: 230, and the price follows as 230 / 2 = 115.
        QCOMPARE(after[0].amount, 230.0);
        QCOMPARE(after[0].price, 115.0);
        QCOMPARE(after[0].dpzk, 100);  // above the strategy price 9
        QCOMPARE(after[0].bz, QString("惠:满100元折10元"));
        // 99.99 is below X, so this line is not discounted.
        QCOMPARE(after[1].amount, 99.99);
        // Exactly 100 holds X once: 90, with dpzk 100 since this goods has no 批发价 row.
        QCOMPARE(after[2].amount, 90.0);
        QCOMPARE(after[2].dpzk, 100);
        QCOMPARE(after[3].amount, 300.0);  // quantity 0: left alone

        // Confirming again takes the discount from the reduced amounts.
        QVERIFY(slip.applyThreshold(100, 10, "100", "10", "批发价", &m));
        // 230 still holds 100 twice: 230 − 20 = 210.
        QCOMPARE(slip.lines()[0].amount, 210.0);
    }

    void thresholdDiscountPercent()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Slip slip(tdb.db());
        QString m;
        slip.addEntry({1, "仓库A", "1", "10"}, &m);
        // 10 holds X once, so 2 comes off: the price becomes 8.
        QVERIFY(slip.applyThreshold(10, 2, "10", "2", "批发价", &m));
        QCOMPARE(slip.lines()[0].price, 8.0);
        // dpzk is measured against the strategy price 9: 8 / 9 = 88.9 %, stored as 89. The 115
        // line in the previous test is dearer than 9 and stays at 100.
        QCOMPARE(slip.lines()[0].dpzk, 89);  // 8 / 9
    }

    void amountDue_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("due");
        // Due is total × percent, rounded half up to cents: 0.70 × 85 % = 0.595 → 0.60, 76.30 × 95
        // % = 72.485 → 72.49, 1.14 × 25 % = 0.285 → 0.29.
        QTest::newRow("0.70 at 85") << "0.70" << "85" << "0.60";
        QTest::newRow("76.30 at 95") << "76.30" << "95" << "72.49";
        QTest::newRow("12.00 at 100") << "12.00" << "100" << "12.00";
        QTest::newRow("25.00 at 50") << "25.00" << "50" << "12.50";
        QTest::newRow("1.14 at 25") << "1.14" << "25" << "0.29";
    }
    void amountDue()
    {
        QFETCH(QString, total);
        QFETCH(QString, percent);
        QFETCH(QString, due);
        // opening() fills total, due and cash from the slip's total text.
        Settlement s = Settlement::opening(total);
        // A round-off typed before the discount changes is reset to "0" by discountChanged(); cash
        // then follows the new due, with change 0.00.
        s.roundOff = "0.5";
        s.discount = percent;
        s.discountChanged();
        QCOMPARE(s.due, due);
        QCOMPARE(s.cash, due);
        QCOMPARE(s.roundOff, QString("0"));
        QCOMPARE(s.change, QString("0.00"));
    }

    // The worked example and the rules that follow it.
    void settlementRules()
    {
        // 76.30 at 95 gives 72.49; the 0.49 round-off leaves 72.00 in cash, and 100 paid then
        // gives 28.00 change.
        Settlement s = Settlement::opening("76.30");
        s.discount = "95";
        s.discountChanged();
        s.roundOff = "0.49";
        s.roundOffChanged();
        QCOMPARE(s.cash, QString("72.00"));
        s.cash = "100";
        s.cashChanged();
        QCOMPARE(s.change, QString("28.00"));

        // Wholly by card.
        s = Settlement::opening("20.00");
        // With cash set to 0 first, the card's 20 covers the whole due and nothing is left over.
        s.cash = "0";
        s.cashChanged();
        s.bankCard = "20";
        s.bankCardChanged();
        QCOMPARE(s.change, QString("0.00"));

        // Until 实收 is typed it is what is left to pay in cash; a discount
        // or a rounding-off keeps the card and stored-value amounts.
        s = Settlement::opening("100.00");
        // Card 20 and stored value 30 leave 100 − 50 = 50.00 in cash.
        s.storedValue = "30";
        s.storedValueChanged();
        s.bankCard = "20";
        s.bankCardChanged();
        QCOMPARE(QStringList({s.cash, s.change}), (QStringList{"50.00", "0.00"}));
        // At 90 the due is 90.00 and cash is recounted to 90 − 20 − 30 = 40.00. The card and
        // stored-value strings keep their typed form.
        s.discount = "90";
        s.discountChanged();
        QCOMPARE(QStringList({s.due, s.cash, s.bankCard, s.storedValue, s.change}),
                 (QStringList{"90.00", "40.00", "20", "30", "0.00"}));
        // 0.50 rounded off: cash 39.50.
        s.roundOff = "0.5";
        s.roundOffChanged();
        QCOMPARE(QStringList({s.cash, s.change}), (QStringList{"39.50", "0.00"}));
        // Card 90 + stored value 30 + round-off 0.5 exceed 90 by 30.50, so cash drops to 0.00 and
        // the excess shows as change.
        s.bankCard = "90";
        s.bankCardChanged();
        QCOMPARE(QStringList({s.cash, s.change}), (QStringList{"0.00", "30.50"}));
        // Typed, 实收 is the cashier's.
        s.cash = "50";
        s.cashChanged();
        s.bankCard = "0";
        s.bankCardChanged();
        // 50 + 0 + 30 + 0.5 = 80.50 against 90 gives change −9.50, with the cash left as typed.
        QCOMPARE(QStringList({s.cash, s.change}), (QStringList{"50", "-9.50"}));

        // Leaving the discount box blank, at 0 or above 100 resets it to 100 and the due to the
        // full 20.00.
        for (const char *bad : {"", "0", "150"}) {
            s = Settlement::opening("20.00");
            s.discount = bad;
            s.discountLeft();
            QCOMPARE(s.discount, QString("100"));
            QCOMPARE(s.due, QString("20.00"));
        }
    }

    // 找零 as last shown is not what the fields make (shown before a field
    // last changed): refused, with the fields recounted to show.
    void staleChangeIsCountedAgain()
    {
        // A database is needed because check() is given one.
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Settlement s = Settlement::opening("100.00");
        s.cash = "50";
        s.cashChanged();
        s.bankCard = "50";
        s.bankCardChanged();
        // 50 cash + 50 card make exactly 100.
        QCOMPARE(s.change, QString("0.00"));
        s.roundOff = "0.5";
        // The round-off recounts change to 0.50 but leaves the typed cash "50".
        s.roundOffChanged();
        QCOMPARE(s.cash, QString("50"));
        QCOMPARE(s.change, QString("0.50"));
        // Overwrites change with a value that no longer matches the fields, as a screen shown
        // before the last edit would hold.
        s.change = "0.00";
        QString m, f;
        Settlement shown;
        // check() refuses, names the right 0.50 and the cash box cxclcdt2 to focus, and fills
        // shown with the recounted fields.
        QVERIFY(!s.check(tdb.db(), QString(), &m, &f, &shown));
        QCOMPARE(m, QString("按实收、银联卡、充值卡和抹零，找零应为0.50，已重新计算，请核对后再结算！"));
        QCOMPARE(f, QString("cxclcdt2"));
        QCOMPARE(shown.change, QString("0.50"));
        QVERIFY(shown.check(tdb.db(), QString(), &m, &f));
        const Settlement::Amounts a = shown.amounts();
        // The recounted fields balance: kept cash 49.50 (50 less 0.50 change) + card 50 +
        // round-off 0.50 = due 100.
        QCOMPARE(a.cashKept() + a.bankCard + a.roundOff, a.due);
    }

    void settlementChecks_data()
    {
        // Each row checks a 20.00 due. card is the member card; message and focus are the expected
        // refusal and box, both empty when the fields are accepted.
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("bankCard");
        QTest::addColumn<QString>("storedValue");
        QTest::addColumn<QString>("roundOff");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("exact cash") << "20" << "0" << "0" << "0" << "" << "" << "";
        QTest::newRow("one cent short") << "19.99" << "0" << "0" << "0" << ""
                                        << "应收金额:20.00,实收金额不足，请重新输入！" << "cxclcdt2";
        // With 1 rounded off, the message names 19.00: the due less the round-off.
        QTest::newRow("short names due less round-off") << "18" << "0" << "0" << "1" << ""
                                                        << "应收金额:19.00,实收金额不足，请重新输入！" << "cxclcdt2";
        QTest::newRow("negative card") << "25" << "-5" << "0" << "0" << "" << "银联卡金额不能为负数，请重新输入！"
                                       << "cxclcdt3";
        // Card and stored value together may not exceed the due (15 + 10 > 20), since change can
        // come only from cash.
        QTest::newRow("cards above due") << "0" << "15" << "10" << "0" << "8001"
                                         << "充值卡与银联卡金额合计超出应收金额:20.00，找零只能来自现金，请重新输入！"
                                         << "cxclcdt3";
        // Stored value needs a member card, and the card must belong to a known member.
        QTest::newRow("stored value without card") << "10" << "0" << "10" << "0" << ""
                                                   << "您选择的的是会员充值卡付款,请回到销售窗口选择一个会员" << "cxclcdt7";
        QTest::newRow("stored value, unknown card") << "10" << "0" << "10" << "0" << "7777"
                                                    << "您选择的的是会员充值卡无效,请回到销售窗口重新选择消费会员"
                                                    << "cxclcdt7";
        // 8003 holds 20 and exactly 20 is taken: accepted.
        QTest::newRow("stored value equal to balance") << "0" << "0" << "20" << "0" << "8003" << "" << "";
        // 20.01 is refused for exceeding the due, before it is compared with the balance.
        QTest::newRow("one cent above balance") << "0" << "0" << "20.01" << "0" << "8003"
                                                << "充值卡与银联卡金额合计超出应收金额:20.00，找零只能来自现金，请重新输入！"
                                                << "cxclcdt7";
        // 8004 holds 10, so 15 of stored value is over the balance even though cash makes up the
        // due.
        QTest::newRow("balance exceeded") << "5" << "0" << "15" << "0" << "8004"
                                          << "您输入的会员充值卡金额超出卡本身余额，请重新输入" << "cxclcdt7";
        // What cannot be counted is never taken as 0.
        QTest::newRow("card 1e308") << "20" << "1e308" << "0" << "0" << "" << "银联卡必须小于100000000" << "cxclcdt3";
        // NaN is refused as not a number. 1e308 and a 20-digit cash are refused as not below
        // 100000000, each naming its own box.
        QTest::newRow("stored value NaN") << "20" << "0" << "NaN" << "0" << "8003" << "充值卡必须是数字" << "cxclcdt7";
        QTest::newRow("cash of a 20-digit scan") << "69012345678901234567" << "0" << "0" << "0" << ""
                                                 << "实收必须小于100000000" << "cxclcdt2";
        // A round-off may have two decimals at most.
        QTest::newRow("round-off with three places") << "20" << "0" << "0" << "0.005" << ""
                                                     << "手动抹零金额最多2位小数" << "cxclcdt4";
        // Full-width digits are read as 20, covering the due exactly.
        QTest::newRow("full-width card digits") << "0" << QString::fromUtf8("２０") << "0" << "0" << "" << "" << "";
        QTest::newRow("negative round-off") << "25" << "0" << "0" << "-5" << "" << "手动抹零金额不能为负数，请重新输入！"
                                            << "cxclcdt4";
        QTest::newRow("round-off above due") << "0" << "0" << "0" << "1308" << ""
                                             << "手动抹零金额不能大于应收金额:20.00，请重新输入！" << "cxclcdt4";
        // Rounding off the whole due is allowed.
        QTest::newRow("round-off of all that is due") << "0" << "0" << "0" << "20" << "" << "" << "";
    }
    void settlementChecks()
    {
        QFETCH(QString, cash);
        QFETCH(QString, bankCard);
        QFETCH(QString, storedValue);
        QFETCH(QString, roundOff);
        QFETCH(QString, card);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("insert into t_member (memberid, card, member, dzqb) values (3, '8003', '王五', 20), "
                  "(4, '8004', '赵六', 10)");
        // The fields are set directly and only cashChanged() is called, so the other strings reach
        // check() exactly as typed.
        Settlement s = Settlement::opening("20.00");
        s.roundOff = roundOff;
        s.storedValue = storedValue;
        s.bankCard = bankCard;
        s.cash = cash;
        s.cashChanged();
        QString m, f;
        // check() returns true exactly when it leaves no message.
        QCOMPARE(s.check(tdb.db(), card, &m, &f), message.isEmpty());
        QCOMPARE(m, message);
        QCOMPARE(f, focus);
    }

    // A member sale of two lines at 90 %, read back from every table it writes.
    void salePosting()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // Per-goods points are on with multiplier 3, and whole-order points are off.
        Sql::exec("update t_jbsz set DANPIN=1, DANPINBEISHU=3, ZHENGDAN=0");
        // A special for 面包 at 4 with 1 sold. The line below is entered at 5, so it does not count
        // under this record.
        Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, xtotal, zztime, yx) values "
                  "(2, 4, 10, 1, '2999-01-01 00:00:00', 1)");
        Slip slip(tdb.db());
        QString m;
        slip.addEntry({1, "仓库A", "2", "10"}, &m);  // 20
        slip.addEntry({2, "仓库C", "1", "5"}, &m);   // 5, from a warehouse without a stock row

        RetailSaleInput in;
        in.pay = Settlement::opening("25.00");
        in.pay.discount = "90";
        in.pay.discountChanged();   // due 22.5
        in.pay.storedValue = "2.5";
        in.pay.storedValueChanged();
        in.pay.cash = "30";
        in.pay.cashChanged();       // change 10.00
        in.card = "8001";
        in.salesman = "李四";
        in.summary = " 老顾客 ";
        in.operatorId = 1;
        // openDrawer in the input asks for the drawer; here the hook is called to open it.
        in.openDrawer = true;
        int announced = 0;
        QString received, change;
        bool drawer = false;
        RetailSaleHooks hooks;
        // afterCommit must run exactly once, receiving the received and change texts.
        hooks.afterCommit = [&](const QString &r, const QString &c) {
            ++announced;
            received = r;
            change = c;
        };
        hooks.openDrawer = [&] { drawer = true; };
        // post() reads this workstation's slip lines and removes them, so the earlier Slip object
        // then reports itself empty.
        const RetailSaleResult r = RetailSale::post(tdb.db(), in, hooks);
        QVERIFY2(r.posted, qPrintable(r.message));
        QCOMPARE(announced, 1);
        QCOMPARE(received, QString("30"));
        QCOMPARE(change, QString("10.00"));
        QVERIFY(drawer);
        QVERIFY(slip.isEmpty());

        // Stock: 仓库A at cost 6; a new row for 仓库C at the goods' overall average 2.
        QCOMPARE(value("select total from t_store where store='仓库A' and goodsid=1").toDouble(), 8.0);
        // 2 units at cost 6 leave 10 − 2 = 8 units worth 60 − 12 = 48.
        QCOMPARE(value("select amount from t_store where store='仓库A' and goodsid=1").toDouble(), 48.0);
        // 仓库C had no row, so one is created at −1 unit, costed at 16 / 8 = 2 taken from t_stock.
        QCOMPARE(value("select total from t_store where store='仓库C' and goodsid=2").toDouble(), -1.0);
        QCOMPARE(value("select price from t_store where store='仓库C' and goodsid=2").toDouble(), 2.0);
        QCOMPARE(value("select amount from t_store where store='仓库C' and goodsid=2").toDouble(), -2.0);
        // t_stock drops by each line's quantity: 10 → 8 and 8 → 7.
        QCOMPARE(value("select total from t_stock where goodsid=1").toDouble(), 8.0);
        QCOMPARE(value("select total from t_stock where goodsid=2").toDouble(), 7.0);
        // Statistics: retail columns only, margin rate over the row.
        QCOMPARE(value("select totalls from t_jxc where goodsid=1").toDouble(), 3.0);
        // Retail quantity 1 + 2 = 3, amount 10 + 18 = 28 (the line's share after 90 %), margin 4 +
        // (18 − 12) = 10, and lsmll recomputed over the whole row as 10 / 28 × 100.
        QCOMPARE(value("select amountls from t_jxc where goodsid=1").toDouble(), 28.0);
        QCOMPARE(value("select lsml from t_jxc where goodsid=1").toDouble(), 10.0);
        QCOMPARE(value("select lsmll from t_jxc where goodsid=1").toDouble(), RoundTo6(10.0 / 28 * 100));
        // amountxs keeps its 20: only the retail columns move.
        QCOMPARE(value("select amountxs from t_jxc where goodsid=1").toDouble(), 20.0);
        // 面包's row is new: 4.50 charged less cost 2 gives 2.5, at a rate of 2.5 / 4.5 × 100.
        QCOMPARE(value("select lsml from t_jxc where goodsid=2").toDouble(), 2.5);
        QCOMPARE(value("select lsmll from t_jxc where goodsid=2").toDouble(), RoundTo6(2.5 / 4.5 * 100));
        // Lines and header share one number.
        const int n = r.bseqid;
        // Both detail rows carry the header's bseqid and ywlx 零售出库.
        QCOMPARE(value("select count(*) from t_bill_detail where bseqid=:n and ywlx='零售出库'", {{"n", n}}).toInt(), 2);
        QSqlQuery d = Sql::exec("select price, amount, cb, ml, memberid, cxyid, jjtc, jf, jfbs, bz from t_bill_detail "
                                "where bseqid=:n order by ID", {{"n", n}});
        QVERIFY(d.next());
        // Price 10 at 90 % gives 9 and amount 18; cb 2 × 6 = 12, ml 6, memberid 1 from card 8001,
        // cxyid 2 from the salesman's user row, and jjtc 0.5 × 2 = 1.
        QCOMPARE(d.value(0).toDouble(), 9.0);
        QCOMPARE(d.value(1).toDouble(), 18.0);
        QCOMPARE(d.value(2).toDouble(), 12.0);
        QCOMPARE(d.value(3).toDouble(), 6.0);
        QCOMPARE(d.value(4).toInt(), 1);
        QCOMPARE(d.value(5).toInt(), 2);
        QCOMPARE(d.value(6).toDouble(), 1.0);
        QCOMPARE(d.value(7).toDouble(), 12.0);  // 3 × 2 × 2
        QCOMPARE(d.value(8).toInt(), 1);
        QVERIFY(d.next());
        // 面包 earns no points: jf NULL and jfbs 0.
        QCOMPARE(d.value(2).toDouble(), 2.0);
        QCOMPARE(d.value(3).toDouble(), 2.5);
        QVERIFY(d.value(7).isNull());
        QCOMPARE(d.value(8).toInt(), 0);
        QSqlQuery h = Sql::exec("select amount, zdzk, zkje, card, mlje, xjje, ylje, czje, ssje, zlje, jbrid, jfamount, "
                                "kdsl, bz, companyid from t_bill_header where bseqid=:n", {{"n", n}});
        QVERIFY(h.next());
        // Header: due 22.5 after 2.5 off at 90; xjje is 30 paid less 10 change; czje 2.5; jfamount
        // totals the lines' 12 points; bz is the summary with its blanks trimmed.
        QCOMPARE(h.value(0).toDouble(), 22.5);
        QCOMPARE(h.value(1).toDouble(), 90.0);
        QCOMPARE(h.value(2).toDouble(), 2.5);
        QCOMPARE(h.value(3).toString(), QString("8001"));
        QCOMPARE(h.value(5).toDouble(), 20.0);
        QCOMPARE(h.value(7).toDouble(), 2.5);
        QCOMPARE(h.value(9).toDouble(), 10.0);
        QCOMPARE(h.value(10).toInt(), 2);
        QCOMPARE(h.value(11).toDouble(), 12.0);
        QCOMPARE(h.value(13).toString(), QString("老顾客"));
        // companyid points at a 散客 row that the posting itself creates; saleRefusals shows no such
        // row exists before.
        QCOMPARE(value("select companyinfo from t_company_info where companyid=:c", {{"c", h.value(14)}}).toString(),
                 QString("散客"));
        // Batches, member and its log. 面包 went at 5, not at its special 4:
        // its record's sold count stays.
        QCOMPARE(value("select packthno from t_packthno where goodsid=1").toInt(), 1);
        // One batch row for 可乐 at the average cost 6.
        QCOMPARE(value("select pjcb from t_packthno where goodsid=1").toDouble(), 6.0);
        // Still 1: 面包 was charged 5, not the special's 4.
        QCOMPARE(value("select xtotal from t_goods_cx_detail where goodsid=2").toDouble(), 1.0);
        // xfcs 3 → 4, jf 100 + 12 = 112, dzqb 50 − 2.5 = 47.5. The other card is left alone.
        QCOMPARE(value("select xfcs from t_member where card='8001'").toInt(), 4);
        QCOMPARE(value("select jf from t_member where card='8001'").toDouble(), 112.0);
        QCOMPARE(value("select dzqb from t_member where card='8001'").toDouble(), 47.5);
        QCOMPARE(value("select count(*) from t_member where card='8002' and xfcs=0").toInt(), 1);
        QSqlQuery g = Sql::exec("select cznr, amount, xfjf, bseqid, bz from t_member_gz where card='8001'");
        QVERIFY(g.next());
        QCOMPARE(g.value(0).toString(), QString("零售出库"));
        // The log row records the due 22.5, the points 12 and the bill number.
        QCOMPARE(g.value(1).toDouble(), 22.5);
        QCOMPARE(g.value(2).toDouble(), 12.0);
        QCOMPARE(g.value(3).toInt(), n);
    }

    // Two specials of 面包 in force (one running since yesterday, one approved
    // later that started an hour ago): the scan charges the later start and
    // the sale counts the quantity under that record.
    void saleCountsUnderTheSpecialCharged()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        const QDateTime now = QDateTime::currentDateTime();
        // The earlier record is limited to 10 and began yesterday. The later one, with total 0,
        // began an hour ago.
        Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, yx, bz) values "
                  "(2, 4, 10, :y, '2999-01-01 00:00:00', 1, '昨天起'), (2, 3, 0, :h, '2999-01-01 00:00:00', 1, '一小时前起')",
                  {{"y", DateText::stored(now.addDays(-1))}, {"h", DateText::stored(now.addSecs(-3600))}});
        Slip slip(tdb.db());
        QString m;
        QVERIFY2(slip.scan("222", "批发价", "", &m), qPrintable(m));
        QVERIFY2(slip.scan("222", "批发价", "", &m), qPrintable(m));
        // Both scans charge the later record's 3: 6.0 in all.
        QCOMPARE(slip.totals().amount, 6.0);
        RetailSaleInput in;
        in.pay = Settlement::opening("6.00");
        const RetailSaleResult r = RetailSale::post(tdb.db(), in);
        QVERIFY2(r.posted, qPrintable(r.message));
        // The later record counts 2, and the earlier one's xtotal stays NULL.
        QCOMPARE(rowsText("select bz, xtotal from t_goods_cx_detail order by ID"), QString("昨天起|null;一小时前起|2"));
    }

    // 可乐 (R 10): A 5.00 for 30 days from yesterday; B 4.00 from today for
    // 10 days, limited to 3. Three sold under B today: A is charged again at
    // once and every day up to its end, the later sales count under A, and
    // B's count stays at its limit.
    void soldOutLaterSpecialGivesTheRunningOneBack()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // day(1) is yesterday at midnight and day(2) today. A runs from day 1 to day 31 and B from
        // day 2 to day 12, limited to 3; both get day 1 as czrq.
        const QDateTime day1(QDate::currentDate().addDays(-1), QTime(0, 0));
        auto day = [&](int n) { return day1.addDays(n - 1); };
        Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, czrq, yx, bz) values "
                  "(1, 5, 0, :a1, :a2, :a1, 1, 'A'), (1, 4, 3, :b1, :b2, :a1, 1, 'B')",
                  {{"a1", DateText::stored(day(1))}, {"a2", DateText::stored(day(31))},
                   {"b1", DateText::stored(day(2))}, {"b2", DateText::stored(day(12))}});
        // charged() prices 可乐 under 零售价 at a given moment and returns the price and label, such as
        // "5 不限量特价".
        auto charged = [&](const QDateTime &at) {
            const PriceCascade::Result r = PriceCascade::price(tdb.db(), 1, "饮料", "零售价", "", at);
            return QString("%1 %2").arg(r.price).arg(r.label);
        };
        // sell() scans the given number of units under 零售价 and posts one sale at the given due.
        auto sell = [&](int scans, const QString &due) {
            Slip slip(tdb.db());
            QString m;
            for (int i = 0; i < scans; ++i)
                QVERIFY2(slip.scan("111", "零售价", "", &m), qPrintable(m));
            RetailSaleInput in;
            in.pay = Settlement::opening(due);
            const RetailSaleResult r = RetailSale::post(tdb.db(), in);
            QVERIFY2(r.posted, qPrintable(r.message));
        };
        const QString counts = "select bz, xtotal from t_goods_cx_detail order by ID";

        QCOMPARE(charged(day(1).addSecs(3600)), QString("5 不限量特价"));
        QCOMPARE(charged(QDateTime::currentDateTime()), QString("4 限量特价"));
        // Three units at 4 = 12.00, all counted under B, which reaches its limit.
        sell(3, "12.00");
        QCOMPARE(value("select sum(amount) from t_bill_detail").toDouble(), 12.0);
        QCOMPARE(rowsText(counts), QString("A|null;B|3"));
        // With B spent, A is charged again at once.
        QCOMPARE(charged(QDateTime::currentDateTime()), QString("5 不限量特价"));
        for (int n = 3; n <= 11; ++n)
            QCOMPARE(charged(day(n).addSecs(12 * 3600)), QString("5 不限量特价"));
        // A still prices at the instant B ends and until its own end. At day 31 exactly A has
        // ended and R 10 returns, so an end moment is not included.
        QCOMPARE(charged(day(12)), QString("5 不限量特价"));
        QCOMPARE(charged(day(30).addSecs(12 * 3600)), QString("5 不限量特价"));
        QCOMPARE(charged(day(31)), QString("10 零售价"));

        // Two units at 5 = 10.00, counted under A; B stays at 3.
        sell(2, "10.00");
        QCOMPARE(value("select sum(amount) from t_bill_detail").toDouble(), 22.0);
        QCOMPARE(rowsText(counts), QString("A|2;B|3"));
    }

    // 面包 (R 5): A 4.00 without a limit since yesterday, B 3.00 from an hour
    // ago limited to 3 with 2 sold. Two scans on one slip: the first takes
    // B's last unit, the second A's price, as B has nothing left beside the
    // slip's own line; each unit counts under the record it was charged.
    void scansBeyondTheLimitTakeTheNextPrice()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        const QDateTime now = QDateTime::currentDateTime();
        // A has no limit and xtotal NULL. B has 1 of its 3 left.
        Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, xtotal, qstime, zztime, yx, bz) values "
                  "(2, 4, 0, NULL, :y, '2999-01-01 00:00:00', 1, 'A'), "
                  "(2, 3, 3, 2, :h, '2999-01-01 00:00:00', 1, 'B')",
                  {{"y", DateText::stored(now.addDays(-1))}, {"h", DateText::stored(now.addSecs(-3600))}});
        Slip slip(tdb.db());
        QString m;
        QVERIFY2(slip.scan("222", "批发价", "", &m), qPrintable(m));
        QVERIFY2(slip.scan("222", "批发价", "", &m), qPrintable(m));
        // The subquery names the record that each line's cxid points at.
        QCOMPARE(rowsText("select price, bz, (select bz from t_goods_cx_detail x where x.ID=cxid) from t_sale order by ID"),
                 QString("3|限量特价|B;4|不限量特价|A"));
        RetailSaleInput in;
        in.pay = Settlement::opening("7.00");
        const RetailSaleResult r = RetailSale::post(tdb.db(), in);
        QVERIFY2(r.posted, qPrintable(r.message));
        // A counts its 1 unit and B reaches 3.
        QCOMPARE(rowsText("select bz, xtotal from t_goods_cx_detail order by ID"), QString("A|1;B|3"));
        QVERIFY2(slip.scan("222", "批发价", "", &m), qPrintable(m));
        // A new scan after the sale is charged A's 4.
        QCOMPARE(slip.totals().amount, 4.0);
    }

    // 可乐 (R 10) limited to 3 at 7.25: the entry row, a held slip, the line
    // editor's check and the sale keep the units at 7.25 within the limit,
    // counting the slip's own lines; a price typed over the special counts
    // under none. Another counter selling meanwhile is caught by the sale.
    void limitedSpecialHoldsOnTheSlip()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // Record 7: 7.25 limited to 3, none sold.
        Sql::exec("insert into t_goods_cx_detail (ID, goodsid, price, total, qstime, zztime, yx) values "
                  "(7, 1, 7.25, 3, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)");
        Slip slip(tdb.db());
        QString m;
        EntryRefusal refusal;
        // The entry row at the special: no more than the limit leaves.
        QVERIFY(!slip.addEntry({1, "仓库A", "5", "7.25"}, &m, &refusal));
        QCOMPARE(m, QString("限量特价仅剩3件"));
        QCOMPARE(refusal.box, QString("cxclcdt1"));
        QVERIFY(slip.isEmpty());
        QVERIFY2(slip.addEntry({1, "仓库A", "2", "7.25"}, &m), qPrintable(m));
        QVERIFY2(slip.addEntry({1, "仓库A", "5", "9"}, &m), qPrintable(m));  // typed: no special
        QVERIFY2(slip.scan("111", "批发价", "", &m), qPrintable(m));   // the last unit
        QVERIFY2(slip.scan("111", "批发价", "", &m), qPrintable(m));   // used up: R
        const QString lines = "select total, price, coalesce(cxid, 0) from t_sale order by ID";
        // 2 at 7.25 under record 7, 5 typed at 9 under none, the scanned third unit under 7, then
        // R 10 under none.
        QCOMPARE(rowsText(lines), QString("2|7.25|7;5|9|0;1|7.25|7;1|10|0"));

        // Held and recalled, each line keeps its record.
        QVERIFY(slip.hold("", "批发价", ""));
        QCOMPARE(rowsText("select total, price, coalesce(cxid, 0) from t_sale_gdqd order by ID"),
                 QString("2|7.25|7;5|9|0;1|7.25|7;1|10|0"));
        // value(0) returns a default HeldSlip on an empty list, where first() would assert.
        slip.recall(slip.heldSlips().value(0));
        QCOMPARE(rowsText(lines), QString("2|7.25|7;5|9|0;1|7.25|7;1|10|0"));

        // The line editor's check: the line itself is left out of what the
        // slip holds; a new price takes the line out from under the special.
        const QVector<SlipLine> l = slip.lines();
        // l[0] holds 2 units and another line holds 1, so at most 3 − 1 = 2 are left for l[0].
        QCOMPARE(SpecialLimit::lineRefusal(tdb.db(), l[0].id, 3, 7.25), QString("限量特价仅剩2件"));
        QCOMPARE(SpecialLimit::lineRefusal(tdb.db(), l[0].id, 2, 7.25), QString());
        // At price 7 the line leaves the special, so any quantity passes.
        QCOMPARE(SpecialLimit::lineRefusal(tdb.db(), l[0].id, 10, 7), QString());
        QCOMPARE(SpecialLimit::lineRefusal(tdb.db(), l[1].id, 100, 9), QString());
        QCOMPARE(SpecialLimit::lineRefusal(tdb.db(), l[3].id, 100, 10), QString());

        // Another counter sells one meanwhile: the slip's three are refused,
        // nothing written; one fewer posts, counting 3 under the record.
        Sql::exec("update t_goods_cx_detail set xtotal=1 where ID=7");
        RetailSaleInput in;
        // 14.50 + 45 + 7.25 + 10 = 76.75.
        in.pay = Settlement::opening("76.75");
        RetailSaleResult r = RetailSale::post(tdb.db(), in);
        // 3 units under the record against 2 left: refused, and not one table changes.
        QVERIFY(!r.posted);
        QCOMPARE(r.message, QString("商品:可乐的限量特价仅剩2件，零售单中按限量特价计3件，请在零售单中修改数量或删除后重新录入，再结算"));
        QCOMPARE(value("select count(*) from t_bill_header").toInt(), 0);
        QCOMPARE(value("select total from t_stock where goodsid=1").toDouble(), 10.0);
        QCOMPARE(value("select xtotal from t_goods_cx_detail").toDouble(), 1.0);
        QCOMPARE(rowsText(lines), QString("2|7.25|7;5|9|0;1|7.25|7;1|10|0"));
        // With l[0] at 1 unit, 1 + 1 = 2 fits the 2 left.
        QCOMPARE(SpecialLimit::lineRefusal(tdb.db(), l[0].id, 1, 7.25), QString());
        Sql::exec("update t_sale set total=1, amount=7.25 where ID=:id", {{"id", l[0].id}});
        // 7.25 + 45 + 7.25 + 10 = 69.50.
        in.pay = Settlement::opening("69.50");
        r = RetailSale::post(tdb.db(), in);
        QVERIFY2(r.posted, qPrintable(r.message));
        // 1 + 2 = 3: the record is now spent.
        QCOMPARE(value("select xtotal from t_goods_cx_detail").toDouble(), 3.0);
        QCOMPARE(value("select sum(total) from t_bill_detail where price=7.25").toDouble(), 2.0);
    }

    // 可乐 (R 10) limited to 3 at 7.25: a spend-threshold discount lowers
    // the lines' price and keeps their record, so the next scans see the
    // limit spent and the sale counts every unit; a gift gives its unit
    // back; the entry row at the special's price with nothing left is
    // refused with the price the goods sells at now.
    void theRecordStaysWithTheLineUntilThePriceIsReplaced()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("insert into t_goods_cx_detail (ID, goodsid, price, total, qstime, zztime, yx) values "
                  "(7, 1, 7.25, 3, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)");
        Slip slip(tdb.db());
        QString m;
        EntryRefusal refusal;
        const QString lines = "select total, price, coalesce(cxid, 0), bz from t_sale order by ID";
        QVERIFY2(slip.scan("111", "零售价", "", &m), qPrintable(m));
        QVERIFY2(slip.scan("111", "零售价", "", &m), qPrintable(m));
        // Each 7.25 line holds 5 once, so 0.01 comes off: 7.24, with a new remark and the same
        // record.
        QVERIFY2(slip.applyThreshold(5, 0.01, "5", "0.01", "零售价", &m), qPrintable(m));
        QCOMPARE(rowsText(lines), QString("1|7.24|7|惠:满5元折0.01元;1|7.24|7|惠:满5元折0.01元"));
        QVERIFY2(slip.scan("111", "零售价", "", &m), qPrintable(m));  // the last unit
        QVERIFY2(slip.scan("111", "零售价", "", &m), qPrintable(m));  // used up: R
        QCOMPARE(rowsText(lines), QString("1|7.24|7|惠:满5元折0.01元;1|7.24|7|惠:满5元折0.01元;1|7.25|7|限量特价;1|10|0|null"));
        // The line editor's check counts the spread lines too.
        const QVector<SlipLine> l = slip.lines();
        // Without a new price l[0] stays under the record; the other two lines take 2 of the 3,
        // leaving 1.
        QCOMPARE(SpecialLimit::lineRefusal(tdb.db(), l[0].id, 2, std::nullopt), QString("限量特价仅剩1件"));
        QCOMPARE(SpecialLimit::lineRefusal(tdb.db(), l[0].id, 8, 7.24), QString());  // a typed price replaces it

        // The entry row at the special's price: nothing left, the row gets R.
        QVERIFY(!slip.addEntry({1, "仓库A", "1", "7.25", "零售价"}, &m, &refusal));
        // The refusal offers the price the goods sells at now through refusal.next.
        QCOMPARE(m, QString("限量特价已售完，单价已改为10.00，请确认后重新加入零售单"));
        QCOMPARE(refusal.next->shown, QString("10.00"));
        QCOMPARE(refusal.box, QString("cxclcdt1"));
        QCOMPARE(slip.lines().size(), 4);

        // A gift takes its line out from under the special: one unit again.
        Sql::exec("update t_goods_info set zp=1 where goodsid=1");
        // Making a gift clears the line's record and frees one unit of the limit.
        QVERIFY(slip.makeGift(l[2].id, &m));
        QCOMPARE(rowsText("select coalesce(cxid, 0), bz from t_sale where ID=" + QString::number(l[2].id)), QString("0|赠品"));
        // With one unit free, 2 are refused, and since a unit is left no next price is offered.
        QVERIFY(!slip.addEntry({1, "仓库A", "2", "7.25", "零售价"}, &m, &refusal));
        QCOMPARE(m, QString("限量特价仅剩1件"));
        QVERIFY(!refusal.next);
        QVERIFY2(slip.addEntry({1, "仓库A", "1", "7.25", "零售价"}, &m, &refusal), qPrintable(m));

        RetailSaleInput in;
        // The due is taken from the slip's own total text.
        in.pay = Settlement::opening(slip.totals().amountText());
        const RetailSaleResult r = RetailSale::post(tdb.db(), in);
        QVERIFY2(r.posted, qPrintable(r.message));
        QCOMPARE(value("select xtotal from t_goods_cx_detail").toDouble(), 3.0);
        // 7.24, 7.24, the gift at 0, R 10 and 7.25: three units under the record, which is now
        // spent.
        QCOMPARE(rowsText("select price, total from t_bill_detail order by ID"), QString("7.24|1;7.24|1;0|1;10|1;7.25|1"));
    }

    // Lines an older version priced at a special without its record: on the
    // open slip (given the record when the counter opens), held (given it at
    // recall) or left on the slip anyhow (counted by the sale). Only a line
    // whose remark is the special's and whose price is that of a record in
    // force counts; the sale refuses the slip once the limit is spent.
    void olderLinesCountUnderTheSpecialInForce()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // Record 7 is limited to 3 with 1 sold: 2 left.
        Sql::exec("insert into t_goods_cx_detail (ID, goodsid, price, total, xtotal, qstime, zztime, yx) values "
                  "(7, 1, 7.25, 3, 1, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)");
        // The older rows are tagged with this workstation so the slip and the sale see them.
        const QVariantMap own{{"w", Workstation::id()}};
        const char *older = "(goodsid, goods, store, price, total, amount, dpzk, bz, workstation) values ";
        // Three lines without cxid: the first matches the record's price and remark, the second
        // has the remark but price 7, and the third has the price but no remark.
        Sql::exec(QString("insert into t_sale ") + older
                      + "(1, '可乐', '仓库A', 7.25, 1, 7.25, 100, '限量特价', :w), "
                        "(1, '可乐', '仓库A', 7, 1, 7, 100, '限量特价', :w), "
                        "(1, '可乐', '仓库A', 7.25, 1, 7.25, 100, '', :w)",
                  own);
        Sql::exec("insert into t_sale_gdqd (fsrq, gdid, ywlx, goodsid, goods, store, price, total, amount, dpzk, bz, "
                  "workstation) values ('2024-01-01 08:00:00', 1, '零售出库', 1, '可乐', '仓库A', 7.25, 1, 7.25, 100, "
                  "'限量特价', :w)",
                  own);
        Slip slip(tdb.db());
        // claimOrphanLines gives record 7 only to the first of the three.
        slip.claimOrphanLines();
        const QString lines = "select price, coalesce(cxid, 0) from t_sale order by ID";
        QCOMPARE(rowsText(lines), QString("7.25|7;7|0;7.25|0"));
        // The held older line gets record 7 when it is recalled.
        slip.recall(slip.heldSlips().value(0));
        QCOMPARE(rowsText(lines), QString("7.25|7;7|0;7.25|0;7.25|7"));

        // One more older line slipped in after the counter opened: the sale
        // counts it too, three against the two left, and refuses.
        Sql::exec(QString("insert into t_sale ") + older + "(1, '可乐', '仓库A', 7.25, 1, 7.25, 100, '限量特价', :w)", own);
        RetailSaleInput in;
        in.pay = Settlement::opening(slip.totals().amountText());
        RetailSaleResult r = RetailSale::post(tdb.db(), in);
        QVERIFY(!r.posted);
        // Two lines under record 7 plus the late one make 3 against the 2 left.
        QCOMPARE(r.message, QString("商品:可乐的限量特价仅剩2件，零售单中按限量特价计3件，请在零售单中修改数量或删除后重新录入，再结算"));

        // Sold out meanwhile: nothing to change the quantity to.
        Sql::exec("update t_goods_cx_detail set xtotal=3");
        // With all 3 sold the message changes: there is no smaller quantity to offer, so it asks
        // for the line to be deleted and scanned again.
        r = RetailSale::post(tdb.db(), in);
        QVERIFY(!r.posted);
        QCOMPARE(r.message, QString("商品:可乐的限量特价已售完，零售单中按限量特价计3件，请在零售单中删除该商品后重新扫描，再结算"));
        // The line editor's check gives the same sold-out answer.
        QCOMPARE(SpecialLimit::lineRefusal(tdb.db(), slip.lines().at(0).id, 1, std::nullopt),
                 QString("限量特价已售完，请删除该商品后重新扫描"));
        // A record that is gone names the goods; nothing is sold.
        Sql::exec("delete from t_goods_cx_detail");
        // With the record deleted the sale is refused, naming the goods, and no header is written.
        r = RetailSale::post(tdb.db(), in);
        QVERIFY(!r.posted);
        QCOMPARE(r.message, QString("商品:可乐的特价已不存在，请在零售单中删除该商品后重新扫描，再结算"));
        QCOMPARE(value("select count(*) from t_bill_header").toInt(), 0);
    }

    // The one decision of a line's record, as the scan, the entry row, a
    // gift, 满额, the recall, the screen opening and the sale ask it:
    // 可乐 at 7.25 (record 7, in force) and at 6.00 (record 8, ended).
    void lineRecordDecision_data()
    {
        // record is the line's cxid beforehand and settled is what settledLine decides; remark and
        // settledRemark likewise.
        QTest::addColumn<qint64>("record");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<qint64>("settled");
        QTest::addColumn<QString>("settledRemark");
        QTest::newRow("at its record's price") << qint64(7) << 7.25 << "限量特价" << qint64(7) << "限量特价";
        // A price lowered by 满额 keeps the record and its new remark.
        QTest::newRow("spread by 满额") << qint64(7) << 7.2 << "惠:满10元折0.05元" << qint64(7) << "惠:满10元折0.05元";
        // A gift line leaves the record.
        QTest::newRow("made a gift") << qint64(7) << 0.0 << "赠品" << qint64(0) << "赠品";
        // A different price under the special's remark loses both the record and the remark.
        QTest::newRow("priced otherwise") << qint64(7) << 7.0 << "限量特价" << qint64(0) << "";
        // A record that has ended stays on the line so the sale can refuse it with a message.
        QTest::newRow("record ended: kept for the sale to refuse") << qint64(8) << 6.0 << "不限量特价" << qint64(8)
                                                                  << "不限量特价";
        // A record id with no row stays too, so the sale can report it.
        QTest::newRow("record gone: kept for the sale to name") << qint64(99) << 5.0 << "限量特价" << qint64(99)
                                                               << "限量特价";
        // An older line without a record gets record 7 only when both its price and its remark
        // match a record in force. The ended record 8 is never given out.
        QTest::newRow("older line at a special in force") << qint64(0) << 7.25 << "限量特价" << qint64(7) << "限量特价";
        QTest::newRow("older line at a special ended") << qint64(0) << 6.0 << "不限量特价" << qint64(0) << "不限量特价";
        QTest::newRow("older line at the price, another remark") << qint64(0) << 7.25 << "" << qint64(0) << "";
    }
    void lineRecordDecision()
    {
        QFETCH(qint64, record);
        QFETCH(double, price);
        QFETCH(QString, remark);
        QFETCH(qint64, settled);
        QFETCH(QString, settledRemark);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("insert into t_goods_cx_detail (ID, goodsid, price, total, qstime, zztime, yx) values "
                  "(7, 1, 7.25, 3, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1), "
                  "(8, 1, 6, 0, '2000-01-01 00:00:00', '2001-01-01 00:00:00', 1)");
        // The facts are given as goodsid, price, remark and record, in that order.
        const SpecialLimit::LineFacts s = SpecialLimit::settledLine(tdb.db(), {1, price, remark, record});
        QCOMPARE(s.record, settled);
        QCOMPARE(s.remark, settledRemark);
    }

    void wholeOrderPoints_data()
    {
        QTest::addColumn<double>("yuanPerPoint");
        QTest::addColumn<QVariant>("points");
        // 95 / 10 = 9.5, stored as 9 whole points. The 50 line earns none.
        QTest::newRow("10 yuan a point") << 10.0 << QVariant(9.0);
        QTest::newRow("0: no whole-order points") << 0.0 << QVariant();
        QTest::newRow("negative: none") << -5.0 << QVariant();
    }
    void wholeOrderPoints()
    {
        QFETCH(double, yuanPerPoint);
        QFETCH(QVariant, points);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // Whole-order points only, per-goods points off, multiplier 1.
        Sql::exec("update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=:j, ZHENGDANBEISHU=1, DANPIN=0", {{"j", yuanPerPoint}});
        Slip slip(tdb.db());
        QString m;
        slip.addEntry({1, "仓库A", "1", "95"}, &m);
        slip.addEntry({2, "仓库A", "1", "50"}, &m);  // earns no points
        RetailSaleInput in;
        in.pay = Settlement::opening("145.00");
        in.card = "8002";
        const RetailSaleResult r = RetailSale::post(tdb.db(), in);
        QVERIFY2(r.posted, qPrintable(r.message));
        const QVariant stored = value("select jfamount from t_bill_header where bseqid=:n", {{"n", r.bseqid}});
        // At 0 or a negative amount per point, jfamount is NULL and 8002's jf stays 0.
        QCOMPARE(stored.isNull(), points.isNull());
        QCOMPARE(stored.toDouble(), points.toDouble());
        QCOMPARE(value("select jf from t_member where card='8002'").toDouble(), points.toDouble());
    }

    // Nothing is written when a check fails, a goods is gone or the database fails.
    void saleRefusals_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("message");
        // Each trouble is made after the slip is filled, just before posting.
        QTest::newRow("goods gone") << "delete from t_goods_info where goodsid=2" << "商品:面包(代号2)已不存在";
        QTest::newRow("goods not for sale") << "update t_goods_info set spjx=1 where goodsid=2" << "商品:面包已禁销";
        // A trigger that aborts the member-log insert must roll back every write the posting has
        // already made.
        QTest::newRow("database") << "create trigger f before insert on t_member_gz begin select raise(abort, 'x'); end"
                                  << "零售失败";
        // Cash 14.99 against 15.00 is refused with a message starting 应收金额.
        QTest::newRow("short") << "short" << "应收金额:";
    }
    void saleRefusals()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, message);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Slip slip(tdb.db());
        QString m;
        slip.addEntry({1, "仓库A", "1", "10"}, &m);
        slip.addEntry({2, "仓库A", "1", "5"}, &m);
        RetailSaleInput in;
        in.pay = Settlement::opening("15.00");
        in.card = "8001";
        in.openDrawer = true;
        RetailSaleHooks hooks;
        bool drawer = false;
        hooks.openDrawer = [&] { drawer = true; };
        if (trouble == "short") {
            in.pay.cash = "14.99";
            in.pay.cashChanged();
        } else {
            Sql::exec(trouble);
        }
        const RetailSaleResult r = RetailSale::post(tdb.db(), in, hooks);
        QVERIFY(!r.posted);
        QVERIFY2(r.message.startsWith(message), qPrintable(r.message));
        // A refused sale never opens the drawer.
        QVERIFY(!drawer);
        QCOMPARE(slip.lines().size(), 2);
        QCOMPARE(value("select count(*) from t_bill_header").toInt(), 0);
        QCOMPARE(value("select count(*) from t_bill_detail").toInt(), 0);
        QCOMPARE(value("select total from t_store where store='仓库A' and goodsid=1").toDouble(), 10.0);
        QCOMPARE(value("select xfcs from t_member where card='8001'").toInt(), 3);
        // Not even the 散客 row is left behind.
        QCOMPARE(value("select count(*) from t_company_info where companyinfo='散客'").toInt(), 0);
    }

    // The receipt of a posted sale, byte for byte, on both routes.
    void saleReceipt()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // Receipt settings that readSettings picks up below.
        Sql::exec("update t_jbsz set TAITOUONE='欢迎光临', TAITOUTWO='', ZHERANG=1, BSEQID=1, YEWEIONE='谢谢惠顾', "
                  "YEWEITWO='', YEWEITHREE='', YEWEIFOUR='', ZOUZHI='1'");
        Slip slip(tdb.db());
        QString m;
        // 20 + 1.5 × 4 = 26.00. At 95 % the due is 24.70 and 折让 1.30; 30 paid leaves 5.30.
        slip.addEntry({1, "仓库A", "2", "10"}, &m);
        slip.addEntry({2, "仓库A", "1.5", "4"}, &m);
        RetailSaleInput in;
        in.pay = Settlement::opening("26.00");
        in.pay.discount = "95";
        in.pay.discountChanged();
        in.pay.cash = "30";
        in.pay.cashChanged();
        in.card = "8001";
        const RetailSaleResult r = RetailSale::post(tdb.db(), in);
        QVERIFY2(r.posted, qPrintable(r.message));

        SaleReceipt::Facts f;
        f.bseqid = r.bseqid;
        f.memberName = "张三";
        f.card = "8001";
        f.operatorName = "收银员";
        f.shopName = "好又多超市";
        f.printedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7));
        TextReceipt::Settings s;
        // readSettings fails without the settings row; the receipt cannot be composed without it.
        QVERIFY(TextReceipt::readSettings(tdb.db(), &s));
        const QString number = QString::number(r.bseqid);
        const QStringList port = SaleReceipt::compose(tdb.db(), s, TextReceipt::Route::Port, f);
        const QStringList expected{"            欢迎光临",
                               "           好又多超市",
                               " ",
                               "日期:24-03-05 09:08:07",
                               "-----------------------------",
                               "商品名称       数量 单价 金额",
                               "-----------------------------",
                               "可乐           2 10.00 20.00",
                               "面包          1.5  4.00  6.00",
                               "-----------------------------",
                               "合计:   26.00",
                               "打折:      95:折让:   1.30",
                               "实收:   30.00:找零:   5.30",
                               "会员:    张三:积分:    100",
                               "收银员     单号:" + number,
                               "        谢谢惠顾",
                               " "};
        // Compared line by line first so a mismatch names the line, then as GBK bytes, which also
        // catches a different number of lines.
        for (int i = 0; i < qMin(port.size(), expected.size()); ++i)
            QCOMPARE(port.at(i), expected.at(i));
        QCOMPARE(receiptBytes(port), receiptBytes(expected));
        // The printer route shifts the columns by one and labels the date 销售日期.
        const QStringList usb = SaleReceipt::compose(tdb.db(), s, TextReceipt::Route::Printer, f);
        QCOMPARE(usb.at(1), QString("          好又多超市"));
        QCOMPARE(usb.at(3), QString("销售日期:24-03-05 09:08:07"));
        QCOMPARE(usb.at(5), QString("商品名称      数量 单价 金额"));

        // Without a member name no member line.
        f.memberName.clear();
        // Without a member name no 会员 line is printed.
        QVERIFY(!SaleReceipt::compose(tdb.db(), s, TextReceipt::Route::Port, f).join('\n').contains("会员:"));
    }

    // Three lines of 3 × 1.05 at 整单折扣 90: the customer owes 8.51 (8.505
    // half up). Each line books its share in whole cents and the shares add
    // up to the amount due; the receipt prints the lines as the slip had
    // them, so each multiplies out and they add up to 合计, which 折让 takes
    // down to what was charged.
    void discountedSaleAddsUp()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // Blank header and footer lines, and BSEQID 0 here, under which the expected 单号 below is
        // blank.
        Sql::exec("update t_jbsz set TAITOUONE='', TAITOUTWO='', ZHERANG=1, BSEQID=0, YEWEIONE='', YEWEITWO='', "
                  "YEWEITHREE='', YEWEIFOUR='', ZOUZHI='0'");
        Slip slip(tdb.db());
        QString m;
        for (int i = 0; i < 3; ++i)
            QVERIFY2(slip.addEntry({1, "仓库A", "3", "1.05"}, &m), qPrintable(m));
        RetailSaleInput in;
        in.pay = Settlement::opening(slip.totals().amountText());
        QCOMPARE(in.pay.total, QString("9.45"));
        in.pay.discount = "90";
        in.pay.discountChanged();
        // 9.45 × 90 % = 8.505, which becomes 8.51.
        QCOMPARE(in.pay.due, QString("8.51"));
        const RetailSaleResult r = RetailSale::post(tdb.db(), in);
        QVERIFY2(r.posted, qPrintable(r.message));

        const QVariantMap number{{"b", r.bseqid}};
        QCOMPARE(value("select amount from t_bill_header where bseqid=:b", number).toDouble(), 8.51);
        QSqlQuery lines = Sql::exec("select total, price, amount from t_bill_detail where bseqid=:b order by ID", number);
        QStringList booked;
        qint64 sum = 0;
        while (lines.next()) {
            const double total = lines.value(0).toDouble(), price = lines.value(1).toDouble();
            const double amount = lines.value(2).toDouble();
            // Each booked amount is in whole cents and within a cent of quantity × price.
            QCOMPARE(amount, RoundTo2(amount));  // whole cents
            QVERIFY2(std::fabs(total * price - amount) < 0.01, qPrintable(QString::number(amount)));
            booked << QString::number(amount);
            sum += Cents::fromAmount(amount);
        }
        // 8.51 is split 2.84 + 2.84 + 2.83; the shares sum to 851 cents, the due.
        QCOMPARE(booked, QStringList({"2.84", "2.84", "2.83"}));
        QCOMPARE(sum, qint64(851));
        // What the line reports sum is what was taken.
        QCOMPARE(Cents::fromAmount(value("select sum(amount) from t_detail where bseqid=:b", number).toDouble()),
                 qint64(851));

        SaleReceipt::Facts f;
        f.bseqid = r.bseqid;
        f.operatorName = "收银员";
        f.shopName = "好又多超市";
        f.printedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7));
        TextReceipt::Settings s;
        QVERIFY(TextReceipt::readSettings(tdb.db(), &s));
        // The lines print as entered, 3 × 1.05 = 3.15 each; 合计 9.45 and 折让 9.45 − 8.51 = 0.94.
        const QStringList expected{"           好又多超市",
                                   " ",
                                   "日期:24-03-05 09:08:07",
                                   "-----------------------------",
                                   "商品名称       数量 单价 金额",
                                   "-----------------------------",
                                   "可乐           3  1.05  3.15",
                                   "可乐           3  1.05  3.15",
                                   "可乐           3  1.05  3.15",
                                   "-----------------------------",
                                   "合计:    9.45",
                                   "打折:      90:折让:   0.94",
                                   "实收:    8.51:找零:   0.00",
                                   "收银员     单号:   "};
        QCOMPARE(receiptBytes(SaleReceipt::compose(tdb.db(), s, TextReceipt::Route::Port, f)), receiptBytes(expected));
    }

    // The drawer opens after the commit: while its port is written another
    // counter posts without waiting, and a drawer that fails leaves the sale
    // or the return posted and is said, as the drawer button says it.
    void drawerAfterTheCommit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("portMissing");
        // Both the sale and the return, each with a working drawer and with a missing port.
        for (const char *kind : {"sale", "return"}) {
            QTest::addRow("%s, drawer opens", kind) << kind << false;
            QTest::addRow("%s, drawer port missing", kind) << kind << true;
        }
    }
    void drawerAfterTheCommit()
    {
        QFETCH(QString, kind);
        QFETCH(bool, portMissing);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        const bool sale = kind == "sale";
        QString m;
        // One line at 10 on the slip that the posting will take.
        QVERIFY2(sale ? Slip(tdb.db()).addEntry({1, "仓库A", "1", "10"}, &m)
                      : ReturnSlip(tdb.db()).add(1, "仓库A", "1", "10", &m),
                 qPrintable(m));
        QStringList otherWrites;
        // The hook writes through another connection and keeps what that write reports. One empty
        // report is expected, showing the posting no longer blocks the database when the drawer
        // runs.
        std::function<void()> drawer = [&] {
            otherWrites << otherConnectionWrites(tdb.path(), "insert into t_yh_detail (yhname, sr, zc, amount) "
                                                             "values ('收款机2', 0, 0, 0)");
        };
        if (portMissing) {
            // The drawer port is set to LPT6, which the config maps to a path that does not exist.
            // The hook is cleared, so the port itself is opened and fails.
            Sql::exec("update t_jbsz set QIANXIANGJIEKOUONE=0, QIANXIANGJIEKOUTWO=1, QIANXIANGJIEKOU='LPT6'");
            tdb.folder().writeConfig("[PORTS]\nLPT6=" + tdb.filePath("no/such/port") + "\n");
            drawer = nullptr;
        }
        bool posted = false;
        QString drawerError;
        if (sale) {
            RetailSaleInput in;
            in.pay = Settlement::opening("10.00");
            in.openDrawer = true;
            RetailSaleHooks hooks;
            hooks.openDrawer = drawer;
            const RetailSaleResult r = RetailSale::post(tdb.db(), in, hooks);
            posted = r.posted;
            drawerError = r.drawerError;
        } else {
            RetailReturnInput in;
            in.store = "仓库A";
            in.openDrawer = true;
            RetailReturnHooks hooks;
            hooks.openDrawer = drawer;
            const RetailReturnResult r = RetailReturn::post(tdb.db(), in, hooks);
            posted = r.posted;
            drawerError = r.drawerError;
        }
        // Posted either way: a drawer failure is returned in drawerError and does not undo the
        // posting.
        QVERIFY(posted);
        QCOMPARE(value("select ywlx from t_bill_header").toString(), QString(sale ? "零售出库" : "零售退回"));
        // The posting emptied the slip table it took its lines from.
        QCOMPARE(value(QString("select count(*) from %1").arg(sale ? "t_sale" : "t_sale_ls_th")).toInt(), 0);
        if (portMissing) {
            QVERIFY2(drawerError.startsWith("钱箱没有打开：无法打开钱箱端口 LPT6（"), qPrintable(drawerError));
        } else {
            QCOMPARE(drawerError, QString());
            QCOMPARE(otherWrites, QStringList{QString()});
            QCOMPARE(value("select count(*) from t_yh_detail where yhname='收款机2'").toInt(), 1);
        }
    }

    // Two workstations A and B on one database file. A's posting removes
    // exactly the slip lines it read: when one of them is gone by the end
    // (deleted, or now another workstation's), nothing is posted and the
    // operator is told; B's lines are never touched by A's posting or clearing.
    void postingRemovesItsOwnLines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("meanwhile");  // done to A's second line while A posts
        for (const char *kind : {"sale", "return"}) {
            QTest::addRow("%s", kind) << kind << "";
            QTest::addRow("%s, line deleted", kind) << kind << "delete from %1 where ID=:id";
            QTest::addRow("%s, line taken by B", kind) << kind << "update %1 set workstation='B' where ID=:id";
        }
    }
    void postingRemovesItsOwnLines()
    {
        QFETCH(QString, kind);
        QFETCH(QString, meanwhile);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        const bool sale = kind == "sale";
        const QString table = sale ? "t_sale" : "t_sale_ls_th";
        // addLine enters one unit at 仓库A on the sale or return slip, as the current workstation.
        auto addLine = [&](int goodsid, const QString &price) {
            QString m;
            const bool added = sale ? Slip(tdb.db()).addEntry({goodsid, "仓库A", "1", price}, &m)
                                    : ReturnSlip(tdb.db()).add(goodsid, "仓库A", "1", price, &m);
            QVERIFY2(added, qPrintable(m));
        };
        auto clearSlip = [&] { sale ? Slip(tdb.db()).clear() : ReturnSlip(tdb.db()).clear(); };
        auto linesOf = [&](const QString &workstation) {
            return value(QString("select count(*) from %1 where workstation=:w").arg(table), {{"w", workstation}}).toInt();
        };

        // B gets one line and A two. second is A's later line, the one changed during the posting.
        Workstation::setIdForTests("B");
        addLine(2, "5");
        Workstation::setIdForTests("A");
        addLine(1, "10");
        addLine(2, "5");
        const qint64 second = value(QString("select max(ID) from %1 where workstation='A'").arg(table)).toLongLong();
        // Every book a posting writes, each read as text so the state before and after can be
        // compared.
        const QStringList books = {
            "select count(*) from t_bill_header",
            "select count(*) from t_bill_detail",
            "select group_concat(store || goodsid || ':' || total || '/' || amount) from t_store",
            "select group_concat(goodsid || ':' || total || '/' || amount) from t_stock",
            "select group_concat(goodsid || ':' || totalls || '/' || amountls || '/' || lsml) from t_jxc",
            "select count(*) from t_packthno",
            "select xfcs, jf, dzqb from t_member where card='8001'",
            "select count(*) from t_member_gz",
            "select count(*) from t_sz_detail",
            "select count(*) from t_js_detail",
        };
        const QString before = selectsText(tdb.db(), books);

        // The change comes from within the posting's own transaction: while
        // it holds the write lock no other connection could make it.
        const auto stepStarted = [&](const QString &step) {
            // Runs at the start of each named step. At PostBillHeader it deletes A's second line
            // or hands it to B.
            if (step == "PostBillHeader" && !meanwhile.isEmpty())
                Sql::exec(meanwhile.arg(table), {{"id", second}});
        };
        RetailSaleInput saleInput;
        saleInput.pay = Settlement::opening("15.00");
        saleInput.card = "8001";
        RetailSaleHooks saleHooks;
        saleHooks.stepStarted = stepStarted;
        RetailReturnInput returnInput;
        returnInput.store = "仓库A";
        returnInput.card = "8001";
        RetailReturnHooks returnHooks;
        returnHooks.stepStarted = stepStarted;
        // outcome() turns either result type into a posted flag and a message.
        const auto outcome = [](const auto &r) { return qMakePair(r.posted, r.message); };
        const auto [posted, message] = sale ? outcome(RetailSale::post(tdb.db(), saleInput, saleHooks))
                                            : outcome(RetailReturn::post(tdb.db(), returnInput, returnHooks));

        if (meanwhile.isEmpty()) {
            QVERIFY2(posted, qPrintable(message));
            QCOMPARE(value("select count(*) from t_bill_detail").toInt(), 2);
            QCOMPARE(linesOf("A"), 0);
        } else {
            QVERIFY(!posted);
            // Refused with the posting's failure message. Every book reads as before, and A's two
            // lines are still there because the change was rolled back with the posting.
            QCOMPARE(message, QString(sale ? "零售失败" : "零售退回失败") + "\n单据明细已被改动，请重新打开单据");
            QCOMPARE(selectsText(tdb.db(), books), before);
            QCOMPARE(linesOf("A"), 2);
        }
        // B's line is never touched, whether A posts or not.
        QCOMPARE(linesOf("B"), 1);

        // Clearing A's slip leaves B's line.
        addLine(1, "10");
        // clear() as A removes only A's lines.
        clearSlip();
        QCOMPARE(linesOf("A"), 0);
        QCOMPARE(linesOf("B"), 1);
        Workstation::setIdForTests("B");
        QCOMPARE(sale ? Slip(tdb.db()).lines().size() : ReturnSlip(tdb.db()).lines().size(), 1);
    }
};

QTEST_MAIN(TestCounterRules)
#include "tst_counterrules.moc"
