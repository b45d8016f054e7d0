// Page 2 of the promotion window: splitting, with the bundle and split records.
#include "promotions/f_cfkb.h"

#include "app/categorytree.h"
#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "app/session.h"
#include "common/numbers.h"
#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "promotions/bundleposting.h"
#include "promotions/bundlerecords.h"
#include "promotions/promotionfeedback.h"
#include "app/datepresets.h"
#include "stock/formlinks.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a date-only picker with a calendar popup; it is used for the four ends of the two record
// ranges.
QDateTimeEdit *dayPicker(const char *name)
{
    auto *d = named(new QDateTimeEdit, QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// Fills the combo with the date preset names. Its current index is what cbb5PropertiesChange and
// cbb8PropertiesChange pass to ApplyDatePreset.
QComboBox *presetCombo(const char *name)
{
    auto *c = named(new QComboBox, QLatin1String(name));
    c->addItems(DatePresetNames());
    return c;
}

// Adds the captions in the order of BundleRecords::searchFields(), so a combo index equals a field
// position. btn7Click and btn6Click pass that index, and codeBox treats index 1 as the code field.
QComboBox *fieldCombo(const char *name)
{
    auto *c = named(new QComboBox, QLatin1String(name));
    for (const SearchField &f : BundleRecords::searchFields())
        c->addItem(f.caption);
    return c;
}

// The columns shared by the bundle and split records.
void recordColumns(DataGrid *grid, const QString &nameCaption, const QString &quantityCaption,
                   const QString &quantityField, const QString &timeCaption, const QString &costCaption,
                   const QString &amountCaption)
{
    // Only the quantity field differs between the two grids: t_goods_kb_detail.total for bundles
    // and t_goods_cf.total for splits. The footer sums the stock and the amount, not that
    // quantity.
    GridColumn code;
    code.caption = QStringLiteral("代号");
    code.field = QStringLiteral("goodsid");
    code.width = 60;
    code.mergeEqual = true;
    grid->addColumn(code);
    grid->addColumn(nameCaption, QStringLiteral("goods"), QString(), 150);
    grid->addColumn(quantityCaption, quantityField, QStringLiteral("0.00"));
    grid->addColumn(QStringLiteral("仓库"), QStringLiteral("store"), QString(), 80);
    grid->addColumn(QStringLiteral("经办人"), QStringLiteral("name"), QString(), 70);
    grid->addColumn(timeCaption, QStringLiteral("czrq"), QString(), 130);
    grid->addColumn(costCaption, QStringLiteral("price"), QStringLiteral("0.00"));
    grid->addColumn(amountCaption, QStringLiteral("amount"), QStringLiteral("0.00"));
    grid->addColumn(QStringLiteral("库存"), QStringLiteral("t_stock.total"), QStringLiteral("0.00"));
    grid->addColumn(QStringLiteral("摘要"), QStringLiteral("bz"), QString(), 120);
    grid->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    grid->addFooterItem(SummaryKind::Sum, QStringLiteral("t_stock.total"), QStringLiteral("0.00"));
    grid->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));
    grid->setFooterVisible(true);
}

// Enter in a filled box goes on; in an empty one it opens the box's picker.
void enterOrPick(QWidget *box, std::function<QString()> text, QWidget *next, std::function<void()> pick)
{
    box->installEventFilter(new KeyPressHandler(box, [=](QKeyEvent *e) {
        if (!isEnterKey(e->key()))
            return false;
        // trimmed() makes a box of spaces count as empty, so Enter opens the picker for it too.
        if (text().trimmed().isEmpty())
            pick();
        else
            next->setFocus();
        return true;
    }));
}

} // namespace

// Builds page 2 with three parts: the bundle records grid on goodskbdetaildetail, the split
// inputs, and the split records grid on goodscfdetail. Clicking a bundle record fills the split
// inputs through cxGridDBTableView2CellClick, and rzbtbtn1Click sends them. Each query button
// lists its records through listRecords using its own field combo, fuzzy or exact choice, text and
// date range.
QWidget *Tt_cfkb::buildSplitPage()
{
    auto *page = named(new QWidget, QStringLiteral("rztbshtTabSheet1"));

    // Bundle records.
    cbb5 = presetCombo("cbb5");
    dtp1 = dayPicker("dtp1");
    dtp2 = dayPicker("dtp2");
    cbb6 = fieldCombo("cbb6");
    rb3 = named(new QRadioButton(QStringLiteral("模糊查询")), QStringLiteral("rb3"));
    rb4 = named(new QRadioButton(QStringLiteral("精确查询")), QStringLiteral("rb4"));
    // Fuzzy search is the default; rb4's checked state goes in as the exact flag in btn7Click.
    rb3->setChecked(true);
    cxtxtdt9 = named(new QLineEdit, QStringLiteral("cxtxtdt9"));
    btn7 = namedButton(QStringLiteral("查询"), QStringLiteral("btn7"));
    cxGrid2 = named(new DataGrid, QStringLiteral("cxGrid2"));
    cxGrid2->setDataset(t_dm->goodskbdetaildetail);
    recordColumns(cxGrid2, QStringLiteral("被捆绑成的商品名称"), QStringLiteral("捆绑数量"),
                  QStringLiteral("t_goods_kb_detail.total"), QStringLiteral("捆绑时间"), QStringLiteral("捆绑成本"),
                  QStringLiteral("捆绑金额"));

    // The split.
    lbl11 = named(new QLabel, QStringLiteral("lbl11"));
    // lbl11 shows the picked bundle goods' name. The hidden lbl14 and lbl16 hold its goodsid and
    // bseqid as text for rzbtbtn1Click.
    lbl11->setStyleSheet(QStringLiteral("color: blue;"));
    lbl11->setMinimumWidth(140);
    lbl14 = named(new QLabel, QStringLiteral("lbl14"));
    lbl16 = named(new QLabel, QStringLiteral("lbl16"));
    lbl14->hide();
    lbl16->hide();
    // cxclcdt1 receives the splittable quantity when a bundle record is clicked, and the user can
    // change it before splitting.
    cxclcdt1 = numberEdit(QStringLiteral("cxclcdt1"));
    cbb7 = CategoryCombo(QStringLiteral("cbb7"), CategoryTable::warehouses(), false);
    cbb7->setMinimumWidth(110);
    btn18 = named(new FormToolButton, QStringLiteral("btn18"));
    btn18->setText(QStringLiteral("..."));
    btn18->setToolTip(QStringLiteral("选择退货仓库"));
    cxtxtdt3 = named(new QLineEdit, QStringLiteral("cxtxtdt3"));
    btn3 = named(new FormToolButton, QStringLiteral("btn3"));
    btn3->setText(QStringLiteral("..."));
    btn3->setToolTip(QStringLiteral("选择经办人"));
    cxdtdt1 = named(new QDateTimeEdit, QStringLiteral("cxdtdt1"));
    cxdtdt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    rzbtbtn1 = namedButton(QStringLiteral("拆分审核(F8)"), QStringLiteral("rzbtbtn1"));

    // Split records.
    cbb8 = presetCombo("cbb8");
    dtp3 = dayPicker("dtp3");
    dtp4 = dayPicker("dtp4");
    cbb2 = fieldCombo("cbb2");
    rb1 = named(new QRadioButton(QStringLiteral("模糊查询")), QStringLiteral("rb1"));
    rb2 = named(new QRadioButton(QStringLiteral("精确查询")), QStringLiteral("rb2"));
    // Fuzzy search is also the default for split records; rb2's checked state is the exact flag in
    // btn6Click.
    rb1->setChecked(true);
    cxtxtdt6 = named(new QLineEdit, QStringLiteral("cxtxtdt6"));
    btn6 = namedButton(QStringLiteral("查询"), QStringLiteral("btn6"));
    cxGrid4 = named(new DataGrid, QStringLiteral("cxGrid4"));
    cxGrid4->setDataset(t_dm->goodscfdetail);
    recordColumns(cxGrid4, QStringLiteral("被拆分商品名称"), QStringLiteral("拆分数量"), QStringLiteral("t_goods_cf.total"),
                  QStringLiteral("拆分时间"), QStringLiteral("拆分成本"), QStringLiteral("拆分金额"));

    // The records' context menus.
    pm1 = named(new QMenu(this), QStringLiteral("pm1"));
    N1 = pm1->addAction(QStringLiteral("价格信息"));
    N2 = pm1->addAction(QStringLiteral("商品跟踪"));
    N3 = pm1->addAction(QStringLiteral("捆绑明细"));
    N1->setObjectName(QStringLiteral("N1"));
    N2->setObjectName(QStringLiteral("N2"));
    N3->setObjectName(QStringLiteral("N3"));
    pm2 = named(new QMenu(this), QStringLiteral("pm2"));
    mni2 = pm2->addAction(QStringLiteral("商品跟踪"));
    mni3 = pm2->addAction(QStringLiteral("拆分明细"));
    mni2->setObjectName(QStringLiteral("mni2"));
    mni3->setObjectName(QStringLiteral("mni3"));
    // Each view gets its own context menu, popped at the cursor by mapping the viewport position
    // to global coordinates. Clicks in either view run cxGridDBTableView2CellClick.
    for (auto [grid, menu] : {std::pair<DataGrid *, QMenu *>{cxGrid2, pm1}, {cxGrid4, pm2}}) {
        QTableView *view = grid->view();
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [view, menu = menu](const QPoint &pos) { menu->popup(view->viewport()->mapToGlobal(pos)); });
        connect(view, &QTableView::clicked, this, &Tt_cfkb::cxGridDBTableView2CellClick);
    }

    // Inserts the labels before positions 1, 2 and 6, and only the widget equal to box gets
    // stretch 1. The list must therefore be in the order preset, start, end, field, fuzzy, exact,
    // text, button, as in both calls below.
    auto searchBar = [](std::initializer_list<QWidget *> widgets, QWidget *box) {
        auto *bar = new QHBoxLayout;
        int i = 0;
        for (QWidget *w : widgets) {
            if (i == 1)
                bar->addWidget(new QLabel(QStringLiteral("起始")));
            else if (i == 2)
                bar->addWidget(new QLabel(QStringLiteral("终止")));
            else if (i == 6)
                bar->addWidget(new QLabel(QStringLiteral("编码")));
            bar->addWidget(w, w == box ? 1 : 0);
            ++i;
        }
        return bar;
    };
    auto *split = new QHBoxLayout;
    split->addWidget(new QLabel(QStringLiteral("被拆分商品:")));
    split->addWidget(lbl11);
    split->addWidget(lbl14);
    split->addWidget(lbl16);
    split->addWidget(new QLabel(QStringLiteral("数量")));
    split->addWidget(cxclcdt1);
    split->addWidget(new QLabel(QStringLiteral("存放仓库")));
    split->addWidget(cbb7);
    split->addWidget(btn18);
    split->addWidget(new QLabel(QStringLiteral("经办人")));
    split->addWidget(cxtxtdt3);
    split->addWidget(btn3);
    split->addWidget(new QLabel(QStringLiteral("拆分日期")));
    split->addWidget(cxdtdt1);
    split->addWidget(rzbtbtn1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("捆绑记录(仍有库存)")));
    layout->addLayout(searchBar({cbb5, dtp1, dtp2, cbb6, rb3, rb4, cxtxtdt9, btn7}, cxtxtdt9));
    layout->addWidget(cxGrid2, 1);
    layout->addLayout(split);
    layout->addWidget(new QLabel(QStringLiteral("拆分记录")));
    layout->addLayout(searchBar({cbb8, dtp3, dtp4, cbb2, rb1, rb2, cxtxtdt6, btn6}, cxtxtdt6));
    layout->addWidget(cxGrid4, 1);

    // Enter runs the given query through the member pointer. While field is on index 1, the code
    // field, non-digit characters are swallowed; at any other index every key passes.
    auto codeBox = [this](QLineEdit *box, QComboBox *field, void (Tt_cfkb::*query)()) {
        box->installEventFilter(new KeyPressHandler(box, [this, field, query](QKeyEvent *e) {
            if (isEnterKey(e->key())) {
                (this->*query)();
                return true;
            }
            return field->currentIndex() == 1 && dropNonDigit(e);  // "按[代号]"
        }));
    };
    codeBox(cxtxtdt9, cbb6, &Tt_cfkb::btn7Click);
    codeBox(cxtxtdt6, cbb2, &Tt_cfkb::btn6Click);
    // Enter in the split quantity box moves focus to the warehouse combo.
    cxclcdt1->installEventFilter(new KeyPressHandler(cxclcdt1, [this](QKeyEvent *e) {
        if (!isEnterKey(e->key()))
            return false;
        cbb7->setFocus();
        return true;
    }));
    // An empty warehouse or handler opens its picker. Otherwise Enter goes from the warehouse to
    // the handler, and from the handler to the split button.
    enterOrPick(cbb7, [this] { return cbb7->currentText(); }, cxtxtdt3, [this] { btn18Click(); });
    enterOrPick(cxtxtdt3, [this] { return cxtxtdt3->text(); }, rzbtbtn1, [this] { btn3Click(); });
    // Enter in the split date moves focus to the split button.
    cxdtdt1->installEventFilter(new KeyPressHandler(cxdtdt1, [this](QKeyEvent *e) {
        if (!isEnterKey(e->key()))
            return false;
        rzbtbtn1->setFocus();
        return true;
    }));

    connect(btn7, &QPushButton::clicked, this, &Tt_cfkb::btn7Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_cfkb::btn6Click);
    connect(cbb6, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Tt_cfkb::cbb6Change);
    connect(cbb2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Tt_cfkb::cbb2Change);
    connect(cbb5, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Tt_cfkb::cbb5PropertiesChange);
    connect(cbb8, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Tt_cfkb::cbb8PropertiesChange);
    connect(btn18, &QToolButton::clicked, this, &Tt_cfkb::btn18Click);
    connect(btn3, &QToolButton::clicked, this, &Tt_cfkb::btn3Click);
    connect(rzbtbtn1, &QPushButton::clicked, this, &Tt_cfkb::rzbtbtn1Click);
    // Tracking opens only once goods tracking is part of the program.
    EnableWhileRegistered(N2, QStringLiteral("Tt_kcfb"));
    EnableWhileRegistered(mni2, QStringLiteral("Tt_kcfb"));
    connect(N1, &QAction::triggered, this, &Tt_cfkb::N1Click);
    connect(N2, &QAction::triggered, this, &Tt_cfkb::N2Click);
    connect(N3, &QAction::triggered, this, &Tt_cfkb::N3Click);
    connect(mni2, &QAction::triggered, this, &Tt_cfkb::mni2Click);
    connect(mni3, &QAction::triggered, this, &Tt_cfkb::mni3Click);
    return page;
}

// Runs each time page 2 is shown. It restores both field combos from their own keys when
// Config::exists(), and resets the split date to today on every visit.
void Tt_cfkb::rztbshtTabSheet1Show()
{
    if (Config::exists()) {
        restoreSearchMode(cbb2, QStringLiteral("GOODSCX"), QStringLiteral("CFCHAXUN"), true);
        restoreSearchMode(cbb6, QStringLiteral("GOODSCX"), QStringLiteral("KBCFCHAXUN"), true);
    }
    cxlbl5->setText(QStringLiteral("捆绑拆分"));
    cxtxtdt9->setFocus();
    cxdtdt1->setDate(QDate::currentDate());
}

// Shows listing.error if there is one, then stops unless listing.runs, so an error can be shown
// whether or not the query runs. The range ends are added as "a" and "b" after the listing's own
// parameters; QVariantMap::insert replaces equal keys, so the pickers' values win. If open throws,
// the dataset is closed before the exception is rethrown to guarded.
void Tt_cfkb::listRecords(Dataset *dataset, const BundleRecords::Listing &listing, QDateTimeEdit *start,
                          QDateTimeEdit *end)
{
    if (!listing.error.isEmpty())
        Dialogs::showMessage(listing.error, this);
    if (!listing.runs)
        return;
    QVariantMap params = listing.params;
    params.insert(QStringLiteral("a"), start->dateTime());
    params.insert(QStringLiteral("b"), end->dateTime());
    guarded([&] {
        try {
            dataset->open(listing.sql, params);
        } catch (...) {
            dataset->close();
            throw;
        }
    });
}

void Tt_cfkb::btn7Click()
{
    // The listing gets the field index, the exact flag and the search text, and the range comes
    // from dtp1 and dtp2.
    listRecords(t_dm->goodskbdetaildetail,
                BundleRecords::bundles({cbb6->currentIndex(), rb4->isChecked(), cxtxtdt9->text()}), dtp1, dtp2);
}

void Tt_cfkb::btn6Click()
{
    // Split records use cbb2, rb2 and cxtxtdt6, and the range comes from dtp3 and dtp4.
    listRecords(t_dm->goodscfdetail,
                BundleRecords::splits({cbb2->currentIndex(), rb2->isChecked(), cxtxtdt6->text()}), dtp3, dtp4);
}

void Tt_cfkb::cbb6Change()
{
    // Stores the caption text under GOODSCX/KBCFCHAXUN and clears the bundle records' code box.
    Config::remember(QStringLiteral("GOODSCX"), QStringLiteral("KBCFCHAXUN"), cbb6->currentText(), this);
    cxtxtdt9->clear();
    cxtxtdt9->setFocus();
}

void Tt_cfkb::cbb2Change()
{
    // Stores the caption text under GOODSCX/CFCHAXUN and clears the split records' code box.
    Config::remember(QStringLiteral("GOODSCX"), QStringLiteral("CFCHAXUN"), cbb2->currentText(), this);
    cxtxtdt6->clear();
    cxtxtdt6->setFocus();
}

void Tt_cfkb::cbb5PropertiesChange()
{
    // ApplyDatePreset gets the preset index, today and the current range, and both pickers take
    // the range it returns.
    const DateTimeRange r = ApplyDatePreset(cbb5->currentIndex(), QDate::currentDate(), dtp1->date(), dtp2->date());
    dtp1->setDateTime(r.start);
    dtp2->setDateTime(r.end);
}

void Tt_cfkb::cbb8PropertiesChange()
{
    const DateTimeRange r = ApplyDatePreset(cbb8->currentIndex(), QDate::currentDate(), dtp3->date(), dtp4->date());
    dtp3->setDateTime(r.start);
    dtp4->setDateTime(r.end);
}

// Takes the current bundle record and does nothing when the dataset is empty or past its end. The
// goods name, goodsid and bseqid are copied into the labels first, and then the splittable
// quantity is asked for. If that call fails in guarded, quantity stays 0 and the box shows "0".
void Tt_cfkb::cxGridDBTableView2CellClick()
{
    Dataset *records = t_dm->goodskbdetaildetail;
    if (records->isEmpty() || records->eof())
        return;
    const int goodsid = int(records->asInteger(QStringLiteral("goodsid")));
    const int bseqid = int(records->asInteger(QStringLiteral("bseqid")));
    lbl11->setText(records->asString(QStringLiteral("goods")));
    lbl14->setText(QString::number(goodsid));
    lbl16->setText(QString::number(bseqid));
    // What can be split: the bundle goods in the record's own warehouse.
    double quantity = 0;
    guarded([&] { quantity = BundlePosting(Sql::connection()).splittable(goodsid, bseqid); });
    // The 'g' format with FloatingPointShortest writes the value without trailing zeros: 1.5
    // becomes "1.5" and 3.0 becomes "3".
    cxclcdt1->setText(QString::number(RoundTo6(quantity), 'g', QLocale::FloatingPointShortest));
}

void Tt_cfkb::btn18Click()
{
    // This page sets 21 on the warehouse form, and page 1's btn9Click sets 20.
    flwhmode = 21;
    FormRegistry::openModal(QStringLiteral("Tt_flwh"), this);
}

void Tt_cfkb::btn3Click()
{
    // The handler picker gets 26 from this page.
    userinfomode = 26;
    FormRegistry::openModal(QStringLiteral("Tt_user_info"), this);
}

// Splits the clicked bundle record, using the hidden goodsid and bseqid texts, the typed quantity,
// the warehouse text and the handler. The remark comes from cxtxtdt2, the summary box built on
// page 1. Only on success are the name and hidden ids cleared, so the next split needs a new
// record click; the quantity, warehouse and handler stay as they are.
void Tt_cfkb::rzbtbtn1Click()
{
    SplitRequest request;
    request.bundleGoods = lbl14->text();
    request.bundleNumber = lbl16->text();
    request.quantityText = cxclcdt1->text();
    request.warehouse = cbb7->currentText();
    request.handler = cxtxtdt3->text();
    request.remark = cxtxtdt2->text();
    request.operatorId = Session::userId();
    PromotionResult r;
    if (!guarded([&] { r = BundlePosting(Sql::connection()).split(request); }) || !PromotionFeedback::report(this, r))
        return;
    lbl11->clear();
    lbl14->clear();
    lbl16->clear();
}

// Opens the bill detail form from the split records menu. It requires the same "单据明细" right as
// N3Click and stops before the mode is set when that right is missing.
void Tt_cfkb::mni3Click()
{
    if (!Rights::require(QStringLiteral("单据明细"), Rights::Wording::A, this))
        return;
    // The components the split brought back (the split record's document).
    billdetailmode = 5;
    FormRegistry::openModal(QStringLiteral("Tt_bill_detail"), this);
}
