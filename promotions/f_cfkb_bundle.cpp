// Page 1 of the promotion window: bundling.
#include "promotions/f_cfkb.h"
#include "stock/storepicker.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/categorytree.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/voucher.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/formwait.h"
#include "platform/sqlexec.h"
#include "promotions/bundleposting.h"
#include "promotions/pendinglist.h"
#include "promotions/promotionfeedback.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a "..." FormToolButton with the given object name and the hint as its tooltip; each picker
// button on this page is built here.
QToolButton *pickerButton(const char *name, const QString &hint)
{
    auto *b = named(new FormToolButton, QLatin1String(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    return b;
}

} // namespace

// Builds page 1 and stores every widget in a member, so the handlers below only work once this has
// run. The grid is bound to t_dm->goodskb, the dataset that btn11Click and btn8Click reopen
// through PendingList::bundle() after posting, which is how the grid shows the pending bundle
// lines.
QWidget *Tt_cfkb::buildBundlePage()
{
    auto *page = named(new QWidget, QStringLiteral("rztbshtTabSheet2"));
    cxtxtdt7 = named(new QLineEdit, QStringLiteral("cxtxtdt7"));
    btn17 = pickerButton("btn17", QStringLiteral("选择被捆绑成的商品"));
    cxclcdt2 = numberEdit(QStringLiteral("cxclcdt2"));
    cxclcdt2->setToolTip(QStringLiteral("捆绑的总计数量"));
    cxclcdt4 = numberEdit(QStringLiteral("cxclcdt4"));
    cxdtdt2 = named(new QDateTimeEdit, QStringLiteral("cxdtdt2"));
    cxdtdt2->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The bundle date is shown read-only, and btn8Click puts no date into its request.
    cxdtdt2->setReadOnly(true);
    // The warehouse combo is filled from the warehouse category table; btn8Click passes its
    // current text, not an index, as the request's warehouse.
    cbb1 = CategoryCombo(QStringLiteral("cbb1"), CategoryTable::warehouses(), false);
    cbb1->setMinimumWidth(120);
    btn9 = pickerButton("btn9", QStringLiteral("选择存放仓库"));
    cxtxtdt4 = named(new QLineEdit, QStringLiteral("cxtxtdt4"));
    btn5 = pickerButton("btn5", QStringLiteral("选择经办人"));
    cxtxtdt2 = named(new QLineEdit, QStringLiteral("cxtxtdt2"));
    cbb3 = named(new QComboBox, QStringLiteral("cbb3"));
    cbb3->addItems(StorePicker::goodsLookupCaptions());
    // Index -1 leaves the lookup mode unselected until rztbshtTabSheet2Show restores the saved
    // one. The code box's key filter compares this index with GoodsKey, so while it is -1 no
    // digit-only rule applies.
    cbb3->setCurrentIndex(-1);
    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    btn4 = pickerButton("btn4", QStringLiteral("执行查询"));
    cxclcdt3 = numberEdit(QStringLiteral("cxclcdt3"));
    cxclcdt3->setToolTip(QStringLiteral("捆绑销售的基本数量"));
    btn11 = namedButton(QStringLiteral("加入捆绑单"), QStringLiteral("btn11"));
    cxchckbx1 = named(new QCheckBox(QStringLiteral("打印票据")), QStringLiteral("cxchckbx1"));
    // lbl6 and lbl7 are hidden holders. The stock picker opened by btn4Click writes them,
    // btn11Click passes their text to addComponent, and after a successful add it clears them.
    lbl6 = named(new QLabel, QStringLiteral("lbl6"));
    lbl7 = named(new QLabel, QStringLiteral("lbl7"));
    lbl6->hide();
    lbl7->hide();
    btn25 = namedButton(QStringLiteral("删除(F10)"), QStringLiteral("btn25"));
    btn26 = namedButton(QStringLiteral("作废(F11)"), QStringLiteral("btn26"));
    btn8 = namedButton(QStringLiteral("捆绑审核(F8)"), QStringLiteral("btn8"));

    cxGrid3 = named(new DataGrid, QStringLiteral("cxGrid3"));
    cxGrid3->setIndicatorStyle(DataGrid::IndicatorStyle::Raised);
    cxGrid3->setDataset(t_dm->goodskb);
    GridColumn code;
    code.caption = QStringLiteral("代号");
    code.field = QStringLiteral("goodsid");
    code.width = 60;
    code.mergeEqual = true;
    cxGrid3->addColumn(code);
    cxGrid3->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 150);
    cxGrid3->addColumn(QStringLiteral("规格"), QStringLiteral("spec"));
    cxGrid3->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 50);
    cxGrid3->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 100);
    cxGrid3->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"));
    cxGrid3->addColumn(QStringLiteral("仓库"), QStringLiteral("store"), QString(), 90);
    cxGrid3->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    // The footer counts rows under the name column and sums the total column; the given texts are
    // what each shows before data arrives.
    cxGrid3->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    cxGrid3->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    cxGrid3->setFooterVisible(true);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("被捆绑成的商品")), 0, 0);
    fields->addWidget(cxtxtdt7, 0, 1);
    fields->addWidget(btn17, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("捆绑数量")), 0, 3);
    fields->addWidget(cxclcdt2, 0, 4);
    fields->addWidget(new QLabel(QStringLiteral("捆绑售价")), 0, 5);
    fields->addWidget(cxclcdt4, 0, 6);
    fields->addWidget(new QLabel(QStringLiteral("捆绑日期")), 0, 7);
    fields->addWidget(cxdtdt2, 0, 8);
    fields->addWidget(new QLabel(QStringLiteral("存放仓库")), 1, 0);
    fields->addWidget(cbb1, 1, 1);
    fields->addWidget(btn9, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("经办人")), 1, 3);
    fields->addWidget(cxtxtdt4, 1, 4);
    fields->addWidget(btn5, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("摘要")), 1, 6);
    // The summary box spans one row and two columns, up to the last column of the grid layout.
    fields->addWidget(cxtxtdt2, 1, 7, 1, 2);
    fields->addWidget(cbb3, 2, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("编码")), 2, 2);
    fields->addWidget(cxtxtdt1, 2, 3, 1, 2);
    fields->addWidget(btn4, 2, 5);
    fields->addWidget(new QLabel(QStringLiteral("数量")), 2, 6);
    fields->addWidget(cxclcdt3, 2, 7);
    fields->addWidget(btn11, 2, 8);
    fields->addWidget(lbl6, 3, 0);
    fields->addWidget(lbl7, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("商品捆绑:把多个零售商品捆绑成单个销售的商品(促销)销售")));
    buttons->addWidget(cxchckbx1);
    buttons->addStretch(1);
    for (QPushButton *b : {btn25, btn26, btn8})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(cxGrid3, 1);

    // Enter in the code box runs the query. Any other key is swallowed only while cbb3 is on
    // GoodsKey and the key is a non-digit character, because the handler's true return consumes
    // the key; in the other lookup modes every key passes.
    cxtxtdt1->installEventFilter(new KeyPressHandler(cxtxtdt1, [this](QKeyEvent *e) {
        if (isEnterKey(e->key())) {
            btn4Click();
            return true;
        }
        return cbb3->currentIndex() == int(StorePicker::GoodsLookup::GoodsKey) && dropNonDigit(e);
    }));
    // Enter moves along the form: from the component quantity to the add button, from the bundle
    // quantity to the price, and from the price to the warehouse combo.
    enterMovesTo(cxclcdt3, btn11);
    enterMovesTo(cxclcdt2, cxclcdt4);
    enterMovesTo(cxclcdt4, cbb1);
    // Enter in a filled box goes on; in an empty one it opens the box's picker.
    auto enterOrPick = [](QWidget *box, std::function<QString()> text, QWidget *next, std::function<void()> pick) {
        box->installEventFilter(new KeyPressHandler(box, [=](QKeyEvent *e) {
            if (!isEnterKey(e->key()))
                return false;
            // trimmed() makes a box holding only spaces count as empty, so Enter opens the picker
            // for it as well.
            if (text().trimmed().isEmpty())
                pick();
            else
                next->setFocus();
            return true;
        }));
    };
    // With these three hooks, the entry path runs from the bundle goods name to the bundle
    // quantity, from the warehouse to the handler, and from the handler to the code box.
    enterOrPick(cxtxtdt7, [this] { return cxtxtdt7->text(); }, cxclcdt2, [this] { btn17Click(); });
    enterOrPick(cbb1, [this] { return cbb1->currentText(); }, cxtxtdt4, [this] { btn9Click(); });
    enterOrPick(cxtxtdt4, [this] { return cxtxtdt4->text(); }, cxtxtdt1, [this] { btn5Click(); });

    connect(cbb3, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Tt_cfkb::cbb3Change);
    connect(btn4, &QToolButton::clicked, this, &Tt_cfkb::btn4Click);
    connect(btn11, &QPushButton::clicked, this, &Tt_cfkb::btn11Click);
    connect(btn25, &QPushButton::clicked, this, &Tt_cfkb::btn25Click);
    connect(btn26, &QPushButton::clicked, this, &Tt_cfkb::btn26Click);
    connect(btn8, &QPushButton::clicked, this, &Tt_cfkb::btn8Click);
    connect(btn17, &QToolButton::clicked, this, &Tt_cfkb::btn17Click);
    connect(btn9, &QToolButton::clicked, this, &Tt_cfkb::btn9Click);
    connect(btn5, &QToolButton::clicked, this, &Tt_cfkb::btn5Click);
    connect(cxchckbx1, &QCheckBox::clicked, this, &Tt_cfkb::cxchckbx1Click);
    return page;
}

// Runs each time page 1 is shown. Saved settings are read only when Config::exists(); otherwise
// the checkbox and lookup mode keep their current state. The blocker keeps the checkbox's signals
// quiet while the saved print choice is loaded, and that choice defaults to true when no value is
// stored.
void Tt_cfkb::rztbshtTabSheet2Show()
{
    if (Config::exists()) {
        const QSignalBlocker block(cxchckbx1);
        cxchckbx1->setChecked(Config::ini().readBool(QStringLiteral("PRINTS"), QStringLiteral("KBPRINTS"), true));
        restoreSearchMode(cbb3, QStringLiteral("GOODSCX"), QStringLiteral("KBCHAXUN"), true);
    }
    // cxlbl5 is the window's shared caption, and each page's Show handler writes its own text into
    // it.
    cxlbl5->setText(QStringLiteral("捆绑促销"));
    cxtxtdt1->setFocus();
}

void Tt_cfkb::cbb3Change()
{
    // Stores the mode's caption text, not its index, under GOODSCX/KBCHAXUN. The code box is
    // cleared so that text typed for the old mode is not searched under the new one.
    Config::remember(QStringLiteral("GOODSCX"), QStringLiteral("KBCHAXUN"), cbb3->currentText(), this);
    cxtxtdt1->clear();
    cxtxtdt1->setFocus();
}

void Tt_cfkb::btn4Click()
{
    // The stock picker searches by cbb3 and cxtxtdt1 and writes lbl6, lbl7 and lbl3.
    storefbmode = 10;
    FormRegistry::openModal(QStringLiteral("Tt_store_fb"), this);
}

// Adds the picked stock line to the pending bundle. The call and the reopen both run inside
// guarded, and the reopen happens only when r.done(). If guarded fails or report does not accept
// r, every input stays as it is so the user can correct it and retry. Only on success is the
// quantity reset to 0 and the hidden holders cleared, so a second add needs a fresh pick through
// btn4.
void Tt_cfkb::btn11Click()
{
    PromotionResult r;
    if (!guarded([&] {
            // The summary text from cxtxtdt2 is passed along with the component.
            r = BundlePosting(Sql::connection()).addComponent(lbl6->text(), lbl7->text(), cxclcdt3->text(),
                                                              cxtxtdt2->text());
            if (r.done())
                PendingList::bundle().reopen(t_dm->goodskb);
        }) || !PromotionFeedback::report(this, r))
        return;
    cxclcdt3->setText(QStringLiteral("0"));
    clearStatus();
    lbl6->clear();
    lbl7->clear();
    cxtxtdt1->setFocus();
}

void Tt_cfkb::btn25Click()
{
    // Delete and void both act on the pending bundle list and its goodskb grid; the shared helpers
    // do the work.
    deletePendingLine(PendingList::bundle(), t_dm->goodskb);
}

void Tt_cfkb::btn26Click()
{
    // The question is the confirmation text shown before the whole pending bundle document is
    // voided.
    voidPending(PendingList::bundle(), t_dm->goodskb, QStringLiteral("确定作废本次捆绑促销单据吗？"));
}

void Tt_cfkb::cxchckbx1Click()
{
    // Saves the print choice under PRINTS/KBPRINTS, the same key that rztbshtTabSheet2Show reads
    // back.
    Config::rememberBool(QStringLiteral("PRINTS"), QStringLiteral("KBPRINTS"), cxchckbx1->isChecked(), this);
    cxtxtdt1->setFocus();
}

void Tt_cfkb::btn17Click()
{
    // The picker lists goods by cxtxtdt1 and writes the bundle goods' name into cxtxtdt7.
    goodsinfomode = 16;
    FormRegistry::openModal(QStringLiteral("Tt_goods_info"), this);
}

void Tt_cfkb::btn9Click()
{
    // This page sets 20 on the warehouse form, and the split page's btn18Click sets 21.
    flwhmode = 20;
    FormRegistry::openModal(QStringLiteral("Tt_flwh"), this);
}

void Tt_cfkb::btn5Click()
{
    // The handler picker gets 25 from this page, 26 from the split page and 27 from the
    // special-price page.
    userinfomode = 25;
    FormRegistry::openModal(QStringLiteral("Tt_user_info"), this);
}

// Approves the pending bundle. The header fields go in as raw text, so parsing and checking are
// left to BundlePosting::approve. The hooks let approve ask the user and show progress without
// knowing this form. Once approve has returned without failing in guarded, the list is reopened at
// the end whether or not report accepted the result, so the grid shows what is still pending.
void Tt_cfkb::btn8Click()
{
    BundleRequest request;
    request.name = cxtxtdt7->text();
    request.quantityText = cxclcdt2->text();
    request.priceText = cxclcdt4->text();
    request.warehouse = cbb1->currentText();
    request.handler = cxtxtdt4->text();
    request.remark = cxtxtdt2->text();
    // The operator is the session user, which is separate from the handler typed into cxtxtdt4.
    request.operatorId = Session::userId();
    BundleHooks hooks;
    // Yes (true) adds the stock to the existing bundle goods of the same name, and No creates new
    // bundle goods information.
    hooks.addToExisting = [this] {
        return Dialogs::askYesNo(this,
                                 QStringLiteral("商品信息中存在相同名称的捆绑商品信息,\n\n选择“是”,累加该捆绑商品的库存;"
                                                "\n\n选择“否”,新增捆绑商品信息"),
                                 QStringLiteral("小提示"));
    };
    // Progress text from approve is forwarded to ShowWait.
    hooks.wait = [](const QString &text) { ShowWait(text); };

    PromotionResult r;
    if (!guarded([&] { r = BundlePosting(Sql::connection()).approve(request, hooks); }))
        return;
    if (PromotionFeedback::report(this, r)) {
        clearStatus();
        // "打印票据": the bundle voucher, components out and the bundle goods in.
        // After the commit; the bundle stays made whatever becomes of the print.
        PrintOutcome printed = PrintOutcome::Nothing;
        // Printing runs only after report accepted r and only when the print box is checked.
        // Voucher::print is guarded on its own, and notPrintedMessage yields an empty text when
        // there is nothing to warn about, so a warning appears only for a non-empty message.
        if (cxchckbx1->isChecked() && guarded([&] { printed = Voucher::print(this, r.bseqid, QStringLiteral("捆绑")); })) {
            const QString notPrinted = Voucher::notPrintedMessage(printed);
            if (!notPrinted.isEmpty())
                Dialogs::message(this, notPrinted, Dialogs::applicationTitle(), Dialogs::Icon::Warning);
        }
    }
    // The reopen runs in its own guarded call, after the report and any print.
    guarded([] { PendingList::bundle().reopen(t_dm->goodskb); });
}

// Opens the bill detail form from the bundle records menu. Without the "单据明细" right the method
// stops before the mode is set; this action sets 3, while the split menu's mni3Click sets 5.
void Tt_cfkb::N3Click()
{
    if (!Rights::require(QStringLiteral("单据明细"), Rights::Wording::A, this))
        return;
    billdetailmode = 3;
    FormRegistry::openModal(QStringLiteral("Tt_bill_detail"), this);
}
