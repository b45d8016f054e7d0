/*
 * Builds the payables and receivables settlement dialogs from one class, taking captions, caller
 * modes, the history form and the dataset from whichever row of a two-row table matches the form's
 * class name. The first show opens the side's open-item table into a dataset from t_dm, which the
 * grid displays. Clicking a row reads that item afresh and proposes its unsettled amount. F8 or
 * the settle button packs the boxes into a SettlementInput for SettleOpenItem and then acts on the
 * outcome. After a settlement, or a refusal that names no box, the list is reread and the cursor
 * goes back to the item or to the row now in its place.
 */
#include "finance/settlementform.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/openitems.h"
#include "documents/postingsteps.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QList<SettlementFormInfo> &formTable()
{
    // The table is static, so settlementFormInfo can hand out pointers that stay valid for the
    // whole run. In SettlementFormInfo's field order, the three integers are the caller modes of
    // the account picker, the employee picker and the document register.
    static const QList<SettlementFormInfo> rows = {
        {"Tt_yfjs_detail", OpenItemSide::Payable, "应付结算", "应付账户", 6, 11, 8, "  应付历史", "应付明细",
         "Tt_yf_detail", "应付结算"},
        {"Tt_ysjs_detail", OpenItemSide::Receivable, "应收结算", "应收账户", 7, 12, 9, "  应收历史", "应收明细",
         "Tt_ys_detail", "应收结算"},
    };
    return rows;
}

} // namespace

// Registers each subclass under its class name with a factory, so FormRegistry can build either
// settlement dialog by that name.
REGISTER_FORM(Tt_yfjs_detail, [](QWidget *parent) -> QDialog * { return new Tt_yfjs_detail(parent); })
REGISTER_FORM(Tt_ysjs_detail, [](QWidget *parent) -> QDialog * { return new Tt_ysjs_detail(parent); })

const SettlementFormInfo *settlementFormInfo(const QString &formName)
{
    // Searches by exact name and returns null for any name not in the table; the constructor
    // asserts against that null.
    for (const SettlementFormInfo &i : formTable())
        if (i.formName == formName)
            return &i;
    return nullptr;
}

SettlementForm::SettlementForm(const QString &formName, QWidget *parent) : Tt_base_1(parent)
{
    const SettlementFormInfo *i = settlementFormInfo(formName);
    // The name must be one of the table's rows. The row is copied into m_info, so the form keeps
    // no pointer into the table after this.
    Q_ASSERT(i);
    m_info = *i;
    // Drops the leading "T" and lowercases the rest, so "Tt_ysjs_detail" gives "t_ysjs_detail".
    setObjectName(formName.mid(1).toLower());  // "t_yfjs_detail"
    setWindowTitle(m_info.title);

    cxlbl5 = named(new QLabel(m_info.title), QStringLiteral("cxlbl5"));
    QFont titleFont = formFont();
    titleFont.setPixelSize(21);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    cxlbl5->setFont(titleFont);
    cxlbl5->setStyleSheet(QStringLiteral("color: blue;"));
    cxlbl5->setAlignment(Qt::AlignCenter);
    btn11 = namedButton(QStringLiteral("报表设计"), QStringLiteral("btn11"), this);
    btn10 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn10"), this);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(cxlbl5);
    top->addStretch(1);
    top->addWidget(btn11);
    top->addWidget(btn10);

    // Makes a "..." tool button that can be found by objectName. The account and handler boxes
    // next to these buttons are made picker-only below, so these buttons are how those boxes get
    // filled.
    auto picker = [this](const char *name, const QString &hint) {
        auto *b = named(new FormToolButton(this), QLatin1String(name));
        b->setText(QStringLiteral("..."));
        b->setToolTip(hint);
        return b;
    };
    cxtxtdt5 = named(new QLineEdit, QStringLiteral("cxtxtdt5"));
    btn13 = picker("btn13", QStringLiteral("选择账户"));
    cxtxtdt3 = named(new QLineEdit, QStringLiteral("cxtxtdt3"));
    btn3 = picker("btn3", QStringLiteral("选择经办人"));
    cxclcdt3 = numberEdit(QStringLiteral("cxclcdt3"), nullptr, 2);
    cxclcdt3->setMaximumWidth(QWIDGETSIZE_MAX);
    // The amount box starts at 0. The event filter installed below turns an empty box back into 0
    // on focus-out and refuses a negative amount.
    cxclcdt3->setText(QStringLiteral("0"));
    cxtxtdt4 = named(new QLineEdit, QStringLiteral("cxtxtdt4"));
    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    cxdtdt1 = named(new QDateEdit(QDate::currentDate()), QStringLiteral("cxdtdt1"));
    cxdtdt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    cxdtdt1->setCalendarPopup(true);
    pickerOnly(cxtxtdt5);
    pickerOnly(cxtxtdt3);
    cxclcdt3->installEventFilter(this);

    auto *entry = new QGridLayout;
    entry->addWidget(new QLabel(m_info.accountCaption), 0, 0);
    entry->addWidget(cxtxtdt5, 0, 1);
    entry->addWidget(btn13, 0, 2);
    entry->addWidget(new QLabel(QStringLiteral("经办人")), 0, 3);
    entry->addWidget(cxtxtdt3, 0, 4);
    entry->addWidget(btn3, 0, 5);
    entry->addWidget(new QLabel(QStringLiteral("结算金额")), 1, 0);
    entry->addWidget(cxclcdt3, 1, 1, 1, 2);
    entry->addWidget(new QLabel(QStringLiteral("结算票号")), 1, 3);
    entry->addWidget(cxtxtdt4, 1, 4, 1, 2);
    entry->addWidget(new QLabel(QStringLiteral("摘要")), 2, 0);
    entry->addWidget(cxtxtdt1, 2, 1, 1, 2);
    entry->addWidget(new QLabel(QStringLiteral("发生日期")), 2, 3);
    entry->addWidget(cxdtdt1, 2, 4, 1, 2);
    entry->setColumnStretch(1, 1);
    entry->setColumnStretch(4, 1);

    btn4 = namedButton(QStringLiteral("  结算票据"), QStringLiteral("btn4"), this);
    btn5 = namedButton(m_info.historyCaption, QStringLiteral("btn5"), this);
    btn8 = namedButton(QStringLiteral("审核结算(F8)"), QStringLiteral("btn8"), this);
    QFont bold = btn8->font();
    bold.setBold(true);
    btn8->setFont(bold);
    btn8->setStyleSheet(QStringLiteral("color: red;"));
    auto *right = new QVBoxLayout;
    for (QPushButton *b : {btn4, btn5, btn8})
        right->addWidget(b);
    right->addStretch(1);
    auto *upper = new QHBoxLayout;
    upper->addLayout(entry, 1);
    upper->addLayout(right);

    cxgrd1 = named(new DataGrid(this), QStringLiteral("cxgrd1"));
    GridColumn kind;
    kind.caption = QStringLiteral("单据类型");
    kind.field = QStringLiteral("ywlx");
    kind.mergeEqual = true;
    cxgrd1->addColumn(kind);
    cxgrd1->addColumn(QStringLiteral("流水"), QStringLiteral("bseqid"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("往来单位"), QStringLiteral("companyinfo"), QString(), 140);
    cxgrd1->addColumn(QStringLiteral("票据金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("已结算"), QStringLiteral("yjs"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("未结算"), QStringLiteral("wjs"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("生效日期"), QStringLiteral("fsrq"), QString(), 140);
    cxgrd1->addColumn(QStringLiteral("优惠金额"), QStringLiteral("yhje"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("备注"), QStringLiteral("bz"), QString(), 120);
    // The footer shows a row count on the company column and a sum under each of the four money
    // columns.
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("companyinfo"), QStringLiteral("记录:0"));
    for (const char *f : {"amount", "yjs", "wjs", "yhje"})
        cxgrd1->addFooterItem(SummaryKind::Sum, QLatin1String(f), QStringLiteral("0.00"));
    // The grid is bound to the side's dataset here, but the dataset is opened only on the first
    // show, in FormShow.
    cxgrd1->setDataset(items());

    btn1 = namedButton(QStringLiteral("退出"), QStringLiteral("btn1"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btn1);

    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(upper);
    outer->addWidget(cxgrd1, 1);
    outer->addLayout(bottom);
    resize(960, 600);

    connect(btn1, &QPushButton::clicked, this, &QDialog::close);
    connect(btn10, &QPushButton::clicked, this, [] { ShellLaunch::openHelp(); });
    connect(btn11, &QPushButton::clicked, this, &SettlementForm::btn11Click);
    connect(btn4, &QPushButton::clicked, this, &SettlementForm::btn4Click);
    connect(btn5, &QPushButton::clicked, this, &SettlementForm::btn5Click);
    connect(btn8, &QPushButton::clicked, this, &SettlementForm::btn8Click);
    connect(btn13, &QToolButton::clicked, this, &SettlementForm::btn13Click);
    connect(btn3, &QToolButton::clicked, this, &SettlementForm::btn3Click);
    connect(cxgrd1->view(), &QTableView::clicked, this, &SettlementForm::cxgrd1CellClick);
}

Dataset *SettlementForm::items() const
{
    // Every method reaches the data through this one choice, which is what lets both forms share
    // one class.
    return m_info.side == OpenItemSide::Payable ? t_dm->yfjsdetail : t_dm->ysjsdetail;
}

void SettlementForm::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // m_shown makes FormShow run only on the first show. Hiding and showing the dialog again does
    // not reload the list or reset the date.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void SettlementForm::FormShow()
{
    // Loads the side's whole open-item table. Focus then goes to the account box, so Enter can
    // walk the entry chain from the start.
    guarded([this] { items()->open(QStringLiteral("select * from ") + OpenItems::table(m_info.side)); });
    cxtxtdt5->setFocus();
    cxdtdt1->setDate(QDate::currentDate());
}

void SettlementForm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base class handles the key first. F8 is then consumed by setting it to 0, so it starts
    // the settlement once and goes no further.
    Tt_base_1::FormKeyDown(key, shift);
    if (key == Qt::Key_F8) {
        key = 0;
        btn8Click();
        return;
    }
    if (!isEnterKey(key))
        return;
    // Enter moves from account to handler to amount to ticket number. On an empty account or
    // handler box, Enter opens that box's picker instead of moving on.
    QWidget *f = focusWidget();
    if (f == cxtxtdt5) {
        key = 0;
        if (cxtxtdt5->text().trimmed().isEmpty())
            btn13Click();
        else
            cxtxtdt3->setFocus();
    } else if (f == cxtxtdt3) {
        key = 0;
        if (cxtxtdt3->text().trimmed().isEmpty())
            btn3Click();
        else
            cxclcdt3->setFocus();
    } else if (f == cxclcdt3) {
        key = 0;
        cxtxtdt4->setFocus();
    }
}

bool SettlementForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only the amount box's focus-out is acted on, and every event still goes on to the base
    // filter.
    if (watched == cxclcdt3 && event->type() == QEvent::FocusOut) {
        // Leaving the amount: empty becomes 0, a negative amount is refused.
        if (cxclcdt3->text().trimmed().isEmpty())
            cxclcdt3->setText(QStringLiteral("0"));
        // The refusal waits until the focus has moved, then takes it back.
        if (cxclcdt3->text().trimmed().toDouble() < 0 && !m_refusingAmount) {
            // The flag keeps further focus-outs from queuing another refusal while one is still
            // waiting to run.
            m_refusingAmount = true;
            // The zero-delay timer runs the message and the refocus after the current focus change
            // has finished, so setFocus is not undone by the move in progress.
            QTimer::singleShot(0, this, [this] {
                Dialogs::showMessage(QStringLiteral("结算金额输入正数即可"), this);
                cxclcdt3->setFocus();
                m_refusingAmount = false;
            });
        }
    }
    return Tt_base_1::eventFilter(watched, event);
}

void SettlementForm::cxgrd1CellClick()
{
    Dataset *d = items();
    if (!d->isActive() || d->isEmpty() || d->eof())
        return;
    // The item as the settlement reads it: an unsettled figure an older file
    // left empty is proposed as the settlement rebuilds it, not as 0; one it
    // cannot rebuild is said now, naming the document.
    OpenItem item;
    bool found = false;
    // The box is cleared first, so a row whose item cannot be read leaves it empty instead of
    // showing the previous row's amount.
    cxclcdt3->clear();
    if (!guarded([&] {
            PostingSteps steps(Sql::connection());
            found = OpenItems(steps).read(m_info.side, d->asInteger(QStringLiteral("ID")), &item);
        })
        || !found)
        return;
    // Proposed in whole cents, as the box takes it; it still settles the
    // item off (OpenItems compares in cents).
    cxclcdt3->setText(QString::number(RoundTo2(qAbs(item.wjs)), 'g', 15));
}

void SettlementForm::btn8Click()
{
    Dataset *d = items();
    if (!d->isActive() || d->isEmpty() || d->eof())
        return;
    SettlementInput in;
    in.side = m_info.side;
    in.itemId = d->asInteger(QStringLiteral("ID"));
    in.account = cxtxtdt5->text();
    in.handler = cxtxtdt3->text();
    in.amount = cxclcdt3->text();
    in.note = cxtxtdt1->text();
    in.businessDate = cxdtdt1->date();
    in.operatorId = Session::userId();
    // The row number is taken before settling, because reopenAt needs it to land near the old
    // place if the item is gone.
    const int row = d->recNo();
    const SettlementResult r = SettleOpenItem(in);
    switch (r.outcome) {
    case SettlementResult::Ignored: return;
    // A refusal that names a box focuses that box. A refusal with an empty focus names no box, and
    // the list is reloaded instead.
    case SettlementResult::Refused:
        Dialogs::showMessage(r.message, this);
        if (QWidget *w = findChild<QWidget *>(r.focus))
            w->setFocus();
        if (r.focus.isEmpty())
            reopenAt(in.itemId, row);  // the item went elsewhere: show the list as it stands
        return;
    case SettlementResult::Failed:
        Dialogs::showMessage(r.message, this);
        return;
    case SettlementResult::Settled:
        // No message is shown on success, and the boxes keep their text, so the next item can be
        // settled with the same account and handler.
        reopenAt(in.itemId, row);
        return;
    }
}

// Reads the list again (another workstation may have changed it) and puts
// the cursor on the item, or on the row now at its place when it is gone.
void SettlementForm::reopenAt(qint64 id, int row)
{
    Dataset *d = items();
    // Rereads the whole table, then searches by ID rather than by row, because rows can shift when
    // items change.
    guarded([&] { d->open(QStringLiteral("select * from ") + OpenItems::table(m_info.side)); });
    if (!d->isActive() || d->isEmpty())
        return;
    const int idField = d->fieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < d->recordCount(); ++r)
        if (d->valueAt(r, idField).toLongLong() == id) {
            d->moveTo(r);
            return;
        }
    // When the item is gone, the cursor takes the row now at its old place, clamped to the last
    // record, so removing the last row leaves the cursor on the new last row.
    d->moveTo(qMin(row, d->recordCount() - 1));
}

void SettlementForm::btn4Click()
{
    Dataset *d = items();
    // The register is only opened with a list to browse. With none open or an empty list, the
    // operator is sent back to the grid.
    if (!d->isActive() || d->isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请单击选择一张需要查询明细的单据"), this);
        cxgrd1->view()->setFocus();
        return;
    }
    // The caller mode is set only after the right check passes, just before the modal register
    // starts and reads it.
    if (!Rights::require(QStringLiteral("单据目录"), Rights::Wording::A, this))
        return;
    storeinfomode = m_info.storeinfomode;
    FormRegistry::openModal(QStringLiteral("Tt_store_info"), this);
}

void SettlementForm::btn5Click()
{
    if (!Rights::require(m_info.historyRight, Rights::Wording::A, this))
        return;
    // Only the history form of this form's side has its mode variable set before that form opens.
    if (m_info.side == OpenItemSide::Payable)
        yfdetailmode = 3;
    else
        ysdetailmode = 3;
    FormRegistry::openModal(m_info.historyForm, this);
}

void SettlementForm::btn11Click()
{
    // The template is designed on the grid's own dataset with the grid's columns, so its fields
    // match what the grid shows.
    DesignTemplate(this, items(), m_info.templateName, templateColumns(cxgrd1));
}

void SettlementForm::btn13Click()
{
    // The global caller mode is set before openModal, so the picker sees this side's mode when it
    // starts.
    yhdetailmode = m_info.yhdetailmode;
    FormRegistry::openModal(QStringLiteral("Tt_yh_detail"), this);
}

void SettlementForm::btn3Click()
{
    userinfomode = m_info.userinfomode;
    FormRegistry::openModal(QStringLiteral("Tt_user_info"), this);
}
