/*
 * Builds the promotions window: a title bar, a six-page tab control and a bottom status panel,
 * with the handlers of the frame and of the discount, trade-up and help pages. The first show runs
 * FormShow once. FormShow sets the period pickers to today, reopens the pending special-price and
 * bundle lines and both record lists, and opens the trade-up goods. Each later change of tab runs
 * that page's Show handler, which sets the title label and may reload settings. FormKeyDown routes
 * F8, F10 and F11 to the buttons of the page shown. Database work runs inside guarded, and its
 * boolean result decides whether any follow-up step runs.
 */
#include "promotions/f_cfkb.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "documents/voucher.h"
#include "masterdata/f_goods_price.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"
#include "promotions/bundlerecords.h"
#include "promotions/pendinglist.h"
#include "promotions/promotionfeedback.h"
#include "promotions/storediscount.h"
#include "app/datepresets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// Registers a factory under Tt_cfkb that builds the window for a given parent, so the form
// registry can create it.
REGISTER_FORM(Tt_cfkb, [](QWidget *parent) -> QDialog * { return new Tt_cfkb(parent); })

Tt_cfkb::Tt_cfkb(QWidget *parent) : Tt_base_1(parent)
{
    setWindowTitle(QStringLiteral("促销维护"));
    resize(980, 660);

    // Title bar.
    auto *title = new QFrame;
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Raised);
    title->setFixedHeight(42);
    cxlbl5 = named(new QLabel(QStringLiteral("促销维护")), QStringLiteral("cxlbl5"));
    QFont titleFont = formFont();
    titleFont.setPixelSize(21);
    titleFont.setBold(true);
    cxlbl5->setFont(titleFont);
    cxlbl5->setStyleSheet(QStringLiteral("color: blue;"));
    btn12 = namedButton(QStringLiteral("报表设计"), QStringLiteral("btn12"));
    btn2 = namedButton(QStringLiteral("计算"), QStringLiteral("btn2"));
    btn10 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn10"));
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(8, 2, 8, 2);
    titleLayout->addWidget(cxlbl5);
    titleLayout->addStretch(1);
    for (QPushButton *b : {btn12, btn2, btn10})
        titleLayout->addWidget(b);

    // The sheet names do not follow tab positions: rztbshtTabSheet3 becomes tab 0, sheet 2 tab 1
    // and sheet 1 tab 2, and the switch in pageShown relies on this add order.
    rzpgcntrl1 = named(new QTabWidget, QStringLiteral("rzpgcntrl1"));
    rztbshtTabSheet3 = buildSpecialPricePage();
    rztbshtTabSheet2 = buildBundlePage();
    rztbshtTabSheet1 = buildSplitPage();
    rztbshtTabSheet4 = buildDiscountPage();
    rztbshtTabSheet5 = buildTradeUpPage();
    rztbshtTabSheet6 = buildHelpPage();
    rzpgcntrl1->addTab(rztbshtTabSheet3, QStringLiteral("促销(特价)设置"));
    rzpgcntrl1->addTab(rztbshtTabSheet2, QStringLiteral("捆绑促销"));
    rzpgcntrl1->addTab(rztbshtTabSheet1, QStringLiteral("捆绑拆分"));
    rzpgcntrl1->addTab(rztbshtTabSheet4, QStringLiteral("全场打折"));
    rzpgcntrl1->addTab(rztbshtTabSheet5, QStringLiteral("商品换购"));
    rzpgcntrl1->addTab(rztbshtTabSheet6, QStringLiteral("促销帮助"));

    // Bottom panel.
    auto *bottom = new QFrame;
    bottom->setFixedHeight(36);
    lbl3 = named(new QLabel, QStringLiteral("lbl3"));
    lbl3->setStyleSheet(QStringLiteral("color: red;"));
    btn1 = namedButton(QStringLiteral("退出"), QStringLiteral("btn1"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 2, 8, 2);
    bottomLayout->addWidget(lbl3, 1);
    bottomLayout->addWidget(btn1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addWidget(rzpgcntrl1, 1);
    layout->addWidget(bottom);

    connect(btn1, &QPushButton::clicked, this, &Tt_cfkb::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_cfkb::btn2Click);
    connect(btn10, &QPushButton::clicked, this, &Tt_cfkb::btn10Click);
    connect(btn12, &QPushButton::clicked, this, &Tt_cfkb::btn12Click);
    // Connected only after every tab is added, so adding tabs triggers no page handler; from here
    // on each tab switch reruns the page's Show handler.
    connect(rzpgcntrl1, &QTabWidget::currentChanged, this, &Tt_cfkb::pageShown);
}

void Tt_cfkb::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // m_shown limits FormShow to the first show, so showing the window again keeps the pickers and
    // lists as the operator left them.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_cfkb::FormShow()
{
    const QDate today = QDate::currentDate();
    // Both period presets are reset to their first item with signals blocked, so no change handler
    // of theirs runs while the pickers below are set directly.
    for (QComboBox *preset : {cbb5, cbb8}) {
        const QSignalBlocker block(preset);
        preset->setCurrentIndex(0);
    }
    // Both record periods run from 00:00:00 to 23:59:59 today; for example, on a given day dtp1
    // starts at midnight and dtp2 ends one second before the next midnight.
    dtp1->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    dtp3->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    dtp2->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    dtp4->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    cxdtdt2->setDateTime(QDateTime::currentDateTime());

    guarded([this] {
        PendingList::specialPrices().reopen(t_dm->goodscx);
        PendingList::bundle().reopen(t_dm->goodskb);
    });
    // The listings are built with no search, so each record grid shows its whole period.
    listRecords(t_dm->goodskbdetaildetail, BundleRecords::bundles(), dtp1, dtp2);
    listRecords(t_dm->goodscfdetail, BundleRecords::splits(), dtp3, dtp4);
    // The trade-up grid opens with its own query of goods marked hg=true, independent of the
    // datasets the other pages reuse.
    guarded([this] { cxgrd1->dataset()->open(QStringLiteral("select * from t_goods_info where hg=true")); });
    // The current tab was already selected before the signal was connected, so its Show handler
    // has to be run by hand once.
    pageShown(rzpgcntrl1->currentIndex());
}

void Tt_cfkb::pageShown(int index)
{
    switch (index) {
    case 0: rztbshtTabSheet3Show(); break;
    case 1: rztbshtTabSheet2Show(); break;
    case 2: rztbshtTabSheet1Show(); break;
    case 3: rztbshtTabSheet4Show(); break;
    case 4: rztbshtTabSheet5Show(); break;
    case 5: rztbshtTabSheet6Show(); break;
    default: break;
    }
}

void Tt_cfkb::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base handler runs first; if it consumed the key by setting it to 0, the check below
    // leaves it alone.
    Tt_base_1::FormKeyDown(key, shift);
    if (key != Qt::Key_F8 && key != Qt::Key_F10 && key != Qt::Key_F11)
        return;
    const int page = rzpgcntrl1->currentIndex();
    // The key is kept here because key is zeroed before the dispatch, which marks it as handled
    // for the caller.
    const int pressed = key;
    if (page == 0) {
        // Page 0: F8 runs btn23, F10 runs btn21 and F11 runs btn22.
        key = 0;
        if (pressed == Qt::Key_F8)
            btn23Click();
        else if (pressed == Qt::Key_F10)
            btn21Click();
        else
            btn22Click();
    } else if (page == 1) {
        // Page 1: F8 runs btn8, F10 runs btn25 and F11 runs btn26.
        key = 0;
        if (pressed == Qt::Key_F8)
            btn8Click();
        else if (pressed == Qt::Key_F10)
            btn25Click();
        else
            btn26Click();
    } else if (page == 2 && pressed == Qt::Key_F8) {
        // The page's button names the key; it runs the split as it does.
        key = 0;
        // On pages 3 to 5, and for F10 or F11 on page 2, the key is left untouched for the caller.
        rzbtbtn1Click();
    }
}

// --- helpers -------------------------------------------------------------------------

void Tt_cfkb::showStatus(const QString &text)
{
    lbl3->setText(text);
}

void Tt_cfkb::clearStatus()
{
    lbl3->clear();
}

void Tt_cfkb::deletePendingLine(const PendingList &pending, Dataset *lines)
{
    // Nothing is asked or deleted when the list is empty or the cursor is past its last line.
    if (lines->isEmpty() || lines->eof())
        return;
    // The ID is read before the dialog opens, so the line removed is the one whose goods name the
    // question shows.
    const qint64 id = lines->asInteger(QStringLiteral("ID"));
    if (!Dialogs::askYesNo(this, QStringLiteral("确定删除") + lines->asString(QStringLiteral("goods")) + QStringLiteral("吗？"),
                           QStringLiteral("小提示")))
        return;
    guarded([&] {
        // The removal goes by ID through the shared connection, and the reopen refreshes the grid
        // so the removed line disappears.
        pending.remove(Sql::connection(), id);
        pending.reopen(lines);
    });
}

void Tt_cfkb::voidPending(const PendingList &pending, Dataset *lines, const QString &question)
{
    if (!Dialogs::askYesNo(this, question, QStringLiteral("小提示")))
        return;
    guarded([&] {
        // Empties the whole pending list, then reopens the dataset so the grid shows no lines.
        pending.clear(Sql::connection());
        pending.reopen(lines);
    });
}

void Tt_cfkb::restoreSearchMode(QComboBox *combo, const QString &section, const QString &key, bool firstWhenEmpty)
{
    // Without a config file the combo keeps its current item.
    if (!Config::exists())
        return;
    // Signals are blocked so restoring the mode does not run the combo's change handler.
    const QSignalBlocker block(combo);
    const QString remembered = Config::ini().readString(section, key);
    // The index is -1 when nothing is remembered or the remembered text is no longer an item. A
    // remembered text that is missing, with firstWhenEmpty false, leaves the selection unchanged.
    const int index = remembered.isEmpty() ? -1 : combo->findText(remembered);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (firstWhenEmpty || remembered.isEmpty())
        combo->setCurrentIndex(0);
}

// --- frame handlers ------------------------------------------------------------------

void Tt_cfkb::btn1Click()
{
    close();
}

void Tt_cfkb::btn2Click()
{
    ShellLaunch::runCalculator(this);
}

void Tt_cfkb::btn10Click()
{
    ShellLaunch::openHelp();
}

void Tt_cfkb::btn12Click()
{
    // The report designer works only for the special-price page; on every other page the button
    // does nothing.
    if (rzpgcntrl1->currentIndex() != 0)
        return;
    // The template of the special-price approval, fed by the records' query.
    Dataset *records = t_dm->goodscxdetaildetail;
    // The records are opened only when they are not already active; if that opening fails, the
    // designer is not shown.
    if (!records->isActive() && !guarded([&] { Voucher::openSpecialPrices(records, DateText::now()); }))
        return;
    DesignTemplate(this, records, QStringLiteral("促销特价单"));
}

void Tt_cfkb::N1Click()
{
    // The strategy prices of the selected bundle record's goods.
    OpenGoodsPrices(4, !t_dm->goodskbdetaildetail->isEmpty(), this);
}

void Tt_cfkb::N2Click()
{
    // The rights check comes before the mode is set, so a refused user leaves kcfbmode unchanged.
    if (!Rights::require(QStringLiteral("商品跟踪"), Rights::Wording::A, this))
        return;
    // Sets the shared caller mode before Tt_kcfb opens modally; mni2Click does the same with 6.
    kcfbmode = 5;
    FormRegistry::openModal(QStringLiteral("Tt_kcfb"), this);
}

void Tt_cfkb::mni2Click()
{
    if (!Rights::require(QStringLiteral("商品跟踪"), Rights::Wording::A, this))
        return;
    kcfbmode = 6;
    FormRegistry::openModal(QStringLiteral("Tt_kcfb"), this);
}

// --- page 3: store-wide discount ------------------------------------------------------

QWidget *Tt_cfkb::buildDiscountPage()
{
    auto *page = named(new QWidget, QStringLiteral("rztbshtTabSheet4"));
    rzchckbx1 = named(new QCheckBox(QStringLiteral("启用全场折扣")), QStringLiteral("rzchckbx1"));
    rb5 = named(new QRadioButton(QStringLiteral("全场打折")), QStringLiteral("rb5"));
    rb6 = named(new QRadioButton(QStringLiteral("分类打折")), QStringLiteral("rb6"));
    cxclcdt7 = numberEdit(QStringLiteral("cxclcdt7"));
    cxclcdt8 = numberEdit(QStringLiteral("cxclcdt8"));
    // The hook reloads the class list each time the drop-down opens, so classes added elsewhere
    // appear without reopening the window.
    auto *tradeUpStrategy = named(new DropDownComboBox, QStringLiteral("cbb9"));
    tradeUpStrategy->aboutToDropDown = [this] { cbb9DropDown(); };
    cbb9 = tradeUpStrategy;
    cbb9->setEditable(true);
    cbb9->setMinimumWidth(160);
    btn13 = namedButton(QStringLiteral("保存"), QStringLiteral("btn13"));

    auto *grid = new QGridLayout;
    grid->addWidget(rzchckbx1, 0, 0, 1, 4);
    grid->addWidget(rb5, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("折扣")), 1, 2);
    grid->addWidget(cxclcdt7, 1, 3);
    grid->addWidget(rb6, 2, 0);
    grid->addWidget(cbb9, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("折扣")), 2, 2);
    grid->addWidget(cxclcdt8, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("折扣为收取价格的百分数(1到100的整数),如90为九折")), 3, 0, 1, 4);
    grid->addWidget(btn13, 4, 3);
    grid->setColumnStretch(4, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addStretch(1);

    // Enter in either percent box only moves focus to the save button and is consumed; it does not
    // save, and every other key passes on.
    for (QLineEdit *box : {cxclcdt7, cxclcdt8})
        box->installEventFilter(new KeyPressHandler(box, [this](QKeyEvent *e) {
            if (!isEnterKey(e->key()))
                return false;
            btn13->setFocus();
            return true;
        }));
    connect(btn13, &QPushButton::clicked, this, &Tt_cfkb::btn13Click);
    return page;
}

void Tt_cfkb::rztbshtTabSheet4Show()
{
    cxlbl5->setText(QStringLiteral("全场打折"));
    cxclcdt8->setFocus();
    StoreDiscountSettings s;
    // If loading fails or no settings are stored, every box keeps what it showed before.
    if (!guarded([&] { s = StoreDiscount::load(Sql::connection()); }) || !s.found)
        return;
    rzchckbx1->setChecked(s.on);
    // The type "1" selects the whole-store discount and "2" the class discount; any other value
    // leaves both radio buttons as they were.
    if (s.type == QStringLiteral("1"))
        rb5->setChecked(true);
    else if (s.type == QStringLiteral("2"))
        rb6->setChecked(true);
    cbb9->setEditText(s.className);
    // The one stored percent fills both boxes, whichever discount type is chosen.
    cxclcdt7->setText(QString::number(s.percent));
    cxclcdt8->setText(QString::number(s.percent));
}

void Tt_cfkb::cbb9DropDown()
{
    // The typed text is kept because clearing an editable combo empties its edit text; it is put
    // back after the refill.
    const QString typed = cbb9->currentText();
    guarded([&] {
        QStringList classes;
        QSqlQuery q = Sql::exec(QStringLiteral("select class from t_goods_class order by rowid"));
        while (q.next())
            classes << q.value(0).toString();
        // Signals stay blocked during the refill, so clearing and adding items fires no change
        // handler.
        const QSignalBlocker block(cbb9);
        cbb9->clear();
        cbb9->addItems(classes);
        cbb9->setEditText(typed);
    });
}

void Tt_cfkb::btn13Click()
{
    StoreDiscountEntry e;
    e.on = rzchckbx1->isChecked();
    // 1 for the whole-store radio, 2 for the class radio, 0 when neither is checked.
    e.type = rb5->isChecked() ? 1 : rb6->isChecked() ? 2 : 0;
    e.storePercentText = cxclcdt7->text();
    e.classPercentText = cxclcdt8->text();
    e.className = cbb9->currentText();
    PromotionResult r;
    // The result is reported only when the save ran without the guard failing; the percent texts
    // go to StoreDiscount::save unparsed.
    if (guarded([&] { r = StoreDiscount::save(Sql::connection(), e); }))
        PromotionFeedback::report(this, r);
}

// --- page 4: trade-up ---------------------------------------------------------------------

QWidget *Tt_cfkb::buildTradeUpPage()
{
    auto *page = named(new QWidget, QStringLiteral("rztbshtTabSheet5"));
    rzchckbx2 = named(new QCheckBox(QStringLiteral("启用商品换购")), QStringLiteral("rzchckbx2"));
    // The list stays as the window opened it, whatever the pickers of the
    // other pages list meanwhile: it has a query of its own.
    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->setIndicatorWidth(40);
    cxgrd1->setIndicatorStyle(DataGrid::IndicatorStyle::Raised);
    // The dataset is parented to the window, so it lives as long as the window does.
    cxgrd1->setDataset(new Dataset(QStringLiteral("hggoods"), this));
    cxgrd1->addColumn(QStringLiteral("代号"), QStringLiteral("goodsid"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 160);
    cxgrd1->addColumn(QStringLiteral("规格"), QStringLiteral("spec"));
    cxgrd1->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 110);
    cxgrd1->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("换购金额"), QStringLiteral("hgamount"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("换购售价"), QStringLiteral("hgprice"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("备注"), QStringLiteral("bz"), QString(), 140);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    cxgrd1->setFooterVisible(true);

    auto *top = new QHBoxLayout;
    top->addWidget(rzchckbx2);
    top->addSpacing(40);
    top->addWidget(new QLabel(QStringLiteral("商品换购设置在【商品信息】中设置维护")));
    top->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(cxgrd1, 1);
    connect(rzchckbx2, &QCheckBox::clicked, this, &Tt_cfkb::rzchckbx2Click);
    return page;
}

void Tt_cfkb::rztbshtTabSheet5Show()
{
    if (Config::exists()) {
        const QSignalBlocker block(rzchckbx2);
        // The box shows SALE/QIYONGHUANGOU, on when the key is absent; without a config file it
        // keeps its state.
        rzchckbx2->setChecked(Config::ini().readBool(QStringLiteral("SALE"), QStringLiteral("QIYONGHUANGOU"), true));
    }
    cxlbl5->setText(QStringLiteral("商品换购"));
}

void Tt_cfkb::rzchckbx2Click()
{
    // Each click writes the new state right away; the setting belongs to this workstation's
    // config.
    Config::rememberBool(QStringLiteral("SALE"), QStringLiteral("QIYONGHUANGOU"), rzchckbx2->isChecked(), this);
}

// --- page 5: help -------------------------------------------------------------------------

QWidget *Tt_cfkb::buildHelpPage()
{
    auto *page = named(new QWidget, QStringLiteral("rztbshtTabSheet6"));
    auto *text = new QLabel(QStringLiteral("价格策略优先顺序:促销(特)价>全场折扣>会员折扣价>会员价>零售价"));
    QFont font = formFont();
    font.setPixelSize(16);
    text->setFont(font);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(text);
    layout->addStretch(1);
    return page;
}

void Tt_cfkb::rztbshtTabSheet6Show()
{
    cxlbl5->setText(QStringLiteral("促销帮助"));
}
