/*
 * Runs the retail return slip: the constructor lays out the header boxes, the entry row and a grid
 * bound to t_dm->salelsth, then wires buttons, F-keys and Enter chains. Pickers open through the
 * form registry after a caller-mode global (membermode, flwhmode, goodsinfomode and so on) is set,
 * and the chosen goods reaches rzbtbtn7Click through the hidden lbl3. Each change to the lines
 * goes through a ReturnSlip on the shared connection and is followed by reloadSlip, which reopens
 * the dataset and recomputes the 共计 and 品规 boxes. showEvent restores the remembered options with
 * m_loading raised, so the lookup-mode handler neither saves nor clears while the combo is being
 * set.
 */
#include "pos/f_sale_ls_th.h"

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "database/workstationlines.h"
#include "masterdata/pricestrategies.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "app/categorytree.h"
#include "platform/sqlexec.h"
#include "pos/cashdrawer.h"
#include "pos/counterkit.h"
#include "pos/retailreturn.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Puts a factory for this dialog in the form registry, so callers open it by name instead of
// constructing it; the sale screen's returnSlip opens it as Tt_sale_ls_th.
REGISTER_FORM(Tt_sale_ls_th, [](QWidget *parent) -> QDialog * { return new Tt_sale_ls_th(parent); })

namespace {

// Shown in showEvent and hidden in closeEvent; both must pass this same name, or the help box
// stays up after the screen closes.
const char *const HelpBoxName = "RzGroupBox9";
// Config section for every option this screen remembers. The sale screen uses the same section, so
// each key here carries a TH prefix (THPINTS, THCHAXUN and so on) to keep the two screens' choices
// apart.
const QString Section = QStringLiteral("SALE");

// Small "..." button that opens a picker; the tooltip is its only label, and the name makes it
// reachable through findChild.
QToolButton *pickerButton(const QString &hint, const QString &name, QWidget *parent)
{
    auto *b = named(new QToolButton(parent), name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    return b;
}

// The warehouse box: opening its list refills it with every warehouse (not
// the root "全部", which holds no stock), in the order the table keeps them,
// keeping the text as it stands.
class WarehouseCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        // Kept because clear() on an editable combo also empties its edit text; setEditText puts
        // the typed or picked warehouse back after the list is refilled.
        const QString text = currentText();
        QStringList stores;
        try {
            stores = CategoryRowsBelowRoot(Sql::connection(), CategoryTable::warehouses());
        } catch (const SqlError &e) {
            // A failed read still opens the popup after the message, with an empty list and the
            // text unchanged.
            Dialogs::showMessage(FailureText::message(QStringLiteral("读取仓库失败"), e), this);
        }
        clear();
        addItems(stores);
        setEditText(text);
        QComboBox::showPopup();
    }
};

} // namespace

Tt_sale_ls_th::Tt_sale_ls_th(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_sale_ls_th"));
    setWindowTitle(QStringLiteral("POS零售退回单"));
    resize(1000, 700);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("POS零售退回单"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto readOnly = [this](const QString &name) {
        auto *e = named(new QLineEdit(this), name);
        e->setReadOnly(true);
        return e;
    };
    // The member name box is writable so Backspace can empty it; level, card, points and discount
    // are read-only, and the textChanged handler below resets them.
    cxtxtdt1 = named(new QLineEdit(this), QStringLiteral("cxtxtdt1"));
    cxtxtdt6 = readOnly(QStringLiteral("cxtxtdt6"));
    cxtxtdt7 = readOnly(QStringLiteral("cxtxtdt7"));
    cxclcdt3 = readOnly(QStringLiteral("cxclcdt3"));
    cxclcdt4 = readOnly(QStringLiteral("cxclcdt4"));
    cxtxtdt5 = named(new QLineEdit(this), QStringLiteral("cxtxtdt5"));
    cxdtdt1 = named(new QDateEdit(this), QStringLiteral("cxdtdt1"));
    cxdtdt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    cxdtdt1->setCalendarPopup(true);
    cxtxtdt3 = named(new QLineEdit(this), QStringLiteral("cxtxtdt3"));
    // Editable so that lineEdit() exists: the Enter filter further down is installed on
    // cbb2->lineEdit(), which Qt returns as null for a non-editable combo.
    cbb2 = named(new WarehouseCombo(this), QStringLiteral("cbb2"));
    cbb2->setEditable(true);
    cbb1 = named(new QComboBox(this), QStringLiteral("cbb1"));
    // The chosen mode is stored by its text under THCHAXUN and found again with findText, so
    // renaming an item makes the saved choice fall back to the first one.
    cbb1->addItems({QStringLiteral("按[条码]精确查询"), QStringLiteral("按[拼音码]模糊查询"), QStringLiteral("按[商品名称]模糊查询"),
                    QStringLiteral("按[自编码]精确查询"), QStringLiteral("按[商品代号]精确查询")});
    cxtxtdt4 = named(new QLineEdit(this), QStringLiteral("cxtxtdt4"));
    // Decimals come from the same NumberRule that readNumberBox checks in rzbtbtn7Click, so what
    // the box accepts and what the add accepts stay in step.
    cxclcdt1 = numberEdit(QStringLiteral("cxclcdt1"), this, NumberRule::quantity().decimals);
    cxclcdt2 = numberEdit(QStringLiteral("cxclcdt2"), this, NumberRule::price().decimals);
    // Hidden carrier of the chosen goods id: rzbtbtn7Click turns its text into the id and refuses
    // the add while it is empty; a successful add clears it.
    lbl3 = named(new QLabel(this), QStringLiteral("lbl3"));
    lbl3->hide();
    lbl2 = keepingItsPlace(named(new QLabel(this), QStringLiteral("lbl2")));
    lbl2->hide();
    cxtxtdt8 = readOnly(QStringLiteral("cxtxtdt8"));
    cxtxtdt9 = readOnly(QStringLiteral("cxtxtdt9"));

    auto *head = new QGridLayout;
    // Each logical column takes three grid columns: caption, box, optional button. For col 2 that
    // is grid columns 6, 7 and 8.
    auto put = [&](int row, int col, const QString &caption, QWidget *w, QWidget *button = nullptr) {
        head->addWidget(new QLabel(caption, this), row, col * 3);
        head->addWidget(w, row, col * 3 + 1);
        if (button)
            head->addWidget(button, row, col * 3 + 2);
    };
    auto *btn2 = pickerButton(QStringLiteral("选择会员"), QStringLiteral("btn2"), this);
    auto *btn3 = pickerButton(QStringLiteral("选择零售策略"), QStringLiteral("btn3"), this);
    auto *btn9 = pickerButton(QStringLiteral("选择销售员"), QStringLiteral("btn9"), this);
    auto *btn5 = pickerButton(QStringLiteral("查询仓库信息"), QStringLiteral("btn5"), this);
    auto *btn4 = pickerButton(QStringLiteral("执行查询"), QStringLiteral("btn4"), this);
    put(0, 0, QStringLiteral("会员"), cxtxtdt1, btn2);
    put(0, 1, QStringLiteral("等级"), cxtxtdt6);
    put(0, 2, QStringLiteral("卡号"), cxtxtdt7);
    put(0, 3, QStringLiteral("积分"), cxclcdt3);
    put(1, 0, QStringLiteral("折扣"), cxclcdt4);
    put(1, 1, QStringLiteral("销售员"), cxtxtdt5, btn9);
    put(1, 2, QStringLiteral("发生日期"), cxdtdt1);
    put(1, 3, QStringLiteral("价格策略"), cxtxtdt3, btn3);
    put(2, 0, QStringLiteral("退回仓库"), cbb2, btn5);
    // Spans grid columns 3 and 4, the caption and box cells of logical column 1, which row 2
    // leaves free for the lookup-mode combo; rzbtbtn7 takes the same cells one row down.
    head->addWidget(cbb1, 2, 3, 1, 2);
    put(2, 2, QStringLiteral("编码"), cxtxtdt4, btn4);
    put(2, 3, QStringLiteral("数量"), cxclcdt1);
    put(3, 0, QStringLiteral("单价"), cxclcdt2);
    rzbtbtn7 = namedButton(QStringLiteral("加入退回单"), QStringLiteral("rzbtbtn7"), this);
    head->addWidget(rzbtbtn7, 3, 3, 1, 2);
    put(3, 2, QStringLiteral("共计"), cxtxtdt8);
    put(3, 3, QStringLiteral("品规"), cxtxtdt9);
    layout->addLayout(head);
    layout->addWidget(lbl2);
    layout->addWidget(lbl3);

    // The view gets the same object name as the sale screen's grid view, so code that looks the
    // grid up by that name finds this one too.
    cxgrd1 = named(new DataGrid(this), QStringLiteral("cxgrd1"));
    cxgrd1->view()->setObjectName(QStringLiteral("cxgrdbtblvwGrid1DBTableView1"));
    cxgrd1->addColumn(QStringLiteral("代号"), QStringLiteral("goodsid"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 150);
    cxgrd1->addColumn(QStringLiteral("规格"), QStringLiteral("spec"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 40);
    cxgrd1->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 90);
    cxgrd1->addColumn(QStringLiteral("退回价"), QStringLiteral("price"), QStringLiteral("0.00"), 70);
    cxgrd1->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"), 60);
    cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"), 70);
    cxgrd1->addColumn(QStringLiteral("仓库"), QStringLiteral("store"), QString(), 80);
    // Footer items in the order the line editor reads them: quantity sum
    // first, amount sum fourth.
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goodsid"), QStringLiteral("0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QString(), QStringLiteral("0.00"), QStringLiteral("amount"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));
    // Bound to the shared dataset that reloadSlip reopens; the grid only shows it, every change
    // goes through ReturnSlip.
    cxgrd1->setDataset(t_dm->salelsth);
    layout->addWidget(cxgrd1, 1);

    auto *options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("结算后:"), this));
    cxchckbx1 = named(new QCheckBox(QStringLiteral("打印票据"), this), QStringLiteral("cxchckbx1"));
    cxchckbx3 = named(new QCheckBox(QStringLiteral("开钱箱"), this), QStringLiteral("cxchckbx3"));
    cxchckbx2 = named(new QCheckBox(QStringLiteral("语音报价"), this), QStringLiteral("cxchckbx2"));
    cxchckbx2->hide();
    rb1 = named(new QRadioButton(QStringLiteral("POS小票"), this), QStringLiteral("rb1"));
    rb2 = named(new QRadioButton(QStringLiteral("针式票据"), this), QStringLiteral("rb2"));
    // Not auto-exclusive, so both or neither may be checked. The POS receipt goes with the posting
    // when rb1 is checked; printTemplateSlip prints only when rb2 is checked and rb1 is not.
    rb1->setAutoExclusive(false);
    rb2->setAutoExclusive(false);
    for (QWidget *w : {static_cast<QWidget *>(cxchckbx1), static_cast<QWidget *>(cxchckbx3),
                       static_cast<QWidget *>(rb1), static_cast<QWidget *>(rb2)})
        options->addWidget(w);
    options->addStretch(1);
    layout->addLayout(options);

    auto *buttons = new QHBoxLayout;
    struct B
    {
        const char *name, *caption;
    };
    // Buttons are made only by name here and found again with findChild below, so each name in
    // this list must match a connect that follows.
    for (const B &b : {B{"rzbtbtn1", "退回结算(F8)"}, B{"rzbtbtn2", "修改(F9)"}, B{"rzbtbtn5", "删除(F10)"},
                       B{"rzbtbtn4", "作废(F11)"}, B{"rzbtbtn10", "票据查询"}, B{"rzbtbtn12", "日统计(F5)"},
                       B{"rzbtbtn13", "开钱箱(F4)"}, B{"rzbtbtn8", "会员跟踪"}, B{"rzbtbtn9", "会员消费"}, B{"btn1", "退出"}})
        buttons->addWidget(namedButton(QString::fromUtf8(b.caption), QLatin1String(b.name), this));
    layout->addLayout(buttons);
    auto button = [this](const char *name) { return findChild<QPushButton *>(QLatin1String(name)); };

    connect(button("rzbtbtn1"), &QPushButton::clicked, this, &Tt_sale_ls_th::rzbtbtn1Click);
    connect(button("rzbtbtn2"), &QPushButton::clicked, this, &Tt_sale_ls_th::rzbtbtn2Click);
    connect(button("rzbtbtn5"), &QPushButton::clicked, this, &Tt_sale_ls_th::rzbtbtn5Click);
    connect(button("rzbtbtn4"), &QPushButton::clicked, this, &Tt_sale_ls_th::rzbtbtn4Click);
    connect(rzbtbtn7, &QPushButton::clicked, this, &Tt_sale_ls_th::rzbtbtn7Click);
    connect(button("btn1"), &QPushButton::clicked, this, &QDialog::close);
    // Each caller-mode global is set just before its form opens; the values differ from those the
    // sale screen uses for the same forms, 3 here against 2 there for the bill list.
    connect(button("rzbtbtn10"), &QPushButton::clicked, this, [this] {
        storeinfomode = 3;
        openWithRight(QStringLiteral("单据目录"), QStringLiteral("您没有[单据目录]权限，请联系系统管理员赋予权限"),
                      QStringLiteral("Tt_store_info"));
    });
    connect(button("rzbtbtn12"), &QPushButton::clicked, this, [this] {
        openWithRight(QStringLiteral("零售日统计"), QStringLiteral("您没有[零售日统计]权限，请联系系统管理赋予权限"),
                      QStringLiteral("Tt_rxs_ls_detail"));
    });
    connect(button("rzbtbtn13"), &QPushButton::clicked, this, [this] { CashDrawer::OpenOnDemand(this); });
    connect(button("rzbtbtn8"), &QPushButton::clicked, this, [this] {
        membergzmode = 4;
        openWithRight(QStringLiteral("会员跟踪"), QStringLiteral("您没有[会员跟踪]权限，请联系系统管理员赋予权限"),
                      QStringLiteral("Tt_member_gz"));
    });
    connect(button("rzbtbtn9"), &QPushButton::clicked, this, [this] {
        memberxsdetailmode = 5;
        openWithRight(QStringLiteral("会员消费明细"), QStringLiteral("您没有[会员消费明细]权限，请联系系统管理员赋予权限"),
                      QStringLiteral("Tt_member_xs_detail"));
    });
    // The picker buttons pass their form, mode global and value to CounterKit; the Enter filters
    // below open the same forms with the same values, so both routes look alike to the picker.
    CounterKit::openOnClick(btn2, this, QStringLiteral("Tt_member"), &membermode, 3);
    CounterKit::openOnClick(btn3, this, QStringLiteral("Tt_price_cl"), &priceclmode, 4);
    CounterKit::openOnClick(btn9, this, QStringLiteral("Tt_user_info"), &userinfomode, 10);
    CounterKit::openOnClick(btn5, this, QStringLiteral("Tt_flwh"), &flwhmode, 13);
    connect(btn4, &QToolButton::clicked, this, &Tt_sale_ls_th::btn4Click);
    connect(cxgrd1, &DataGrid::doubleClicked, this, [this](int) { rzbtbtn2Click(); });

    // Erasing the member name forgets the member.
    connect(cxtxtdt1, &QLineEdit::textChanged, this, [this] {
        // Only an empty or all-blank name resets; a name still being typed keeps level, card,
        // points and discount.
        if (!cxtxtdt1->text().trimmed().isEmpty())
            return;
        cxtxtdt6->clear();
        cxtxtdt7->clear();
        cxclcdt3->setText(QStringLiteral("0"));
        cxclcdt4->setText(QStringLiteral("0"));
    });
    connect(cbb1, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        // showEvent sets cbb1 from the config with m_loading raised; without the guard that
        // restore would write the value straight back and clear the code box.
        if (m_loading)
            return;
        Config::remember(Section, QStringLiteral("THCHAXUN"), cbb1->currentText(), this);
        cxtxtdt4->clear();
        cxtxtdt4->setFocus();
    });
    // Each check box writes its state under the key showEvent reads it from; the voice option is
    // hidden but still remembered.
    CounterKit::rememberChecked(this, cxchckbx1, Section, QStringLiteral("THPINTS"));
    CounterKit::rememberChecked(this, cxchckbx2, Section, QStringLiteral("THYUNYIN"));
    CounterKit::rememberChecked(this, cxchckbx3, Section, QStringLiteral("THKAIQIANXIANG"));
    CounterKit::connectSlipKinds(this, slipKinds());

    // Keys of the header boxes and the entry row: the picker boxes take only
    // Backspace and Enter, their texts come from the pickers.
    auto pickerBox = [=](QWidget *edit, std::function<bool()> filled, QWidget *next, int *mode, int value,
                         const char *form) {
        // On Enter a filled box hands focus to the next box, an empty one sets the mode and opens
        // its picker; any other key is let through or refused by isRefusedByPickerBox.
        edit->installEventFilter(pickerOnly(edit, [=](QKeyEvent *e) {
            if (isEnterKey(e->key())) {
                if (filled && filled()) {
                    next->setFocus();
                } else {
                    *mode = value;
                    openForm(QString::fromLatin1(form));
                }
                return true;
            }
            return isRefusedByPickerBox(e);
        }));
    };
    // The member box gets no filled test, so Enter there always opens the member picker and the
    // empty next target is never used.
    pickerBox(cxtxtdt1, {}, nullptr, &membermode, 3, "Tt_member");
    pickerBox(cxtxtdt5, [this] { return !cxtxtdt5->text().trimmed().isEmpty(); }, cxtxtdt3, &userinfomode, 10,
              "Tt_user_info");
    pickerBox(cxtxtdt3, [this] { return !cxtxtdt3->text().trimmed().isEmpty(); }, cbb2, &priceclmode, 4,
              "Tt_price_cl");
    // The warehouse combo's line edit gets the filter, so Enter there also opens the warehouse
    // picker when blank.
    pickerBox(cbb2->lineEdit(), [this] { return !cbb2->currentText().trimmed().isEmpty(); }, cxtxtdt4, &flwhmode, 13,
              "Tt_flwh");
    enterMovesTo(cxdtdt1, cxtxtdt4);
    // The second callback reloads the slip before answering whether it has lines, so the answer
    // reflects the table, not rows read earlier.
    CounterKit::connectCodeBox(
        cxtxtdt4, cbb1, [this] { btn4Click(); },
        [this] {
            reloadSlip();
            return !t_dm->salelsth->isEmpty();
        },
        findChild<QPushButton *>(QStringLiteral("rzbtbtn1")));
    enterMovesTo(cxclcdt1, cxclcdt2);
    enterMovesTo(cxclcdt2, rzbtbtn7);
}

CounterKit::SlipKinds Tt_sale_ls_th::slipKinds() const
{
    // One place for the radio pair and its two keys, so connectSlipKinds saving and showSlipKinds
    // restoring use the same keys.
    return {rb1, rb2, Section, QStringLiteral("THPINTSTHDY1"), QStringLiteral("THPINTSTHDY2")};
}

void Tt_sale_ls_th::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // Raised before any box is set from the config and lowered only once all are, so the cbb1
    // handler ignores the restore.
    m_loading = true;
    HelpBox::show(QLatin1String(HelpBoxName));
    if (Config::exists()) {
        IniFile ini = Config::ini();
        // Missing keys read as true: on a fresh config all three options start checked.
        cxchckbx1->setChecked(ini.readBool(Section, QStringLiteral("THPINTS"), true));
        cxchckbx2->setChecked(ini.readBool(Section, QStringLiteral("THYUNYIN"), true));
        cxchckbx3->setChecked(ini.readBool(Section, QStringLiteral("THKAIQIANXIANG"), true));
        const QString mode = ini.readString(Section, QStringLiteral("THCHAXUN"));
        const int index = cbb1->findText(mode);
        // Empty saved text, or text no longer in the list (findText gives -1), both fall back to
        // index 0.
        cbb1->setCurrentIndex(mode.isEmpty() || index < 0 ? 0 : index);
        const bool pos = ini.readBool(Section, QStringLiteral("THPINTSTHDY1"), true);
        const bool dot = ini.readBool(Section, QStringLiteral("THPINTSTHDY2"), true);
        CounterKit::showSlipKinds(slipKinds(), pos, dot);
        const QString strategy = ini.readString(Section, QStringLiteral("THJIAGECELUE"));
        // Cleared first, so a strategy deleted since last time is not kept; a failed lookup also
        // leaves the box empty.
        cxtxtdt3->clear();
        if (!strategy.isEmpty())
            guarded([&] {
                if (PriceStrategies(Sql::connection()).exists(strategy))
                    cxtxtdt3->setText(strategy);
            });
    } else {
        // Without a config file no lookup mode is selected and the check boxes keep their current
        // state.
        cbb1->setCurrentIndex(-1);
    }
    cxdtdt1->setDate(QDate::currentDate());
    m_loading = false;
    // Reloaded after m_loading drops, with the business date already reset to today.
    reloadSlip();
    cxtxtdt4->setFocus();
}

void Tt_sale_ls_th::closeEvent(QCloseEvent *event)
{
    HelpBox::hide(QLatin1String(HelpBoxName));
    Tt_base_1::closeEvent(event);
}

void Tt_sale_ls_th::reloadSlip()
{
    // The totals below are refreshed even when this reopen fails, since refreshTotals runs outside
    // the guard.
    guarded([&] {
        WorkstationLines::openOwn(t_dm->salelsth, QStringLiteral("t_sale_ls_th"));
    });
    refreshTotals();
}

void Tt_sale_ls_th::refreshTotals()
{
    // The slip is built outside the guard and only the two reads are guarded; on failure the boxes
    // keep their previous text.
    ReturnSlip slip(Sql::connection());
    guarded([&] {
        cxtxtdt8->setText(slip.amountText());
        cxtxtdt9->setText(slip.quantityText());
    });
}

void Tt_sale_ls_th::openForm(const QString &form)
{
    FormRegistry::openModal(form, this);
}

void Tt_sale_ls_th::openWithRight(const QString &right, const QString &refusal, const QString &form)
{
    bool allowed = false;
    // A failed right check ends here without the refusal text; only a check that answers no shows
    // it.
    if (!guarded([&] { allowed = CheckRight(right); }))
        return;
    if (!allowed) {
        Dialogs::showMessage(refusal, this);
        return;
    }
    openForm(form);
}

void Tt_sale_ls_th::btn4Click()
{
    // Warehouse is checked before strategy, so with both empty the cashier is sent to the
    // warehouse box first; the goods picker opens only when both are set.
    if (cbb2->currentText().trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请选择退货存放仓库"), this);
        cbb2->setFocus();
        return;
    }
    if (cxtxtdt3->text().trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请选择一种退货价格策略"), this);
        cxtxtdt3->setFocus();
        return;
    }
    goodsinfomode = 8;
    openForm(QStringLiteral("Tt_goods_info"));
}

void Tt_sale_ls_th::rzbtbtn7Click()
{
    // The id is parsed before the emptiness test; an empty label would give 0, but the test
    // returns before it is used.
    const int goodsid = lbl3->text().trimmed().toInt();
    if (lbl3->text().trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请重新选择商品信息！"), this);
        cxtxtdt4->setFocus();
        return;
    }
    // A blank price becomes "0" and a blank quantity or exactly "0" becomes "1", so pressing Enter
    // through the row adds one unit; any other text goes to readNumberBox as typed.
    if (cxclcdt2->text().trimmed().isEmpty())
        cxclcdt2->setText(QStringLiteral("0"));
    if (cxclcdt1->text().trimmed().isEmpty() || cxclcdt1->text().trimmed() == QLatin1String("0"))
        cxclcdt1->setText(QStringLiteral("1"));
    // The quantity is checked first; when it fails the price is not checked at all.
    if (!readNumberBox(cxclcdt1, QStringLiteral("数量"), NumberRule::quantity())
        || !readNumberBox(cxclcdt2, QStringLiteral("单价"), NumberRule::price()))
        return;
    QString message;
    bool added = false;
    ReturnSlip slip(Sql::connection());
    // ReturnSlip decides whether the line can go in; a refusal comes back in message with added
    // left false.
    if (!guarded([&] { added = slip.add(goodsid, cbb2->currentText(), cxclcdt1->text(), cxclcdt2->text(), &message); }))
        return;
    if (!added) {
        Dialogs::showMessage(message, this);
        cxtxtdt4->setFocus();
        // Messages beginning with 请检查 still fall through to reloadSlip; any other refusal returns
        // at once with the entry row kept for correction.
        if (!message.startsWith(QStringLiteral("请检查")))
            return;
    } else {
        // After a successful add the row is emptied and the goods forgotten, so the next add needs
        // a new lookup.
        cxclcdt1->clear();
        cxclcdt2->clear();
        cxtxtdt4->clear();
        lbl2->clear();
        lbl2->hide();
        lbl3->clear();
        cxtxtdt4->setFocus();
    }
    reloadSlip();
}

void Tt_sale_ls_th::rzbtbtn2Click()
{
    // Needs a line and a registered line editor; afterwards only the totals are refreshed, the
    // dataset is not reopened here.
    if (t_dm->salelsth->isEmpty() || !FormRegistry::contains(QStringLiteral("Tt_xg")))
        return;
    // Mode 8 for the line editor from this screen; the sale screen opens it with 7.
    xgmode = 8;
    openForm(QStringLiteral("Tt_xg"));
    refreshTotals();
}

void Tt_sale_ls_th::rzbtbtn5Click()
{
    Dataset *d = t_dm->salelsth;
    if (d->isEmpty() || d->recNo() < 0)
        return;
    if (!Dialogs::askYesNo(this, QStringLiteral("确定删除品种:") + d->asString(QStringLiteral("goods")) + QStringLiteral("吗？"),
                           QStringLiteral("小提示")))
        return;
    // The ID is read as text and converted; a non-numeric value gives 0.
    const qint64 id = d->asString(QStringLiteral("ID")).toLongLong();
    guarded([&] { ReturnSlip(Sql::connection()).deleteLine(id); });
    reloadSlip();
}

void Tt_sale_ls_th::rzbtbtn4Click()
{
    if (!Dialogs::askYesNo(this, QStringLiteral("确定作废本次零售单据吗？"), QStringLiteral("小提示")))
        return;
    // Confirmed once, then the whole slip is cleared and the grid reloaded.
    guarded([&] { ReturnSlip(Sql::connection()).clear(); });
    reloadSlip();
}

void Tt_sale_ls_th::rzbtbtn1Click()
{
    // The slip as it stands is checked before the posting begins (which
    // checks the lines it reads again): a refund beyond what a sale may take
    // is put right on the lines.
    QString refusal;
    // A failed read of the lines returns without posting.
    if (!guarded([&] { refusal = RetailReturn::refundRefusal(ReturnSlip(Sql::connection()).lines()); }))
        return;
    if (!refusal.isEmpty()) {
        Dialogs::showMessage(refusal, this);
        cxgrd1->view()->setFocus();
        return;
    }
    RetailReturnInput in;
    in.store = cbb2->currentText();
    in.businessDate = cxdtdt1->date();
    in.salesman = cxtxtdt5->text();
    in.card = cxtxtdt7->text();
    in.memberName = cxtxtdt1->text();
    in.openDrawer = cxchckbx3->isChecked();
    // printReceipt is true only with 打印票据 checked and rb1 chosen; the template print for rb2
    // happens after the posting in printTemplateSlip.
    in.printReceipt = cxchckbx1->isChecked() && rb1->isChecked();
    in.pointsBox = cxclcdt3->text();
    in.operatorId = Session::userId();
    in.operatorName = Session::userName();
    const RetailReturnResult r = RetailReturn::post(Sql::connection(), in);
    if (!r.posted) {
        if (!r.message.isEmpty())
            Dialogs::showMessage(r.message, this);
        // The result names the box to focus by objectName; a name with no such child is skipped.
        if (!r.focus.isEmpty())
            if (QWidget *w = findChild<QWidget *>(r.focus))
                w->setFocus();
        // Only a message beginning with 零售退回失败 reloads the slip; other refusals leave the grid as
        // it was.
        if (!r.message.isEmpty() && r.message.startsWith(QStringLiteral("零售退回失败")))
            reloadSlip();
        return;
    }
    reloadSlip();
    // The return stands whatever the drawer and the printing do; the boxes
    // are made ready for the next return also when the slip did not print.
    if (!r.drawerError.isEmpty())
        Dialogs::showMessage(r.drawerError, this);
    if (!r.receiptError.isEmpty())
        Dialogs::showMessage(r.receiptError, this);
    printTemplateSlip(r.bseqid);
    // The totals are set to "0" directly rather than recomputed.
    cxtxtdt8->setText(QStringLiteral("0"));
    cxtxtdt9->setText(QStringLiteral("0"));
    cxtxtdt5->clear();
    cxtxtdt6->clear();
    cxtxtdt7->clear();
    cxtxtdt4->setFocus();
}

void Tt_sale_ls_th::printTemplateSlip(int bseqid)
{
    // Prints only with 打印票据 checked, rb2 chosen, rb1 not chosen and a config present. With both
    // radios checked, for example, the POS receipt from the posting is the only print.
    if (cxchckbx1->isChecked() && !rb1->isChecked() && rb2->isChecked() && Config::exists())
        guarded([&] { CounterKit::printThroughTemplate(this, bseqid, QStringLiteral("零售退回")); });
}

void Tt_sale_ls_th::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base class sees the key first; F8 to F11 then run their buttons' actions and set key to
    // 0 so it counts as handled, any other key is returned untouched.
    Tt_base_1::FormKeyDown(key, shift);
    switch (key) {
    case Qt::Key_F8: rzbtbtn1Click(); break;
    case Qt::Key_F9: rzbtbtn2Click(); break;
    case Qt::Key_F10: rzbtbtn5Click(); break;
    case Qt::Key_F11: rzbtbtn4Click(); break;
    default: return;
    }
    key = 0;
}
