#include "documents/f_xg.h"
#include "documents/documentforms.h"
#include "documents/priceadjustmentlines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/rights.h"
#include "common/numbers.h"
#include "database/f_dm.h"
#include "masterdata/goodsphoto.h"
#include "masterdata/speciallimit.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

REGISTER_FORM(Tt_xg, [](QWidget *parent) -> QDialog * { return new Tt_xg(parent); })

namespace {

using Remark = XgMode::Remark;
using Refresh = XgMode::Refresh;

// Footer items of a document form's line grid.
constexpr int QuantitySumItem = 0;  // sum of total (数量)
constexpr int AmountSumItem = 3;    // sum of amount (金额)

QString caption()
{
    return QStringLiteral("提示");
}

XgMode row(int mode, const char *caller, const char *scratch, const char *query, bool price, bool store,
           Remark remark, bool focusQuantity, Refresh refresh)
{
    XgMode m;
    m.mode = mode;
    m.caller = QLatin1String(caller);
    m.scratch = QLatin1String(scratch);
    m.query = QLatin1String(query);
    m.price = price;
    m.store = store;
    m.remark = remark;
    m.focusQuantity = focusQuantity;
    m.refresh = refresh;
    return m;
}

// A refusal said to the operator, the box it names focused where it can be;
// false, for the reader that refuses.
bool refused(QWidget *form, const QString &text, QLineEdit *box)
{
    Dialogs::message(form, text, caption(), Dialogs::Icon::Warning);
    if (box && box->isEnabled()) {
        box->selectAll();
        box->setFocus();
    }
    return false;
}

// Runs a handler for the events of one control; true from it swallows the event.
class EventHandler : public QObject
{
public:
    using Handler = std::function<bool(QEvent *)>;
    EventHandler(QObject *parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_handler(event))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    Handler m_handler;
};

// A figure of the line or the goods card as its box shows it: the places it
// has, up to six.
QString shownFigure(double v)
{
    return figureText(v, 6);
}

// Whether a box still holds the figure the form put there: the same text, or
// one that reads as the same number ("5" for "5.00", "085" for "85").
bool holdsShown(const QLineEdit *box, const QString &shown)
{
    return readsAsShown(box->text(), shown);
}

// The focus left a box for another control of the same window (not because
// the window lost the focus or a box popped up over it).
bool leftForAnotherControl(QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

const QVector<XgMode> &Tt_xg::modes()
{
    // mode, caller, scratch table, shared query, price, warehouse, remark, focus on quantity, refresh
    static const QVector<XgMode> table = {
        row(1, "Tt_buy_rk", "t_buy_rk", "buyrk", true, true, Remark::SavedToBz, false, Refresh::SettledAmount),
        row(2, "Tt_buy_th", "t_buy_th", "buyth", true, true, Remark::SavedToBz, false, Refresh::SettledAmount),
        row(3, "Tt_sale_ck", "t_sale_ck", "saleck", true, true, Remark::SavedToBz, false, Refresh::SettledAmount),
        row(4, "Tt_sale_th", "t_sale_th", "saleth", true, true, Remark::SavedToBz, false, Refresh::SettledAmount),
        row(5, "Tt_check_rk", "t_check_rk", "checkrk", false, true, Remark::SavedToBz, true, Refresh::None),
        row(6, "Tt_check_ck", "t_check_ck", "checkck", false, true, Remark::SavedToBz, true, Refresh::None),
        // The cashier: the focus depends on the operator's right (FormShow).
        row(7, "TFrmLogin", "t_sale", "sale", true, true, Remark::DiscountToDpzk, false, Refresh::CashierTotals),
        row(8, "Tt_sale_ls_th", "t_sale_ls_th", "salelsth", true, true, Remark::Shown, false, Refresh::CashierTotals),
        row(9, "Tt_store_yd", "t_store_yd", "storeyd", false, true, Remark::SavedToBz, true, Refresh::None),
        row(10, "Tt_buy_dd", "t_buy_dd", "buydd", true, false, Remark::Shown, false, Refresh::None),
        row(11, "Tt_yd_rk", "t_yd_rk", "ydrk", true, true, Remark::Shown, false, Refresh::SettledAmount),
        row(12, "Tt_sale_dd", "t_sale_dd", "saledd", true, false, Remark::Shown, false, Refresh::None),
        row(13, "Tt_yd_ck", "t_yd_ck", "ydck", true, true, Remark::Shown, false, Refresh::SettledAmount),
        row(14, "Tt_bill_zk", "t_buy_tj", "buytj", true, true, Remark::Empty, false, Refresh::SettledAbsolute),
    };
    return table;
}

const XgMode *Tt_xg::modeOf(int mode)
{
    const QVector<XgMode> &all = modes();
    return mode >= 1 && mode <= all.size() ? &all.at(mode - 1) : nullptr;
}

QString Tt_xg::callerGridName()
{
    return QStringLiteral("cxgrdbtblvwGrid1DBTableView1");
}

QString Tt_xg::discountRight()
{
    return QStringLiteral("单价折扣调整");
}

Tt_xg::Tt_xg(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_xg"));
    setWindowTitle(QStringLiteral("修改单据明细"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(581, 491);

    auto shownBox = [](const char *name) {
        auto *e = named(new QLineEdit, QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    auto numberBox = [](const char *name, bool readOnly) {
        auto *e = named(new QLineEdit(QStringLiteral("0")), QLatin1String(name));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setReadOnly(readOnly);
        return e;
    };
    auto flag = [](const QString &caption, const char *name) {
        auto *c = named(new QCheckBox(caption), QLatin1String(name));
        c->setEnabled(false);  // shown only
        return c;
    };
    auto addRow = [](QGridLayout *g, int r, int c, const QString &caption, QWidget *w) {
        g->addWidget(new QLabel(caption), r, c);
        g->addWidget(w, r, c + 1);
    };

    rzpgcntrl1 = named(new QTabWidget, QStringLiteral("rzpgcntrl1"));
    auto *page1 = new QWidget;
    auto *page2 = new QWidget;

    auto *basic = new QGroupBox(QStringLiteral("基础项目"));
    cxtxtdt1 = shownBox("cxtxtdt1");
    cxtxtdt2 = shownBox("cxtxtdt2");
    cxtxtdt4 = shownBox("cxtxtdt4");
    cxtxtdt5 = shownBox("cxtxtdt5");
    cbb2 = named(new QComboBox, QStringLiteral("cbb2"));
    cbb2->setEditable(true);
    cbb2->lineEdit()->setReadOnly(true);
    cxtxtdt6 = shownBox("cxtxtdt6");
    cxtxtdt7 = shownBox("cxtxtdt7");
    cxtxtdt8 = shownBox("cxtxtdt8");
    auto *g1 = new QGridLayout(basic);
    addRow(g1, 0, 0, QStringLiteral("商品名称"), cxtxtdt1);
    addRow(g1, 0, 2, QStringLiteral("规格型号"), cxtxtdt2);
    addRow(g1, 1, 0, QStringLiteral("单位"), cxtxtdt4);
    addRow(g1, 1, 2, QStringLiteral("厂家/产地"), cxtxtdt5);
    addRow(g1, 2, 0, QStringLiteral("分类"), cbb2);
    addRow(g1, 2, 2, QStringLiteral("条码"), cxtxtdt6);
    addRow(g1, 3, 0, QStringLiteral("自编码"), cxtxtdt7);
    addRow(g1, 3, 2, QStringLiteral("颜色"), cxtxtdt8);

    auto *stock = new QGroupBox(QStringLiteral("库存量控制"));
    cxclcdt4 = numberBox("cxclcdt4", true);
    cxclcdt5 = numberBox("cxclcdt5", true);
    cxchckbx4 = flag(QStringLiteral("启用积分"), "cxchckbx4");
    cxtxtdt12 = shownBox("cxtxtdt12");
    auto *g2 = new QGridLayout(stock);
    addRow(g2, 0, 0, QStringLiteral("库存上限"), cxclcdt4);
    addRow(g2, 0, 2, QStringLiteral("库存下限"), cxclcdt5);
    g2->addWidget(cxchckbx4, 1, 0);
    auto *points = new QHBoxLayout;
    points->addWidget(new QLabel(QStringLiteral("单品积分比例:每销售一个单位商品积")));
    points->addWidget(cxtxtdt12);
    points->addWidget(new QLabel(QStringLiteral("分")));
    g2->addLayout(points, 1, 1, 1, 3);

    auto *other = new QGroupBox(QStringLiteral("其它项目"));
    cxchckbx1 = flag(QStringLiteral("禁入"), "cxchckbx1");
    cxchckbx2 = flag(QStringLiteral("禁销"), "cxchckbx2");
    cxchckbx3 = flag(QStringLiteral("负库存销售"), "cxchckbx3");
    cxchckbx3->setVisible(false);
    cxtxtdt11 = shownBox("cxtxtdt11");
    auto *g3 = new QHBoxLayout(other);
    g3->addWidget(cxchckbx1);
    g3->addWidget(cxchckbx2);
    g3->addWidget(cxchckbx3);
    g3->addWidget(new QLabel(QStringLiteral("货架编号")));
    g3->addWidget(cxtxtdt11);

    auto *prices = new QGroupBox(QStringLiteral("参考价格与基础价格策略设置"));
    // The reference prices are shown only: nothing typed there would be used.
    cxclcdt10 = numberBox("cxclcdt10", true);
    cxclcdt11 = numberBox("cxclcdt11", true);
    cxtxtdt10 = shownBox("cxtxtdt10");
    cxclcdt1 = numberBox("cxclcdt1", true);
    cxclcdt2 = numberBox("cxclcdt2", true);
    cxclcdt3 = numberBox("cxclcdt3", true);
    auto *g4 = new QGridLayout(prices);
    addRow(g4, 0, 0, QStringLiteral("参考进价"), cxclcdt10);
    addRow(g4, 0, 2, QStringLiteral("参考售价"), cxclcdt11);
    addRow(g4, 0, 4, QStringLiteral("存放仓库"), cxtxtdt10);
    addRow(g4, 1, 0, QStringLiteral("零售价格"), cxclcdt1);
    addRow(g4, 1, 2, QStringLiteral("会员价格"), cxclcdt2);
    addRow(g4, 1, 4, QStringLiteral("提成奖金"), cxclcdt3);

    auto *edit = new QGroupBox(QStringLiteral("修改(可调整项目)"));
    cxtxtdt9 = shownBox("cxtxtdt9");
    cxlbl15 = named(new QLabel(QStringLiteral("单价")), QStringLiteral("cxlbl15"));
    cxclcdt6 = numberBox("cxclcdt6", false);
    cxclcdt7 = numberBox("cxclcdt7", false);
    // Price and quantity take numbers only.
    cxclcdt6->setValidator(numberValidator(cxclcdt6));
    cxclcdt7->setValidator(numberValidator(cxclcdt7));
    cxlbl32 = named(new QLabel(QStringLiteral("备注")), QStringLiteral("cxlbl32"));
    cxtxtdt3 = named(new QLineEdit, QStringLiteral("cxtxtdt3"));
    auto *g5 = new QGridLayout(edit);
    addRow(g5, 0, 0, QStringLiteral("代号"), cxtxtdt9);
    g5->addWidget(cxlbl15, 0, 2);
    g5->addWidget(cxclcdt6, 0, 3);
    addRow(g5, 0, 4, QStringLiteral("数量"), cxclcdt7);
    g5->addWidget(cxlbl32, 1, 0);
    g5->addWidget(cxtxtdt3, 1, 1, 1, 5);

    auto *p1 = new QVBoxLayout(page1);
    for (QGroupBox *g : {basic, stock, other, prices, edit})
        p1->addWidget(g);
    p1->addStretch(1);

    auto *photoGroup = new QGroupBox(QStringLiteral("照片预览"));
    image1 = named(new QLabel, QStringLiteral("image1"));
    image1->setAlignment(Qt::AlignCenter);
    image1->setScaledContents(true);
    (new QVBoxLayout(photoGroup))->addWidget(image1);
    (new QVBoxLayout(page2))->addWidget(photoGroup);

    rzpgcntrl1->addTab(page1, QStringLiteral("基本信息"));
    rzpgcntrl1->addTab(page2, QStringLiteral("图片信息"));

    btn1 = namedButton(QStringLiteral("保存"), QStringLiteral("btn1"));
    btn2 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto *main = new QVBoxLayout(this);
    main->addWidget(rzpgcntrl1, 1);
    main->addLayout(buttons);

    // The discount box of the cashier takes digits only.
    acceptDigitsOnly(cxtxtdt3, [this] { return m_mode == 7; });
    cxtxtdt3->installEventFilter(new EventHandler(this, [this](QEvent *e) {
        if (leftForAnotherControl(e))
            cxtxtdt3Exit();
        return false;
    }));
    cxclcdt6->installEventFilter(new EventHandler(this, [this](QEvent *e) {
        if (leftForAnotherControl(e))
            cxclcdt6Exit();
        return false;
    }));

    connect(btn1, &QPushButton::clicked, this, &Tt_xg::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_xg::btn2Click);
}

Tt_xg::~Tt_xg() = default;

void Tt_xg::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_xg::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);
    if (!isEnterKey(key))
        return;
    QWidget *focused = focusWidget();
    if (focused == cxclcdt6) {
        cxclcdt7->selectAll();
        cxclcdt7->setFocus();
        key = 0;
    } else if (focused == cxclcdt7 || focused == cxtxtdt3) {
        btn1->setFocus();
        key = 0;
    }
}

Dataset *Tt_xg::lineDataset() const
{
    return m_row && t_dm ? t_dm->query(m_row->query) : nullptr;
}

bool Tt_xg::hasLine() const
{
    const Dataset *ds = lineDataset();
    return ds && ds->isActive() && !ds->isEmpty() && ds->recNo() >= 0;
}

void Tt_xg::FormShow()
{
    m_mode = xgmode;
    m_row = modeOf(m_mode);
    if (!m_row)
        return;
    const bool cashier = m_mode == 7;
    if (m_row->focusQuantity) {
        cxclcdt7->selectAll();
        cxclcdt7->setFocus();
    } else if (!cashier) {
        cxclcdt6->selectAll();
        cxclcdt6->setFocus();
    }
    if (m_mode == 14)
        cxlbl15->setText(QStringLiteral("差价"));
    if (cashier)
        cxlbl32->setText(QStringLiteral("折扣"));
    // Modes whose remark is not saved show it only.
    cxtxtdt3->setReadOnly(m_row->remark == Remark::Shown || m_row->remark == Remark::Empty);

    if (!hasLine())
        return;
    Dataset *line = lineDataset();
    const qint64 goodsid = line->asInteger(QStringLiteral("goodsid"));
    QString jpgbs;
    if (!fillGoodsCard(goodsid, &jpgbs))
        return;

    // The boxes show the line's own figures; a box left as shown saves them.
    m_line = LineBoxes();
    if (m_row->price) {
        m_line.price = line->asFloat(QStringLiteral("price"));
        cxclcdt6->setText(shownFigure(m_line.price));
    }
    m_line.quantity = line->asFloat(QStringLiteral("total"));
    cxclcdt7->setText(shownFigure(m_line.quantity));
    m_line.priceShown = cxclcdt6->text();
    m_line.quantityShown = cxclcdt7->text();
    if (m_row->store)
        cxtxtdt10->setText(line->asString(QStringLiteral("store")));
    if (m_mode == 7 || m_mode == 8)
        cxclcdt10->clear();

    if (cashier) {
        const bool allowed = CheckRight(discountRight());
        cxclcdt6->setEnabled(allowed);
        cxtxtdt3->setEnabled(allowed);
        QLineEdit *focus = allowed ? cxclcdt6 : cxclcdt7;
        focus->selectAll();
        focus->setFocus();
        // The line's own per cent of the list price (a special of 5.00 on
        // 6.00 shows 83), so a discount typed over it reads from the list.
        double list = 0;
        const bool hasList = listPrice(&list);
        cxtxtdt3->setText(QString::number(percentOfList(line->asFloat(QStringLiteral("price")), hasList, list)));
        showLineFigures();
    }

    fillStrategyPrices(goodsid);
    showPhoto(goodsid, jpgbs);
}

// The goods card from the goods record; false when the goods is gone.
bool Tt_xg::fillGoodsCard(qint64 goodsid, QString *jpgbs)
{
    Dataset *g = t_dm->goodsinfo;
    g->open(QStringLiteral("select * from t_goods_info where goodsid=:a"), {{QStringLiteral("a"), goodsid}});
    if (g->isEmpty())
        return false;
    g->first();
    cxtxtdt1->setText(g->asString(QStringLiteral("goods")));
    cxtxtdt2->setText(g->asString(QStringLiteral("spec")));
    cxtxtdt4->setText(g->asString(QStringLiteral("unit")));
    cxtxtdt5->setText(g->asString(QStringLiteral("company")));
    cbb2->setEditText(g->asString(QStringLiteral("class")));
    cxtxtdt6->setText(g->asString(QStringLiteral("tm")));
    cxtxtdt7->setText(g->asString(QStringLiteral("zbtm")));
    cxtxtdt8->setText(g->asString(QStringLiteral("color")));
    cxclcdt4->setText(shownFigure(g->asFloat(QStringLiteral("kcsx"))));
    cxclcdt5->setText(shownFigure(g->asFloat(QStringLiteral("kcxx"))));
    cxchckbx4->setChecked(g->asBool(QStringLiteral("dpjfqy")));
    cxtxtdt12->setText(QString::number(g->asInteger(QStringLiteral("dpjf"))));
    cxchckbx1->setChecked(g->asBool(QStringLiteral("spjr")));
    cxchckbx2->setChecked(g->asBool(QStringLiteral("spjx")));
    cxchckbx3->setChecked(g->asBool(QStringLiteral("fkc")));
    cxtxtdt11->setText(g->asString(QStringLiteral("gtbh")));
    cxclcdt10->setText(shownFigure(g->asFloat(QStringLiteral("ckjj"))));
    cxclcdt11->setText(shownFigure(g->asFloat(QStringLiteral("cksj"))));
    cxclcdt3->setText(shownFigure(g->asFloat(QStringLiteral("jjtc"))));
    cxtxtdt9->setText(QString::number(g->asInteger(QStringLiteral("goodsid"))));
    if (m_row->remark == Remark::SavedToBz || m_row->remark == Remark::Shown)
        cxtxtdt3->setText(g->asString(QStringLiteral("bz")));
    *jpgbs = g->asString(QStringLiteral("jpgbs"));
    return true;
}

void Tt_xg::fillStrategyPrices(qint64 goodsid)
{
    Dataset *p = t_dm->goodspricedetail;
    const QString sql = QStringLiteral("select * from t_goods_price_detail where goodsid=:a and jgcl=:b");
    const QPair<QString, QLineEdit *> strategies[] = {{QStringLiteral("零售价"), cxclcdt1},
                                                      {QStringLiteral("会员价"), cxclcdt2}};
    for (const auto &s : strategies) {
        p->open(sql, {{QStringLiteral("a"), goodsid}, {QStringLiteral("b"), s.first}});
        if (p->isEmpty()) {
            s.second->setText(QStringLiteral("0.00"));
        } else {
            p->first();
            s.second->setText(shownFigure(p->asFloat(QStringLiteral("price"))));
        }
    }
}

// The stored picture is shown when its kind flag names one ("1" a bitmap,
// "0" a JPEG); any other flag means the goods has no photo.
void Tt_xg::showPhoto(qint64 goodsid, const QString &jpgbs)
{
    image1->clear();
    if (jpgbs != QLatin1String("0") && jpgbs != QLatin1String("1"))
        return;
    const QImage picture = GoodsPhoto::read(t_dm->connection(), goodsid);
    if (!picture.isNull())
        image1->setPixmap(QPixmap::fromImage(picture));
}

void Tt_xg::btn1Click()
{
    if (!m_row)
        return;
    if (!hasLine()) {
        refused(this, QStringLiteral("没有可修改的商品记录！"), nullptr);
        return;
    }
    Dataset *line = lineDataset();
    // A goods deleted from the master since the line was entered (or since the
    // form was shown) leaves the line as it is: the card holds no goods data.
    const qint64 goodsid = line->asInteger(QStringLiteral("goodsid"));
    const bool goodsExists =
        Sql::scalar(QStringLiteral("select count(*) from t_goods_info where goodsid=:a"), {{QStringLiteral("a"), goodsid}})
            .toLongLong()
        > 0;
    if (!goodsExists || cxtxtdt9->text().trimmed().isEmpty()) {
        refused(this, QStringLiteral("该商品已不存在，不能修改！请删除此行后重新录入。"), nullptr);
        return;
    }

    Edit edit;
    bool read = false;
    if (m_mode == 7) {
        read = readCounterLine(&edit);
    } else if (m_row->refresh == Refresh::CashierTotals) {
        read = readReturnFigures(&edit);
    } else {
        double price = 0;
        read = readDocumentFigures(&price, &edit.quantity);
        if (m_row->price)
            edit.price = price;
    }
    if (!read)
        return;
    // A counter line under a limited special holds no more than its limit
    // leaves; a price the cashier typed that is not the special's takes the
    // line out from under it.
    if (m_mode == 7) {
        Dataset *line = lineDataset();
        const SpecialLimit::LineCheck check =
            SpecialLimit::checkLine(Sql::connection(), line->asInteger(QStringLiteral("ID")), edit.quantity, edit.price);
        if (!check.refusal.isEmpty()) {
            refused(this, check.refusal, cxclcdt7);
            return;
        }
        edit.dropsSpecial = !check.keepsSpecial;
    }
    // A price adjustment line, with the document's other lines picked from
    // the same purchase line, adjusts no more than that line brought in.
    if (m_mode == 14) {
        const QString refusal =
            PriceAdjustmentLines(Sql::connection()).linesRefusal(line->asInteger(QStringLiteral("ID")), edit.quantity);
        if (!refusal.isEmpty()) {
            refused(this, refusal, cxclcdt7);
            return;
        }
    }
    if (!writeLine(edit))
        return;
    if (m_mode == 7)
        showLineFigures();  // the line now holds what was saved
    refreshCaller();
    Dialogs::message(this, QStringLiteral("修改成功！"), caption());
    btn2->setFocus();
}

// Writes the line's texts and figures and posts it; false (said) when the
// write fails.
bool Tt_xg::writeLine(const Edit &edit)
{
    Dataset *line = lineDataset();
    try {
        line->edit();
        line->setValue(QStringLiteral("goods"), cxtxtdt1->text().trimmed());
        line->setValue(QStringLiteral("spec"), cxtxtdt2->text().trimmed());
        line->setValue(QStringLiteral("unit"), cxtxtdt4->text().trimmed());
        line->setValue(QStringLiteral("company"), cxtxtdt5->text().trimmed());
        if (m_row->store)
            line->setValue(QStringLiteral("store"), cxtxtdt10->text().trimmed());
        if (m_row->price) {
            // A line's amount in whole cents from its price with all its
            // places, a counter line (sale or return) too.
            const double price = edit.price ? *edit.price : line->asFloat(QStringLiteral("price"));
            if (edit.price)
                line->setValue(QStringLiteral("price"), RoundTo6(price));
            line->setValue(QStringLiteral("amount"), LineFigures::amount(edit.quantity, price));
        }
        line->setValue(QStringLiteral("total"), RoundTo6(edit.quantity));
        if (m_row->remark == Remark::SavedToBz)
            line->setValue(QStringLiteral("bz"), cxtxtdt3->text().trimmed());
        else if (edit.discount)
            line->setValue(QStringLiteral("dpzk"), *edit.discount);
        if (edit.dropsSpecial && !line->value(QStringLiteral("cxid")).isNull()) {
            line->setValue(QStringLiteral("cxid"), QVariant());
            if (SpecialLimit::isSpecialRemark(line->asString(QStringLiteral("bz")).trimmed()))
                line->setValue(QStringLiteral("bz"), QString());
        }
        line->post();
    } catch (const SqlError &e) {
        // The line was deleted meanwhile (another workstation) or the write failed.
        line->cancel();
        Dialogs::message(this, FailureText::message(QStringLiteral("修改失败"), e), caption(),
                         Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

// A retail return line (mode 8): a quantity above 0 and below a million, a
// price from 0 to below 100 million, as typed, whose amount is below the
// bound of 实收 (Figures::refundLineRefusal); a box left as shown is the
// line's own figure.
bool Tt_xg::readReturnFigures(Edit *edit)
{
    const struct {
        QLineEdit *box;
        const char *caption;
        NumberRule rule;
    } boxes[] = {{cxclcdt6, "单价", NumberRule::price()}, {cxclcdt7, "数量", NumberRule::quantity()}};
    for (const auto &b : boxes) {
        const QString refusal = numberRefusal(b.box->text(), QString::fromUtf8(b.caption), b.rule);
        if (!refusal.isEmpty())
            return refused(this, refusal, b.box);
    }
    edit->price = holdsShown(cxclcdt6, m_line.priceShown)
                      ? m_line.price
                      : TypedNumber::read(cxclcdt6->text(), NumberRule::price().decimals, NumberRule::price().limit).value;
    edit->quantity =
        holdsShown(cxclcdt7, m_line.quantityShown)
            ? m_line.quantity
            : TypedNumber::read(cxclcdt7->text(), NumberRule::quantity().decimals, NumberRule::quantity().limit).value;
    // The refund is paid in cash: a line pays back no more than a sale takes.
    const QString refusal =
        Figures::refundLineRefusal(lineDataset()->asString(QStringLiteral("goods")), edit->quantity, *edit->price);
    if (!refusal.isEmpty())
        return refused(this, refusal, cxclcdt6);
    return true;
}

// A counter slip line (mode 7) as the cashier changed it. A box the cashier
// did not change writes nothing: the line keeps its own price with all its
// places (a special, member, level or store-wide price) and its discount, and
// its amount is the quantity times that price. A typed price is written with
// the per cent it gives, a typed discount with the price it gives. Neither
// gives the goods away: a price of 0 is refused (a gift line is 设为赠品's,
// with its check), so is a discount outside 1 to 100, 0 included.
bool Tt_xg::readCounterLine(Edit *edit)
{
    // A box typed into and not left yet: the other follows it, as when the
    // focus leaves it. Both typed: each is taken as it stands.
    const bool price = priceChanged(), discount = discountChanged();
    if (price && !discount)
        takeTypedPrice();
    else if (discount && !price)
        takeTypedDiscount();

    const NumberRule priceRule = NumberRule::price(NumberRule::Positive);
    const QString priceCaption = QStringLiteral("单价");
    if (priceChanged()) {
        const QString refusal = numberRefusal(cxclcdt6->text(), priceCaption, priceRule);
        if (!refusal.isEmpty())
            return refused(this, refusal, cxclcdt6);
        edit->price = TypedNumber::read(cxclcdt6->text(), priceRule.decimals, priceRule.limit).value;
    } else {
        edit->price = m_counter.price;
    }
    // A price of 0 the typing led to (a discount of a list price of 0
    // included) is refused in the reader's words: "单价必须大于0".
    if (edit->price && !(*edit->price > 0))
        return refused(this, numberRefusal(QStringLiteral("0"), priceCaption, priceRule), cxclcdt6);

    // The quantity as typed; one left as shown is the line's own, with all
    // its places (a weighed 1.255 stays 1.255, not the 1.26 a shorter box would give).
    const NumberRule quantityRule = NumberRule::quantity();
    const QString refusal = numberRefusal(cxclcdt7->text(), QStringLiteral("数量"), quantityRule);
    if (!refusal.isEmpty())
        return refused(this, refusal, cxclcdt7);
    edit->quantity = holdsShown(cxclcdt7, m_counter.quantityShown)
                         ? lineDataset()->asFloat(QStringLiteral("total"))
                         : TypedNumber::read(cxclcdt7->text(), quantityRule.decimals, quantityRule.limit).value;

    if (discountChanged()) {
        const QString discountRefusal = TypedDiscount::refusal(cxtxtdt3->text(), QStringLiteral("折扣"));
        if (!discountRefusal.isEmpty())
            return refused(this, discountRefusal, cxtxtdt3);
        edit->discount = *TypedDiscount::read(cxtxtdt3->text());
    } else if (m_counter.discount) {
        edit->discount = *m_counter.discount;
    }
    return true;
}

// A document line's price (difference) and quantity as LineFigures takes
// them: a negative figure kept, a quantity of 0 only for a stocktaking count,
// a price adjustment's neither 0. A refusal names the box and gives it the
// focus. A box the operator left as shown is the line's own figure with all
// its places, not the text it shows.
bool Tt_xg::readDocumentFigures(double *price, double *quantity)
{
    const bool adjustment = m_mode == 14;
    const bool count = m_mode == 6;
    auto refuse = [this](const QString &text, QLineEdit *box) {
        Dialogs::message(this, text, caption(), Dialogs::Icon::Warning);
        box->selectAll();
        box->setFocus();
        return false;
    };
    const QString priceText = cxclcdt6->text(), quantityText = cxclcdt7->text();
    if (m_row->price) {
        if (adjustment && LineFigures::isZero(priceText))
            return refuse(QStringLiteral("差价为0,该商品不需要进行调价操作！"), cxclcdt6);
        const QString refusal =
            LineFigures::priceRefusal(priceText, adjustment ? QStringLiteral("差价") : QStringLiteral("单价"));
        if (!refusal.isEmpty())
            return refuse(refusal, cxclcdt6);
        *price = holdsShown(cxclcdt6, m_line.priceShown) ? m_line.price : LineFigures::value(priceText);
    }
    if (adjustment && LineFigures::isZero(quantityText))
        return refuse(QStringLiteral("调整数量为0,该商品不需要进行调价操作！"), cxclcdt7);
    QString refusal = LineFigures::quantityRefusal(quantityText, QStringLiteral("数量"),
                                                   count ? LineFigures::Zero::Allowed : LineFigures::Zero::Refused);
    if (!refusal.isEmpty())
        return refuse(refusal, cxclcdt7);
    *quantity = holdsShown(cxclcdt7, m_line.quantityShown) ? m_line.quantity : LineFigures::value(quantityText);
    if (m_row->price) {
        refusal = LineFigures::amountRefusal(*quantity, *price);
        if (!refusal.isEmpty())
            return refuse(refusal, cxclcdt6);
    }
    return true;
}

void Tt_xg::btn2Click()
{
    close();
}

// The caller's boxes that show the document's sums, from the footer of its
// line grid (bound to the query just posted, so its sums are current).
void Tt_xg::refreshCaller() const
{
    if (m_row->refresh == Refresh::None)
        return;
    QWidget *caller = Pick::findForm(m_row->caller);
    // The document forms name the grid's table view; the grid is the one
    // holding that view.
    DataGrid *grid = nullptr;
    if (caller)
        for (DataGrid *g : caller->findChildren<DataGrid *>())
            if (g->objectName() == callerGridName() || g->view()->objectName() == callerGridName())
                grid = g;
    if (!grid)
        return;
    auto orZero = [](const QString &text) { return text.isEmpty() ? QStringLiteral("0") : text; };
    const QString amountText = grid->footerItemText(AmountSumItem);
    switch (m_row->refresh) {
    case Refresh::None: break;
    case Refresh::SettledAmount:
        Pick::writeValue(caller->findChild<QWidget *>(QStringLiteral("cxclcdt3")), orZero(amountText));
        break;
    case Refresh::SettledAbsolute:
        Pick::writeValue(caller->findChild<QWidget *>(QStringLiteral("cxclcdt3")),
                         PriceAdjustmentLines::settledText(amountText, grid->footerItemValue(AmountSumItem)));
        break;
    case Refresh::CashierTotals:
        Pick::writeValue(caller->findChild<QWidget *>(QStringLiteral("cxtxtdt8")), orZero(amountText));
        Pick::writeValue(caller->findChild<QWidget *>(QStringLiteral("cxtxtdt9")),
                         orZero(grid->footerItemText(QuantitySumItem)));
        break;
    }
}

// The cashier's list price of the goods under the strategy chosen on the
// cashier screen; false when the goods has no price of that strategy.
bool Tt_xg::listPrice(double *price) const
{
    const auto *strategyBox = qobject_cast<QLineEdit *>(Pick::findControl(QStringLiteral("TFrmLogin"), QStringLiteral("cxtxtdt3")));
    const QString strategy = strategyBox ? strategyBox->text().trimmed() : QString();
    Dataset *p = t_dm->goodsprice;
    p->open(QStringLiteral("select * from t_goods_price where goodsid=:a and jgcl=:b"),
            {{QStringLiteral("a"), cxtxtdt9->text().trimmed().toLongLong()}, {QStringLiteral("b"), strategy}});
    if (p->isEmpty())
        return false;
    p->first();
    *price = p->asFloat(QStringLiteral("price"));
    return true;
}

// The counter's boxes show the line's own figures: until the cashier changes
// one, a save keeps them.
void Tt_xg::showLineFigures()
{
    m_counter = CounterBoxes();
    m_counter.priceShown = cxclcdt6->text();
    m_counter.quantityShown = cxclcdt7->text();
    m_counter.discountShown = cxtxtdt3->text();
}

// The cashier changed the price or the discount box: it no longer holds what
// the form put there. A disabled box (without the right) is never changed.
bool Tt_xg::priceChanged() const
{
    return cxclcdt6->isEnabled() && !holdsShown(cxclcdt6, m_counter.priceShown);
}

bool Tt_xg::discountChanged() const
{
    return cxtxtdt3->isEnabled() && !holdsShown(cxtxtdt3, m_counter.discountShown);
}

// Leaving the discount box at the cashier: a discount the cashier typed sets
// the price; a box left as it was changes nothing.
void Tt_xg::cxtxtdt3Exit()
{
    if (m_mode != 7 || cxtxtdt9->text().trimmed().isEmpty() || !discountChanged())
        return;
    takeTypedDiscount();
}

// Leaving the price box at the cashier: a price the cashier typed sets the
// discount shown; a box left as it was changes nothing.
void Tt_xg::cxclcdt6Exit()
{
    if (m_mode != 7 || cxtxtdt9->text().trimmed().isEmpty() || !priceChanged())
        return;
    takeTypedPrice();
}

// The whole per cent a price is of the list price, as the discount box shows
// it: 1 to 100 (a price above the list price is no discount, a small one at
// least 1), 0 for a price of 0, 100 without a list price or with one of 0.
int Tt_xg::percentOfList(double price, bool hasList, double list)
{
    if (!hasList || list == 0 || !std::isfinite(price))
        return 100;
    return int(qBound(price == 0 ? 0.0 : 1.0, RoundToDecimals(price / list * 100, 0), 100.0));
}

// A typed discount gives the price: the list price of the cashier's strategy
// times the per cent, in whole cents half up (90 % of 1.05 is 0.95). Without
// a list price it changes no price; a discount that is no whole per cent
// from 1 to 100, an empty box included, changes nothing (the save refuses it).
void Tt_xg::takeTypedDiscount()
{
    double list = 0;
    if (!listPrice(&list))
        return;
    const std::optional<int> discount = TypedDiscount::read(cxtxtdt3->text());
    if (!discount || !Figures::inRange(list * *discount / 100, NumberLimits::money))
        return;
    const double price = Cents::toAmount(Cents::percentOfAmount(list, *discount));
    cxclcdt6->setText(QString::number(price, 'f', 2));
    m_counter.priceShown = cxclcdt6->text();
    m_counter.discountShown = cxtxtdt3->text();
    m_counter.price = price;
    m_counter.discount = *discount;
}

// A typed price is the line's price; the discount box shows the whole per
// cent it is of the list price (1 to 100: a price above the list price is no
// discount, a small one at least 1, a price of 0 shows 0 and is refused on
// saving), 100 without a list price.
void Tt_xg::takeTypedPrice()
{
    double list = 0;
    const bool hasList = listPrice(&list);
    if (cxclcdt6->text().trimmed().isEmpty()) {
        cxclcdt6->setText(QStringLiteral("0"));
        cxclcdt6->selectAll();
    }
    const NumberRule rule = NumberRule::price(NumberRule::AnySign);
    const TypedNumber typed = TypedNumber::read(cxclcdt6->text(), rule.decimals, rule.limit);
    if (!typed.ok())
        return;
    const int percent = percentOfList(typed.value, hasList, list);
    cxtxtdt3->setText(QString::number(percent));
    m_counter.priceShown = cxclcdt6->text();
    m_counter.discountShown = cxtxtdt3->text();
    m_counter.price = typed.value;
    m_counter.discount = percent;
}
