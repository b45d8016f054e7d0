/*
 * Checks the bundle posting rules end to end, each test on its own fresh test database. The rules
 * cover approving a workstation's pending component lines into a new or existing bundle goods,
 * splitting a bundle record back into its components, and adding pending lines. Each test loads
 * the promotion shop fixture, calls BundlePosting's approve, split, splittable or addComponent,
 * and reads tables back with rowsText, where columns are joined by "|" and rows by ";". Refusals
 * and failures are checked by comparing a snapshot of the tables a bundle or split writes, taken
 * before and after the call, so any partial write shows up. Hooks stand in for the question about
 * an existing bundle goods and for the wait window.
 */
#include <QtTest>

#include "database/f_dm.h"
#include "platform/sqlexec.h"
#include "promotions/bundleposting.h"
#include "promotions/bundlerecords.h"
#include "plantedfigures.h"
#include "promotionfixture.h"
#include "testdatabase.h"

using namespace PromotionFixture;

namespace {

// The worked bundle: 2 of 商品A from 仓库X at 1.5 and 1 of 商品B from 仓库Y
// at 4 per bundle goods, 10 of them into 仓库Z.
PromotionResult bundleTen()
{
    // Pending lines belong to this workstation, and approve reads them and then deletes them. The
    // bundle cost is 2 × 1.5 + 1 × 4 = 7 per bundle goods, so 10 of them cost 70.
    addComponent(11, 2, "仓库X");
    addComponent(12, 1, "仓库Y");
    return BundlePosting(Sql::connection()).approve(giftBox());
}

// Goods key and document number travel as text, as a form would give them, and the components come
// back into `warehouse`. Handler 张三 is employee 2 and the operator is user 1, which the document
// lines show as jbrid 2 and userid 1.
SplitRequest splitOf(const PromotionResult &bundle, const QString &quantity, const QString &warehouse = "仓库X")
{
    SplitRequest r;
    r.bundleGoods = QString::number(bundle.goodsid);
    r.bundleNumber = QString::number(bundle.bseqid);
    r.quantityText = quantity;
    r.warehouse = warehouse;
    r.handler = "张三";
    r.remark = "拆开";
    r.operatorId = 1;
    return r;
}

} // namespace

// Each test opens its own TestDatabase and loads the fixture, so no rows carry over from one test,
// or one data row, to the next.
class TestBundlePosting : public QObject
{
    Q_OBJECT

private slots:
    // Every table the bundle writes, read back.
    void bundleWritesEveryTable()
    {
        TestDatabase tdb;
        // Every later step needs the database, so the test stops here with its error rather than
        // failing on the first query.
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        load();
        const PromotionResult r = bundleTen();
        QVERIFY2(r.done(), qPrintable(r.message + r.error));
        QCOMPARE(r.goodsid, 14);  // the next goods key after 13
        const QVariantMap g{{"g", r.goodsid}};
        // The approval writes a partner company of this name and a customer class row, and the
        // partner key is read back because the document lines and header must carry it.
        const int partner = Sql::scalar("select companyid from t_company_info where companyinfo='临时往来单位'").toInt();
        QVERIFY(partner > 0);
        QCOMPARE(rowsText("select khmc, parentname, IsBase from t_kh_class where khmc='期初新增'"), QString("期初新增|全部|0"));

        // Components out of their own warehouses at the warehouse's cost.
        QCOMPARE(rowsText("select store, goodsid, total, amount, price from t_store order by goodsid, store"),
                 QString("仓库X|11|80|120|1.5;仓库Y|12|40|160|4;仓库Z|14|10|70|7"));
        // t_stock moves by the same figures as the warehouse rows: 商品A goes 100 − 20 = 80 worth
        // 150 − 30 = 120, 商品B goes 50 − 10 = 40 worth 200 − 40 = 160, and the bundle goods enters
        // at 10 worth 70, price 7.
        QCOMPARE(rowsText("select goodsid, total, amount, price from t_stock order by goodsid"),
                 QString("11|80|120|1.5;12|40|160|4;14|10|70|7"));
        // totalkb/amountkb hold the bundle movement as a positive figure for every goods, while
        // total/amount carry the signed net change: out for the components, in for the bundle
        // goods.
        QCOMPARE(rowsText("select goodsid, totalkb, amountkb, total, amount from t_jxc order by goodsid"),
                 QString("11|20|30|-20|-30;12|10|40|-10|-40;14|10|70|10|70"));

        // The new bundle goods with its two prices and cost record.
        QCOMPARE(rowsText("select goods, pym, bz, kb, ty, hg from t_goods_info where goodsid=:g", g),
                 QString("礼盒|lh|节日礼盒|1|0|0"));
        // The member price and the retail price both take the bundle sale price 9.9.
        QCOMPARE(rowsText("select jgclid, jgcl, price from t_goods_price where goodsid=:g order by jgcl", g),
                 QString("2|会员价|9.9;1|零售价|9.9"));
        // The cost record starts at packno 1 with all three purchase prices at the sale price 9.9
        // and the average cost pjcb at the bundle cost 7.
        QCOMPARE(rowsText("select packno, zjjj, zdjj, zgjj, pjcb from t_packno where goodsid=:g", g),
                 QString("1|9.9|9.9|9.9|7"));
        QCOMPARE(count("select count(*) from t_packno"), 1);  // components get none

        // One document: three lines and a header of amount 0.
        const QVariantMap b{{"b", r.bseqid}};
        // The three trailing expressions each yield 1 when they hold: the line carries the partner
        // key, tjyf is the month of its own czrq, and fsrq is the day of its czrq at midnight.
        // Components go out negative and the bundle goods comes in positive, all with kb=1 and
        // cf=0.
        QCOMPARE(rowsText("select goodsid, ywlx, price, total, amount, store, kb, cf, jbrid, userid, bz, companyid=" +
                          QString::number(partner) + ", tjyf=substr(czrq,1,7), fsrq=substr(czrq,1,10)||' 00:00:00' "
                          "from t_bill_detail where bseqid=:b order by ID", b),
                 QString("11|捆绑|1.5|-20|-30|仓库X|1|0|2|1|节日礼盒|1|1|1;"
                         "12|捆绑|4|-10|-40|仓库Y|1|0|2|1|节日礼盒|1|1|1;"
                         "14|捆绑|7|10|70|仓库Z|1|0|2|1|节日礼盒|1|1|1"));
        // The header's amount and settlement figures are all 0 because the document only moves
        // stock between goods. Its warehouse is the bundle's target, 仓库Z.
        QCOMPARE(rowsText("select ywlx, amount, yjs, wjs, yhje, store, jbrid, userid, bz, companyid from t_bill_header "
                      "where bseqid=:b", b),
                 QString("捆绑|0|0|0|0|仓库Z|2|1|节日礼盒|%1").arg(partner));
        // The bundle record and the emptied pending list.
        QCOMPARE(rowsText("select goodsid, price, total, amount, store, jbrid, bseqid, bz from t_goods_kb_detail"),
                 QString("14|7|10|70|仓库Z|2|%1|null").arg(r.bseqid));
        // The bundle record and the document header must carry the same timestamp.
        QCOMPARE(Sql::scalar("select czrq from t_goods_kb_detail").toString(),
                 Sql::scalar("select czrq from t_bill_header").toString());
        // All posted pending lines are gone afterwards.
        QCOMPARE(count("select count(*) from t_goods_kb"), 0);
    }

    // Yes to the question adds to the bundle goods of that name at the
    // average cost; No makes a second goods of the same name.
    void existingBundleGoods_data()
    {
        // Each row is the answer the addToExisting hook gives.
        QTest::addColumn<bool>("addToIt");
        QTest::newRow("yes: added to its stock") << true;
        QTest::newRow("no: a second goods") << false;
    }
    void existingBundleGoods()
    {
        QFETCH(bool, addToIt);
        TestDatabase tdb;
        load();
        // A bundle goods (kb=1) with the request's name 礼盒 already holds 5 at 7 in 仓库Z, with a
        // cost record at packno 2, so the approval has to ask about it.
        Sql::exec("insert into t_goods_info (goodsid, goods, kb) values (20, '礼盒', 1)");
        Sql::exec("insert into t_stock (goodsid, total, amount, price) values (20, 5, 35, 7)");
        Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库Z', 20, 5, 35, 7)");
        Sql::exec("insert into t_packno (goodsid, packno, zjjj, zdjj, zgjj, pjcb) values (20, 2, 9, 8, 12, 7)");
        // C = 4 × 1.5 + 0.5 × 4 = 8.
        addComponent(11, 4, "仓库X");
        addComponent(12, 0.5, "仓库Y");
        // Counting the calls lets the test prove the question is asked exactly once.
        int asked = 0;
        BundleHooks hooks;
        hooks.addToExisting = [&] {
            ++asked;
            return addToIt;
        };
        const PromotionResult r = BundlePosting(Sql::connection()).approve(giftBox(), hooks);
        QVERIFY2(r.done(), qPrintable(r.message + r.error));
        QCOMPARE(asked, 1);
        if (addToIt) {
            // Added to goods 20 it holds 5 + 10 = 15 worth 35 + 80 = 115, an average of 115 / 15 =
            // 7.666667 to six decimals, in both stock tables.
            QCOMPARE(r.goodsid, 20);
            QCOMPARE(rowsText("select total, amount, price from t_stock where goodsid=20"), QString("15|115|7.666667"));
            QCOMPARE(rowsText("select total, amount, price from t_store where goodsid=20"), QString("15|115|7.666667"));
            // packno goes 2 → 3 and zjjj takes the new sale price 9.9. zdjj keeps the lower 8,
            // zgjj keeps the higher 12, and pjcb takes the new average 7.666667.
            QCOMPARE(rowsText("select packno, zjjj, zdjj, zgjj, pjcb from t_packno where goodsid=20"),
                     QString("3|9.9|8|12|7.666667"));
            QCOMPARE(count("select count(*) from t_goods_info where goods='礼盒'"), 1);
        } else {
            // Declining makes goods 21, the next key after 20. It holds just this approval's 10
            // worth 80 at 8, and goods 20 stays at 5|35|7.
            QCOMPARE(r.goodsid, 21);
            QCOMPARE(count("select count(*) from t_goods_info where goods='礼盒' and kb=1"), 2);
            QCOMPARE(rowsText("select total, amount, price from t_stock where goodsid=21"), QString("10|80|8"));
            QCOMPARE(rowsText("select total, amount, price from t_stock where goodsid=20"), QString("5|35|7"));
        }
        // Either way the bundle record keeps this approval's own cost of 8, not the average.
        QCOMPARE(rowsText("select price, total, amount from t_goods_kb_detail"), QString("8|10|80"));
    }

    // A goods of that name that is not a bundle goods raises no question.
    void plainGoodsOfTheNameAsksNothing()
    {
        TestDatabase tdb;
        load();
        addComponent(11, 1, "仓库X");
        BundleRequest request = giftBox();
        // 商品C exists only as a plain goods without the kb flag. The question concerns bundle goods
        // only, so a second 商品C is made without asking.
        request.name = "商品C";
        bool asked = false;
        BundleHooks hooks;
        // The hook both records the call and answers yes, so any call would show.
        hooks.addToExisting = [&] { return asked = true; };
        const PromotionResult r = BundlePosting(Sql::connection()).approve(request, hooks);
        QVERIFY(r.done());
        QVERIFY(!asked);
        QCOMPARE(count("select count(*) from t_goods_info where goods='商品C'"), 2);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // focus names the input the form should move the cursor to. A name of a single space
        // counts as no name.
        QTest::newRow("no name") << "name" << " " << "请选择或输入被捆绑成的商品自编名称" << "cxtxtdt7";
        QTest::newRow("no quantity") << "quantity" << "" << "请输入被捆绑商品的捆绑数量" << "cxclcdt2";
        // Both "" and the exact text "0" get the please-enter message, while other spellings of
        // zero, such as "0.0", are refused with a reason.
        QTest::newRow("quantity 0") << "quantity" << "0" << "请输入被捆绑商品的捆绑数量" << "cxclcdt2";
        // Any other figure the box refuses is said with its reason.
        QTest::newRow("quantity 0.0") << "quantity" << "0.0" << "捆绑数量必须大于0" << "cxclcdt2";
        QTest::newRow("negative quantity") << "quantity" << "-2" << "捆绑数量必须大于0" << "cxclcdt2";
        QTest::newRow("quantity not a number") << "quantity" << "-" << "捆绑数量必须是数字" << "cxclcdt2";
        // The quantity must stay below 1000000 and the price below 100000000. 1e308 parses as a
        // number and falls to that bound.
        QTest::newRow("quantity a million") << "quantity" << "1000000" << "捆绑数量必须小于1000000" << "cxclcdt2";
        QTest::newRow("price 0") << "price" << "0" << "请输入被捆绑商品的捆绑售价" << "cxclcdt4";
        QTest::newRow("negative price") << "price" << "-9.9" << "捆绑售价必须大于0" << "cxclcdt4";
        QTest::newRow("price 1e308") << "price" << "1e308" << "捆绑售价必须小于100000000" << "cxclcdt4";
        QTest::newRow("no warehouse") << "warehouse" << "" << "请选择有效【存放仓库】" << "cbb1";
        // 仓库Q is not a warehouse of the fixture, and 李四 is not among its employees.
        QTest::newRow("unknown warehouse") << "warehouse" << "仓库Q" << "请选择有效【存放仓库】" << "cbb1";
        QTest::newRow("no handler") << "handler" << "" << "请选择有效【经办人】" << "cxtxtdt4";
        QTest::newRow("unknown handler") << "handler" << "李四" << "请选择有效【经办人】" << "cxtxtdt4";
        QTest::newRow("empty pending list") << "lines" << "none"
                                            << "捆绑单中没有商品,请先加入参与捆绑的商品" << "cxtxtdt1";
        // 商品B's pending line names 仓库Z, where 商品B has no t_store row, so it cannot be drawn from
        // there.
        QTest::newRow("component without its warehouse row")
            << "lines" << "B from 仓库Z" << "商品[商品B]在仓库[仓库Z]中没有库存,不能捆绑" << "cxtxtdt1";
    }
    void refusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        TestDatabase tdb;
        load();
        BundleRequest request = giftBox();
        // For the "lines" rows the request stays as in giftBox and only the pending list changes.
        // Every other row has one valid line and changes one request field.
        if (field == "lines") {
            if (value != "none") {
                addComponent(11, 2, "仓库X");
                addComponent(12, 1, "仓库Z");
            }
        } else {
            addComponent(11, 2, "仓库X");
            if (field == "name")
                request.name = value;
            else if (field == "quantity")
                request.quantityText = value;
            else if (field == "price")
                request.priceText = value;
            else if (field == "warehouse")
                request.warehouse = value;
            else
                request.handler = value;
        }
        // The snapshot is taken after setup, so it includes the pending lines a refused approval
        // must leave in place.
        const QString before = snapshot();
        bool asked = false;
        BundleHooks hooks;
        hooks.addToExisting = [&] { return asked = true; };
        const PromotionResult r = BundlePosting(Sql::connection()).approve(request, hooks);
        // Refused marks a rejected input, and the hook check below shows that no refusal gets as
        // far as the existing-goods question.
        QCOMPARE(int(r.outcome), int(PromotionResult::Refused));
        QTEST(r.message, "message");
        QTEST(r.focus, "focus");
        QVERIFY(!asked);
        QCOMPARE(snapshot(), before);
    }

    // A write failing in the middle of the components leaves everything as it
    // was, the partner included, and hides the wait window.
    void failureInTheMiddleLeavesNothing()
    {
        TestDatabase tdb;
        load();
        addComponent(11, 2, "仓库X");
        addComponent(12, 1, "仓库Y");
        // The trigger aborts only 商品B's document line, which comes after 商品A's, so the approval
        // has to undo 商品A's line as well.
        failInsertWhen("t_bill_detail", "new.goodsid = 12");
        // t_company_info is part of the snapshot, so a partner company left behind by the failed
        // approval would show.
        const QString before = snapshot();
        QStringList waits;
        BundleHooks hooks;
        // Each component shows its wait text and then an empty text that hides the window. The
        // failing 商品B still gets its hiding call.
        hooks.wait = [&](const QString &text) { waits << text; };
        const PromotionResult r = BundlePosting(Sql::connection()).approve(giftBox(), hooks);
        QCOMPARE(int(r.outcome), int(PromotionResult::Failed));
        // The message puts the fixed failure line above the database error raised by the trigger,
        // and r.error carries that error too.
        QCOMPARE(r.message, QString("捆绑失败\n写入失败"));
        QVERIFY(r.error.contains("写入失败"));
        QCOMPARE(snapshot(), before);
        QCOMPARE(waits, QStringList({"正在处理捆绑商品：商品A，请稍候...", "", "正在处理捆绑商品：商品B，请稍候...", ""}));
    }

    // The worked split: the record made 10 from 20 of A at 1.5 and 10 of B at
    // 4; splitting 4 brings 8 of A worth 12 and 4 of B worth 16 back into
    // 仓库X and takes 4 of the bundle goods out of 仓库Z at 7.
    void splitWritesEveryTable()
    {
        TestDatabase tdb;
        load();
        const PromotionResult bundle = bundleTen();
        QVERIFY(bundle.done());
        // A has a cost record already (kept); B has none (made from its bundle cost).
        Sql::exec("insert into t_packno (goodsid, packno, zjjj, zdjj, zgjj, pjcb) values (11, 3, 1.4, 1.2, 1.6, 1.5)");
        // splittable is the part of this record not yet split, here all 10.
        QCOMPARE(BundlePosting(Sql::connection()).splittable(bundle.goodsid, bundle.bseqid), 10.0);

        // The record made 10 from 20 of A and 10 of B, which is 2 of A and 1 of B per bundle
        // goods. Splitting 4 brings back 8 of A at 1.5 = 12 and 4 of B at 4 = 16.
        const PromotionResult r = BundlePosting(Sql::connection()).split(splitOf(bundle, "4"));
        QVERIFY2(r.done(), qPrintable(r.message + r.error));
        // The split gets a document number of its own, above the bundle's.
        QVERIFY(r.bseqid > bundle.bseqid);
        const int partner = Sql::scalar("select companyid from t_company_info where companyinfo='临时往来单位'").toInt();
        // The partner company from the bundling is reused, not made a second time.
        QCOMPARE(count("select count(*) from t_company_info where companyinfo='临时往来单位'"), 1);

        // 仓库X gains 8 of A (80 → 88, 120 → 132) and a new row for B, 4 worth 16 at 4, because B
        // had no row there. 仓库Z keeps 10 − 4 = 6 worth 70 − 28 = 42.
        QCOMPARE(rowsText("select store, goodsid, total, amount, price from t_store order by goodsid, store"),
                 QString("仓库X|11|88|132|1.5;仓库X|12|4|16|4;仓库Y|12|40|160|4;仓库Z|14|6|42|7"));
        QCOMPARE(rowsText("select goodsid, total, amount, price from t_stock order by goodsid"),
                 QString("11|88|132|1.5;12|44|176|4;14|6|42|7"));
        // The split lands in totalcf/amountcf. Net for A is −20 + 8 = −12 and −30 + 12 = −18, for
        // B −10 + 4 = −6 and −40 + 16 = −24, and the bundle goods gets no cf figures.
        QCOMPARE(rowsText("select goodsid, totalkb, amountkb, totalcf, amountcf, total, amount from t_jxc order by goodsid"),
                 QString("11|20|30|8|12|-12|-18;12|10|40|4|16|-6|-24;14|6|42|null|null|6|42"));
        // A's planted cost record stays as it was. B gets packno 1 with all purchase prices at its
        // bundle cost 4 and pjcb 0, and the bundle goods' record is untouched.
        QCOMPARE(rowsText("select goodsid, packno, zjjj, zdjj, zgjj, pjcb from t_packno order by goodsid"),
                 QString("11|3|1.4|1.2|1.6|1.5;12|1|4|4|4|0;14|1|9.9|9.9|9.9|7"));

        const QVariantMap b{{"b", r.bseqid}};
        // Split lines carry kb=0 and cf=1. Components come in positive, and the bundle goods goes
        // out −4 worth −28 at its record cost 7.
        QCOMPARE(rowsText("select goodsid, ywlx, price, total, amount, store, kb, cf, jbrid, userid, companyid from t_bill_detail "
                      "where bseqid=:b order by ID", b),
                 QString("11|拆分|1.5|8|12|仓库X|0|1|2|1|%1;12|拆分|4|4|16|仓库X|0|1|2|1|%1;"
                         "14|拆分|7|-4|-28|仓库Z|0|1|2|1|%1").arg(partner));
        // Unlike the bundle header, the split header carries no warehouse.
        QCOMPARE(rowsText("select ywlx, amount, yjs, wjs, yhje, store, jbrid, userid, bz from t_bill_header where bseqid=:b", b),
                 QString("拆分|0|0|0|0||2|1|拆开"));
        // t_goods_cf records what was taken apart: 4 of goods 14 at 7, out of 仓库Z, under the
        // split's document number.
        QCOMPARE(rowsText("select goodsid, price, total, amount, store, jbrid, bseqid from t_goods_cf"),
                 QString("14|7|4|28|仓库Z|2|%1").arg(r.bseqid));
        // The bundle record is unchanged, so later splits keep its proportions.
        QCOMPARE(rowsText("select total, price from t_goods_kb_detail"), QString("10|7"));
    }

    // Splitting what is left leaves no stock; the bundle list drops the record.
    void splittingTheRestEmptiesTheRecord()
    {
        TestDatabase tdb;
        load();
        const PromotionResult bundle = bundleTen();
        BundlePosting rules(Sql::connection());
        QVERIFY(rules.split(splitOf(bundle, "4")).done());
        // After splitting 4, 10 − 4 = 6 are left.
        QCOMPARE(rules.splittable(bundle.goodsid, bundle.bseqid), 6.0);
        // The second split sends its components into 仓库Y: the request decides where they go, not
        // where they came from.
        QVERIFY(rules.split(splitOf(bundle, "6", "仓库Y")).done());
        QCOMPARE(rowsText("select total, amount from t_stock where goodsid=14"), QString("0|0"));
        // Both splits keep the record's proportions: 20 and 10 are back.
        QCOMPARE(rowsText("select sum(total) from t_bill_detail where ywlx='拆分' and goodsid in (11, 12) group by goodsid "
                      "order by goodsid"),
                 QString("20;10"));

        // bundles() gives a query with its parameters. The test adds bounds a and b that cover any
        // posting time and counts rows: the fully split record is gone, and both split documents
        // appear.
        const BundleRecords::Listing l = BundleRecords::bundles();
        QVERIFY(l.runs);
        QVariantMap params = l.params;
        params.insert("a", "2000-01-01 00:00:00");
        params.insert("b", "2999-12-31 23:59:59");
        QCOMPARE(count("select count(*) from (" + l.sql + ")", params), 0);
        const BundleRecords::Listing s = BundleRecords::splits();
        QCOMPARE(count("select count(*) from (" + s.sql + ")", params), 2);
    }

    // Two records of one bundle goods: each split takes apart only what its
    // record made and returns only what that record consumed.
    void splitKeepsToItsRecord()
    {
        TestDatabase tdb;
        load();
        const PromotionResult first = bundleTen();  // 10 from 20 of A and 10 of B
        QVERIFY(first.done());
        // The first approval emptied the pending list, so the second bundles only 30 of B, 3 per
        // bundle at 4, which is 12 per bundle goods.
        addComponent(12, 3, "仓库Y");                // 10 more from 30 of B
        BundleHooks yes;
        yes.addToExisting = [] { return true; };
        // Answering yes puts the second ten onto goods 14, so both records share one goods with 20
        // in stock.
        const PromotionResult second = BundlePosting(Sql::connection()).approve(giftBox(), yes);
        QVERIFY2(second.done(), qPrintable(second.message + second.error));
        QCOMPARE(second.goodsid, first.goodsid);
        BundlePosting rules(Sql::connection());
        // splittable counts per record, not per goods stock: 10, not 20.
        QCOMPARE(rules.splittable(first.goodsid, first.bseqid), 10.0);

        // 20 in stock, but the first record made 10.
        PromotionResult r = rules.split(splitOf(first, "20"));
        QCOMPARE(int(r.outcome), int(PromotionResult::Refused));
        // The refusal names the record's remaining quantity, and after the full split below it
        // names 0.
        QCOMPARE(r.message, QString("拆分数量不能大于该捆绑记录尚未拆分的数量10"));
        QCOMPARE(r.focus, QString("cxclcdt1"));
        QVERIFY(rules.split(splitOf(first, "10")).done());
        // Splitting all 10 of the first record returns exactly its 20 of A worth 30 and 10 of B
        // worth 40.
        QCOMPARE(rowsText("select goodsid, sum(total), sum(amount) from t_bill_detail where ywlx='拆分' and total>0 "
                          "group by goodsid order by goodsid"),
                 QString("11|20|30;12|10|40"));
        QCOMPARE(rules.splittable(first.goodsid, first.bseqid), 0.0);
        r = rules.split(splitOf(first, "1"));
        QCOMPARE(r.message, QString("拆分数量不能大于该捆绑记录尚未拆分的数量0"));

        // The second record's 10 come apart into its own 30 of B; nothing is left behind.
        QCOMPARE(rules.splittable(second.goodsid, second.bseqid), 10.0);
        // The second record's split returns its own 30 of B, so B totals 10 + 30 = 40, and no more
        // A.
        QVERIFY(rules.split(splitOf(second, "10")).done());
        QCOMPARE(rowsText("select goodsid, sum(total) from t_bill_detail where ywlx='拆分' and total>0 "
                          "group by goodsid order by goodsid"),
                 QString("11|20;12|40"));
        QCOMPARE(rowsText("select total, amount from t_stock where goodsid=:g", {{"g", first.goodsid}}), QString("0|0"));
        QCOMPARE(rowsText("select total, amount from t_store where goodsid=:g", {{"g", first.goodsid}}), QString("0|0"));
        // kbseqid keeps which bundle record each split drew on.
        QCOMPARE(rowsText("select kbseqid, total from t_goods_cf order by ID"),
                 QString("%1|10;%2|10").arg(first.bseqid).arg(second.bseqid));
    }

    // Splits in parts give back together exactly what the record consumed,
    // whatever the rounding of each part.
    void splitPartsAddUpToWhatWasConsumed()
    {
        TestDatabase tdb;
        load();
        // The third reaches the pending list as a double and is rounded there.
        addComponent(11, 1.0 / 3, "仓库X");  // stored as 0.333333 per bundle
        BundleRequest three = giftBox();
        three.quantityText = "3";
        const PromotionResult bundle = BundlePosting(Sql::connection()).approve(three);
        QVERIFY2(bundle.done(), qPrintable(bundle.message + bundle.error));
        // Negating the component line gives the consumed quantity and value that the splits must
        // add back up to.
        const QString consumed = rowsText("select -total, -amount from t_bill_detail where bseqid=:b and total<0",
                                          {{"b", bundle.bseqid}});
        BundlePosting rules(Sql::connection());
        // Three splits of 1 each take the whole record apart in parts.
        for (int part = 0; part < 3; ++part)
            QVERIFY(rules.split(splitOf(bundle, "1")).done());
        QCOMPARE(rowsText("select round(sum(total), 6), round(sum(amount), 6) from t_bill_detail where ywlx='拆分' "
                          "and goodsid=11"),
                 consumed);
        // 仓库X is back at exactly 100|150, so no rounding residue stays behind.
        QCOMPARE(rowsText("select total, amount from t_store where store='仓库X' and goodsid=11"), QString("100|150"));
    }

    // The approval posts this workstation's pending lines and deletes exactly
    // those; another workstation's line stays, unposted.
    void approvalTakesItsOwnLines()
    {
        TestDatabase tdb;
        load();
        addComponent(11, 2, "仓库X");
        // A pending line of 商品B under another workstation's name; this approval must neither post
        // nor delete it.
        Sql::exec("insert into t_goods_kb (goodsid, goods, total, store, workstation) values (12, '商品B', 1, '仓库Y', 'other')");
        const PromotionResult r = BundlePosting(Sql::connection()).approve(giftBox());
        QVERIFY2(r.done(), qPrintable(r.message + r.error));
        // Only 商品A's 2 × 10 = 20 is posted, plus the bundle goods' 10.
        QCOMPARE(rowsText("select goodsid, total from t_bill_detail where bseqid=:b order by ID", {{"b", r.bseqid}}),
                 QString("11|-20;%1|10").arg(r.goodsid));
        QCOMPARE(rowsText("select goodsid, workstation from t_goods_kb"), QString("12|other"));
        // With no line of its own the approval is refused and writes nothing.
        const QString before = snapshot();
        // The other workstation's line does not count, so this approval finds no line of its own.
        const PromotionResult again = BundlePosting(Sql::connection()).approve(giftBox());
        QCOMPARE(again.message, QString("捆绑单中没有商品,请先加入参与捆绑的商品"));
        QCOMPARE(snapshot(), before);
    }

    void splitRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // An empty bundle goods key counts as no record chosen, and the focus goes to the grid.
        QTest::newRow("no record chosen") << "record" << "" << "单击选择一个需要拆分的商品" << "cxGrid2";
        QTest::newRow("no quantity") << "quantity" << " " << "请输入拆分商品的拆分数量" << "cxclcdt1";
        QTest::newRow("quantity 0") << "quantity" << "0" << "请输入拆分商品的拆分数量" << "cxclcdt1";
        QTest::newRow("quantity 0.0") << "quantity" << "0.0" << "拆分数量必须大于0" << "cxclcdt1";
        // "00" is not the exact text "0", so it is refused with the greater-than-0 reason.
        QTest::newRow("quantity 00") << "quantity" << "00" << "拆分数量必须大于0" << "cxclcdt1";
        QTest::newRow("negative quantity") << "quantity" << "-3" << "拆分数量必须大于0" << "cxclcdt1";
        QTest::newRow("quantity a million") << "quantity" << "1000000" << "拆分数量必须小于1000000" << "cxclcdt1";
        QTest::newRow("unknown warehouse") << "warehouse" << "仓库Q" << "请选择有效【存放仓库】" << "cbb7";
        QTest::newRow("no handler") << "handler" << "" << "请选择有效【经办人】" << "cxtxtdt3";
        // Document number 999 matches no bundle record.
        QTest::newRow("record gone") << "number" << "999" << "该捆绑记录已不存在,请重新选择需要拆分的商品" << "cxGrid2";
        // 15 over all warehouses, but the record's warehouse 仓库Z holds 10.
        QTest::newRow("more than the record's warehouse holds")
            << "quantity" << "12" << "拆分数量不能大于仓库[仓库Z]中该捆绑商品的库存10" << "cxclcdt1";
    }
    void splitRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        TestDatabase tdb;
        load();
        const PromotionResult bundle = bundleTen();
        QVERIFY(bundle.done());
        // Goods 14 gets 5 more in 仓库Y and t_stock rises to 15 worth 105, so the goods-wide stock
        // exceeds what the record's warehouse 仓库Z holds.
        Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库Y', 14, 5, 35, 7)");
        Sql::exec("update t_stock set total=15, amount=105 where goodsid=14");
        SplitRequest request = splitOf(bundle, "4");
        // Each row changes exactly one request field; the "number" rows change the document
        // number.
        if (field == "record")
            request.bundleGoods = value;
        else if (field == "quantity")
            request.quantityText = value;
        else if (field == "warehouse")
            request.warehouse = value;
        else if (field == "handler")
            request.handler = value;
        else
            request.bundleNumber = value;
        const QString before = snapshot();
        const PromotionResult r = BundlePosting(Sql::connection()).split(request);
        QCOMPARE(int(r.outcome), int(PromotionResult::Refused));
        QTEST(r.message, "message");
        QTEST(r.focus, "focus");
        QCOMPARE(snapshot(), before);
    }

    void splitFailureInTheMiddleLeavesNothing()
    {
        TestDatabase tdb;
        load();
        const PromotionResult bundle = bundleTen();
        QVERIFY(bundle.done());
        // Components are posted; the bundle goods' own line fails.
        failInsertWhen("t_bill_detail", "new.ywlx = '拆分' and new.goodsid = 14");
        const QString before = snapshot();
        const PromotionResult r = BundlePosting(Sql::connection()).split(splitOf(bundle, "4"));
        // Failed, not Refused: the error comes from the database during the writes, and everything
        // is rolled back.
        QCOMPARE(int(r.outcome), int(PromotionResult::Failed));
        QCOMPARE(r.message, QString("拆分失败\n写入失败"));
        QCOMPARE(snapshot(), before);
    }

    // A pending component no box could have made (an older version's, a
    // file edited by hand), or one the N bundles would take beyond the
    // quantity bound: the approval fails with its own message and writes
    // nothing.
    void approvalRefusesPlantedComponents_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("bundles");
        // Each planted figure is an SQL expression that is set, for 10 bundles, as 商品A's pending
        // quantity per bundle.
        for (const PlantedFigure &f : plantedFigures())
            QTest::newRow(f.name) << f.sql << "10";
        // addComponent would refuse -5 and 0 per bundle, yet approve must catch them too. 999999
        // per bundle passes and 999999 bundles passes, but the 999999 × 999999 the bundles would
        // take is over the bound.
        QTest::newRow("-5") << "-5" << "2";
        QTest::newRow("0") << "0" << "2";
        QTest::newRow("999,999 approved 999,999 times") << "999999" << "999999";
    }
    void approvalRefusesPlantedComponents()
    {
        QFETCH(QString, figure);
        QFETCH(QString, bundles);
        TestDatabase tdb;
        load();
        addComponent(11, 2, "仓库X");
        addComponent(12, 1, "仓库Y");
        // The figure is spliced into the statement as SQL text, not bound as a parameter.
        Sql::exec("update t_goods_kb set total = " + figure + " where goodsid = 11");
        const QString before = snapshot();
        BundleRequest request = giftBox();
        request.quantityText = bundles;
        const PromotionResult r = BundlePosting(Sql::connection()).approve(request);
        // The approval fails rather than refuses, with a message naming 商品A.
        QCOMPARE(int(r.outcome), int(PromotionResult::Failed));
        QCOMPARE(r.message, QString("捆绑失败\n商品【商品A】的数量、单价或金额超出范围"));
        QCOMPARE(snapshot(), before);
    }

    // A bundle record or its document's component line holding a figure no
    // posting could have written: the split fails and writes nothing.
    void splitRefusesPlantedFigures_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("goods");
        for (const PlantedFigure &f : plantedFigures()) {
            // Each figure is planted into the record's total and price, and into 商品A's line on the
            // bundle document.
            QTest::addRow("record total %s", f.name) << "update t_goods_kb_detail set total = " + f.sql << "礼盒";
            // An empty cost is rebuilt (splitOfAnEmptyBundleCost).
            if (f.sql != "null")
                QTest::addRow("record price %s", f.name) << "update t_goods_kb_detail set price = " + f.sql << "礼盒";
            // goods 11 appears in t_bill_detail only on the bundle document, so this touches just
            // that component line.
            QTest::addRow("component total %s", f.name)
                << "update t_bill_detail set total = " + f.sql + " where goodsid = 11" << "商品A";
            QTest::addRow("component price %s", f.name)
                << "update t_bill_detail set price = " + f.sql + " where goodsid = 11" << "商品A";
        }
    }
    void splitRefusesPlantedFigures()
    {
        QFETCH(QString, change);
        QFETCH(QString, goods);
        TestDatabase tdb;
        load();
        const PromotionResult bundle = bundleTen();
        QVERIFY(bundle.done());
        Sql::exec(change);
        const QString before = snapshot();
        const PromotionResult r = BundlePosting(Sql::connection()).split(splitOf(bundle, "4"));
        QCOMPARE(int(r.outcome), int(PromotionResult::Failed));
        // The message names the bundle goods for record figures and 商品A for its document line.
        QCOMPARE(r.message, "拆分失败\n商品【" + goods + "】的数量、单价或金额超出范围");
        QCOMPARE(snapshot(), before);
    }

    // A bundle record whose cost an older file left empty: the split takes
    // the cost of the bundle goods' own line on the record's document, the
    // figure the bundling wrote into both, and books what the worked split
    // books. With that line's cost empty too it is refused, naming the bundle
    // document and the figure.
    void splitOfAnEmptyBundleCost_data()
    {
        // An empty value leaves the document line's cost at 7.
        QTest::addColumn<QString>("documentLine");  // also planted on the bundle goods' document line
        QTest::addColumn<QString>("refusal");       // empty: split
        QTest::newRow("record's cost empty") << "" << "";
        QTest::newRow("document's cost empty too") << "null" << "拆分失败\n捆绑【%1】的商品【礼盒】捆绑成本为空，捆绑单据中也没有可用的成本";
        QTest::newRow("document's cost text") << "'abc'" << "拆分失败\n捆绑【%1】的商品【礼盒】捆绑成本为空，捆绑单据中也没有可用的成本";
    }
    void splitOfAnEmptyBundleCost()
    {
        QFETCH(QString, documentLine);
        QFETCH(QString, refusal);
        TestDatabase tdb;
        load();
        const PromotionResult bundle = bundleTen();
        QVERIFY(bundle.done());
        // Empties the record's cost, while the bundle goods' incoming line on the bundle document
        // still holds 7.
        Sql::exec("update t_goods_kb_detail set price = null");
        // Only the bundle goods' incoming line (total > 0) gets the planted cost.
        if (!documentLine.isEmpty())
            Sql::exec("update t_bill_detail set price = " + documentLine + " where bseqid = :b and goodsid = :g and total > 0",
                      {{"b", bundle.bseqid}, {"g", bundle.goodsid}});
        const QString before = snapshot();
        const PromotionResult r = BundlePosting(Sql::connection()).split(splitOf(bundle, "4"));
        if (!refusal.isEmpty()) {
            QCOMPARE(int(r.outcome), int(PromotionResult::Failed));
            // The refusal names the bundle document number in place of %1.
            QCOMPARE(r.message, refusal.arg(bundle.bseqid));
            QCOMPARE(snapshot(), before);
            return;
        }
        QVERIFY2(r.done(), qPrintable(r.message + r.error));
        // With the fallback cost of 7 the split books the same figures as splitWritesEveryTable.
        QCOMPARE(rowsText("select goodsid, price, total, amount from t_bill_detail where bseqid=:b order by ID",
                          {{"b", r.bseqid}}),
                 QString("11|1.5|8|12;12|4|4|16;14|7|-4|-28"));
        QCOMPARE(rowsText("select goodsid, price, total, amount, store from t_goods_cf"), QString("14|7|4|28|仓库Z"));
        QCOMPARE(rowsText("select store, goodsid, total, amount, price from t_store where goodsid=14"), QString("仓库Z|14|6|42|7"));
    }

    // A component line of the pending list: "" and "0" count as 1, the goods
    // is copied, a goods that is gone is refused.
    void addingComponents_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("stored");   // goodsid|goods|unit|total|store|bz, or the refusal
        // An empty quantity and the exact text "0" both store 1 per bundle.
        QTest::newRow("empty quantity is 1") << "11" << "" << "11|商品A|瓶|1|仓库X|备注";
        QTest::newRow("0 is 1") << "11" << "0" << "11|商品A|瓶|1|仓库X|备注";
        QTest::newRow("0.0 refused") << "11" << "0.0" << "数量必须大于0";
        QTest::newRow("-0 refused") << "11" << "-0" << "数量必须大于0";
        QTest::newRow("negative refused") << "11" << "-5" << "数量必须大于0";
        QTest::newRow("a million refused") << "11" << "1000000" << "数量必须小于1000000";
        // 1.23456789 is stored rounded to six decimals as 1.234568.
        QTest::newRow("rounded to six decimals") << "12" << "1.23456789" << "12|商品B|包|1.234568|仓库X|备注";
        // An empty goods text asks for a new pick, while goods 99 is not in t_goods_info.
        QTest::newRow("nothing picked") << "" << "2" << "请重新选择商品信息！";
        QTest::newRow("goods gone") << "99" << "2" << "请检查商品信息后重新录入！";
    }
    void addingComponents()
    {
        QFETCH(QString, goods);
        QFETCH(QString, quantity);
        TestDatabase tdb;
        load();
        // The remark " 备注 " is stored trimmed, and the goods name and unit come from t_goods_info,
        // e.g. 商品A's 瓶.
        const PromotionResult r = BundlePosting(Sql::connection()).addComponent(goods, "仓库X", quantity, " 备注 ");
        // On success the stored pending row is compared; on a refusal, its message.
        const QString stored = r.done() ? rowsText("select goodsid, goods, unit, total, store, bz from t_goods_kb") : r.message;
        QTEST(stored, "stored");
    }
};

// QTEST_MAIN builds the application object and runs every private slot of the class, once per data
// row.
QTEST_MAIN(TestBundlePosting)
#include "tst_bundleposting.moc"
