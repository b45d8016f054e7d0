#include "masterdata/openingimport.h"
#include "platform/sqlexec.h"
#include "platform/xlsreader.h"
#include "../documents/postingfixture.h"
#include "importworkbook.h"
#include "testdatabase.h"
#include "xlsfixtures.h"

#include <QFile>
#include <QtTest>
#include <cmath>
#include <limits>

using OpeningImport::Kind;

namespace {

const QVariant E;  // an empty cell

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Goods sheet with its headers in another order than the template, an extra
// column, a barcode typed as a number and an empty row between two goods.
QList<QVariantList> goodsSheet()
{
    return {
        {s("商品名称"), s("条码"), s("分类"), s("规格"), s("单位"), s("厂家产地"), s("进价"), s("数量"), s("零售价"),
         s("会员价"), s("批发价"), s("颜色"), s("奖金提成"), s("上限"), s("下限"), s("积分"), s("启用积分"),
         s("货架编号"), s("自编条码"), s("备注"), s("多余的列")},
        {s("可乐"), 6901234567892.0, s("饮料"), s("500ml"), s("瓶"), s("本地"), 2.5, 24, 3.5, 3.2, 3, s("红"), 0.1,
         100, 10, 2, s("是"), s("A-01"), s("KL01"), s("畅销"), s("x")},
        {E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E},
        {s("雪碧"), s(" 6901234567808 "), s("饮料"), s("500ml"), s("瓶"), s("本地"), s("2.00"), 12, 3, 2.8, E, E, E,
         E, E, 4, 0, E, E, E, E},
    };
}

QList<QVariantList> memberSheet()
{
    return {
        {s("卡号"), s("会员"), s("等级"), s("性别"), s("年龄"), s("消费次数"), s("积分"), s("已兑积分"), s("电子钱包"),
         s("充值次数"), s("手机"), s("电话"), s("出生日期"), s("身份证"), s("地址"), s("建档日期"), s("备注")},
        {8800123456.0, s("张三"), s("金卡"), s("男"), 30, 5, 120, 20, 50, 2, 13800138000.0, s("010-1234"), 32874,
         s("110101199001011234"), s("北京"), s("2024-03-05"), s("老客户")},
        {s("A002"), s("李四"), s("银卡"), s("女"), E, E, E, E, E, E, E, E, E, E, E, s("2024/3/6 9:30"), E},
    };
}

QList<QVariantList> customerSheet()
{
    return {
        {s("单位名称"), s("联系人"), s("地址"), s("开户银行"), s("账号"), s("开户名称"), s("税号"), s("省份"),
         s("办公电话"), s("传真电话"), s("移动电话"), s("住宅电话"), s("电邮"), s("备注")},
        {s("东方商贸"), s("王五"), s("上海路1号"), s("工商银行"), 6222020200001234.0, s("东方商贸有限公司"),
         s("91310000X"), s("上海"), s("021-111"), s("021-112"), 13900139000.0, s("021-113"), s("w@e.cn"), s("新客户")},
    };
}

QString sheetOf(Kind kind)
{
    return OpeningImport::sheetName(kind);
}

} // namespace

class TestOpeningImport : public QObject
{
    Q_OBJECT
private slots:
    void blankTemplatesLoad_data();
    void blankTemplatesLoad();
    void goodsLoadAppends();
    void loadFailuresWriteNothing_data();
    void loadFailuresWriteNothing();
    void numberCellsReadAsTheirBoxes_data();
    void numberCellsReadAsTheirBoxes();
    void stagedNumbersOfAnOlderVersion_data();
    void stagedNumbersOfAnOlderVersion();
    void stagedAgeOfAnOlderVersion_data();
    void stagedAgeOfAnOlderVersion();
    void goodsIntoGoodsMaster_data();
    void goodsIntoGoodsMaster();
    void goodsFailureInTheMiddleLeavesNothing();
    void purchaseReceiptLines();
    void members();
    void customers();
    void shippedTemplates();
};

void TestOpeningImport::blankTemplatesLoad_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("goods") << int(Kind::Goods);
    QTest::newRow("members") << int(Kind::Members);
    QTest::newRow("customers") << int(Kind::Customers);
}

// A template written by the program loads as a workbook with every header and no row.
void TestOpeningImport::blankTemplatesLoad()
{
    QFETCH(int, kind);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QString path = tdb.filePath(QStringLiteral("blank.xls"));
    QVERIFY(OpeningImport::writeTemplate(Kind(kind), path));
    const OpeningImport::LoadResult r = OpeningImport::load(tdb.db(), Kind(kind), path);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, 0);
}

// Headers are found by name; a numeric barcode keeps its digits; an empty
// row is a row with empty fields; loading again appends.
void TestOpeningImport::goodsLoadAppends()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QString path = tdb.filePath(QStringLiteral("goods.xls"));
    QVERIFY(writeImportWorkbook(path, sheetOf(Kind::Goods), goodsSheet()));
    OpeningImport::LoadResult r = OpeningImport::load(tdb.db(), Kind::Goods, path);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, 3);
    QCOMPARE(rowsText("select goods, tm, class, spec, unit, company, price, total, lsj, hyj, pfj, color, jjtc, kcsx, kcxx, "
                      "dpjf, dpjfqy, gtbh, zbtm, bz, goodsid from t_goods_dr order by ID"),
             s("可乐|6901234567892|饮料|500ml|瓶|本地|2.5|24|3.5|3.2|3|红|0.1|100|10|2|1|A-01|KL01|畅销|null;"
               "||||||0|0|0|0|0||0|0|0|0|0||||null;"
               "雪碧|6901234567808|饮料|500ml|瓶|本地|2|12|3|2.8|0||0|0|0|4|0||||null"));
    r = OpeningImport::load(tdb.db(), Kind::Goods, path);
    QVERIFY(r.ok);
    QCOMPARE(rowsText("select count(*), count(distinct goods) from t_goods_dr"), s("6|3"));
}

void TestOpeningImport::loadFailuresWriteNothing_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("dropColumn");     // header removed from the sheet; -1 none
    QTest::addColumn<QVariant>("badPrice");  // the second goods' 进价; invalid: as is
    QTest::addColumn<bool>("notAWorkbook");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("cellWithoutValue");  // the bad price becomes this XlsFixtures::Cell; -1 no
    QTest::newRow("missing header") << s("商品导入") << 7 << QVariant() << false << s("缺少列:数量") << -1;
    QTest::newRow("price is not a number") << s("商品导入") << -1 << QVariant(s("两块")) << false
                                           << s("第4行[进价]不是数字:两块") << -1;
    QTest::newRow("sheet of another name") << s("Sheet1") << -1 << QVariant() << false << s("没有工作表[商品导入]")
                                           << -1;
    QTest::newRow("not a workbook") << s("商品导入") << -1 << QVariant() << true << s("不是Excel 97-2003工作簿(*.xls)")
                                    << -1;
    // A formula reads as nothing: loading it as 0 would book a wrong price.
    QTest::newRow("price is a formula") << s("商品导入") << -1 << QVariant(777.125) << false
                                        << s("第4行[进价]的值无法读取") << int(XlsFixtures::Cell::Formula);
    QTest::newRow("price is #DIV/0!") << s("商品导入") << -1 << QVariant(777.125) << false
                                      << s("第4行[进价]的值无法读取") << int(XlsFixtures::Cell::Error);
}

// A failing load writes no row, also none of the rows before the bad one;
// rows staged earlier stay.
void TestOpeningImport::loadFailuresWriteNothing()
{
    QFETCH(QString, sheet);
    QFETCH(int, dropColumn);
    QFETCH(QVariant, badPrice);
    QFETCH(bool, notAWorkbook);
    QFETCH(QString, error);
    QFETCH(int, cellWithoutValue);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec(s("insert into t_goods_dr (goods) values ('早先的')")).finish();
    QList<QVariantList> rows = goodsSheet();
    if (dropColumn >= 0)
        for (QVariantList &row : rows)
            row.removeAt(dropColumn);
    if (badPrice.isValid())
        rows[3][6] = badPrice;
    const QString path = tdb.filePath(QStringLiteral("goods.xls"));
    if (notAWorkbook) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("商品名称,条码\n可乐,690\n");
    } else if (cellWithoutValue >= 0) {
        const QByteArray stream = XlsFixtures::replaceNumberCell(importWorkbook(sheet, rows).workbookStream(),
                                                                 badPrice.toDouble(), XlsFixtures::Cell(cellWithoutValue));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Biff8Writer::compoundDocument(stream));
    } else {
        QVERIFY(writeImportWorkbook(path, sheet, rows));
    }
    const OpeningImport::LoadResult r = OpeningImport::load(tdb.db(), Kind::Goods, path);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(error), qPrintable(r.error));
    QCOMPARE(rowsText("select goods from t_goods_dr"), s("早先的"));
}

void TestOpeningImport::numberCellsReadAsTheirBoxes_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("column");      // of the sheet's second data row
    QTest::addColumn<QVariant>("cell");   // a QString is a text cell, a double a number cell
    QTest::addColumn<QString>("error");   // empty: loaded
    const double inf = std::numeric_limits<double>::infinity();
    const QString goods = sheetOf(Kind::Goods);
    const QString members = sheetOf(Kind::Members);
    QTest::newRow("进价 inf") << goods << 6 << QVariant(inf) << s("工作表[商品导入]第4行[进价]不是数字:inf");
    QTest::newRow("进价 NaN") << goods << 6 << QVariant(std::nan("")) << s("工作表[商品导入]第4行[进价]不是数字:nan");
    QTest::newRow("进价 text 1e308") << goods << 6 << QVariant(s("1e308")) << s("工作表[商品导入]第4行[进价]必须小于100000000:1e308");
    QTest::newRow("进价 text 1e3") << goods << 6 << QVariant(s("1e3")) << s("工作表[商品导入]第4行[进价]不是数字:1e3");
    QTest::newRow("进价 -5") << goods << 6 << QVariant(-5.0) << s("工作表[商品导入]第4行[进价]不能小于0:-5");
    QTest::newRow("数量 1 and 308 zeros") << goods << 7 << QVariant(QString("1") + QString(308, '0'))
                                   << s("工作表[商品导入]第4行[数量]必须小于1000000:1") + QString(308, '0');
    QTest::newRow("数量 1e13") << goods << 7 << QVariant(1e13) << s("工作表[商品导入]第4行[数量]必须小于1000000:10000000000000");
    QTest::newRow("数量 -5 lowers the stock") << goods << 7 << QVariant(-5.0) << QString();
    QTest::newRow("零售价 1e22") << goods << 8 << QVariant(1e22) << s("工作表[商品导入]第4行[零售价]必须小于100000000:1e+22");
    QTest::newRow("会员价 22 nines") << goods << 9 << QVariant(QString(22, '9'))
                                 << s("工作表[商品导入]第4行[会员价]必须小于100000000:") + QString(22, '9');
    QTest::newRow("批发价 -0.01") << goods << 10 << QVariant(s("-0.01")) << s("工作表[商品导入]第4行[批发价]不能小于0:-0.01");
    QTest::newRow("奖金提成 10.005") << goods << 12 << QVariant(10.005) << s("工作表[商品导入]第4行[奖金提成]最多2位小数:10.005");
    QTest::newRow("进价 10.005") << goods << 6 << QVariant(10.005) << QString();
    QTest::newRow("上限 -5") << goods << 13 << QVariant(s("-5")) << s("工作表[商品导入]第4行[上限]不能小于0:-5");
    QTest::newRow("积分 1e19") << goods << 15 << QVariant(1e19) << s("工作表[商品导入]第4行[积分]必须小于10000:1e+19");
    QTest::newRow("积分 99999999") << goods << 15 << QVariant(99999999.0) << s("工作表[商品导入]第4行[积分]必须小于10000:99999999");
    QTest::newRow("积分 9999 typed") << goods << 15 << QVariant(s("9999")) << QString();
    // Points per unit are whole, as the goods editor's box takes them.
    QTest::newRow("积分 9999.5") << goods << 15 << QVariant(9999.5) << s("工作表[商品导入]第4行[积分]必须是整数:9999.5");
    QTest::newRow("积分 2.5 typed") << goods << 15 << QVariant(s("2.5")) << s("工作表[商品导入]第4行[积分]必须是整数:2.5");
    QTest::newRow("积分 full-width") << goods << 15 << QVariant(s("３")) << QString();
    QTest::newRow("积分 emoji") << goods << 15 << QVariant(s("\U0001F600")) << s("工作表[商品导入]第4行[积分]不是数字:\U0001F600");
    QTest::newRow("消费次数 1e308") << members << 5 << QVariant(1e308) << s("工作表[会员导入]第3行[消费次数]必须小于100000000:1e+308");
    QTest::newRow("消费次数 2.5") << members << 5 << QVariant(2.5) << s("工作表[会员导入]第3行[消费次数]必须是整数:2.5");
    QTest::newRow("电子钱包 -5") << members << 8 << QVariant(-5.0) << s("工作表[会员导入]第3行[电子钱包]不能小于0:-5");
    QTest::newRow("积分 of a member inf") << members << 6 << QVariant(-inf) << s("工作表[会员导入]第3行[积分]不是数字:-inf");
    // 年龄 by the card editor's bound, so that every member loaded saves again.
    QTest::newRow("年龄 199") << members << 4 << QVariant(199.0) << QString();
    QTest::newRow("年龄 200") << members << 4 << QVariant(200.0) << s("工作表[会员导入]第3行[年龄]必须小于200:200");
    QTest::newRow("年龄 999 typed") << members << 4 << QVariant(s("999")) << s("工作表[会员导入]第3行[年龄]必须小于200:999");
    QTest::newRow("年龄 -1") << members << 4 << QVariant(-1.0) << s("工作表[会员导入]第3行[年龄]不能小于0:-1");
}

// Each number cell is read by the rule of the box it stands for, whether it
// is typed as text or stored as a number: a refused cell names its sheet,
// row and column, and nothing of the sheet is staged.
void TestOpeningImport::numberCellsReadAsTheirBoxes()
{
    QFETCH(QString, sheet);
    QFETCH(int, column);
    QFETCH(QVariant, cell);
    QFETCH(QString, error);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const bool goods = sheet == sheetOf(Kind::Goods);
    QList<QVariantList> rows = goods ? goodsSheet() : memberSheet();
    QVariantList &row = rows[goods ? 3 : 2];
    while (row.size() <= column)
        row << QVariant();
    row[column] = cell;
    const QString path = tdb.filePath(QStringLiteral("book.xls"));
    QVERIFY(writeImportWorkbook(path, sheet, rows));
    const OpeningImport::LoadResult r = OpeningImport::load(tdb.db(), goods ? Kind::Goods : Kind::Members, path);
    const QString staged = goods ? "t_goods_dr" : "t_member_dr";
    if (error.isEmpty()) {
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(rowsText("select count(*) from " + staged), QString::number(rows.size() - 1));
        return;
    }
    QVERIFY(!r.ok);
    QCOMPARE(r.error, error);
    QCOMPARE(rowsText("select count(*) from " + staged), s("0"));
}

void TestOpeningImport::stagedNumbersOfAnOlderVersion_data()
{
    QTest::addColumn<QString>("set");       // planted into the staged 雪碧
    QTest::addColumn<bool>("intoGoods");    // refused by the goods step, else by the receipt lines
    QTest::addColumn<QString>("error");
    QTest::newRow("积分 1e19") << "dpjf=1e19" << true << s("商品[雪碧]的[积分]超出范围");
    QTest::newRow("积分 99999999") << "dpjf=99999999" << true << s("商品[雪碧]的[积分]超出范围");
    QTest::newRow("积分 rounded up to 10000") << "dpjf=9999.7" << true << s("商品[雪碧]的[积分]超出范围");
    QTest::newRow("零售价 inf") << "lsj=9e999" << true << s("商品[雪碧]的[零售价]超出范围");
    QTest::newRow("上限 -5") << "kcsx=-5" << true << s("商品[雪碧]的[上限]超出范围");
    QTest::newRow("进价 inf") << "price=9e999" << false << s("商品[雪碧]的[进价]超出范围");
    QTest::newRow("数量 as text") << "total='abc'" << false << s("商品[雪碧]的[数量]超出范围");
    QTest::newRow("数量 1e13") << "total=1e13" << false << s("商品[雪碧]的[数量]超出范围");
}

// Rows staged by an older version, which read any cell, are checked again by
// the steps that copy them: the step writes nothing and names the goods.
void TestOpeningImport::stagedNumbersOfAnOlderVersion()
{
    QFETCH(QString, set);
    QFETCH(bool, intoGoods);
    QFETCH(QString, error);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QString path = tdb.filePath(QStringLiteral("goods.xls"));
    QVERIFY(writeImportWorkbook(path, sheetOf(Kind::Goods), goodsSheet()));
    QVERIFY(OpeningImport::load(tdb.db(), Kind::Goods, path).ok);
    Sql::exec("update t_goods_dr set " + set + " where goods='雪碧'").finish();
    const QString before = rowsText("select count(*) from t_goods_info") + "/" + rowsText("select count(*) from t_goods_price");
    QString refused;
    try {
        OpeningImport::importGoods(tdb.db(), true);
        if (!intoGoods)
            OpeningImport::toPurchaseReceipt(tdb.db(), {});
    } catch (const SqlError &e) {
        refused = e.message();
    }
    QVERIFY2(refused.startsWith(error), qPrintable(refused));
    if (intoGoods)
        QCOMPARE(rowsText("select count(*) from t_goods_info") + "/" + rowsText("select count(*) from t_goods_price"), before);
    QCOMPARE(rowsText("select count(*) from t_buy_rk"), s("0"));
    QCOMPARE(rowsText("select count(*) from t_goods_info where dpjf>=10000 or dpjf<0 or kcsx<0"), s("0"));
}

void TestOpeningImport::stagedAgeOfAnOlderVersion_data()
{
    QTest::addColumn<QString>("age");     // planted into the staged 李四
    QTest::addColumn<QString>("error");   // empty: both members imported
    QTest::newRow("199") << "199" << QString();
    QTest::newRow("200") << "200" << s("会员[李四]的[年龄]超出范围:200");
    QTest::newRow("999") << "999" << s("会员[李四]的[年龄]超出范围:999");
    QTest::newRow("199.6 rounds to 200") << "199.6" << s("会员[李四]的[年龄]超出范围:199.6");
    QTest::newRow("-1") << "-1" << s("会员[李四]的[年龄]超出范围:-1");
    QTest::newRow("text") << "'abc'" << s("会员[李四]的[年龄]超出范围:abc");
}

// A member row staged by an older version, which read ages up to 999, is
// checked again when the cards are made: an age the card editor refuses
// imports no member and names the row, so every card imported saves again.
void TestOpeningImport::stagedAgeOfAnOlderVersion()
{
    QFETCH(QString, age);
    QFETCH(QString, error);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QString path = tdb.filePath(QStringLiteral("members.xls"));
    QVERIFY(writeImportWorkbook(path, sheetOf(Kind::Members), memberSheet()));
    QVERIFY(OpeningImport::load(tdb.db(), Kind::Members, path).ok);
    Sql::exec("update t_member_dr set age=" + age + " where member='李四'").finish();
    QString refused;
    try {
        QCOMPARE(OpeningImport::importMembers(tdb.db()), 2);
    } catch (const SqlError &e) {
        refused = e.message();
    }
    QCOMPARE(refused, error);
    QCOMPARE(rowsText("select group_concat(age, ';') from (select age from t_member order by memberid)"),
             error.isEmpty() ? s("30;") + age : s("null"));
}

void TestOpeningImport::goodsIntoGoodsMaster_data()
{
    QTest::addColumn<bool>("updatePrices");
    QTest::addColumn<QString>("existingPrices");
    QTest::newRow("update prices") << true << s("3.5|3.2");
    QTest::newRow("keep prices") << false << s("4|3.8");
}

// A row that matches a live goods by name, spec, unit and maker takes its key
// (and its barcode where the row has none); the others become goods. Two
// equal rows: the first creates, the second matches. Prices are added where
// missing and replaced only on request. A second run creates nothing.
void TestOpeningImport::goodsIntoGoodsMaster()
{
    QFETCH(bool, updatePrices);
    QFETCH(QString, existingPrices);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // 可乐 exists with both prices; its barcode differs from the sheet's.
    Sql::exec(s("insert into t_goods_info (goodsid, goods, pym, spec, unit, company, tm, zbtm) "
                "values (7, '可乐', 'kl', '500ml', '瓶', '本地', '111', 'OWN7')")).finish();
    // Only 零售价 is a strategy: 会员价 is added by the first goods without that price.
    Sql::exec(s("delete from t_price_cl")).finish();
    Sql::exec(s("insert into t_price_cl (jgclid, jgcl) values (1, '零售价')")).finish();
    Sql::exec(s("insert into t_goods_price (goodsid, jgclid, jgcl, price) values (7, 1, '零售价', 4), (7, 2, '会员价', 3.8)")).finish();
    QList<QVariantList> rows = goodsSheet();
    rows.append(rows.at(3));  // 雪碧 twice
    rows[4][8] = 9;           // the second 雪碧 with another retail price
    rows[1][18] = E;          // 可乐 without own code: the live one's is taken
    const QString path = tdb.filePath(QStringLiteral("goods.xls"));
    QVERIFY(writeImportWorkbook(path, sheetOf(Kind::Goods), rows));
    QVERIFY(OpeningImport::load(tdb.db(), Kind::Goods, path).ok);
    // A half staged by an older version goes to the even neighbour.
    Sql::exec("update t_goods_dr set dpjf=3.5 where goods='雪碧'").finish();

    QStringList seen;
    const OpeningImport::GoodsResult r =
        OpeningImport::importGoods(tdb.db(), updatePrices, [&seen](const QString &g) { seen << g; });
    QCOMPARE(seen, QStringList({s("可乐"), QString(), s("雪碧"), s("雪碧")}));
    QCOMPARE(r.rows, 4);
    QCOMPARE(r.created, 2);
    QCOMPARE(r.matched, 2);
    QCOMPARE(rowsText("select goodsid, goods, pym, class, spec, unit, company, tm, zbtm, kcsx, kcxx, jjtc, gtbh, color, "
                      "dpjfqy, dpjf from t_goods_info order by goodsid"),
             s("7|可乐|kl|null|500ml|瓶|本地|111|OWN7|null|null|null|null|null|0|null;"
               "8|||||||||0|0|0|||0|0;"
               "9|雪碧|xb|饮料|500ml|瓶|本地|6901234567808||0|0|0|||0|4"));
    QCOMPARE(rowsText("select goodsid, pym, tm, zbtm from t_goods_dr order by ID"),
             s("7|kl|6901234567892|OWN7;8|||;9|xb|6901234567808|;9|xb|6901234567808|"));
    QCOMPARE(rowsText("select jgcl from t_price_cl order by jgclid"), s("零售价;会员价"));
    QCOMPARE(rowsText("select price from t_goods_price where goodsid=7 order by jgcl='会员价'").replace(';', '|'),
             existingPrices);
    QCOMPARE(rowsText("select jgcl, price from t_goods_price where goodsid=9 order by jgcl='会员价'"),
             updatePrices ? s("零售价|9;会员价|2.8") : s("零售价|3;会员价|2.8"));
    // The empty row has no member price: 0 is stored as no 会员价 at all.
    QCOMPARE(rowsText("select jgcl, price from t_goods_price where goodsid=8"), s("零售价|0"));

    const OpeningImport::GoodsResult again = OpeningImport::importGoods(tdb.db(), updatePrices);
    QCOMPARE(again.created, 0);
    QCOMPARE(again.matched, 4);
    QCOMPARE(rowsText("select count(*) from t_goods_info"), s("3"));
    QCOMPARE(rowsText("select count(*) from t_goods_price"), s("5"));
}

// A database error in the third row leaves no goods, price or staging key of the first two.
void TestOpeningImport::goodsFailureInTheMiddleLeavesNothing()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QString path = tdb.filePath(QStringLiteral("goods.xls"));
    QVERIFY(writeImportWorkbook(path, sheetOf(Kind::Goods), goodsSheet()));
    QVERIFY(OpeningImport::load(tdb.db(), Kind::Goods, path).ok);
    Sql::exec(s("delete from t_price_cl")).finish();  // the run would add the two it uses
    Sql::exec(s("create trigger refuse before insert on t_goods_info when new.goods='雪碧' "
                "begin select raise(abort, '写入失败'); end")).finish();
    QVERIFY_EXCEPTION_THROWN(OpeningImport::importGoods(tdb.db(), true), SqlError);
    QCOMPARE(rowsText("select (select count(*) from t_goods_info) + (select count(*) from t_goods_price) "
                      "+ (select count(goodsid) from t_goods_dr)"),
             s("0"));
    QCOMPARE(rowsText("select count(*) from t_price_cl"), s("0"));
    Sql::exec(s("drop trigger refuse")).finish();
    QCOMPARE(OpeningImport::importGoods(tdb.db(), true).created, 3);
}

// Before step 4 no row names a goods and no line is written; afterwards each
// row with a goods becomes a line with the sheet's price and quantity.
void TestOpeningImport::purchaseReceiptLines()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QString path = tdb.filePath(QStringLiteral("goods.xls"));
    QList<QVariantList> rows = goodsSheet();
    rows[1][6] = 2.345678;
    rows[1][7] = 3;
    QVERIFY(writeImportWorkbook(path, sheetOf(Kind::Goods), rows));
    QVERIFY(OpeningImport::load(tdb.db(), Kind::Goods, path).ok);
    QCOMPARE(OpeningImport::toPurchaseReceipt(tdb.db()), 0);
    QCOMPARE(rowsText("select count(*) from t_buy_rk"), s("0"));

    OpeningImport::importGoods(tdb.db(), true);
    Sql::exec(s("update t_goods_info set color='蓝' where goods='雪碧'")).finish();
    Sql::exec(s("delete from t_goods_info where goods=''")).finish();  // the empty row's goods is gone
    QCOMPARE(OpeningImport::toPurchaseReceipt(tdb.db()), 2);
    QCOMPARE(rowsText("select goodsid, goods, spec, unit, company, color, price, total, amount, store from t_buy_rk order by ID"),
             s("1|可乐|500ml|瓶|本地|红|2.345678|3|7.04|null;3|雪碧|500ml|瓶|本地|蓝|2|12|24|null"));
    QCOMPARE(OpeningImport::toPurchaseReceipt(tdb.db()), 2);  // nothing stops a second run
    QCOMPARE(rowsText("select count(*) from t_buy_rk"), s("4"));
}

// Every staged member becomes a new card; dates from serial numbers and
// texts; an empty date stays empty. A second run imports them again.
void TestOpeningImport::members()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QString path = tdb.filePath(QStringLiteral("members.xls"));
    QVERIFY(writeImportWorkbook(path, sheetOf(Kind::Members), memberSheet()));
    const OpeningImport::LoadResult r = OpeningImport::load(tdb.db(), Kind::Members, path);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(rowsText("select card, member, hydj, sex, age, xfcs, jf, ydjf, dzqb, czcs, sj, dh, csrq, sfz, address, jdrq, "
                      "bz from t_member_dr order by ID"),
             s("8800123456|张三|金卡|男|30|5|120|20|50|2|13800138000|010-1234|1990-01-01 00:00:00|110101199001011234|"
               "北京|2024-03-05 00:00:00|老客户;"
               "A002|李四|银卡|女|0|0|0|0|0|0|||null|||2024-03-06 09:30:00|"));
    QCOMPARE(OpeningImport::importMembers(tdb.db()), 2);
    QCOMPARE(rowsText("select memberid, card, member, pym, hydj, sex, age, csrq, sfz, sj, dh, address, jdrq, bz, "
                      "xfcs, czcs, jf, ydjf, dzqb, ty from t_member order by memberid"),
             s("1|8800123456|张三|zs|金卡|男|30|1990-01-01 00:00:00|110101199001011234|13800138000|010-1234|北京|"
               "2024-03-05 00:00:00|老客户|0|0|0|0|0|0;"
               "2|A002|李四|ls|银卡|女|0|null|||||2024-03-06 09:30:00||0|0|0|0|0|0"));
    QCOMPARE(OpeningImport::importMembers(tdb.db()), 2);
    QCOMPARE(rowsText("select memberid, card from t_member order by memberid"), s("1|8800123456;2|A002;3|8800123456;4|A002"));

    // A date or yes/no text that does not convert loads nothing.
    QList<QVariantList> bad = memberSheet();
    bad[2][12] = s("去年");
    QVERIFY(writeImportWorkbook(path, sheetOf(Kind::Members), bad));
    const OpeningImport::LoadResult refused = OpeningImport::load(tdb.db(), Kind::Members, path);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error, s("工作表[会员导入]第3行[出生日期]不是日期:去年"));
    QCOMPARE(rowsText("select count(*) from t_member_dr"), s("2"));
    QList<QVariantList> goods = goodsSheet();
    goods[1][16] = s("也许");
    QVERIFY(writeImportWorkbook(path, sheetOf(Kind::Goods), goods));
    QCOMPARE(OpeningImport::load(tdb.db(), Kind::Goods, path).error, s("工作表[商品导入]第2行[启用积分]应为“是”或“否”:也许"));
}

// A staged customer becomes a partner without class, the sheet's account
// name being the account holder, and one contact row with its telephones.
void TestOpeningImport::customers()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QString path = tdb.filePath(QStringLiteral("customers.xls"));
    QVERIFY(writeImportWorkbook(path, sheetOf(Kind::Customers), customerSheet()));
    QVERIFY(OpeningImport::load(tdb.db(), Kind::Customers, path).ok);
    QCOMPARE(rowsText("select company, name, address, khh, zh, khmc, sh, sf, bgdh, czdh, yddh, zzdh, email, bz "
                      "from t_company_dr"),
             s("东方商贸|王五|上海路1号|工商银行|6222020200001234|东方商贸有限公司|91310000X|上海|021-111|021-112|"
               "13900139000|021-113|w@e.cn|新客户"));
    const int before = Sql::scalar(s("select count(*) from t_company_info")).toInt();
    QCOMPARE(OpeningImport::importCustomers(tdb.db()), 1);
    QCOMPARE(rowsText("select companyinfo, khmc, pym, name, address, sf, khh, zh, khxm, sh, bz from t_company_info "
                      "where companyinfo='东方商贸'"),
             s("东方商贸||dfsm|王五|上海路1号|上海|工商银行|6222020200001234|东方商贸有限公司|91310000X|新客户"));
    QCOMPARE(rowsText("select f.company, f.name, f.bgdh, f.yddh, f.czdh, f.zzdh, f.email from t_company_fz f "
                      "join t_company_info i on i.companyid=f.companyid where i.companyinfo='东方商贸'"),
             s("东方商贸|null|021-111|13900139000|021-112|021-113|w@e.cn"));
    QCOMPARE(OpeningImport::importCustomers(tdb.db()), 1);
    QCOMPARE(Sql::scalar(s("select count(*) from t_company_info")).toInt(), before + 2);
    QCOMPARE(rowsText("select count(distinct companyid) from t_company_fz"), s("2"));
}

// The shipped blank templates carry the headers the load looks for.
void TestOpeningImport::shippedTemplates()
{
    for (Kind kind : {Kind::Goods, Kind::Members, Kind::Customers}) {
        const QString path = QStringLiteral(TESTS_SOURCE_DIR "/../resources/") + OpeningImport::templateName(kind);
        XlsSheet sheet;
        QString error;
        QVERIFY2(XlsReader::readSheet(path, OpeningImport::sheetName(kind), &sheet, &error), qPrintable(error));
        QCOMPARE(sheet.rows.size(), 1);
        QStringList headers;
        for (const XlsCell &c : sheet.rows.first())
            headers << c.text;
        QCOMPARE(headers, OpeningImport::headers(kind));
    }
}

QTEST_GUILESS_MAIN(TestOpeningImport)
#include "tst_openingimport.moc"
