// Page 0 of the promotion window: special prices.
#include "promotions/f_cfkb.h"
#include "stock/storepicker.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "documents/voucher.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "promotions/pendinglist.h"
#include "promotions/promotionfeedback.h"
#include "promotions/specialprices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Returns true only for a typed character whose text holds a non-digit; key filters return this
// value to swallow the key. For example, "7" gives false and is kept, while "x" gives true and is
// dropped. Keys that isTypedCharacter rejects always pass.
bool Tt_cfkb::dropNonDigit(const QKeyEvent *e)
{
    return isTypedCharacter(e) && holdsNonDigit(e->text());
}

// Builds page 0 and stores its widgets in members for the handlers below. The grid is bound to
// t_dm->goodscx, which btn16Click and btn23Click reopen through PendingList::specialPrices().
QWidget *Tt_cfkb::buildSpecialPricePage()
{
    auto *page = named(new QWidget, QStringLiteral("rztbshtTabSheet3"));
    cxtxtdt10 = named(new QLineEdit, QStringLiteral("cxtxtdt10"));
    btn32 = named(new FormToolButton, QStringLiteral("btn32"));
    btn32->setText(QStringLiteral("..."));
    btn32->setToolTip(QStringLiteral("选择经办人"));
    cxtxtdt12 = named(new QLineEdit, QStringLiteral("cxtxtdt12"));
    cbb4 = named(new QComboBox, QStringLiteral("cbb4"));
    cbb4->addItems(StorePicker::goodsLookupCaptions());
    // As on page 1, index -1 leaves the lookup mode unselected until rztbshtTabSheet3Show restores
    // it, so the digit-only rule on cxtxtdt8 is off until then.
    cbb4->setCurrentIndex(-1);
    cxtxtdt8 = named(new QLineEdit, QStringLiteral("cxtxtdt8"));
    btn15 = named(new FormToolButton, QStringLiteral("btn15"));
    btn15->setText(QStringLiteral("..."));
    btn15->setToolTip(QStringLiteral("执行查询"));
    // lbl15 is a hidden holder for the goods key that the goods-info picker writes; btn16Click
    // sends it as goodsKey and clears it on success.
    lbl15 = named(new QLabel, QStringLiteral("lbl15"));
    lbl15->hide();
    cxclcdt5 = numberEdit(QStringLiteral("cxclcdt5"));
    btn16 = namedButton(QStringLiteral("加入促销单"), QStringLiteral("btn16"));
    cxchckbx2 = named(new QCheckBox(QStringLiteral("打印票据")), QStringLiteral("cxchckbx2"));
    cxchckbx3 = named(new QCheckBox(QStringLiteral("①限时:起始时间")), QStringLiteral("cxchckbx3"));
    // The time limit starts switched on, so entries carry the start and end times unless the user
    // unticks it; the box's state goes in as e.timed.
    cxchckbx3->setChecked(true);
    // Makes a date-time edit that shows seconds and offers a calendar popup; it is used for both
    // the start and end time.
    auto moment = [](const char *name) {
        auto *d = named(new QDateTimeEdit, QLatin1String(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        d->setCalendarPopup(true);
        return d;
    };
    cxdtdt3 = moment("cxdtdt3");
    cxdtdt4 = moment("cxdtdt4");
    cxclcdt6 = numberEdit(QStringLiteral("cxclcdt6"));
    // The quantity limit starts at 0, and btn16Click also writes 0 into an empty price or limit
    // box before checking.
    cxclcdt6->setText(QStringLiteral("0"));
    btn21 = namedButton(QStringLiteral("删除(F10)"), QStringLiteral("btn21"));
    btn22 = namedButton(QStringLiteral("作废(F11)"), QStringLiteral("btn22"));
    btn23 = namedButton(QStringLiteral("促销审核(F8)"), QStringLiteral("btn23"));

    cxGrid1 = named(new DataGrid, QStringLiteral("cxGrid1"));
    cxGrid1->setIndicatorStyle(DataGrid::IndicatorStyle::Raised);
    cxGrid1->setDataset(t_dm->goodscx);
    cxGrid1->addColumn(QStringLiteral("代号"), QStringLiteral("goodsid"), QString(), 60);
    cxGrid1->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 150);
    cxGrid1->addColumn(QStringLiteral("规格"), QStringLiteral("spec"));
    cxGrid1->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 50);
    cxGrid1->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 100);
    cxGrid1->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    cxGrid1->addColumn(QStringLiteral("特价"), QStringLiteral("price"), QStringLiteral("0.00"));
    cxGrid1->addColumn(QStringLiteral("起始时间"), QStringLiteral("qstime"), QString(), 130);
    cxGrid1->addColumn(QStringLiteral("终止时间"), QStringLiteral("zztime"), QString(), 130);
    // The limit column reads the total field.
    cxGrid1->addColumn(QStringLiteral("限量"), QStringLiteral("total"), QStringLiteral("0.00"));
    cxGrid1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    cxGrid1->setFooterVisible(true);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("经办人")), 0, 0);
    fields->addWidget(cxtxtdt10, 0, 1);
    fields->addWidget(btn32, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("摘要")), 0, 3);
    fields->addWidget(cxtxtdt12, 0, 4, 1, 4);
    fields->addWidget(cbb4, 1, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("编码")), 1, 3);
    fields->addWidget(cxtxtdt8, 1, 4);
    fields->addWidget(btn15, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("特价")), 1, 6);
    fields->addWidget(cxclcdt5, 1, 7);
    fields->addWidget(btn16, 1, 8);
    fields->addWidget(cxchckbx3, 2, 0, 1, 2);
    fields->addWidget(cxdtdt3, 2, 2, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("终止时间")), 2, 4, Qt::AlignRight);
    fields->addWidget(cxdtdt4, 2, 5, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("②限量")), 2, 7, Qt::AlignRight);
    fields->addWidget(cxclcdt6, 2, 8);
    fields->addWidget(lbl15, 3, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cxchckbx2);
    buttons->addStretch(1);
    for (QPushButton *b : {btn21, btn22, btn23})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(cxGrid1, 1);

    // Enter in the code box runs the goods query. While cbb4 is on GoodsKey, non-digit characters
    // are swallowed; in other modes every key passes.
    cxtxtdt8->installEventFilter(new KeyPressHandler(cxtxtdt8, [this](QKeyEvent *e) {
        if (isEnterKey(e->key())) {
            btn15Click();
            return true;
        }
        return cbb4->currentIndex() == int(StorePicker::GoodsLookup::GoodsKey) && dropNonDigit(e);
    }));
    // Enter in an empty handler box opens the handler picker; when the box holds text, Enter moves
    // focus to the code box instead.
    cxtxtdt10->installEventFilter(new KeyPressHandler(cxtxtdt10, [this](QKeyEvent *e) {
        if (!isEnterKey(e->key()))
            return false;
        if (cxtxtdt10->text().trimmed().isEmpty())
            btn32Click();
        else
            cxtxtdt8->setFocus();
        return true;
    }));
    // Enter in the special-price box moves focus to the add button.
    cxclcdt5->installEventFilter(new KeyPressHandler(cxclcdt5, [this](QKeyEvent *e) {
        if (!isEnterKey(e->key()))
            return false;
        btn16->setFocus();
        return true;
    }));
    // Both time editors swallow Backspace and "." so those keys never reach the editor; every
    // other key goes through unchanged.
    for (QDateTimeEdit *d : {cxdtdt3, cxdtdt4})
        d->installEventFilter(new KeyPressHandler(d, [](QKeyEvent *e) {
            return e->key() == Qt::Key_Backspace || e->text() == QStringLiteral(".");
        }));

    connect(cbb4, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Tt_cfkb::cbb4Change);
    connect(btn15, &QToolButton::clicked, this, &Tt_cfkb::btn15Click);
    connect(btn32, &QToolButton::clicked, this, &Tt_cfkb::btn32Click);
    connect(btn16, &QPushButton::clicked, this, &Tt_cfkb::btn16Click);
    connect(btn21, &QPushButton::clicked, this, &Tt_cfkb::btn21Click);
    connect(btn22, &QPushButton::clicked, this, &Tt_cfkb::btn22Click);
    connect(btn23, &QPushButton::clicked, this, &Tt_cfkb::btn23Click);
    connect(cxchckbx2, &QCheckBox::clicked, this, &Tt_cfkb::cxchckbx2Click);
    return page;
}

// Runs each time page 0 is shown. Besides restoring the print choice and lookup mode when
// Config::exists(), it resets both the start and end time to the current moment, so times chosen
// earlier are replaced on every visit.
void Tt_cfkb::rztbshtTabSheet3Show()
{
    if (Config::exists()) {
        const QSignalBlocker block(cxchckbx2);
        cxchckbx2->setChecked(Config::ini().readBool(QStringLiteral("PRINTS"), QStringLiteral("CXPRINTS"), true));
        restoreSearchMode(cbb4, QStringLiteral("GOODSCX"), QStringLiteral("CXCHAXUN"), true);
    }
    const QDateTime now = QDateTime::currentDateTime();
    cxdtdt3->setDateTime(now);
    cxdtdt4->setDateTime(now);
    cxlbl5->setText(QStringLiteral("特价设置"));
    cxtxtdt8->setFocus();
}

void Tt_cfkb::cbb4Change()
{
    // Stores the caption text under GOODSCX/CXCHAXUN and clears the code box, so old text is not
    // searched under the new mode.
    Config::remember(QStringLiteral("GOODSCX"), QStringLiteral("CXCHAXUN"), cbb4->currentText(), this);
    cxtxtdt8->clear();
    cxtxtdt8->setFocus();
}

void Tt_cfkb::btn15Click()
{
    // The picker searches by cbb4 and cxtxtdt8 and writes lbl15, lbl3 and cxclcdt5.
    goodsinfomode = 14;
    FormRegistry::openModal(QStringLiteral("Tt_goods_info"), this);
}

void Tt_cfkb::btn32Click()
{
    // The handler picker gets 27 from this page.
    userinfomode = 27;
    FormRegistry::openModal(QStringLiteral("Tt_user_info"), this);
}

// Adds one goods to the pending special prices. Empty price and limit boxes are set to "0" first,
// so check never gets empty text. check may set zeroPrice, and a zero price needs an explicit Yes;
// No sends focus back to the price box with nothing written. On success the price, code and holder
// are cleared and the limit reset to 0, but the time settings and summary are kept for the next
// goods.
void Tt_cfkb::btn16Click()
{
    for (QLineEdit *box : {cxclcdt5, cxclcdt6})
        if (box->text().trimmed().isEmpty())
            box->setText(QStringLiteral("0"));
    SpecialPriceEntry e;
    e.goodsKey = lbl15->text();
    e.priceText = cxclcdt5->text();
    e.limitText = cxclcdt6->text();
    e.timed = cxchckbx3->isChecked();
    e.start = cxdtdt3->dateTime();
    e.end = cxdtdt4->dateTime();
    e.summary = cxtxtdt12->text();

    // A single SpecialPrices object on one connection serves both the check and the add.
    const SpecialPrices rules(Sql::connection());
    bool zeroPrice = false;
    // If report does not accept the check result, the method stops before anything is written.
    if (!PromotionFeedback::report(this, rules.check(e, &zeroPrice)))
        return;
    if (zeroPrice && !Dialogs::askYesNo(this, QStringLiteral("特价为0,确定按0元特价销售该商品吗？"),
                                        QStringLiteral("小提示"))) {
        cxclcdt5->setFocus();
        return;
    }
    PromotionResult r;
    if (!guarded([&] {
            // The entry is stamped with the current time when it is added, and the reopen runs
            // inside the same guarded call.
            r = rules.add(e, QDateTime::currentDateTime());
            PendingList::specialPrices().reopen(t_dm->goodscx);
        }) || !PromotionFeedback::report(this, r))
        return;
    cxclcdt5->clear();
    cxclcdt6->setText(QStringLiteral("0"));
    cxtxtdt8->clear();
    clearStatus();
    lbl15->clear();
    cxtxtdt8->setFocus();
}

void Tt_cfkb::btn21Click()
{
    deletePendingLine(PendingList::specialPrices(), t_dm->goodscx);
}

void Tt_cfkb::btn22Click()
{
    voidPending(PendingList::specialPrices(), t_dm->goodscx, QStringLiteral("确定作废本次特价促销单据吗？"));
}

// Approves the pending special prices, using the handler and summary as text and a single
// timestamp. That same now goes into approvalTime, so the print loads the records for this
// approval. Refused and Nothing return before printing and before the reopen. Any other outcome
// refreshes the list even when report returned false, but printing needs both approval and the
// print box.
void Tt_cfkb::btn23Click()
{
    const QDateTime now = QDateTime::currentDateTime();
    PromotionResult r;
    if (!guarded([&] { r = SpecialPrices(Sql::connection()).approve(cxtxtdt10->text(), cxtxtdt12->text(), now); }))
        return;
    const bool approved = PromotionFeedback::report(this, r);
    if (r.outcome == PromotionResult::Refused || r.outcome == PromotionResult::Nothing)
        return;
    if (approved && cxchckbx2->isChecked()) {
        Dataset *records = t_dm->goodscxdetaildetail;
        // The template prints only when opening the records did not fail and they hold at least
        // one row.
        if (guarded([&] { Voucher::openSpecialPrices(records, SpecialPrices::approvalTime(now)); })
            && !records->isEmpty())
            PrintTemplate(this, records, QStringLiteral("促销特价单"));
    }
    // The reopen is guarded on its own, after any print.
    guarded([] { PendingList::specialPrices().reopen(t_dm->goodscx); });
    cxtxtdt8->setFocus();
}

void Tt_cfkb::cxchckbx2Click()
{
    // Saves the print choice under PRINTS/CXPRINTS, the same key that rztbshtTabSheet3Show reads.
    Config::rememberBool(QStringLiteral("PRINTS"), QStringLiteral("CXPRINTS"), cxchckbx2->isChecked(), this);
    cxtxtdt8->setFocus();
}
