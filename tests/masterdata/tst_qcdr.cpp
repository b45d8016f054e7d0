/*
 * Drives the import form Tt_qcdr through its buttons and keys against a fresh TestDatabase. Each
 * test writes a spreadsheet with writeImportWorkbook, loads it into the form's scratch grid, and
 * then copies the rows into goods, prices, members or purchase receipt lines. Dialogs::Script
 * queues answers for the confirmations and records every message shown, so the tests read the
 * dialog texts back and check the tables through rowsText. The global qcdrmode is read when the
 * form is built, so a test that changes it must do so before constructing Tt_qcdr; init puts it
 * back to 1 before each test.
 */
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "masterdata/f_qcdr.h"
#include "masterdata/openingimport.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"
#include "../documents/postingfixture.h"
#include "importworkbook.h"
#include "testdatabase.h"

// A stand-in for the purchase receipt open beneath the import: its grid of
// scratch lines with the amount sum, and the settlement amount box.
class StandIn_Tt_buy_rk : public QDialog
{
    Q_OBJECT
public:
    // Binds the grid to the shared dataset t_dm->buyrk, with a two-decimal footer sum over amount.
    // The first test expects the import to leave that sum, 60 + 0 + 24 = 84.00, in cxclcdt3, and
    // it finds the box by that object name.
    StandIn_Tt_buy_rk()
    {
        setObjectName("Tt_buy_rk");
        auto *layout = new QVBoxLayout(this);
        grid = new DataGrid;
        grid->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"));
        grid->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
        grid->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));
        grid->setDataset(t_dm->buyrk);
        cxclcdt3 = new QLineEdit;
        cxclcdt3->setObjectName("cxclcdt3");
        layout->addWidget(grid);
        layout->addWidget(cxclcdt3);
    }
    DataGrid *grid;
    QLineEdit *cxclcdt3;
};

namespace {

// Decodes a UTF-8 literal, so the Chinese headers and messages compare equal to the QString text
// the form produces.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Goods sheet: headers in another order, a numeric barcode, an empty row.
QList<QVariantList> goodsSheet()
{
    // e is a null QVariant, which leaves a cell empty. The third row is empty in every cell, and
    // the first data row's barcode is a double that the import must store as the digits
    // 6901234567892, with no decimal part.
    const QVariant e;
    return {
        {s("条码"), s("商品名称"), s("分类"), s("规格"), s("单位"), s("厂家产地"), s("进价"), s("数量"), s("零售价"),
         s("会员价"), s("批发价"), s("颜色"), s("奖金提成"), s("上限"), s("下限"), s("积分"), s("启用积分"),
         s("货架编号"), s("自编条码"), s("备注")},
        {6901234567892.0, s("可乐"), s("饮料"), s("500ml"), s("瓶"), s("本地"), 2.5, 24, 3.5, 3.2, 3, s("红"), 0, 0, 0,
         0, s("否"), e, e, e},
        {e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e},
        {s("6901234567808"), s("雪碧"), s("饮料"), s("500ml"), s("瓶"), s("本地"), 2, 12, 3, 2.8, e, e, e, e, e, e, e,
         e, e, e},
    };
}

// Only the first three cells of each data row are given; the cells for the rest of the header are
// absent from the lists.
QList<QVariantList> memberSheet()
{
    return {
        {s("等级"), s("卡号"), s("会员"), s("性别"), s("年龄"), s("消费次数"), s("积分"), s("已兑积分"), s("电子钱包"),
         s("充值次数"), s("手机"), s("电话"), s("出生日期"), s("身份证"), s("地址"), s("建档日期"), s("备注")},
        {s("金卡"), s("M1"), s("张三")},
        {s("银卡"), s("M2"), s("李四")},
    };
}

} // namespace

class TestQcdr : public QObject
{
    Q_OBJECT
private slots:
    // qcdrmode is global, so without this reset the 2 set by one test would carry over into the
    // next.
    void init() { qcdrmode = 1; }
    void goodsFromWorkbookToReceiptLines();
    void receiptLinesBeforeGoodsImport();
    void loadFailureShowsWhyAndWritesNothing();
    void templateAndPath();
    void memberRowsDeletedAndVoided();
    void editOpensTheGoodsEditorOnTheRow();
};

// An operator's whole goods import: path typed, sheet loaded, goods imported
// with prices, lines written into the purchase receipt open beneath.
void TestQcdr::goodsFromWorkbookToReceiptLines()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QString path = tdb.filePath(QStringLiteral("商品.xls"));
    QVERIFY(writeImportWorkbook(path, OpeningImport::sheetName(OpeningImport::Kind::Goods), goodsSheet()));
    // Set before Tt_qcdr is constructed, with the receipt dialog already shown.
    qcdrmode = 2;
    StandIn_Tt_buy_rk receipt;
    receipt.show();
    Tt_qcdr form;
    form.show();
    QCOMPARE(form.cxlbl5->text(), s("商品导入"));

    Dialogs::Script script;
    // The path is padded with spaces on both sides; the load still succeeds, so the path box is
    // trimmed before use.
    form.findChild<QLineEdit *>("edt1")->setText(QStringLiteral("  ") + path + QStringLiteral(" "));
    form.findChild<QPushButton *>("btn11")->click();
    QCOMPARE(script.lastText(), s("商品批量导入EXCEL成功!"));
    QCOMPARE(script.lastCaption(), s("警告"));
    // The blank sheet row is loaded as well, which gives three records and the footer count of 3.
    QCOMPARE(form.cxgrd1->dataset()->recordCount(), 3);
    QCOMPARE(form.cxgrd1->footerText(QStringLiteral("goods")), s("记录:3"));

    // Answers are consumed in order: the first Yes confirms the import, the second chooses to
    // update existing prices from the template.
    script.answer(Dialogs::Answer::Yes);
    script.answer(Dialogs::Answer::Yes);
    form.findChild<QPushButton *>("btn15")->click();
    // mid(1) skips the load success message, which is still held from btn11.
    QCOMPARE(script.texts().mid(1),
             QStringList({s("确定进行商品信息导入吗？"), s("是否用模板里的价格更新系统原有价格？\r\r更新先选择“是”,不更新请选择“否”"),
                          s("导入成功,请打开[商品信息],查看导入基本信息")}));
    // The blank row becomes goods 2 with an empty name and barcode; the numeric barcode comes back
    // as plain digits.
    QCOMPARE(rowsText("select goodsid, goods, tm from t_goods_info order by goodsid"),
             s("1|可乐|6901234567892;2||;3|雪碧|6901234567808"));
    // Ordering by the boolean jgcl='会员价' sorts the false row (0) first, so the retail price comes
    // before the member price.
    QCOMPARE(rowsText("select goodsid, jgcl, price from t_goods_price where goodsid=1 order by jgcl='会员价'"),
             s("1|零售价|3.5;1|会员价|3.2"));
    // After step 4 the current scratch row holds the positive goodsid that the goods import
    // assigned.
    QCOMPARE(form.cxgrd1->dataset()->asInteger(QStringLiteral("goodsid")) > 0, true);

    script.answer(Dialogs::Answer::Yes);
    form.findChild<QPushButton *>("btn17")->click();
    QCOMPARE(script.lastText(), s("已写入3条入库明细。导入成功,请打开[采购入库],进行\"入库审核\""));
    // Each amount is price times total: 2.5 × 24 = 60 and 2 × 12 = 24. The blank row becomes a
    // line of zeros.
    QCOMPARE(rowsText("select goods, price, total, amount from t_buy_rk order by ID"),
             s("可乐|2.5|24|60;|0|0|0;雪碧|2|12|24"));
    QCOMPARE(receipt.cxclcdt3->text(), s("84.00"));
}

// Step 5 before step 4 writes nothing and says that step 4 comes first.
void TestQcdr::receiptLinesBeforeGoodsImport()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QString path = tdb.filePath(QStringLiteral("商品.xls"));
    QVERIFY(writeImportWorkbook(path, OpeningImport::sheetName(OpeningImport::Kind::Goods), goodsSheet()));
    Tt_qcdr form;
    form.show();
    Dialogs::Script script;
    form.edt1->setText(path);
    form.btn11->click();
    script.answer(Dialogs::Answer::Yes);
    // Only the load has run; btn17 (step 5) is pressed without btn15 (step 4).
    form.btn17->click();
    QVERIFY2(script.lastText().contains(s("请先执行第四步“导入[商品信息]”")), qPrintable(script.lastText()));
    QVERIFY(script.lastText().startsWith(s("没有写入任何入库明细")));
    QCOMPARE(rowsText("select count(*) from t_buy_rk"), s("0"));
}

void TestQcdr::loadFailureShowsWhyAndWritesNothing()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QList<QVariantList> rows = goodsSheet();
    // Removing index 1 from every row drops the name header and its cells, so every column after
    // it shifts left by one.
    for (QVariantList &row : rows)
        row.removeAt(1);  // no 商品名称
    const QString path = tdb.filePath(QStringLiteral("商品.xls"));
    QVERIFY(writeImportWorkbook(path, OpeningImport::sheetName(OpeningImport::Kind::Goods), rows));
    Tt_qcdr form;
    form.show();
    Dialogs::Script script;
    // With an empty path, btn11 shows nothing at all; the check below counts zero messages.
    form.edt1->setText(QString());
    form.btn11->click();  // no path: nothing happens
    QCOMPARE(script.shown.size(), 0);
    form.edt1->setText(path);
    form.btn11->click();
    QCOMPARE(script.shown.size(), 1);
    // The failure line comes first, and the reason follows after a newline.
    QVERIFY(script.lastText().startsWith(s("商品批量导入EXCEL失败!\n")));
    QVERIFY2(script.lastText().contains(s("缺少列:商品名称")), qPrintable(script.lastText()));
    // t_goods_dr is the scratch table the load fills; a failed load leaves it empty.
    QCOMPARE(rowsText("select count(*) from t_goods_dr"), s("0"));
}

// ① opens the program folder's blank template; ② puts the chosen file into the tab's path box.
void TestQcdr::templateAndPath()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Tt_qcdr form;
    form.show();
    ShellLaunch::Script launches;
    // On the form's opening tab, btn5 launches the member template doc/会员导入.xls in the test
    // folder; ShellLaunch::Script collects the URL.
    form.btn5->click();
    QCOMPARE(launches.urls.size(), 1);
    QCOMPARE(launches.urls.first().toLocalFile(), tdb.filePath(s("doc/会员导入.xls")));
    Dialogs::Script script;
    // Queues the path that the next file dialog returns; btn16 copies it into edt3.
    script.choosePath(tdb.filePath(QStringLiteral("客户.xls")));
    form.btn16->click();
    QCOMPARE(script.fileCaptions, QStringList(s("请选择相应的Excel文件")));
    QCOMPARE(form.edt3->text(), tdb.filePath(QStringLiteral("客户.xls")));
}

// F10 deletes the current member row after asking, F11 voids the table.
void TestQcdr::memberRowsDeletedAndVoided()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QString path = tdb.filePath(QStringLiteral("会员.xls"));
    QVERIFY(writeImportWorkbook(path, OpeningImport::sheetName(OpeningImport::Kind::Members), memberSheet()));
    Tt_qcdr form;
    form.show();
    // Tab 1 is the member import, and the caption label follows the tab.
    form.rzpgcntrl1->setCurrentIndex(1);
    QCOMPARE(form.cxlbl5->text(), s("会员导入"));
    Dialogs::Script script;
    form.edt2->setText(path);
    form.btn6->click();
    QCOMPARE(script.lastText(), s("会员批量导入EXCEL成功!"));
    // Putting the cursor on the first member makes that row the one F10 asks about and deletes.
    form.cxGrid1->dataset()->moveTo(0);
    script.answer(Dialogs::Answer::Yes);
    QTest::keyClick(&form, Qt::Key_F10);
    QCOMPARE(script.lastText(), s("确定删除导入会员:张三吗？"));
    QCOMPARE(rowsText("select member from t_member_dr"), s("李四"));

    script.answer(Dialogs::Answer::Yes);
    // Only the remaining row is imported, and pym is filled from the member name.
    form.btn28->click();
    QCOMPARE(script.lastText(), s("导入成功,请打开[会员管理],查看导入信息"));
    QCOMPARE(rowsText("select card, member, pym from t_member"), s("M2|李四|ls"));

    script.answer(Dialogs::Answer::Yes);
    // F11 asks once, then empties t_member_dr and the grid.
    QTest::keyClick(&form, Qt::Key_F11);
    QCOMPARE(script.lastText(), s("确定作废本次导入数据吗？"));
    QCOMPARE(rowsText("select count(*) from t_member_dr"), s("0"));
    QCOMPARE(form.cxGrid1->dataset()->recordCount(), 0);
}

// 修改 opens the goods editor in its import-row mode on the current row.
void TestQcdr::editOpensTheGoodsEditorOnTheRow()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // Two scratch rows are inserted directly, without loading a workbook.
    Sql::exec(s("insert into t_goods_dr (goods) values ('甲'), ('乙')")).finish();
    Tt_qcdr form;
    form.show();
    // Selects the second scratch row, so the editor must open on that row.
    form.cxgrd1->dataset()->moveTo(1);
    QStringList opened;
    int mode = 0;
    // The runner receives the dialog the form opens. It records the dialog's class, the global
    // goodswhmode and the goodsdr row current at that moment.
    FormRegistry::setModalRunner([&](QDialog *d) {
        opened << QString::fromLatin1(d->metaObject()->className());
        mode = goodswhmode;
        opened << t_dm->goodsdr->asString(QStringLiteral("goods"));
    });
    QTest::keyClick(&form, Qt::Key_F9);
    // The runner is global, so it is cleared as soon as F9 returns.
    FormRegistry::setModalRunner(nullptr);
    QCOMPARE(opened, QStringList({s("Tt_goods_wh"), s("乙")}));
    // Mode 6 is the goods editor's import-row mode, and the row it sees is the selected one.
    QCOMPARE(mode, 6);
    // The form's cursor stays on the edited row.
    QCOMPARE(form.cxgrd1->dataset()->asString(QStringLiteral("goods")), s("乙"));
}

QTEST_MAIN(TestQcdr)
#include "tst_qcdr.moc"
