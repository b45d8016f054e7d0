/*
 * Runs the document register: a report over the bill header dataset with one column per header
 * field, money sums in the footer, a row of kind check boxes that narrow the search, and two tool
 * buttons. FormShow copies the caller's storeinfomode into m_mode, which FirstQuery, the search
 * and the import button all read. FirstQuery opens the first list from the calling form's current
 * row, and btn8Click reruns the search with the checked kinds. Reprint and import both act on the
 * current header row; the import copies the selected order into the opener's scratch table, then
 * refreshes that form's lines and settled amount.
 */
#include "documents/f_store_info.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "database/f_dm.h"
#include "documents/documentforms.h"
#include "documents/storeinfo.h"
#include "documents/textreceipt.h"
#include "documents/voucher.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/printtemplates.h"
#include "database/workstationlines.h"
#include "platform/sqlexec.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

REGISTER_FORM(Tt_store_info, [](QWidget *parent) -> QDialog * { return new Tt_store_info(parent); })

namespace {

// The grid of the document forms' lines, whose footer holds the document's amount.
const char *const LineGridName = "cxgrdbtblvwGrid1DBTableView1";

// Finds a form's line grid by the name on either the grid or its table view, taking the first
// match in findChildren order. It returns nullptr for a null form or a form without such a grid;
// btn3Click then leaves the amount box alone.
DataGrid *lineGridOf(QWidget *form)
{
    if (!form)
        return nullptr;
    for (DataGrid *g : form->findChildren<DataGrid *>())
        if (g->objectName() == QLatin1String(LineGridName) || g->view()->objectName() == QLatin1String(LineGridName))
            return g;
    return nullptr;
}

} // namespace

Tt_store_info::Tt_store_info(QWidget *parent) : Tt_reportbase(parent)
{
    setObjectName(QStringLiteral("t_store_info"));
    setTitle(QStringLiteral("单据目录"));
    // The columns and footers are bound to t_dm->billheader, the same dataset whose current row
    // btn2Click and btn3Click read.
    setDataset(t_dm->billheader);
    setHelpBox(QStringLiteral("rzgrpbx16"));

    DataGrid *g = grid();
    g->setToolTip(QStringLiteral("双击查看单据明细"));
    g->addColumn(QStringLiteral("流水号"), QStringLiteral("bseqid"), QString(), 60);
    g->addColumn(QStringLiteral("业务类型"), QStringLiteral("ywlx"));
    g->addColumn(QStringLiteral("往来单位"), QStringLiteral("companyinfo"), QString(), 120);
    g->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("仓库"), QStringLiteral("store"));
    g->addColumn(QStringLiteral("现金"), QStringLiteral("xjje"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("银联"), QStringLiteral("ylje"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("充值"), QStringLiteral("czje"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("整单折扣"), QStringLiteral("zdzk"));
    g->addColumn(QStringLiteral("折扣金额"), QStringLiteral("zkje"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("抹零优惠"), QStringLiteral("mlje"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("实收"), QStringLiteral("ssje"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("找零"), QStringLiteral("zlje"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("经办人"), QStringLiteral("name"));
    g->addColumn(QStringLiteral("卡号"), QStringLiteral("card"));
    g->addColumn(QStringLiteral("生效时间"), QStringLiteral("fsrq"), QString(), 130);
    GridColumn remark;
    remark.caption = QStringLiteral("备注");
    remark.field = QStringLiteral("bz");
    remark.memo = true;
    remark.width = 160;
    g->addColumn(remark);
    // The record count sits under the companyinfo column; the eight fields below are exactly the
    // columns formatted 0.00, each getting a sum footer.
    g->addFooterItem(SummaryKind::Count, QStringLiteral("companyinfo"), QStringLiteral("记录:0"));
    for (const char *field : {"amount", "xjje", "ylje", "czje", "zkje", "mlje", "ssje", "zlje"})
        g->addFooterItem(SummaryKind::Sum, QLatin1String(field), QStringLiteral("0.00"));

    setSearch(StoreInfo::searchFields(), EmptyKeyRule::NoCondition, QStringLiteral("STOREINFOCHAXUN"));
    setTemplate(QStringLiteral("单据目录"), QStringLiteral("单据目录"));

    // The kind boxes, between the dates and the search.
    pnl4 = new QFrame;
    pnl4->setObjectName(QStringLiteral("pnl4"));
    auto *kinds = new QGridLayout(pnl4);
    kinds->setContentsMargins(8, 2, 8, 2);
    kinds->setHorizontalSpacing(6);
    kinds->setVerticalSpacing(2);
    const QList<StoreInfo::KindBox> &boxes = StoreInfo::kindBoxes();
    for (int i = 0; i < boxes.size(); ++i) {
        auto *box = new QCheckBox(boxes.at(i).caption, pnl4);
        box->setObjectName(boxes.at(i).box);
        kindBoxes << box;
        // Nine boxes to a row, so the tenth box (i = 9) lands at row 1, column 0. kindBoxes is
        // filled in the order of StoreInfo::kindBoxes(), which btn8Click relies on to pair each
        // box with its ywlx.
        kinds->addWidget(box, i / 9, i % 9);
    }
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->insertWidget(column->indexOf(pnl5), pnl4);

    btn2 = namedButton(QStringLiteral("票据补打"), QStringLiteral("btn2"));
    btn3 = namedButton(QStringLiteral("订单入库"), QStringLiteral("btn3"));
    // Hidden until FormShow knows whether the opening mode imports orders.
    btn3->setVisible(false);
    addToolButton(btn3);
    addToolButton(btn2);
    connect(btn2, &QPushButton::clicked, this, &Tt_store_info::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &Tt_store_info::btn3Click);

    // The lines open when their form is installed.
    enableDrillDown();
    // A lines form registered after this register was built still turns the drill-down on; the
    // lambda ignores which form was registered and rechecks Tt_bill_detail.
    connect(FormRegistry::instance(), &FormRegistry::registered, this, [this](const QString &) { enableDrillDown(); });
}

void Tt_store_info::enableDrillDown()
{
    if (FormRegistry::contains(QStringLiteral("Tt_bill_detail")))
        setDrillDown(QStringLiteral("单据明细"), Rights::Wording::A, [this] { openLines(); });
}

void Tt_store_info::openLines()
{
    // The lines form reads the register's dates and the current header row.
    billdetailmode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_bill_detail"), this);
}

void Tt_store_info::FormShow()
{
    // storeinfomode is copied on every show, before the base show runs, so the button, FirstQuery
    // and btn3Click see the mode of this opening.
    m_mode = storeinfomode;
    const bool imports = StoreInfo::importsOrders(m_mode);
    btn3->setVisible(imports);
    if (imports) {
        // Mode 11 gets the purchase receipt's wording; any other importing mode is worded as the
        // sales delivery's.
        btn3->setText(m_mode == 11 ? QStringLiteral("订单入库") : QStringLiteral("订单出库"));
        btn3->setToolTip(m_mode == 11 ? QStringLiteral("先选择采购订单，再点击订单入库")
                                      : QStringLiteral("先选择销售订单，再点击订单出库"));
    }
    Tt_reportbase::FormShow();
}

void Tt_store_info::FirstQuery()
{
    // key stays null unless the caller's dataset is open, positioned on a row and has the field;
    // firstList receives it either way.
    QVariant key;
    const QString source = StoreInfo::callerQuery(m_mode);
    if (!source.isEmpty()) {
        Dataset *caller = t_dm->query(source);
        const QString field = StoreInfo::callerField(m_mode);
        if (caller && caller->isActive() && caller->recNo() >= 0 && caller->hasField(field))
            key = caller->value(field);
    }
    QString partner;
    // The partner is the text of the opener's cxtxtdt1 box. It stays empty when that control is
    // not found or is not a line edit.
    if (StoreInfo::importsOrders(m_mode))
        if (auto *box = qobject_cast<QLineEdit *>(
                Pick::findControl(StoreInfo::orderOpener(m_mode), QStringLiteral("cxtxtdt1"))))
            partner = box->text();
    const StoreInfo::FirstList first = StoreInfo::firstList(m_mode, key, partner);
    // Modes without a first list leave the grid as it is.
    if (!first.runs)
        return;
    setWaitText(first.waitText);
    runQuery(first.sql, first.params);
}

void Tt_store_info::btn8Click()
{
    QStringList kinds;
    const QList<StoreInfo::KindBox> &boxes = StoreInfo::kindBoxes();
    // kindBoxes and StoreInfo::kindBoxes() share indices, so each checked box contributes its own
    // ywlx.
    for (int i = 0; i < boxes.size(); ++i)
        if (kindBoxes.at(i)->isChecked())
            kinds << boxes.at(i).ywlx;
    setStatement(StoreInfo::searchStatement(StoreInfo::kindFilter(kinds)));
    // rb1 checked means a fuzzy search; otherwise the wait text announces an exact one.
    setWaitText(rb1->isChecked() ? QStringLiteral("正在模糊查询,请稍候...") : QStringLiteral("正在精确查询,请稍候..."));
    runSearch();
}

void Tt_store_info::btn2Click()
{
    Dataset *header = t_dm->billheader;
    // With no open dataset or no current row there is nothing to reprint.
    if (!header->isActive() || header->recNo() < 0)
        return;
    const QString ywlx = header->asString(QStringLiteral("ywlx"));
    const qint64 bseqid = header->asInteger(QStringLiteral("bseqid"));
    if (StoreInfo::isRetailKind(ywlx)) {
        // Retail documents are reprinted as the cashier's text receipt.
        QString error;
        // The receipt is looked up by the document's serial number as text; a failure shows the
        // error text TextReceipt returned.
        if (!TextReceipt::reprint(QString::number(bseqid), &error))
            Dialogs::message(this, error, Dialogs::applicationTitle(), Dialogs::Icon::Critical);
        return;
    }
    const QString name = StoreInfo::reprintTemplate(ywlx);
    if (name.isEmpty())
        return;  // unknown kinds have no voucher
    // The same template the posting prints its voucher with.
    Voucher::print(this, bseqid, name);
}

void Tt_store_info::btn3Click()
{
    // The button is visible only in importing modes; this check also stops a direct call in any
    // other mode.
    if (!StoreInfo::importsOrders(m_mode))
        return;
    const bool purchase = m_mode == 11;
    Dataset *header = t_dm->billheader;
    const bool hasRow = header->isActive() && header->recNo() >= 0;
    // Without a current row ywlx is empty, so the kind check below refuses unless the order kind
    // itself is empty.
    const QString ywlx = hasRow ? header->asString(QStringLiteral("ywlx")) : QString();
    if (ywlx != StoreInfo::orderKind(m_mode)) {
        Dialogs::showMessage(purchase ? QStringLiteral("非采购订单,导入失败！") : QStringLiteral("非销售订单,导入失败！"),
                             this);
        return;
    }
    const qint64 bseqid = header->asInteger(QStringLiteral("bseqid"));
    const QString question = purchase
                                 ? QStringLiteral("确定把[采购订单]:[%1]加入入库单吗？").arg(bseqid)
                                 : QStringLiteral("确定把[销售订单]:[%1]加入出库单吗？").arg(bseqid);
    if (!Dialogs::askYesNo(this, question, QStringLiteral("小提示")))
        return;

    const QString openerName = StoreInfo::orderOpener(m_mode);
    const DocumentFormInfo *info = DocumentForms::info(openerName);
    // An opener without document form info stops silently, after the operator has already
    // confirmed.
    if (!info)
        return;
    try {
        // The import runs on the opener's scratch table over the shared SQL connection. Any
        // std::exception it throws is shown with its text and ends the handler before the opener
        // is touched.
        OrderImport(Sql::connection(), info->scratch).run(bseqid);
    } catch (const std::exception &e) {
        Dialogs::message(this,
                         FailureText::message(QStringLiteral("订单导入失败，%1未作任何改动！")
                                                  .arg(purchase ? QStringLiteral("入库单") : QStringLiteral("出库单")),
                                              e),
                         Dialogs::applicationTitle(), Dialogs::Icon::Critical);
        return;
    }

    // The opener's grid follows its scratch query; its settled amount follows the lines.
    if (Dataset *scratch = t_dm->query(info->dataset))
        WorkstationLines::openOwn(scratch, info->scratch);
    QWidget *opener = Pick::findForm(openerName);
    // If the opener window is gone or has no line grid, its amount box keeps its old text;
    // otherwise the footer's amount sum goes through ScratchLines::settledText into cxclcdt3.
    if (DataGrid *lines = lineGridOf(opener))
        Pick::writeValue(opener->findChild<QWidget *>(QStringLiteral("cxclcdt3")),
                         ScratchLines::settledText(lines->footerText(QStringLiteral("amount"))));
    // This is shown even when the opener could not be found, because the import itself has already
    // succeeded.
    Dialogs::showMessage(QStringLiteral("订单导入成功！"), this);
}
