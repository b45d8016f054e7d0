/*
 * Checks every printed voucher end to end. Each test builds its own TestDatabase, fills it with
 * the posting fixture and the shop name, and then posts, sells, approves or reprints a document.
 * The voucher is rendered to a PDF and its text is read back with poppler's pdftotext. Printing is
 * intercepted either through PostingHooks::printVoucher or by installing a Recorder as the
 * PrintTemplates presenter, which renders whatever the print path hands it. Assertions look for
 * captions, names and computed sums, and use standingAlone to prove that costs, margins and field
 * names are absent. A static pass checks that each shipped template is A4 portrait, fits the width
 * and names only fields its dataset provides.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include "app/session.h"
#include "app/shopname.h"
#include "common/sharedroutines.h"
#include "database/f_dm.h"
#include "documents/f_buy_rk.h"
#include "documents/posting.h"
#include "documents/storeinfo.h"
#include "documents/voucher.h"
#include "counterpostings.h"
#include "pos/counterkit.h"
#include "promotions/bundleposting.h"
#include "promotions/specialprices.h"
#include "platform/config.h"
#include "platform/dataset.h"
#include "platform/datasetreportsource.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "postingfixture.h"
#include "testdatabase.h"

namespace {

// Written as the shop name by shop(). Every voucher test expects it in the printed text, and
// shopNameSources Base64-encodes it into config.ini.
const QString Shop = QStringLiteral("街角便利店");

// Every voucher a document can print or the register reprints.
const QStringList VoucherNames = {"购进入库", "购进退货", "销售出库", "销售退回", "采购订单", "销售订单", "购进调价",
                                  "异动入库", "异动出库", "期初入库", "异动移出", "异动移入", "库存盈亏", "库存报溢",
                                  "零售出库", "零售退回", "捆绑",     "拆分",     "促销特价单"};

// Prepares the common data: the posting fixture, spec and unit for goods 1 and 3 so the 规格 and 单位
// columns have values to show, and the shop name. Called right after each test builds its
// TestDatabase.
void shop()
{
    loadPostingFixture();
    Sql::exec("update t_goods_info set spec='500ml', unit='瓶' where goodsid=1");
    Sql::exec("update t_goods_info set spec='1kg', unit='袋' where goodsid=3");
    // QVERIFY returns from shop() only, so a failed write marks the test failed while the caller
    // goes on.
    QVERIFY(WriteShopName(Shop));
}

// Parses a head spec such as "wh=仓库A;in=仓库B" into a PostingHeader. Keys other than wh, in,
// partner, strategy, remark and settled are ignored, and empty pairs are skipped.
PostingHeader header(const QString &text)
{
    PostingHeader h;
    // Defaults every header carries: a handler that the vouchers must show, operator 1, and
    // printing on, so that posting calls the print hook.
    h.handler = QStringLiteral("张三");
    h.operatorId = 1;
    h.print = true;
    for (const QString &pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // section(..., 1) keeps everything after the first '=', so a value may itself contain '='.
        // A pair without '=' yields an empty value.
        const QString key = pair.section(QLatin1Char('='), 0, 0), value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("wh")) h.warehouse = value;
        else if (key == QLatin1String("in")) h.inWarehouse = value;
        else if (key == QLatin1String("partner")) h.partner = value;
        else if (key == QLatin1String("strategy")) h.priceStrategy = value;
        else if (key == QLatin1String("remark")) h.remark = value;
        else if (key == QLatin1String("settled")) h.settled = value;
    }
    return h;
}

// Extracts the PDF's text with pdftotext. -layout keeps each printed row on one line so captions
// stay next to their values, and "-" sends the UTF-8 text to stdout.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          pdf, QStringLiteral("-")});
    // A run that does not finish within 30 s yields an empty string, so every later contains()
    // check fails and reports the missing text.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads pdfinfo's page size line, e.g. "Page size:   595 x 842 pts (A4)" becomes "595 x 842 pts
// (A4)". Returns an empty string when no such line appears.
QString pdfPageSize(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Page size:")))
            return line.section(QLatin1Char(':'), 1).simplified();
    return QString();
}

// A text not part of a longer number or word ("6.00" is not in "16.00").
QRegularExpression standingAlone(const QString &text)
{
    // The lookbehind rejects a preceding digit, dot or letter, and the lookahead rejects a
    // following digit or letter. So 6.00 does not match inside 16.00 or 6.001, and price does not
    // match inside prices. escape() makes the text literal.
    return QRegularExpression(QStringLiteral("(?<![0-9.A-Za-z])%1(?![0-9A-Za-z])").arg(QRegularExpression::escape(text)));
}

// Renders a voucher as printing does: the template in prints/ (laid out
// from the program's own copy when missing) over the voucher's data.
QString renderVoucher(Dataset *lines, const QString &name, const QString &pdf)
{
    QDomDocument tpl;
    QString error;
    // Failures come back as text instead of the PDF's content, so the caller's contains()
    // assertions print the error.
    if (!PrintTemplates::loadOrCreate(name, lines, {}, &tpl, &error))
        return QStringLiteral("load failed: ") + error;
    if (!PrintTemplates::renderToPdf(tpl.documentElement(), lines, pdf, &error))
        return QStringLiteral("render failed: ") + error;
    return pdfText(pdf);
}

// Texts a voucher must not carry: the shop's costs and margins, and field
// names where captions belong.
const QStringList Forbidden = {"成本", "毛利", "goodsid", "companyinfo", "bseqid", "amount", "total", "price"};

// Replaces the print dialog. It logs each call as "print", "preview" or "design" plus the name, so
// a test can require exactly one print. On print it renders the given template and data to pdf and
// keeps the extracted text.
struct Recorder : PrintTemplates::Presenter
{
    QStringList calls;
    QString text;
    // Set by the test to a path inside its QTemporaryDir before the recorder is installed as
    // presenter.
    QString pdf;
    void print(QWidget *, const QDomDocument &tpl, const Dataset *data, const QString &name) override
    {
        calls << QStringLiteral("print ") + name;
        QString error;
        // A render failure only warns. text then holds whatever pdftotext reads back, and the
        // content checks fail on it.
        if (!PrintTemplates::renderToPdf(tpl.documentElement(), data, pdf, &error))
            qWarning("render failed: %s", qPrintable(error));
        text = pdfText(pdf);
    }
    void preview(QWidget *, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << QStringLiteral("preview ") + name;
    }
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << QStringLiteral("design ") + name;
    }
};

} // namespace

class TestVouchers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every content check reads text back through pdftotext, so the whole test case stops at
        // once when it is not on PATH.
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext (poppler-utils) is needed");
    }

    // Every posting prints its kind's voucher, read back from the PDF: the
    // shop, the title, number, date, partner or warehouses, handler, lines
    // with Chinese captions, sums and remark; never a cost or a margin.
    void postedDocumentPrintsItsVoucher_data()
    {
        // ywlx picks the PostingKind and head is a header() spec. expected must appear in the
        // text, and absent must not appear as a standalone token.
        QTest::addColumn<QString>("ywlx");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QStringList>("lines");   // goodsid|store|price|quantity
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");

        const QStringList tradeCaptions = {"代号", "商品名称", "规格", "单位", "数量", "单价", "金额", "合计"};
        // Line sums are 2 × 5 = 10.00 and 4 × 7.50 = 30.00. Quantities add to 6.00 and amounts to
        // 40.00.
        QTest::newRow("purchase receipt")
            << "购进入库" << "wh=仓库A;partner=供应商甲;remark=月初进货"
            << QStringList{"1|仓库A|5|2", "3|仓库B|7.5|4"}
            << tradeCaptions + QStringList{"采购入库单", "供货单位：", "供应商甲", "经办人：", "张三", "商品甲", "商品丙",
                                            "500ml", "瓶", "仓库A", "仓库B", "5.00", "7.50", "2.00", "4.00", "10.00",
                                            "30.00", "6.00", "40.00", "备注：", "月初进货"}
            << QStringList{};
        QTest::newRow("purchase return")
            << "购进退货" << "wh=仓库A;partner=供应商甲;remark=包装破损" << QStringList{"1|仓库A|5|1"}
            << tradeCaptions + QStringList{"采购退货单", "退回单位：", "供应商甲", "商品甲", "包装破损"}
            << QStringList{};
        // The line costs 2 × 5 = 10.00 and earns a margin of 6.00 (37.5%):
        // none of them is the customer's business.
        QTest::newRow("sales delivery")
            << "销售出库" << "wh=仓库A;partner=客户乙" << QStringList{"1|仓库A|8|2"}
            << tradeCaptions + QStringList{"销售出库单", "购货单位：", "客户乙", "商品甲", "8.00", "16.00"}
            << QStringList{"10.00", "6.00", "37.5"};
        // Returning 1 at 8 must not show the unit cost 5.00 or the margin 8 − 5 = 3.00.
        QTest::newRow("sales return")
            << "销售退回" << "wh=仓库A;partner=客户乙" << QStringList{"1|仓库A|8|1"}
            << tradeCaptions + QStringList{"销售退回单", "退回单位：", "客户乙", "商品甲"} << QStringList{"5.00", "3.00"};
        // The order's line spec has no warehouse. 4 × 3 gives 12.00, and no 仓库 text may print.
        QTest::newRow("purchase order")
            << "采购订单" << "partner=供应商甲;remark=下周到货" << QStringList{"2||4|3"}
            << tradeCaptions + QStringList{"采购订单", "供货单位：", "供应商甲", "商品乙", "12.00", "下周到货"}
            << QStringList{"仓库"};
        // 9.9 × 2 = 19.80.
        QTest::newRow("sales order")
            << "销售订单" << "partner=客户乙" << QStringList{"3||9.9|2"}
            << tradeCaptions + QStringList{"销售订单", "订货单位：", "客户乙", "商品丙", "19.80"} << QStringList{};
        // The price column holds the difference per unit: 0.50 × 10 = 5.00.
        QTest::newRow("price adjustment")
            << "购进调价" << "partner=供应商甲" << QStringList{"1|仓库A|0.5|10"}
            << QStringList{"采购调价单", "供货单位：", "供应商甲", "商品甲", "差价", "0.50", "10.00", "5.00"}
            << QStringList{};
        QTest::newRow("other stock-in")
            << "异动入库" << "wh=仓库A;partner=供应商甲;remark=赠品入库" << QStringList{"2|仓库A|1|5"}
            << tradeCaptions + QStringList{"其它入库单", "供货单位：", "商品乙", "5.00", "赠品入库"} << QStringList{};
        QTest::newRow("other stock-out")
            << "异动出库" << "wh=仓库A;partner=客户乙;remark=样品" << QStringList{"1|仓库A|5|1"}
            << tradeCaptions + QStringList{"其它出库单", "购货单位：", "客户乙", "样品"} << QStringList{};
        // The empty price field means the transfer moves 3 units from 仓库A to 仓库B and prints
        // quantities only, with no price, amount or temporary partner.
        QTest::newRow("transfer")
            << "异动移出" << "wh=仓库A;in=仓库B" << QStringList{"1|仓库A||3"}
            << QStringList{"移库调拨单", "调出仓库：", "调入仓库：", "仓库A", "仓库B", "商品甲", "3.00", "合计"}
            << QStringList{"单价", "金额", "临时往来单位"};
        // Book 10, counted 8: a loss of 2, valued at the average cost (not printed).
        QTest::newRow("stocktaking")
            << "盘点盈亏" << "wh=仓库A;strategy=平均成本价;remark=月末盘点" << QStringList{"1|仓库A||8"}
            << QStringList{"库存盈亏单", "盘点仓库：", "仓库A", "账面数量", "实盘数量", "盈亏数量", "10.00", "8.00",
                           "-2.00", "月末盘点"}
            << QStringList{"单价", "金额", "-10.00"};
        // Surplus prints 3 units of 商品丙 with no valuation, and 18.00 is listed as a value that
        // must not appear.
        QTest::newRow("surplus")
            << "库存报溢" << "wh=仓库A;strategy=平均成本价" << QStringList{"3|仓库A||3"}
            << QStringList{"库存报溢单", "报溢仓库：", "仓库A", "报溢数量", "商品丙", "3.00"}
            << QStringList{"单价", "金额", "18.00"};
    }
    void postedDocumentPrintsItsVoucher()
    {
        QFETCH(QString, ywlx);
        QFETCH(QString, head);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);

        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // postingKind maps the ywlx to its scratch table and voucher name. A null result fails
        // here, before any use.
        const PostingKind *kind = postingKind(ywlx);
        QVERIFY(kind);
        // Each spec is loaded into the kind's scratch table before posting.
        for (const QString &line : lines)
            addScratchLine(kind->scratch, line);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
        QString text, printedName;
        PostingHooks hooks;
        // The hook records which voucher name posting asked for and renders it into pdf. Done is
        // handed back as the print outcome.
        hooks.printVoucher = [&](Dataset *data, const QString &name) {
            printedName = name;
            text = renderVoucher(data, name, pdf);
            return PrintOutcome::Done;
        };
        const PostingResult r = PostDocument(*kind, header(head), hooks);
        QVERIFY2(r.posted(), qPrintable(r.message + " " + r.error));
        // The voucher printed must be the one the kind names, not merely some template.
        QCOMPARE(printedName, kind->voucher);

        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Every voucher also carries the shop, the number label with the posted bseqid, and the
        // date label with today in yyyy-MM-dd.
        for (const QString &s : expected + QStringList{Shop, "单号：", QString::number(r.bseqid), "日期：", today})
            QVERIFY2(text.contains(s), qPrintable(s + " missing in:\n" + text));
        // Absent texts and the Forbidden list are matched as standalone tokens, so a larger number
        // that contains them does not count.
        for (const QString &s : absent + Forbidden)
            QVERIFY2(!text.contains(standingAlone(s)), qPrintable(s + " printed in:\n" + text));
        // 595 x 842 pts is A4 portrait in whole points.
        QVERIFY2(pdfPageSize(pdf).startsWith(QStringLiteral("595 x 842 pts")), qPrintable(pdfPageSize(pdf)));
        // The program folder now holds the template, for the operator to design.
        QVERIFY(QFile::exists(PrintTemplates::templatePath(kind->voucher)));
    }

    // The vouchers a customer takes home from the counter and the promotion
    // pages, each printed as its place prints it and read back from the PDF:
    // the shop, the title, Chinese captions and the lines; never the shop's
    // cost or margin, keys or search codes.
    void counterAndPromotionVouchers_data()
    {
        // kind selects which print path the test drives: sale, return, special, bundle or split.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        // 2 of 商品甲 at 8, bought in at 5: cost 10.00, margin 6.00 (37.5%).
        QTest::newRow("retail sale") << "sale"
            << QStringList{"零售销售单", "时间：", "收银员：", "销售员：", "张三", "商品名称", "规格", "单位", "数量", "单价",
                           "金额", "商品甲", "500ml", "瓶", "2.00", "8.00", "16.00", "合计"}
            << QStringList{"10.00", "6.00", "37.5", "5.00", "仓库A", "散客"};
        // 1 unit at 8, and the cost 5.00 and margin 3.00 must stay off the slip.
        QTest::newRow("retail return") << "return"
            << QStringList{"零售退货单", "商品甲", "1.00", "8.00", "合计"} << QStringList{"5.00", "3.00"};
        // The test itself sets barcode 6900001. 6.5 and 20 come back formatted as 6.50 and 20.00,
        // and the start time is printed to the minute.
        QTest::newRow("special prices") << "special"
            << QStringList{"促销特价单", "审核时间：", "经办人：", "张三", "条码", "特价", "限量", "起始时间",
                           "终止时间", "商品甲", "6900001", "6.50", "20.00", "2030-05-01 08:00", "备注：", "周末特价"}
            << QStringList{"yx"};
        // 商品甲 at 5 from 仓库A and 商品丙 at 9 from 仓库B: each bundle costs 19.
        QTest::newRow("bundle") << "bundle"
            << QStringList{"商品捆绑单", "经办人：", "张三", "礼盒", "商品甲", "商品丙", "仓库A", "仓库B", "-4.00",
                           "-2.00", "2.00", "节日礼盒"}
            << QStringList{"20.00", "18.00", "19.00", "38.00", "30.00", "5.00", "9.00"};
        // Splitting 1 bundle reverses one: -1.00 of the bundle goes back into 2.00 of 商品甲 and 1.00
        // of 商品丙, with no cost of 19.00, 10.00 or 9.00 printed.
        QTest::newRow("split") << "split"
            << QStringList{"商品拆分单", "礼盒", "商品甲", "商品丙", "-1.00", "2.00", "1.00"}
            << QStringList{"19.00", "10.00", "9.00", "5.00"};
    }
    void counterAndPromotionVouchers()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // Gives goods 1 the barcode that the special-price voucher must print.
        Sql::exec("update t_goods_info set tm='6900001' where goodsid=1");
        // Turns on the PRINTS setting in config.ini before the session starts.
        QVERIFY(Config::ini().writeBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), true));
        Session::start(1, QStringLiteral("系统管理员"), tdb.path(), QString());
        QTemporaryDir dir;
        Recorder recorder;
        recorder.pdf = dir.filePath(QStringLiteral("voucher.pdf"));
        // From here every print path goes to recorder. It is reset to nullptr before the checks.
        PrintTemplates::setPresenter(&recorder);
        Dialogs::Script script;

        QString name;
        if (kind == "sale" || kind == "return") {
            CounterPostings::Visit at;
            at.salesman = QStringLiteral("张三");
            // Sells 2 of goods 1 at 8 from 仓库A, or takes back 1 at 8. Either call returns the new
            // bseqid, which must be positive.
            const int bseqid = kind == "sale" ? CounterPostings::sell(at, {{1, "仓库A", 2, 8}})
                                              : CounterPostings::takeBack(at, {{1, "仓库A", 1, 8}});
            QVERIFY(bseqid > 0);
            // What the counter prints for "针式票据".
            name = kind == "sale" ? QStringLiteral("零售出库") : QStringLiteral("零售退回");
            // The parent widget is null, and the installed presenter receives the print.
            CounterKit::printThroughTemplate(nullptr, bseqid, name);
        } else if (kind == "special") {
            const QDateTime now = QDateTime::currentDateTime();
            SpecialPriceEntry entry;
            entry.goodsKey = QStringLiteral("1");
            entry.priceText = QStringLiteral("6.5");
            entry.limitText = QStringLiteral("20");
            // A window in the future, so the row does not depend on the run date. Approval uses
            // now, and approvalTime(now) reopens the same approval.
            entry.start = QDateTime(QDate(2030, 5, 1), QTime(8, 0));
            entry.end = QDateTime(QDate(2030, 5, 3), QTime(22, 0));
            const SpecialPrices prices(tdb.db());
            QVERIFY(prices.add(entry, now).done());
            QVERIFY(prices.approve(QStringLiteral("张三"), QStringLiteral("周末特价"), now).done());
            // What the approval prints when "打印票据" is ticked.
            name = QStringLiteral("促销特价单");
            // Reuses the shared t_dm dataset, reopened for the approval just made.
            Dataset *records = t_dm->goodscxdetaildetail;
            Voucher::openSpecialPrices(records, SpecialPrices::approvalTime(now));
            // Exactly one approved row: the entry added above.
            QCOMPARE(records->recordCount(), 1);
            PrintTemplate(nullptr, records, name);
        } else {
            const BundlePosting bundles(tdb.db());
            // Each bundle is made of 2 of goods 1 from 仓库A and 1 of goods 3 from 仓库B.
            QVERIFY(bundles.addComponent("1", "仓库A", "2", "").done());
            QVERIFY(bundles.addComponent("3", "仓库B", "1", "").done());
            BundleRequest request;
            request.name = QStringLiteral("礼盒");
            request.quantityText = QStringLiteral("2");
            request.priceText = QStringLiteral("30");
            request.warehouse = QStringLiteral("仓库A");
            request.handler = QStringLiteral("张三");
            request.remark = QStringLiteral("节日礼盒");
            request.operatorId = 1;
            // Approves 2 bundles named 礼盒 priced 30. r carries the new bundle's goodsid and bseqid
            // for the split.
            PromotionResult r = bundles.approve(request);
            QVERIFY2(r.done(), qPrintable(r.message + r.error));
            // The split takes 1 of the bundle just made, named by its goods id and document
            // number. Its result replaces r, so the split's voucher is the one printed.
            if (kind == "split") {
                SplitRequest split;
                split.bundleGoods = QString::number(r.goodsid);
                split.bundleNumber = QString::number(r.bseqid);
                split.quantityText = QStringLiteral("1");
                split.warehouse = QStringLiteral("仓库A");
                split.handler = QStringLiteral("张三");
                split.operatorId = 1;
                r = bundles.split(split);
                QVERIFY2(r.done(), qPrintable(r.message + r.error));
            }
            // The voucher the bundle page prints, and the register reprints.
            name = StoreInfo::reprintTemplate(kind == "bundle" ? QStringLiteral("捆绑") : QStringLiteral("拆分"));
            Voucher::print(nullptr, r.bseqid, name);
        }
        // Uninstalling the presenter before any comparison keeps the global from pointing at the
        // local recorder when a check returns early.
        PrintTemplates::setPresenter(nullptr);
        Session::clear();
        // Exactly one print, and no preview or design.
        QCOMPARE(recorder.calls, QStringList{"print " + name});
        const QString text = recorder.text;
        for (const QString &s : expected + QStringList{Shop})
            QVERIFY2(text.contains(s), qPrintable(s + " missing in:\n" + text));
        // Database column names that must not leak into the printed text as standalone words.
        const QStringList internal = {"ID", "pym", "cb", "ml", "mll", "jbrid", "memberid", "userid", "qstime", "dwmc"};
        for (const QString &s : absent + Forbidden + internal)
            QVERIFY2(!text.contains(standingAlone(s)), qPrintable(s + " printed in:\n" + text));
    }

    // Each voucher template: A4 portrait, every item inside the printable
    // width, every data source one the voucher's data provides.
    void templatesFitAndReadTheirData_data()
    {
        QTest::addColumn<QString>("name");
        // One row per name in VoucherNames, with the name as the row's title.
        for (const QString &name : VoucherNames)
            QTest::newRow(qPrintable(name)) << name;
    }
    void templatesFitAndReadTheirData()
    {
        QFETCH(QString, name);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        // shippedPath points at the program's own copy, not prints/, so this checks what ships.
        const QString shipped = PrintTemplates::shippedPath(name);
        QVERIFY2(!shipped.isEmpty(), "the program ships no template of this name");
        QDomDocument doc;
        QString error;
        QVERIFY2(PrintTemplates::load(shipped, &doc, &error), qPrintable(error));
        const QDomElement root = doc.documentElement();
        const QDomElement page = root.firstChildElement("report:page-style");
        QCOMPARE(page.attribute("report:page-size"), QStringLiteral("A4"));
        QCOMPARE(page.attribute("report:print-orientation"), QStringLiteral("portrait"));
        // 595.28 pt is the A4 width. With margins of 20pt each, for example, 555.28 pt remain for
        // items.
        const double usable = 595.28 - page.attribute("fo:margin-left").remove("pt").toDouble()
                              - page.attribute("fo:margin-right").remove("pt").toDouble();

        // An empty dataset, opened as printing opens it (document 0, or no approval time),
        // supplies the list of fields a template may name.
        Dataset voucher;
        if (name == QStringLiteral("促销特价单"))
            Voucher::openSpecialPrices(&voucher, QString());
        else
            Voucher::open(&voucher, 0);
        DatasetReportSource source(&voucher);
        QStringList known;
        // Lowercased so that field names compare case-insensitively.
        for (const QString &f : source.fieldNames())
            known << f.toLower();

        for (const char *tag : {"report:label", "report:field"}) {
            const QDomNodeList items = root.elementsByTagName(tag);
            for (int i = 0; i < items.count(); ++i) {
                const QDomElement e = items.at(i).toElement();
                // The right edge is x + width. It must not pass the usable width, with 0.01 pt
                // allowed for rounding.
                const double right = e.attribute("svg:x").remove("pt").toDouble()
                                     + e.attribute("svg:width").remove("pt").toDouble();
                QVERIFY2(right <= usable + 0.01, qPrintable(e.attribute("report:name")));
                if (e.tagName() == "report:field") {
                    bool isSum = false;
                    QString format;
                    const QString source = e.attribute("report:item-data-source");
                    // parseSourceName strips sum and format markup, leaving the bare field name to
                    // look up.
                    const QString field = DatasetReportSource::parseSourceName(source, &isSum, &format);
                    QVERIFY2(known.contains(field.toLower()), qPrintable(source));
                }
            }
        }
        // At least one label's caption must end in 单, the title every voucher carries.
        const QDomNodeList titles = root.elementsByTagName("report:label");
        bool titled = false;
        for (int i = 0; i < titles.count(); ++i)
            titled = titled || titles.at(i).toElement().attribute("report:caption").endsWith(QStringLiteral("单"))
                     || titles.at(i).toElement().attribute("report:caption").endsWith(QStringLiteral("订单"));
        QVERIFY(titled);
    }

    // The register reprints both halves of a transfer with the same out and in
    // warehouses, whichever half is chosen; the remark of another document
    // kind comes from its own header.
    void reprintedTransferKeepsItsWarehouses()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        const PostingKind *transfer = postingKind("异动移出");
        addScratchLine(transfer->scratch, "3|仓库A||1");
        PostingHeader h = header("wh=仓库A;in=仓库B");
        // Printing is off and the hooks are empty, so only the reprints below render.
        h.print = false;
        const PostingResult r = PostDocument(*transfer, h, {});
        QVERIFY(r.posted());

        QTemporaryDir dir;
        // The test reads documents r.bseqid - 1 and r.bseqid as the two halves of the transfer,
        // and reprints each with the template for its own ywlx.
        for (const int bseqid : {r.bseqid - 1, r.bseqid}) {
            Voucher::open(t_dm->detail, bseqid);
            const QString ywlx = t_dm->detail->asString("ywlx");
            const QString text = renderVoucher(t_dm->detail, StoreInfo::reprintTemplate(ywlx),
                                               dir.filePath(QStringLiteral("%1.pdf").arg(bseqid)));
            // With -layout both warehouses sit on one row, out before in, whichever half is
            // reprinted.
            const QRegularExpression outIn(QStringLiteral("调出仓库：\\s*仓库A\\s+调入仓库：\\s*仓库B"));
            QVERIFY2(text.contains(outIn), qPrintable(ywlx + ":\n" + text));
            QVERIFY2(text.contains(QStringLiteral("商品丙")), qPrintable(text));
        }
    }

    // Where config.ini names no shop, the settings row's company name and
    // then the main window's title stand in; a damaged name is no name.
    void shopNameSources_data()
    {
        // ini is written as config.ini when non-empty, company goes into t_jbsz, and expected is
        // what PrintedShopName() must return.
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("expected");
        // DANWEIMINGCHENG holds the Base64-encoded shop name and wins over both the company name
        // and POSBIAOTI.
        QTest::newRow("config.ini's name first")
            << "[DATAQUIV]\r\nDANWEIMINGCHENG=" + EncodeBase64(Shop) + "\r\nPOSBIAOTI=标题店\r\n" << "公司名" << Shop;
        QTest::newRow("then the company name") << "[DATAQUIV]\r\nPOSBIAOTI=标题店\r\n" << "公司名" << "公司名";
        QTest::newRow("then the shop title") << "[DATAQUIV]\r\nPOSBIAOTI=标题店\r\n" << "" << "标题店";
        // @@ is not Base64, so the company name is used instead.
        QTest::newRow("not Base64") << "[DATAQUIV]\r\nDANWEIMINGCHENG=@@\r\n" << "公司名" << "公司名";
        QTest::newRow("nothing set") << "" << "" << "";
    }
    void shopNameSources()
    {
        QFETCH(QString, ini);
        QFETCH(QString, company);
        QFETCH(QString, expected);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        if (!ini.isEmpty())
            tdb.folder().writeConfig(ini);
        // Runs in every row, including those with an empty company name.
        Sql::exec("update t_jbsz set DANWEIMINGCHEN = :n", {{"n", company}});
        QCOMPARE(PrintedShopName(), expected);
    }

    // The form prints through the print dialog (here the recorder) with the
    // shipped template, laid out into a new program folder's prints/.
    void approvalPrintsTheShippedVoucher()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Session::start(2, QStringLiteral("张三"), tdb.path(), QString());
        // The template must not exist yet, so the print lays it out from the shipped copy.
        QVERIFY(!QFile::exists(PrintTemplates::templatePath("购进入库")));
        // One line, 2 × 5 = 10.00, checked in the printed text below.
        addScratchLine("t_buy_rk", "1|仓库A|5|2");
        QTemporaryDir dir;
        Recorder recorder;
        recorder.pdf = dir.filePath(QStringLiteral("form.pdf"));
        PrintTemplates::setPresenter(&recorder);
        Dialogs::Script script;
        {
            // The form lives in its own scope, so it is destroyed before the presenter is removed
            // and the session cleared.
            Tt_buy_rk form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.cbb1->setEditText(QStringLiteral("仓库A"));
            form.cxtxtdt1->setText(QStringLiteral("供应商甲"));
            form.cxtxtdt3->setText(QStringLiteral("张三"));
            form.cxtxtdt2->setText(QStringLiteral("电话订货"));
            // click() toggles, so it is only clicked when unticked, leaving cxchckbx1 ticked
            // either way.
            if (!form.cxchckbx1->isChecked())
                form.cxchckbx1->click();
            // F8 on cxtxtdt4 drives the approval. No dialog may have been shown, and lastText
            // reports one if it was.
            QTest::keyClick(form.cxtxtdt4, Qt::Key_F8);
            QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        }
        PrintTemplates::setPresenter(nullptr);
        Session::clear();
        QCOMPARE(recorder.calls, QStringList{"print 购进入库"});
        for (const QString &s : {Shop, QStringLiteral("采购入库单"), QStringLiteral("供应商甲"), QStringLiteral("商品甲"),
                                 QStringLiteral("10.00"), QStringLiteral("电话订货")})
            QVERIFY2(recorder.text.contains(s), qPrintable(s + " missing in:\n" + recorder.text));
        // After printing, the template sits in prints/.
        QVERIFY(QFile::exists(PrintTemplates::templatePath("购进入库")));
    }
};

// Creates the application object the form test needs and runs every private slot in turn.
QTEST_MAIN(TestVouchers)
#include "tst_vouchers.moc"
