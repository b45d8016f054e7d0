/*
 * Builds a document entry form from its row of the document-form table. The constructor copies
 * that row and adds the warehouse, payment, entry-row and status widgets the row asks for, then
 * sets the grid columns and footer and wires the buttons. On first show, FormShow restores the
 * print box and search mode from the config, loads this workstation's scratch lines and fills the
 * settled amount. Adding a line goes through ScratchLines::add, and approval hands postingHeader
 * and two hooks to PostDocument. An event filter keeps picker-only boxes closed to typing, and
 * Enter moves focus along the header and the entry row.
 */
#include "documents/documentform.h"

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/posting.h"
#include "documents/voucher.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/formwait.h"
#include "platform/printtemplates.h"
#include "database/workstationlines.h"
#include "app/categorytree.h"
#include "platform/sqlexec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

// Every picker button is a FormToolButton labelled "..." under the given object name, so it can be
// found by that name.
QToolButton *pickerButton(const QString &name, QWidget *parent)
{
    auto *b = named(new FormToolButton(parent), name);
    b->setText(QStringLiteral("..."));
    return b;
}

} // namespace

// The row must exist in the table, which is asserted in debug builds only. It is copied into
// m_info, so the form works from its own copy from here on.
DocumentForm::DocumentForm(const QString &formName, QWidget *parent) : Tt_base(parent)
{
    const DocumentFormInfo *i = DocumentForms::info(formName);
    Q_ASSERT(i);
    m_info = *i;
    // When postingKind gives no kind for this ywlx, m_kind stays null, and approval and template
    // design then do nothing.
    m_kind = postingKind(m_info.ywlx);
    // The first character is dropped and the rest lower-cased, so "Tt_buy_rk" becomes "t_buy_rk".
    setObjectName(formName.mid(1).toLower());  // "t_buy_rk"
    setWindowTitle(m_info.title);

    cxlbl5->setText(m_info.title);
    cxlbl1->setText(m_info.partnerLabel);
    cxlbl2->setText(QStringLiteral("摘要"));
    cxlbl3->setText(QStringLiteral("经办人"));
    btn8->setText(m_info.approveCaption);
    btn11->setText(m_info.addCaption);
    btn5->setText(QStringLiteral("修改(F9)"));
    btn6->setText(QStringLiteral("删除(F10)"));
    btn7->setText(QStringLiteral("作废(F11)"));

    // Warehouse: an editable combo (Backspace shortens it) with its picker.
    cbb1->setEditable(true);
    // A null btn9 marks a form without a warehouse; pickerBoxes and the connections below test it.
    btn9 = nullptr;
    auto *dateLayout = static_cast<QGridLayout *>(pnl3->layout());
    // The combo leaves the date grid in every case and returns at row 1 only with a warehouse
    // label; otherwise it stays hidden, and lineStore reads its text.
    dateLayout->removeWidget(cbb1);
    if (!m_info.warehouseLabel.isEmpty()) {
        btn9 = pickerButton(QStringLiteral("btn9"), pnl3);
        dateLayout->addWidget(new QLabel(m_info.warehouseLabel, pnl3), 1, 0);
        dateLayout->addWidget(cbb1, 1, 1);
        dateLayout->addWidget(btn9, 1, 2);
    } else {
        cbb1->hide();
    }

    // Payment fields.
    cxclcdt3 = cxclcdt4 = cxtxtdt5 = nullptr;
    // The payment widgets are created only on payment forms; every later use tests cxclcdt3,
    // cxclcdt4 or cxtxtdt5 for null first.
    btn13 = nullptr;
    if (m_info.payment) {
        cxclcdt3 = numberEdit(QStringLiteral("cxclcdt3"), pnl2);
        cxclcdt4 = numberEdit(QStringLiteral("cxclcdt4"), pnl2);
        cxtxtdt5 = named(new QLineEdit(pnl2), QStringLiteral("cxtxtdt5"));
        btn13 = pickerButton(QStringLiteral("btn13"), pnl2);
        auto *pay = new QHBoxLayout;
        pay->addWidget(new QLabel(QStringLiteral("结算金额"), pnl2));
        pay->addWidget(cxclcdt3);
        pay->addWidget(new QLabel(QStringLiteral("优惠金额"), pnl2));
        pay->addWidget(cxclcdt4);
        pay->addWidget(new QLabel(QStringLiteral("付款账户"), pnl2));
        pay->addWidget(cxtxtdt5, 1);
        pay->addWidget(btn13);
        // Placed at row 2 of pnl2's grid, spanning six columns.
        static_cast<QGridLayout *>(pnl2->layout())->addLayout(pay, 2, 0, 1, 6);
    }

    // Grid columns and the footer: 0 quantity sum, 1 a sum without column,
    // 2 the count, 3 the document total under 金额.
    cxgrd1->setColumns({});
    cxgrd1->addColumn(QStringLiteral("代号"), QStringLiteral("goodsid"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 140);
    cxgrd1->addColumn(QStringLiteral("规格"), QStringLiteral("spec"));
    cxgrd1->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 110);
    // The quantity column is bound to the field "total", whatever its caption.
    cxgrd1->addColumn(m_info.quantityCaption, QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 60);
    // Price and amount columns appear only when the row has a price caption; the stock-moving
    // forms without one, such as 移库调拨单, show quantities only.
    if (!m_info.priceCaption.isEmpty()) {
        cxgrd1->addColumn(m_info.priceCaption, QStringLiteral("price"), QStringLiteral("0.00"));
        cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
    }
    if (!m_info.warehouseLabel.isEmpty())
        cxgrd1->addColumn(m_info.warehouseLabel, QStringLiteral("store"), QString(), 90);
    cxgrd1->clearFooterItems();
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QString(), QStringLiteral("0.00"), QStringLiteral("amount"));
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    // The amount total exists only with a price column; every payment form in the table has one,
    // so refreshSettled always finds it there.
    if (!m_info.priceCaption.isEmpty())
        cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));

    // Entry row: search mode, code, look-up, quantity, price, add.
    cbb3 = named(new QComboBox(pnl6), QStringLiteral("cbb3"));
    // Forms with exactModes offer five exact searches; the others search 拼音码 and name by partial
    // match.
    cbb3->addItems(DocumentForms::searchModes(m_info.exactModes));
    cxclcdt1 = numberEdit(QStringLiteral("cxclcdt1"), pnl6);
    cxclcdt2 = numberEdit(QStringLiteral("cxclcdt2"), pnl6);
    lbl1 = keepingItsPlace(named(new QLabel(pnl6), QStringLiteral("lbl1")));
    lbl1->hide();
    lbl2 = named(new QLabel(pnl6), QStringLiteral("lbl2"));
    lbl2->hide();
    auto *entry = static_cast<QHBoxLayout *>(pnl6->layout());
    entry->insertWidget(0, cbb3);
    // The quantity and price boxes go right after the look-up button, in that order.
    const int after = entry->indexOf(btn4) + 1;
    entry->insertWidget(after, new QLabel(QStringLiteral("数量"), pnl6));
    entry->insertWidget(after + 1, cxclcdt1);
    entry->insertWidget(after + 2, new QLabel(QStringLiteral("单价"), pnl6));
    entry->insertWidget(after + 3, cxclcdt2);
    auto *statusRow = new QWidget(this);
    auto *statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(6, 0, 6, 0);
    statusLayout->addWidget(lbl1, 1);
    statusLayout->addWidget(lbl2);
    // The status row sits just above the entry row in the form's vertical layout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(layout()->indexOf(pnl6), statusRow);

    btn12 = namedButton(QStringLiteral("报表设计"), QStringLiteral("btn12"), pnl4);
    static_cast<QHBoxLayout *>(pnl4->layout())->insertWidget(0, btn12);

    // Boxes filled only by pickers: no typing but Backspace, no paste.
    for (QWidget *box : pickerBoxes()) {
        // Here, in the constructor, the virtual pickerBoxes call runs this class's version.
        box->installEventFilter(this);
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->setAcceptDrops(false);
    }
    // The editable combo types into its own line edit, so that edit gets the same guards;
    // eventFilter maps it back to cbb1.
    cbb1->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    cbb1->lineEdit()->setAcceptDrops(false);
    cbb1->lineEdit()->installEventFilter(this);
    // In the goods-key mode the code box takes digits only.
    filterTypedText(cxtxtdt4,
                    [this](const QString &text) { return DocumentForms::codeTextAccepted(cbb3->currentIndex(), text); });
    // The filter checks each typed text against the search mode selected at that moment.
    cxtxtdt4->setAcceptDrops(false);
    if (cxclcdt3) {
        cxclcdt3->installEventFilter(this);
        cxclcdt4->installEventFilter(this);
    }

    // The grid's dataset doubles as the scratch dataset; openScratch reloads it with this
    // workstation's rows.
    cxgrd1->setDataset(t_dm->query(m_info.dataset));
    m_scratch = cxgrd1->dataset();

    connect(btn11, &QPushButton::clicked, this, &DocumentForm::btn11Click);
    connect(btn4, &QToolButton::clicked, this, &DocumentForm::btn4Click);
    connect(btn5, &QPushButton::clicked, this, &DocumentForm::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &DocumentForm::btn6Click);
    connect(btn7, &QPushButton::clicked, this, &DocumentForm::btn7Click);
    connect(btn8, &QPushButton::clicked, this, &DocumentForm::btn8Click);
    connect(btn12, &QPushButton::clicked, this, &DocumentForm::btn12Click);
    connect(btn2, &QToolButton::clicked, this, &DocumentForm::btn2Click);
    connect(btn3, &QToolButton::clicked, this, &DocumentForm::btn3Click);
    if (btn9)
        connect(btn9, &QToolButton::clicked, this, &DocumentForm::btn9Click);
    if (btn13)
        connect(btn13, &QToolButton::clicked, this, &DocumentForm::btn13Click);
    connect(cxgrd1, &DataGrid::doubleClicked, this, [this](int) { btn5Click(); });
    // m_loading is set while FormShow restores the saved values, so these handlers neither write
    // them back nor move the focus.
    connect(cbb3, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        if (!m_loading)
            cbb3Change();
    });
    connect(cxchckbx1, &QCheckBox::toggled, this, [this](bool) {
        if (!m_loading)
            cxchckbx1Click();
    });
    // Each change of the discount recomputes the settled amount.
    if (cxclcdt4)
        connect(cxclcdt4, &QLineEdit::textChanged, this, &DocumentForm::cxclcdt4PropertiesChange);
}

DocumentForm::~DocumentForm() = default;

QList<QWidget *> DocumentForm::pickerBoxes() const
{
    QList<QWidget *> boxes{cxtxtdt1, cxtxtdt3};
    // cbb1 counts as a picker box only when it is laid out with its picker. isVisibleTo needs a
    // non-const widget, hence the cast.
    if (cbb1->isVisibleTo(const_cast<DocumentForm *>(this)) || btn9)
        boxes << cbb1;
    if (cxtxtdt5)
        boxes << cxtxtdt5;
    return boxes;
}

// --- opening and closing -------------------------------------------------------------

void DocumentForm::showEvent(QShowEvent *event)
{
    Tt_base::showEvent(event);
    // m_shown limits FormShow to the first show, so hiding and showing the form again keeps its
    // boxes.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void DocumentForm::closeEvent(QCloseEvent *event)
{
    // The help box shown by FormShow is hidden again when the form closes.
    if (!m_info.helpBox.isEmpty())
        HelpBox::hide(m_info.helpBox);
    Tt_base::closeEvent(event);
}

void DocumentForm::FormShow()
{
    if (!m_info.helpBox.isEmpty())
        HelpBox::show(m_info.helpBox);
    m_loading = true;
    // Without a config file, the print box and search mode keep their defaults.
    if (Config::exists()) {
        IniFile ini = Config::ini();
        cxchckbx1->setChecked(ini.readBool(QStringLiteral("PRINTS"), m_info.printKey, true));
        const QString mode = ini.readString(m_info.section, QStringLiteral("CHAXUN"));
        // An empty saved mode, or one not in this form's list (findText gives -1), selects the
        // first mode.
        const int index = mode.isEmpty() ? 0 : cbb3->findText(mode);
        cbb3->setCurrentIndex(index < 0 ? 0 : index);
    }
    m_loading = false;
    // The edit button is enabled only when the line editor form is registered; btn5Click checks
    // this again.
    btn5->setEnabled(FormRegistry::contains(QStringLiteral("Tt_xg")));
    openScratch();
    cxdtdt1->setDate(QDate::currentDate());
    cxtxtdt4->setFocus();
    // This must run after openScratch, because the settled amount is read from the footer of the
    // loaded lines.
    refreshSettled();
}

void DocumentForm::openScratch()
{
    WorkstationLines::openOwn(m_scratch, m_info.scratch);
}

void DocumentForm::refreshSettled()
{
    // With no lines the footer text is empty, and the settled box shows "0".
    if (cxclcdt3)
        cxclcdt3->setText(ScratchLines::settledText(cxgrd1->footerText(QStringLiteral("amount"))));
}

void DocumentForm::focusControl(const QString &objectName)
{
    focusForTyping(findChild<QWidget *>(objectName));
}

// --- keys ---------------------------------------------------------------------------

void DocumentForm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base class sees the key first; F8 to F11 are then consumed by setting key to 0, and each
    // runs its button.
    Tt_base::FormKeyDown(key, shift);
    switch (key) {
    case Qt::Key_F8: key = 0; btn8Click(); return;
    case Qt::Key_F9: key = 0; btn5Click(); return;
    case Qt::Key_F10: key = 0; btn6Click(); return;
    case Qt::Key_F11: key = 0; btn7Click(); return;
    default: break;
    }
    // Enter is consumed only when enterPressed handled the focused control; otherwise it passes
    // on.
    if (isEnterKey(key)) {
        QWidget *focused = focusWidget();
        if (focused && enterPressed(focused))
            key = 0;
    }
}

bool DocumentForm::enterPressed(QWidget *c)
{
    // A box holding only spaces counts as empty; any widget other than a line edit or combo is
    // never empty.
    auto emptyBox = [](QWidget *w) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text().trimmed().isEmpty();
        if (auto *b = qobject_cast<QComboBox *>(w))
            return b->currentText().trimmed().isEmpty();
        return false;
    };
    // Focus sits on the combo's inner edit or the grid's view, so both are mapped to their outer
    // widgets before comparing.
    if (c == cbb1->lineEdit())
        c = cbb1;
    if (c == cxgrd1->view())
        c = cxgrd1;
    // Enter walks partner, handler, warehouse (when shown) and then the code box; in an empty
    // picker box it opens that box's picker instead of moving on.
    if (c == cxtxtdt1) {
        emptyBox(c) ? btn2Click() : cxtxtdt3->setFocus();
    } else if (c == cxtxtdt3) {
        if (emptyBox(c))
            btn3Click();
        else if (cbb1->isVisibleTo(this))
            cbb1->setFocus();
        else
            cxtxtdt4->setFocus();
    } else if (c == cbb1) {
        emptyBox(c) ? btn9Click() : cxtxtdt4->setFocus();
    } else if (cxtxtdt5 && c == cxtxtdt5) {
        emptyBox(c) ? btn13Click() : cxtxtdt4->setFocus();
    } else if (c == cxdtdt1 || c == cxtxtdt2 || c == cxgrd1) {
        cxtxtdt4->setFocus();
    } else if (cxclcdt3 && c == cxclcdt3) {
        cxclcdt4->setFocus();
    } else if (cxclcdt4 && c == cxclcdt4) {
        cxtxtdt5->setFocus();
    } else if (c == cxclcdt1) {
        cxclcdt2->setFocus();
    } else if (c == cxclcdt2) {
        btn11->setFocus();
    } else if (c == cxtxtdt4) {
        // Enter in the code box runs the goods look-up.
        btn4Click();
    } else {
        return false;
    }
    return true;
}

bool DocumentForm::guardPickerBox(QWidget *, QEvent *event)
{
    return refusedInPickerBox(event);
}

bool DocumentForm::eventFilter(QObject *watched, QEvent *event)
{
    // An event refused for a picker box, or for cbb1's inner edit, is swallowed here.
    for (QWidget *box : pickerBoxes())
        if (watched == box || (box == cbb1 && watched == cbb1->lineEdit()))
            if (guardPickerBox(box, event))
                return true;
    // A mouse press, F4 or Alt+Down reloads the warehouse list before the popup opens; the event
    // still goes on to the base filter.
    if (watched == cbb1 && (event->type() == QEvent::MouseButtonPress
                            || (event->type() == QEvent::KeyPress
                                && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_F4
                                    || (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down
                                        && (static_cast<QKeyEvent *>(event)->modifiers() & Qt::AltModifier))))))
        cbb1DropDown();
    // An emptied payment box is reset to "0" when it loses focus; for the discount this sets off
    // the settled recalculation.
    if (event->type() == QEvent::FocusOut && cxclcdt3 && (watched == cxclcdt3 || watched == cxclcdt4)) {
        auto *e = static_cast<QLineEdit *>(watched);
        if (e->text().isEmpty())
            e->setText(QStringLiteral("0"));
    }
    return Tt_base::eventFilter(watched, event);
}

// --- header pickers -------------------------------------------------------------------

void DocumentForm::openForm(const QString &name, int *mode, int value)
{
    // The caller-mode variable is set to value before the modal form opens.
    if (mode)
        *mode = value;
    FormRegistry::openModal(name, this);
}

void DocumentForm::btn2Click()
{
    openForm(QStringLiteral("Tt_company_info"), &companyinfomode, m_info.companyinfomode);
}

void DocumentForm::btn3Click()
{
    openForm(QStringLiteral("Tt_user_info"), &userinfomode, m_info.userinfomode);
}

void DocumentForm::btn9Click()
{
    openForm(QStringLiteral("Tt_flwh"), &flwhmode, m_info.flwhmode);
}

void DocumentForm::btn13Click()
{
    // The account picker gets mode 2 on every form.
    openForm(QStringLiteral("Tt_yh_detail"), &yhdetailmode, 2);
}

void DocumentForm::cbb1DropDown()
{
    // The typed text is kept across the refill.
    const QString text = cbb1->currentText();
    // The root "全部" stands for every warehouse; no stock lies in it.
    const QStringList names = CategoryRowsBelowRoot(Sql::connection(), CategoryTable::warehouses());
    cbb1->clear();
    cbb1->addItems(names);
    // Filling an empty editable combo selects its first item, so the selection is cleared and the
    // typed text put back.
    cbb1->setCurrentIndex(-1);
    cbb1->setEditText(text);
}

// --- entry row -------------------------------------------------------------------------

void DocumentForm::cbb3Change()
{
    // The mode is saved under the form's section key CHAXUN, the same key FormShow reads.
    Config::remember(m_info.section, QStringLiteral("CHAXUN"), cbb3->currentText(), this);
    // Text typed for the previous mode is cleared.
    cxtxtdt4->clear();
    cxtxtdt4->setFocus();
}

void DocumentForm::cxchckbx1Click()
{
    // Saved under the same PRINTS key FormShow reads.
    Config::rememberBool(QStringLiteral("PRINTS"), m_info.printKey, cxchckbx1->isChecked(), this);
    cxtxtdt4->setFocus();
}

void DocumentForm::btn4Click()
{
    // The picker reads the search mode and text from this form and writes the
    // pick into lbl1, lbl2 and the focus to the quantity.
    openForm(QStringLiteral("Tt_goods_info"), &goodsinfomode, m_info.goodsinfomode);
}

void DocumentForm::btn11Click()
{
    // An empty price becomes "0", and an empty or "0" quantity becomes "1" in the box itself, so
    // the operator sees what was added.
    if (cxclcdt2->text().isEmpty())
        cxclcdt2->setText(ScratchLines::priceText(QString()));
    cxclcdt1->setText(ScratchLines::quantityText(cxclcdt1->text()));
    ScratchLines lines(Sql::connection(), m_info.scratch);
    // lbl2 holds the id of the picked goods; an empty one is refused by add.
    const ScratchLineResult r = lines.add(lbl2->text(), cxclcdt1->text(), cxclcdt2->text(), lineStore(), m_info.goodsRemark);
    // On refusal the typed boxes keep their text, and focus goes to the box named in the result.
    if (!r.added) {
        Dialogs::showMessage(r.message, this);
        focusControl(r.focus);
        return;
    }
    openScratch();
    // The scratch lines are reloaded and the cursor moved to the last row.
    m_scratch->last();
    cxclcdt1->clear();
    cxclcdt2->clear();
    lbl1->hide();
    lbl1->clear();
    lbl2->clear();
    refreshSettled();
    focusForTyping(cxtxtdt4);  // the next scan replaces the last code
}

QString DocumentForm::lineStore() const
{
    // On forms without a warehouse, this is the hidden combo's text.
    return cbb1->currentText().trimmed();
}

// --- lines -----------------------------------------------------------------------------

void DocumentForm::btn5Click()
{
    // This does nothing without lines or without the editor form.
    if (m_scratch->isEmpty() || !FormRegistry::contains(QStringLiteral("Tt_xg")))
        return;
    // A save in the editor refreshes the settled amount itself; closing it
    // without saving leaves every header box as it was.
    xgmode = m_info.xgmode;
    FormRegistry::openModal(QStringLiteral("Tt_xg"), this);
}

void DocumentForm::btn6Click()
{
    // A negative recNo means no current row.
    if (m_scratch->isEmpty() || m_scratch->recNo() < 0)
        return;
    const QString goods = m_scratch->asString(QStringLiteral("goods"));
    if (!Dialogs::askYesNo(this, QStringLiteral("确定删除") + goods + QStringLiteral("吗？"), QStringLiteral("小提示")))
        return;
    m_scratch->deleteCurrent();
    // The settled amount is recomputed from the footer after the deletion.
    refreshSettled();
}

void DocumentForm::btn7Click()
{
    if (!Dialogs::askYesNo(this, m_info.voidQuestion, QStringLiteral("小提示")))
        return;
    // Only this workstation's lines are cleared from the form's scratch table.
    WorkstationLines::clearOwn(Sql::connection(), m_info.scratch);
    openScratch();
    refreshSettled();
}

void DocumentForm::cxclcdt4PropertiesChange()
{
    // An empty discount is reset to "0", and the next pass computes from that.
    if (cxclcdt4->text().isEmpty()) {
        cxclcdt4->setText(QStringLiteral("0"));  // comes back here once
        return;
    }
    // With footer "100.00" and discount "12.5", settled becomes "87.50". An unreadable discount
    // gives an empty text, and the settled box keeps its value.
    const QString settled = ScratchLines::settledText(cxgrd1->footerText(QStringLiteral("amount")), cxclcdt4->text());
    if (!settled.isEmpty())
        cxclcdt3->setText(settled);
}

// --- approval and templates ----------------------------------------------------------------

PostingHeader DocumentForm::postingHeader() const
{
    // Every text is trimmed. On forms without payment, settled, discount and account keep
    // PostingHeader's defaults.
    PostingHeader h;
    h.warehouse = cbb1->currentText().trimmed();
    h.partner = cxtxtdt1->text().trimmed();
    h.handler = cxtxtdt3->text().trimmed();
    h.businessDate = cxdtdt1->date();
    h.remark = cxtxtdt2->text().trimmed();
    if (cxclcdt3) {
        h.settled = cxclcdt3->text().trimmed();
        h.discount = cxclcdt4->text().trimmed();
        h.account = cxtxtdt5->text().trimmed();
    }
    h.print = cxchckbx1->isChecked();
    h.operatorId = Session::userId();
    return h;
}

void DocumentForm::btn8Click()
{
    if (!m_kind)
        return;
    PostingHooks hooks;
    // The hooks let PostDocument show its wait text and print the voucher with this grid's
    // columns.
    hooks.wait = [](const QString &text) { ShowWait(text); };
    hooks.printVoucher = [this](Dataset *lines, const QString &name) {
        return PrintTemplate(this, lines, name, templateColumns(cxgrd1));
    };
    const PostingResult r = PostDocument(*m_kind, postingHeader(), hooks);
    // NothingToPost stays silent, and Posted shows a message only when there is one. Refused also
    // moves focus to the box named in the result.
    switch (r.outcome) {
    case PostingResult::NothingToPost:
        break;
    case PostingResult::Posted:
        if (!r.message.isEmpty())
            Dialogs::showMessage(r.message, this);
        break;
    case PostingResult::Refused:
        Dialogs::showMessage(r.message, this);
        focusControl(r.focus);
        break;
    case PostingResult::Failed:
        Dialogs::showMessage(r.message, this);
        break;
    }
    // The header boxes, the settled amount and the discount included, keep
    // what the operator typed whatever the outcome: a refused or failed
    // approval is retried with them, a posted one leaves them for the next.
}

void DocumentForm::btn12Click()
{
    Dataset *detail = t_dm->detail;
    if (!m_kind)
        return;
    // The designer offers the fields of the voucher's data: a document's lines.
    if (!detail->isActive())
        Voucher::open(detail, 0);
    DesignTemplate(this, detail, m_kind->voucher, templateColumns(cxgrd1));
}
