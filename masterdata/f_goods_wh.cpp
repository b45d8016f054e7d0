/*
 * The goods editor works in six modes taken from goodswhmode: add (1), change (2), copy-add (3),
 * stock entry (4 and 5) and change of an import row (6). modeLayout turns a mode into captions, a
 * help box and visible rows, and FormShow applies that layout once before filling the boxes from
 * the current goods row, the import row or nothing. Each figure the form shows is stored in
 * m_shownFigures along with its stored value, so readForm gives that value back unchanged while
 * the box still reads as shown. btn1Click sends the save to one of four paths by mode, and each
 * path afterwards reopens and repositions the shared datasets the calling forms list.
 */
#include "masterdata/f_goods_wh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formkit.h"
#include "app/categorytree.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "common/numbers.h"
#include "database/f_dm.h"
#include "masterdata/goodslist.h"
#include "masterdata/goodsnumbers.h"
#include "masterdata/goodsphoto.h"
#include "masterdata/openingstock.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/formwait.h"
#include "platform/sqlexec.h"
#include "platform/videocap.h"

REGISTER_FORM(Tt_goods_wh, [](QWidget *parent) -> QDialog * { return new Tt_goods_wh(parent); })

namespace {

// The heading of refused or failed saves in modes 1 to 5; the import-row save uses its own
// heading.
const char *const SaveFailed = "初始化新增失败！";

// The question before more stock is booked onto a goods that already exists.
QString sameGoodsQuestion()
{
    return QStringLiteral("【商品信息】中存在相同商品(同条码、同名品名、同规格、同单位、同厂家)\r\r"
                          "选择“是”,累加或新增库存\r\r选择“否”,取消累加或新增库存");
}

} // namespace

// Returns false for any mode outside 1 to 6 without touching *layout, and a null layout only tests
// the mode. For example, mode 6 keeps the default help box and purchase caption, renames the
// second box 参考数量 and sets importRow.
bool Tt_goods_wh::modeLayout(int mode, ModeLayout *layout)
{
    ModeLayout l;
    l.helpBox = QStringLiteral("RzGroupBox11");
    l.purchaseCaption = QStringLiteral("参考进价");
    l.sellingCaption = QStringLiteral("参考售价");
    switch (mode) {
    case 1: l.caption = QStringLiteral("新增"); break;
    case 2:
        l.caption = QStringLiteral("修改");
        l.showKey = true;
        break;
    case 3: l.caption = QStringLiteral("复制新增"); break;
    case 4:
    case 5:
        l.caption = QStringLiteral("新品或库存新增");
        l.helpBox = QStringLiteral("RzGroupBox12");
        l.purchaseCaption = QStringLiteral("初始进价");
        l.sellingCaption = QStringLiteral("库存数量");
        l.stockEntry = true;
        break;
    case 6:
        l.caption = QStringLiteral("导入修改");
        l.sellingCaption = QStringLiteral("参考数量");
        l.importRow = true;
        break;
    default: return false;
    }
    if (layout)
        *layout = l;
    return true;
}

Tt_goods_wh::Tt_goods_wh(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_goods_wh"));
    // Number boxes start at 0 and are right-aligned; every other box starts empty.
    auto box = [](const char *name) { return named(new QLineEdit, QLatin1String(name)); };
    auto numberBox = [](const char *name) {
        auto *e = named(new QLineEdit(QStringLiteral("0")), QLatin1String(name));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    };
    auto check = [](const QString &caption, const char *name) { return named(new QCheckBox(caption), QLatin1String(name)); };

    rzpgcntrl1 = named(new QTabWidget, QStringLiteral("rzpgcntrl1"));
    auto *page1 = new QWidget;
    auto *page2 = new QWidget;
    auto *page3 = new QWidget;

    // Group "基础项目", in the order Enter walks through it.
    rzgrpbx1 = named(new QGroupBox(QStringLiteral("基础项目")), QStringLiteral("rzgrpbx1"));
    cxtxtdt6 = box("cxtxtdt6");
    btn4 = namedButton(QStringLiteral("..."), QStringLiteral("btn4"));
    btn4->setToolTip(QStringLiteral("查询同条码商品"));
    cxtxtdt1 = box("cxtxtdt1");
    cxtxtdt2 = box("cxtxtdt2");
    cxtxtdt4 = box("cxtxtdt4");
    cxtxtdt8 = box("cxtxtdt8");
    cxtxtdt5 = box("cxtxtdt5");
    cbb2 = CategoryCombo(QStringLiteral("cbb2"), CategoryTable::goodsClasses());  // picked; typing is refused
    btn8 = namedButton(QStringLiteral("..."), QStringLiteral("btn8"));
    btn8->setToolTip(QStringLiteral("模糊查询"));
    cxtxtdt7 = box("cxtxtdt7");
    cxtxtdt11 = box("cxtxtdt11");
    cxclcdt8 = numberBox("cxclcdt8");
    cxtxtdt13 = box("cxtxtdt13");
    cxlbl19 = named(new QLabel(QStringLiteral("代号")), QStringLiteral("cxlbl19"));
    cxtxtdt9 = box("cxtxtdt9");
    cxtxtdt9->setReadOnly(true);
    lbl1 = named(new QLabel(QStringLiteral("存放仓库")), QStringLiteral("lbl1"));
    cxtxtdt10 = box("cxtxtdt10");
    btn3 = namedButton(QStringLiteral("..."), QStringLiteral("btn3"));
    cxtxtdt3 = box("cxtxtdt3");
    // The mode shows or hides these; their rows keep their room, so that the
    // form and its buttons stand in the same place in every mode.
    for (QWidget *w : std::initializer_list<QWidget *>{btn4, cxlbl19, cxtxtdt9, lbl1, cxtxtdt10, btn3})
        keepingItsPlace(w);
    auto *g1 = new QGridLayout(rzgrpbx1);
    int row = 0;
    // Puts the caption in column 0 and the widget, its optional button and a stretch in column 1.
    // row advances on each call, so the order of calls is the order of the grid rows.
    auto addRow = [&](const QString &caption, QWidget *w, QWidget *extra = nullptr) {
        g1->addWidget(new QLabel(caption), row, 0);
        auto *line = new QHBoxLayout;
        line->addWidget(w);
        if (extra)
            line->addWidget(extra);
        line->addStretch(1);
        g1->addLayout(line, row, 1);
        ++row;
    };
    addRow(QStringLiteral("条码"), cxtxtdt6, btn4);
    addRow(QStringLiteral("商品名称*"), cxtxtdt1);
    addRow(QStringLiteral("规格型号"), cxtxtdt2);
    addRow(QStringLiteral("单位"), cxtxtdt4);
    addRow(QStringLiteral("颜色"), cxtxtdt8);
    addRow(QStringLiteral("厂家/产地"), cxtxtdt5);
    addRow(QStringLiteral("分类*"), cbb2, btn8);
    addRow(QStringLiteral("自编码"), cxtxtdt7);
    addRow(QStringLiteral("货架编号"), cxtxtdt11);
    addRow(QStringLiteral("拆零比例"), cxclcdt8);
    addRow(QStringLiteral("拆零单位"), cxtxtdt13);
    // The warehouse and key rows are built by hand because their labels must be the named widgets
    // lbl1 and cxlbl19, which applyLayout hides; addRow would make an unnamed label.
    g1->addWidget(lbl1, row, 0);
    {
        auto *line = new QHBoxLayout;
        line->addWidget(cxtxtdt10);
        line->addWidget(btn3);
        line->addStretch(1);
        g1->addLayout(line, row++, 1);
    }
    g1->addWidget(cxlbl19, row, 0);
    g1->addWidget(cxtxtdt9, row++, 1);
    addRow(QStringLiteral("备注"), cxtxtdt3);

    // Group "参考价格与基础价格策略设置".
    rzgrpbx2 = named(new QGroupBox(QStringLiteral("参考价格与基础价格策略设置")), QStringLiteral("rzgrpbx2"));
    // These two labels are named because applyLayout renames them per mode, and readForm uses
    // their current text as the caption in refusal messages.
    cxlbl15 = named(new QLabel(QStringLiteral("参考进价")), QStringLiteral("cxlbl15"));
    cxclcdt6 = numberBox("cxclcdt6");
    cxlbl16 = named(new QLabel(QStringLiteral("参考售价")), QStringLiteral("cxlbl16"));
    cxclcdt7 = numberBox("cxclcdt7");
    cxclcdt1 = numberBox("cxclcdt1");
    cxclcdt2 = numberBox("cxclcdt2");
    cxclcdt3 = numberBox("cxclcdt3");
    auto *g2 = new QGridLayout(rzgrpbx2);
    g2->addWidget(cxlbl15, 0, 0);
    g2->addWidget(cxclcdt6, 0, 1);
    g2->addWidget(cxlbl16, 1, 0);
    g2->addWidget(cxclcdt7, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("零售价格")), 2, 0);
    g2->addWidget(cxclcdt1, 2, 1);
    g2->addWidget(new QLabel(QStringLiteral("会员价格")), 3, 0);
    g2->addWidget(cxclcdt2, 3, 1);
    g2->addWidget(new QLabel(QStringLiteral("提成奖金")), 4, 0);
    g2->addWidget(cxclcdt3, 4, 1);

    // Group "库存量控制与积分".
    rzgrpbx3 = named(new QGroupBox(QStringLiteral("库存量控制与积分")), QStringLiteral("rzgrpbx3"));
    cxclcdt4 = numberBox("cxclcdt4");
    cxclcdt5 = numberBox("cxclcdt5");
    cxchckbx4 = check(QStringLiteral("启用积分"), "cxchckbx4");
    cxtxtdt12 = box("cxtxtdt12");
    auto *g3 = new QGridLayout(rzgrpbx3);
    g3->addWidget(new QLabel(QStringLiteral("库存上限")), 0, 0);
    g3->addWidget(cxclcdt4, 0, 1);
    g3->addWidget(new QLabel(QStringLiteral("库存下限")), 1, 0);
    g3->addWidget(cxclcdt5, 1, 1);
    g3->addWidget(cxchckbx4, 2, 0, 1, 2);
    auto *points = new QHBoxLayout;
    points->addWidget(new QLabel(QStringLiteral("单品积分比例:每销售一个单位商品积")));
    points->addWidget(cxtxtdt12);
    points->addWidget(new QLabel(QStringLiteral("分")));
    g3->addLayout(points, 3, 0, 1, 2);

    auto *right = new QVBoxLayout;
    right->addWidget(rzgrpbx2);
    right->addWidget(rzgrpbx3);
    right->addStretch(1);
    // The remark box is widest where the key row is hidden: the group keeps
    // that width in every mode, so that the form does not change its size.
    cxtxtdt3->setFixedWidth(450);
    // Taking the minimum width from the size hint now, while the remark box is still 450 wide,
    // keeps the group that wide even after applyLayout narrows the box in change mode.
    rzgrpbx1->setMinimumWidth(rzgrpbx1->sizeHint().width());
    auto *p1 = new QHBoxLayout(page1);
    p1->addWidget(rzgrpbx1, 3);
    p1->addLayout(right, 2);

    // Page "赠品设置、图片、辅助信息".
    cxchckbx5 = check(QStringLiteral("该商品可作为赠品"), "cxchckbx5");
    cxchckbx1 = check(QStringLiteral("禁入"), "cxchckbx1");
    cxchckbx2 = check(QStringLiteral("禁销"), "cxchckbx2");
    cxchckbx3 = check(QStringLiteral("负库存销售"), "cxchckbx3");
    // Hidden, but showStockEntryFields still sets it and readForm still reads it into fkc.
    cxchckbx3->setVisible(false);
    auto *preview = new QGroupBox(QStringLiteral("视频预览"));
    auto *photoBox = new QGroupBox(QStringLiteral("照片预览"));
    Image1 = named(new QLabel, QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(240, 180);
    (new QVBoxLayout(photoBox))->addWidget(Image1);
    rzbtbtn1 = namedButton(QStringLiteral("准备拍照"), QStringLiteral("rzbtbtn1"));
    rzbtbtn2 = namedButton(QStringLiteral("拍照"), QStringLiteral("rzbtbtn2"));
    rzbtbtn5 = namedButton(QStringLiteral("视频格式"), QStringLiteral("rzbtbtn5"));
    rzbtbtn6 = namedButton(QStringLiteral("视频调整"), QStringLiteral("rzbtbtn6"));
    VideoCap1 = named(new TVideoCap, QStringLiteral("VideoCap1"));
    VideoCap1->setPreviewScaleToWindow(true);
    VideoCap1->setPreviewScaleProportional(true);
    VideoCap1->setMinimumSize(240, 180);
    btn12 = namedButton(QStringLiteral("选择图片"), QStringLiteral("btn12"));
    btn13 = namedButton(QStringLiteral("清空图片"), QStringLiteral("btn13"));
    auto *previewLayout = new QVBoxLayout(preview);
    previewLayout->addWidget(VideoCap1, 1);
    auto *photoButtons = new QHBoxLayout;
    for (QPushButton *b : {rzbtbtn1, rzbtbtn2, rzbtbtn5, rzbtbtn6, btn12, btn13})
        photoButtons->addWidget(b);
    auto *flags = new QHBoxLayout;
    for (QCheckBox *c : {cxchckbx5, cxchckbx1, cxchckbx2, cxchckbx3})
        flags->addWidget(c);
    flags->addStretch(1);
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(preview, 1);
    pictures->addWidget(photoBox, 1);
    auto *p2 = new QVBoxLayout(page2);
    p2->addLayout(flags);
    p2->addLayout(pictures, 1);
    p2->addLayout(photoButtons);

    // Page "换购设置".
    rzchckbx1 = check(QStringLiteral("参与换购"), "rzchckbx1");
    cxclcdt9 = numberBox("cxclcdt9");
    cxclcdt10 = numberBox("cxclcdt10");
    auto *p3 = new QGridLayout(page3);
    p3->addWidget(rzchckbx1, 0, 0, 1, 2);
    p3->addWidget(new QLabel(QStringLiteral("换购金额")), 1, 0);
    p3->addWidget(cxclcdt9, 1, 1);
    p3->addWidget(new QLabel(QStringLiteral("换购售价")), 2, 0);
    p3->addWidget(cxclcdt10, 2, 1);
    p3->setRowStretch(3, 1);
    p3->setColumnStretch(2, 1);

    rzpgcntrl1->addTab(page1, QStringLiteral("基本信息"));
    rzpgcntrl1->addTab(page2, QStringLiteral("赠品设置、图片、辅助信息"));
    rzpgcntrl1->addTab(page3, QStringLiteral("换购设置"));

    btn1 = namedButton(QStringLiteral("保存"), QStringLiteral("btn1"));
    btn2 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto *main = new QVBoxLayout(this);
    main->addWidget(rzpgcntrl1, 1);
    main->addLayout(buttons);

    // New-form defaults.
    cxchckbx4->setChecked(true);
    cxchckbx5->setChecked(true);
    cxtxtdt12->setText(QStringLiteral("0"));

    // Keys that some boxes refuse.
    pickerOnly(cbb2);
    pickerOnly(cxtxtdt10);
    acceptDigitsOnly(cxtxtdt12);

    connect(btn1, &QPushButton::clicked, this, &Tt_goods_wh::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_goods_wh::btn2Click);
    connect(btn8, &QPushButton::clicked, this, &Tt_goods_wh::btn8Click);
    connect(btn3, &QPushButton::clicked, this, &Tt_goods_wh::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_goods_wh::btn4Click);
    // Leaving the barcode box runs the same look-up as btn4; outside stock entry the look-up
    // returns at once.
    connect(cxtxtdt6, &QLineEdit::editingFinished, this, &Tt_goods_wh::cxtxtdt6Exit);
    connect(rzbtbtn1, &QPushButton::clicked, this, &Tt_goods_wh::rzbtbtn1Click);
    connect(rzbtbtn2, &QPushButton::clicked, this, &Tt_goods_wh::rzbtbtn2Click);
    connect(rzbtbtn5, &QPushButton::clicked, this, &Tt_goods_wh::rzbtbtn5Click);
    connect(rzbtbtn6, &QPushButton::clicked, this, &Tt_goods_wh::rzbtbtn6Click);
    connect(btn12, &QPushButton::clicked, this, &Tt_goods_wh::btn12Click);
    connect(btn13, &QPushButton::clicked, this, &Tt_goods_wh::btn13Click);
}

Tt_goods_wh::~Tt_goods_wh() = default;

void Tt_goods_wh::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // FormShow runs on the first show only, so hiding and showing again keeps what the operator
    // typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_goods_wh::hideEvent(QHideEvent *event)
{
    // m_layout stays empty until FormShow meets a known mode, so there may be no help box to hide.
    if (!m_layout.helpBox.isEmpty())
        HelpBox::hide(m_layout.helpBox);
    Tt_base_1::hideEvent(event);
}

void Tt_goods_wh::FormShow()
{
    // With an unknown mode FormShow returns here, and the form keeps its constructor defaults and
    // has no title.
    m_mode = goodswhmode;
    if (!modeLayout(m_mode, &m_layout))
        return;
    cxtxtdt6->setFocus();
    // A text opens the wait notice; the empty text further down ends it, even after a swallowed
    // failure.
    ShowWait(QStringLiteral("正在处理数据！请稍候..."));
    applyLayout(m_layout);
    // A failure while filling leaves what was filled so far.
    try {
        // Mode 2 fills the boxes together with the goods key, mode 3 copies them without it, mode
        // 6 fills from the import row, and modes 1, 4 and 5 start empty.
        if (m_mode == 2 || m_mode == 3)
            fillFromGoods(m_mode == 2);
        else if (m_mode == 6)
            fillFromImportRow();
    } catch (const SqlError &) {
    }
    ShowWait(QString());
}

void Tt_goods_wh::applyLayout(const ModeLayout &l)
{
    setWindowTitle(l.caption);
    HelpBox::show(l.helpBox);
    cxlbl15->setText(l.purchaseCaption);
    cxlbl16->setText(l.sellingCaption);
    // The barcode box is narrower exactly in the mode where btn4 shows beside it.
    cxtxtdt6->setFixedWidth(l.stockEntry ? 169 : 190);
    btn4->setVisible(l.stockEntry);
    cxlbl19->setVisible(l.showKey);
    cxtxtdt9->setVisible(l.showKey);
    // The remark box narrows in the mode where the key row is shown.
    cxtxtdt3->setFixedWidth(l.showKey ? 190 : 450);
    lbl1->setVisible(l.stockEntry);
    cxtxtdt10->setVisible(l.stockEntry);
    btn3->setVisible(l.stockEntry);
    if (l.stockEntry)
        rzgrpbx2->setTitle(QStringLiteral("库存新增与定价"));
    // Tabs 1 and 2, the gift and photo page and the exchange page, are hidden for an import row;
    // saveImportRow copies none of their fields into the row.
    rzpgcntrl1->setTabVisible(1, !l.importRow);
    rzpgcntrl1->setTabVisible(2, !l.importRow);
}

void Tt_goods_wh::fillFromGoods(bool withKey)
{
    Dataset *ds = t_dm ? t_dm->goodsinfo : nullptr;
    // This needs a current row; only its goodsid is used, and showGoods loads the full record from
    // GoodsRecord.
    if (!ds || ds->isEmpty() || ds->recNo() < 0)
        return;
    showGoods(int(ds->asInteger(QStringLiteral("goodsid"))), withKey);
}

// The goods as stored in every box; mode 2 keeps it as the record its save
// compares the boxes with.
void Tt_goods_wh::showGoods(int goodsid, bool withKey)
{
    GoodsRecordData d;
    // When the load fails the boxes stay as they are, and m_loaded keeps its earlier value.
    if (!GoodsRecord(Sql::connection()).load(goodsid, &d))
        return;
    // m_loaded is the record saveModify passes to GoodsRecord::modify together with the record
    // read from the boxes.
    m_loaded = d;
    showStockEntryFields(d);
    cxtxtdt13->setText(d.hsunit);
    showFigure(cxclcdt8, d.hstotal);
    showFigure(cxclcdt7, d.cksj);
    showFigure(cxclcdt9, d.hgamount);
    cxchckbx5->setChecked(d.zp);
    rzchckbx1->setChecked(d.hg);
    showFigure(cxclcdt10, d.hgprice);
    if (withKey)
        cxtxtdt9->setText(QString::number(d.goodsid));
    setPhoto(d.photo);
    // The photo just loaded is the stored one, so it is not treated as a new photo to write.
    m_photoChanged = false;
}

void Tt_goods_wh::fillFromImportRow()
{
    Dataset *ds = t_dm ? t_dm->goodsdr : nullptr;
    if (!ds || ds->isEmpty() || ds->recNo() < 0)
        return;
    cxtxtdt1->setText(ds->asString(QStringLiteral("goods")));
    cbb2->setEditText(ds->asString(QStringLiteral("class")));
    cxtxtdt2->setText(ds->asString(QStringLiteral("spec")));
    cxtxtdt4->setText(ds->asString(QStringLiteral("unit")));
    cxtxtdt5->setText(ds->asString(QStringLiteral("company")));
    cxtxtdt6->setText(ds->asString(QStringLiteral("tm")));
    cxtxtdt7->setText(ds->asString(QStringLiteral("zbtm")));
    cxtxtdt8->setText(ds->asString(QStringLiteral("color")));
    cxtxtdt3->setText(ds->asString(QStringLiteral("bz")));
    cxtxtdt11->setText(ds->asString(QStringLiteral("gtbh")));
    showFigure(cxclcdt4, ds->asFloat(QStringLiteral("kcsx")));
    showFigure(cxclcdt5, ds->asFloat(QStringLiteral("kcxx")));
    showFigure(cxclcdt3, ds->asFloat(QStringLiteral("jjtc")));
    showFigure(cxclcdt6, ds->asFloat(QStringLiteral("price")));
    showFigure(cxclcdt7, ds->asFloat(QStringLiteral("total")));
    showFigure(cxclcdt1, ds->asFloat(QStringLiteral("lsj")));
    showFigure(cxclcdt2, ds->asFloat(QStringLiteral("hyj")));
    cxchckbx4->setChecked(ds->asBool(QStringLiteral("dpjfqy")));
    // The stored points are rounded to a whole number; for example 2.5 becomes 3.
    cxtxtdt12->setText(QString::number(qRound64(ds->asFloat(QStringLiteral("dpjf")))));
}

// A figure of the goods (or of the import row) in its box, with the places
// it has; until the operator changes the box, a save keeps the figure itself.
void Tt_goods_wh::showFigure(QLineEdit *box, double value)
{
    // The stored value is kept next to its text, so saving a box the operator did not touch gives
    // back the stored value, even where the text shows it rounded.
    box->setText(figureText(value, 6));
    m_shownFigures.insert(box, {box->text(), value});
}

void Tt_goods_wh::setPhoto(const QImage &picture)
{
    // m_photo is what readForm copies into the record; setPhoto with a null image clears both this
    // copy and the preview.
    m_photo = picture;
    Image1->clear();
    if (!picture.isNull())
        Image1->setPixmap(QPixmap::fromImage(picture).scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// --- keys -------------------------------------------------------------------------------

void Tt_goods_wh::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
    // Only Enter is handled here; every branch below consumes it by setting key to 0.
    if (!isEnterKey(key))
        return;
    QWidget *w = focusWidget();
    key = 0;
    // The combo's own line edit is a child of cbb2, so focus inside it counts as focus on the
    // combo.
    if (w == cbb2 || (w && w->parentWidget() == cbb2)) {
        if (cbb2->currentText().trimmed().isEmpty())
            btn8Click();
        else
            cxtxtdt7->setFocus();
    } else if (w == cxtxtdt10) {
        if (cxtxtdt10->text().trimmed().isEmpty())
            btn3Click();
        else
            cxclcdt1->setFocus();
    } else if (w == cxtxtdt13) {
        cxclcdt6->setFocus();
    } else if (w == cxclcdt3) {
        btn1->setFocus();
    } else if (auto *button = qobject_cast<QPushButton *>(w)) {
        // Enter on a focused button presses it; any other box hands focus to the next control in
        // tab order.
        button->click();
    } else {
        focusNextChild();
    }
}

// --- pickers and photo -----------------------------------------------------------------

void Tt_goods_wh::btn8Click()
{
    // The class picker (btn8) and the warehouse picker (btn3) open the same form and differ only
    // in the flwhmode set before it, 5 here and 8 there.
    flwhmode = 5;
    FormRegistry::openModal(QStringLiteral("Tt_flwh"), this);
}

void Tt_goods_wh::btn3Click()
{
    flwhmode = 8;
    FormRegistry::openModal(QStringLiteral("Tt_flwh"), this);
}

void Tt_goods_wh::btn12Click()
{
    const QString file =
        Dialogs::openFile(this, QStringLiteral("选择图片"), QString(), QStringLiteral("JPEG Image File (*.jpg)|*.jpg"));
    if (file.isEmpty())
        return;
    QString error;
    // On failure loadPictureFile returns a null image and fills error, which takeNewPhoto then
    // shows.
    const QImage picture = GoodsPhoto::loadPictureFile(file, &error);
    takeNewPhoto(picture, error);
}

// A new photo from a file or the camera; a null picture says error instead.
void Tt_goods_wh::takeNewPhoto(const QImage &picture, const QString &error)
{
    if (picture.isNull()) {
        Dialogs::message(this, error, Dialogs::applicationTitle(), Dialogs::Icon::Warning);
        return;
    }
    setPhoto(picture);
    // The flag tells saveModify to write this picture; without it a change save keeps the stored
    // one.
    m_photoChanged = true;
}

void Tt_goods_wh::btn13Click()
{
    // With no photo shown the button does nothing.
    if (m_photo.isNull())
        return;
    setPhoto(QImage());
    // In modes other than 2 only the form's copy goes, so a copy-add then saves no photo. In mode
    // 2 the stored photo is removed at once under the key in cxtxtdt9, not at the next save.
    m_photoChanged = false;
    // A modified goods loses its photo at once.
    if (m_mode == 2) {
        try {
            GoodsPhoto::clear(Sql::connection(), cxtxtdt9->text().toInt());
        } catch (const SqlError &e) {
            Dialogs::message(this, FailureText::message(QStringLiteral("删除照片失败"), e), Dialogs::applicationTitle(),
                             Dialogs::Icon::Critical);
        }
    }
}

// The capture control's failures carry its own texts; they are shown as they are.
void Tt_goods_wh::runCapture(const std::function<void()> &work)
{
    // Only VideoCapException is caught here; any other failure passes through to the caller.
    try {
        work();
    } catch (const VideoCapException &e) {
        Dialogs::message(this, QString::fromUtf8(e.what()), Dialogs::applicationTitle(), Dialogs::Icon::Critical);
    }
}

void Tt_goods_wh::rzbtbtn1Click()
{
    runCapture([this] {
        // Opens the first capture driver, then turns on the preview.
        VideoCap1->setDriverIndex(0);
        VideoCap1->setDriverOpen(true);
        VideoCap1->setVideoPreview(true);
    });
}

void Tt_goods_wh::rzbtbtn2Click()
{
    QString error;
    // Taking a photo is not wrapped in runCapture; takePhoto reports failure through a null image
    // and the error text.
    const QImage picture = GoodsPhoto::takePhoto(VideoCap1, &error);
    takeNewPhoto(picture, error);
}

void Tt_goods_wh::rzbtbtn5Click()
{
    runCapture([this] { VideoCap1->ShowFormatDialog(); });
}

void Tt_goods_wh::rzbtbtn6Click()
{
    runCapture([this] { VideoCap1->ShowSourceDialog(); });
}

// --- barcode look-up (modes 4 and 5) ---------------------------------------------------

void Tt_goods_wh::btn4Click()
{
    barcodeLookUp();
}

void Tt_goods_wh::cxtxtdt6Exit()
{
    barcodeLookUp();
}

// Fills the form from the first goods with the typed barcode; whether the save
// books onto an existing goods is decided by the save's own match.
void Tt_goods_wh::barcodeLookUp()
{
    // Only the stock-entry layout looks up barcodes, and it needs the data module.
    if (!m_layout.stockEntry || !t_dm)
        return;
    Dataset *ds = t_dm->goodsinfo;
    GoodsRecordData d;
    try {
        // The shared goods dataset is reopened on this query, so whatever shares it now shows only
        // goods with this barcode.
        ds->close();
        ds->setSql(QStringLiteral("select * from t_goods_info where tm=:a"));
        ds->setParam(QStringLiteral("a"), cxtxtdt6->text().trimmed());
        ds->open();
        // No match: the title marks a new goods, and the boxes keep what the operator typed.
        if (ds->isEmpty()) {
            setWindowTitle(QStringLiteral("新品新增"));
            return;
        }
        // With several goods on the same barcode, the first row of the result fills the form.
        ds->first();
        if (!GoodsRecord(Sql::connection()).load(int(ds->asInteger(QStringLiteral("goodsid"))), &d))
            return;
    } catch (const SqlError &e) {
        Dialogs::message(this, FailureText::message(QStringLiteral("读取商品信息失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
        return;
    }
    applyLayout(m_layout);
    setWindowTitle(QStringLiteral("库存新增"));
    // Only the fields a stock entry shows are overwritten; the quantity box and the warehouse keep
    // what was typed.
    showStockEntryFields(d);
}

// The boxes a stock entry shows of a goods record (the whole editor shows more).
void Tt_goods_wh::showStockEntryFields(const GoodsRecordData &d)
{
    cxtxtdt1->setText(d.goods);
    cbb2->setEditText(d.cls);
    cxtxtdt2->setText(d.spec);
    cxtxtdt4->setText(d.unit);
    cxtxtdt5->setText(d.company);
    cxtxtdt6->setText(d.tm);
    cxtxtdt7->setText(d.zbtm);
    cxtxtdt8->setText(d.color);
    cxtxtdt3->setText(d.bz);
    cxtxtdt11->setText(d.gtbh);
    showFigure(cxclcdt4, d.kcsx);
    showFigure(cxclcdt5, d.kcxx);
    showFigure(cxclcdt3, d.jjtc);
    showFigure(cxclcdt6, d.ckjj);
    cxchckbx1->setChecked(d.spjr);
    cxchckbx2->setChecked(d.spjx);
    cxchckbx3->setChecked(d.fkc);
    cxchckbx4->setChecked(d.dpjfqy);
    cxtxtdt12->setText(QString::number(d.dpjf));
    showFigure(cxclcdt1, d.retailPrice);
    showFigure(cxclcdt2, d.memberPrice);
}

// --- save -------------------------------------------------------------------------------

bool Tt_goods_wh::readForm(GoodsRecordData *d, QString *error, QLineEdit **refused) const
{
    // Every number box is read strictly by its rule; the first one that is
    // refused is named, and nothing of the save is written. A box that still
    // shows the figure the form put there gives that figure back as it is
    // stored, with all its places: the operator did not change it.
    auto number = [&](QLineEdit *box, const QString &caption, const NumberRule &rule, double *out) {
        // For example, if cxclcdt6 was filled with a stored value and left alone, that exact value
        // is returned. If the operator typed 12.5, numberRefusal checks the text first and
        // TypedNumber::read then reads it under the rule's decimals and limit.
        const auto shown = m_shownFigures.constFind(box);
        if (shown != m_shownFigures.constEnd() && readsAsShown(box->text(), shown->text)) {
            *out = shown->value;
            return true;
        }
        const QString refusal = numberRefusal(box->text(), caption, rule);
        if (!refusal.isEmpty()) {
            *error = refusal;
            if (refused)
                *refused = box;
            return false;
        }
        *out = TypedNumber::read(box->text(), rule.decimals, rule.limit).value;
        return true;
    };
    d->tm = cxtxtdt6->text();
    d->goods = cxtxtdt1->text();
    d->spec = cxtxtdt2->text();
    d->unit = cxtxtdt4->text();
    d->color = cxtxtdt8->text();
    d->company = cxtxtdt5->text();
    d->cls = cbb2->currentText();
    d->zbtm = cxtxtdt7->text();
    d->gtbh = cxtxtdt11->text();
    d->hsunit = cxtxtdt13->text();
    d->bz = cxtxtdt3->text();
    d->dpjfqy = cxchckbx4->isChecked();
    d->zp = cxchckbx5->isChecked();
    d->spjr = cxchckbx1->isChecked();
    d->spjx = cxchckbx2->isChecked();
    d->fkc = cxchckbx3->isChecked();
    d->hg = rzchckbx1->isChecked();
    // The photo is always copied here; saveModify drops it again when it has not changed.
    d->photo = m_photo;
    // In the stock entry the second price box holds the quantity, which may
    // be negative; elsewhere it is a price (or the import's quantity).
    const NumberRule second = m_layout.stockEntry || m_layout.importRow ? GoodsNumbers::openingQuantity()
                                                                        : GoodsNumbers::price();
    // The boxes are read in this order and reading stops at the first refusal, so that box is the
    // one named, and the fields of d after it are left unset.
    if (!number(cxclcdt8, QStringLiteral("拆零比例"), GoodsNumbers::limit(), &d->hstotal)
        || !number(cxclcdt6, cxlbl15->text(), GoodsNumbers::price(), &d->ckjj)
        || !number(cxclcdt7, cxlbl16->text(), second, &d->cksj)
        || !number(cxclcdt1, QStringLiteral("零售价格"), GoodsNumbers::price(), &d->retailPrice)
        || !number(cxclcdt2, QStringLiteral("会员价格"), GoodsNumbers::price(), &d->memberPrice)
        || !number(cxclcdt3, QStringLiteral("提成奖金"), GoodsNumbers::money(), &d->jjtc)
        || !number(cxclcdt4, QStringLiteral("库存上限"), GoodsNumbers::limit(), &d->kcsx)
        || !number(cxclcdt5, QStringLiteral("库存下限"), GoodsNumbers::limit(), &d->kcxx)
        || !number(cxclcdt9, QStringLiteral("换购金额"), GoodsNumbers::money(), &d->hgamount)
        || !number(cxclcdt10, QStringLiteral("换购售价"), GoodsNumbers::price(), &d->hgprice))
        return false;
    // An empty points box is 0.
    double points = 0;
    // Points go through the same number check, and int() then drops any fraction left.
    if (!cxtxtdt12->text().trimmed().isEmpty()
        && !number(cxtxtdt12, QStringLiteral("单品积分"), GoodsNumbers::points(), &points))
        return false;
    d->dpjf = int(points);
    return true;
}

// A refused save: the message, then the refused box on its page, ready for typing.
void Tt_goods_wh::refuseForm(const QString &failure, const QString &reason, QLineEdit *box)
{
    showFailure(failure, reason);
    if (!box)
        return;
    // The page that holds the refused box becomes current before focus moves to it.
    for (int i = 0; i < rzpgcntrl1->count(); ++i)
        if (rzpgcntrl1->widget(i)->isAncestorOf(box))
            rzpgcntrl1->setCurrentIndex(i);
    focusForTyping(box);
}

bool Tt_goods_wh::checkRequired()
{
    // A name or class of nothing but spaces counts as empty; the check moves to the first page and
    // focuses the box.
    if (cxtxtdt1->text().trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请输入商品名称"), this);
        rzpgcntrl1->setCurrentIndex(0);
        cxtxtdt1->setFocus();
        return false;
    }
    if (cbb2->currentText().trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请输入商品分类"), this);
        rzpgcntrl1->setCurrentIndex(0);
        cbb2->setFocus();
        return false;
    }
    return true;
}

void Tt_goods_wh::btn1Click()
{
    // An empty split unit is allowed; one equal to the base unit, with spaces trimmed from both,
    // is refused before any mode's save runs.
    const QString splitUnit = cxtxtdt13->text().trimmed();
    if (!splitUnit.isEmpty() && splitUnit == cxtxtdt4->text().trimmed()) {
        Dialogs::showMessage(QStringLiteral("拆零单位不能和基本单位相同！"), this);
        cxtxtdt13->setFocus();
        return;
    }
    // An unknown mode saves nothing.
    switch (m_mode) {
    case 1:
    case 3: saveNew(); break;
    case 2: saveModify(); break;
    case 4:
    case 5: saveStockEntry(); break;
    case 6: saveImportRow(); break;
    default: break;
    }
}

void Tt_goods_wh::saveNew()
{
    setWindowTitle(QStringLiteral("新增商品"));
    if (!checkRequired())
        return;
    GoodsRecordData d;
    QString error;
    QLineEdit *refused = nullptr;
    if (!readForm(&d, &error, &refused)) {
        refuseForm(QString::fromUtf8(SaveFailed), error, refused);
        return;
    }
    int goodsid = 0;
    ShowWait(QStringLiteral("正在保存数据！请稍候..."));
    try {
        // addNew returns the new goods id, which the list below is positioned on.
        goodsid = GoodsRecord(Sql::connection()).addNew(d);
    } catch (const SqlError &e) {
        ShowWait(QString());
        Dialogs::message(this, FailureText::message(QString::fromUtf8(SaveFailed), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
        return;
    }
    ShowWait(QString());
    leaveListOn(goodsid, true);
    // Only a plain add clears the form for the next goods; a copy-add closes after its message.
    if (m_mode == 1)
        clearForNextGoods();
    Dialogs::showMessage(QStringLiteral("保存成功！"), this);
    if (m_mode == 1) {
        rzpgcntrl1->setCurrentIndex(0);
        cxtxtdt1->setFocus();
    } else {
        close();
    }
}

void Tt_goods_wh::saveModify()
{
    setWindowTitle(QStringLiteral("修改商品"));
    if (!checkRequired())
        return;
    GoodsRecordData d;
    QString error;
    QLineEdit *refused = nullptr;
    if (!readForm(&d, &error, &refused)) {
        refuseForm(QString::fromUtf8(SaveFailed), error, refused);
        return;
    }
    // The key comes from cxtxtdt9, which showGoods filled with the goods id in mode 2.
    d.goodsid = cxtxtdt9->text().toInt();
    if (!m_photoChanged)
        d.photo = QImage();  // an untouched picture stays as stored
    // Only what the operator changed since the goods was shown is written:
    // another workstation's change to the other fields stays.
    bool written = false;
    ShowWait(QStringLiteral("正在保存数据！请稍候..."));
    try {
        // modify reports whether anything was written; the success message below appears only
        // then.
        written = GoodsRecord(Sql::connection()).modify(m_loaded, d);
    } catch (const SqlError &e) {
        ShowWait(QString());
        Dialogs::message(this, FailureText::message(QString::fromUtf8(SaveFailed), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
        return;
    }
    ShowWait(QString());
    // Whatever was written, the next change save starts with no new photo pending.
    m_photoChanged = false;
    leaveListOn(d.goodsid, false);
    // The form shows the goods as stored now, the next save's starting point.
    try {
        // Reloading also replaces m_loaded and the shown figures, so the next save compares with
        // the record as stored now.
        showGoods(d.goodsid, true);
    } catch (const SqlError &e) {
        Dialogs::message(this, FailureText::message(QStringLiteral("读取商品信息失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
    }
    if (written)
        Dialogs::showMessage(QStringLiteral("保存成功！"), this);
}

// After a new goods the shared goods list shows the whole table on the new
// row; after a change it is read again and stays on the goods.
void Tt_goods_wh::leaveListOn(int goodsid, bool wholeTable)
{
    Dataset *ds = t_dm ? t_dm->goodsinfo : nullptr;
    if (!ds)
        return;
    try {
        // A new goods, or a dataset that is closed, gets the all-goods query; otherwise the
        // dataset reopens on its current query, keeping any filter.
        if (wholeTable || !ds->isActive()) {
            ds->close();
            ds->setSql(GoodsList::allGoods());
        }
        ds->open();
        const int column = ds->fieldIndex(QStringLiteral("goodsid"));
        // The search runs from the last row backwards and stops at the first match; with no match
        // the row stays where open left it.
        for (int row = ds->recordCount() - 1; row >= 0; --row) {
            if (ds->valueAt(row, column).toInt() == goodsid) {
                ds->moveTo(row);
                break;
            }
        }
    } catch (const SqlError &e) {
        Dialogs::message(this, FailureText::message(QStringLiteral("刷新商品列表失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
    }
}

void Tt_goods_wh::clearForNextGoods()
{
    // Only the text boxes, class, the two reference figures and the three flags are reset; the
    // other figures keep their texts and their shown values.
    for (QLineEdit *e : {cxtxtdt1, cxtxtdt2, cxtxtdt3, cxtxtdt4, cxtxtdt5, cxtxtdt6})
        e->clear();
    cbb2->setEditText(QString());
    cxclcdt6->setText(QStringLiteral("0"));
    cxclcdt7->setText(QStringLiteral("0"));
    // Dropping the shown figures makes the next save read these two boxes as typed, not return the
    // previous goods' stored values.
    m_shownFigures.remove(cxclcdt6);
    m_shownFigures.remove(cxclcdt7);
    cxchckbx1->setChecked(false);
    cxchckbx2->setChecked(false);
    cxchckbx3->setChecked(false);
}

void Tt_goods_wh::showFailure(const QString &message, const QString &reason)
{
    ShowWait(QString());
    // The reason, when there is one, follows the heading on its own line.
    Dialogs::message(this, reason.isEmpty() ? message : message + QLatin1Char('\n') + reason, Dialogs::applicationTitle(),
                     Dialogs::Icon::Critical);
}

// Modes 4 and 5: a new goods with its opening stock, or more stock of a goods
// that exists with the same barcode, name, spec, unit and maker.
void Tt_goods_wh::saveStockEntry()
{
    setWindowTitle(QStringLiteral("期初商品"));
    // Empty boxes become 0 before reading, so the number rules do not refuse them in a stock
    // entry.
    for (QLineEdit *box : {cxclcdt1, cxclcdt2, cxclcdt3, cxclcdt4, cxclcdt5, cxclcdt6, cxclcdt7})
        if (box->text().trimmed().isEmpty())
            box->setText(QStringLiteral("0"));
    if (!checkRequired())
        return;
    GoodsRecordData d;
    QString error;
    QLineEdit *refused = nullptr;
    if (!readForm(&d, &error, &refused)) {
        refuseForm(QString::fromUtf8(SaveFailed), error, refused);
        return;
    }
    // Both the business date and the timestamp come from the same instant, cut to whole seconds.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    OpeningStockEntry entry;
    entry.price = d.ckjj;     // 初始进价
    entry.quantity = d.cksj;  // 库存数量
    entry.warehouse = cxtxtdt10->text().trimmed();
    entry.remark = cxtxtdt3->text();
    entry.spec = cxtxtdt2->text();
    entry.businessDate = now.date();
    entry.timestamp = now;
    entry.operatorId = Session::userId();

    int same = 0;
    try {
        // findSameGoods gives 0 when no goods matches; otherwise its result is used below as the
        // existing goods id.
        same = OpeningStock::findSameGoods(d.tm, d.goods, d.spec, d.unit, d.company);
    } catch (const SqlError &e) {
        showFailure(FailureText::message(QString::fromUtf8(SaveFailed), e), QString());
        return;
    }
    OpeningStockResult result;
    if (same == 0) {
        // The goods' reference selling price is its retail price here.
        d.cksj = d.retailPrice;
        ShowWait(QStringLiteral("正在保存数据！请稍候..."));
        // addNewGoods calls back with the new goods id, and the callback writes a copy of d under
        // that id.
        result = OpeningStock::addNewGoods(entry, [&](int goodsid) {
            GoodsRecordData goods = d;
            goods.goodsid = goodsid;
            GoodsRecord(Sql::connection()).insertNew(goods);
        });
    } else {
        // The question comes before anything is written; the goods record stays as it is.
        if (entry.quantity == 0) {
            Dialogs::message(this, QString::fromUtf8(OpeningStock::SameGoodsMessage), QStringLiteral("提示"));
            return;
        }
        if (!Dialogs::askYesNo(this, sameGoodsQuestion(), QStringLiteral("提示")))
            return;
        entry.goodsid = same;
        ShowWait(QStringLiteral("正在操作期初库存累加或新增！请稍候..."));
        result = OpeningStock::addToGoods(entry);
    }
    ShowWait(QString());
    if (result.outcome == OpeningStockResult::Refused) {
        Dialogs::showMessage(result.message, this);
        rzpgcntrl1->setCurrentIndex(0);
        // result.focus names a control; findChild looks it up by object name, which is why the
        // constructor names each box.
        if (QWidget *w = findChild<QWidget *>(result.focus))
            w->setFocus();
        return;
    }
    if (!result.saved()) {
        showFailure(result.message, QString());
        return;
    }
    // The form is cleared only after a save that succeeded, before the lists are refreshed.
    clearForNextGoods();
    try {
        if (same == 0) {
            leaveListOn(result.goodsid, true);
        } else if (t_dm) {
            Dataset *ds = t_dm->goodsinfo;
            ds->close();
            // For an existing goods the shared goods list shows just the goods that match its five
            // fields, with spaces trimmed.
            ds->setSql(QStringLiteral("select * from t_goods_info where tm=:a and goods=:b and spec=:c and unit=:d and company=:e"));
            ds->setParam(QStringLiteral("a"), d.tm.trimmed());
            ds->setParam(QStringLiteral("b"), d.goods.trimmed());
            ds->setParam(QStringLiteral("c"), d.spec.trimmed());
            ds->setParam(QStringLiteral("d"), d.unit.trimmed());
            ds->setParam(QStringLiteral("e"), d.company.trimmed());
            ds->open();
        }
        // The stock status form that opened the editor shows the new stock.
        if (t_dm)
            t_dm->stockdetail->open(QStringLiteral("select * from t_stock_detail"));
    } catch (const SqlError &e) {
        Dialogs::message(this, FailureText::message(QStringLiteral("刷新商品列表失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
    }
    Dialogs::showMessage(result.message, this);
    rzpgcntrl1->setCurrentIndex(0);
    cxtxtdt1->setFocus();
}

// Mode 6: the current row of the spreadsheet import.
void Tt_goods_wh::saveImportRow()
{
    setWindowTitle(QStringLiteral("导入修改"));
    Dataset *ds = t_dm ? t_dm->goodsdr : nullptr;
    ImportedGoods row;
    QString error;
    GoodsRecordData d;
    QLineEdit *refused = nullptr;
    // The checks of name and class come first, without changing the page.
    row.goods = cxtxtdt1->text();
    row.goodsClass = cbb2->currentText();
    // When the name or class is empty readForm is skipped, and the row goes to saveImportRow with
    // the fields of d at their defaults.
    if (!row.goods.trimmed().isEmpty() && !row.goodsClass.trimmed().isEmpty() && !readForm(&d, &error, &refused)) {
        refuseForm(QStringLiteral("修改失败！"), error, refused);
        return;
    }
    row.spec = d.spec;
    row.unit = d.unit;
    row.company = d.company;
    row.tm = d.tm;
    row.zbtm = d.zbtm;
    row.bz = d.bz;
    row.gtbh = d.gtbh;
    row.color = d.color;
    row.kcsx = d.kcsx;
    row.kcxx = d.kcxx;
    row.jjtc = d.jjtc;
    row.price = d.ckjj;   // 参考进价
    row.total = d.cksj;   // 参考数量
    row.lsj = d.retailPrice;
    row.hyj = d.memberPrice;
    row.dpjfqy = d.dpjfqy;
    row.dpjf = d.dpjf;
    // Without an active import row on a valid record, the id is 0.
    const qint64 id = ds && ds->isActive() && ds->recNo() >= 0 ? ds->asInteger(QStringLiteral("ID")) : 0;
    ShowWait(QStringLiteral("正在保存数据！请稍候..."));
    const OpeningStockResult result = OpeningStock::saveImportRow(int(id), row);
    ShowWait(QString());
    if (result.outcome == OpeningStockResult::Refused) {
        Dialogs::showMessage(result.message, this);
        if (QWidget *w = findChild<QWidget *>(result.focus))
            w->setFocus();
        return;
    }
    if (!result.saved()) {
        showFailure(result.message, QString());
        return;
    }
    // The import form shows the row as it is now.
    try {
        // Reopens the import data and moves to the row with the saved id; with no break in the
        // loop, the last matching row wins.
        ds->open();
        const int column = ds->fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < ds->recordCount(); ++r)
            if (ds->valueAt(r, column).toLongLong() == id)
                ds->moveTo(r);
    } catch (const SqlError &e) {
        Dialogs::message(this, FailureText::message(QStringLiteral("刷新导入数据失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
    }
    Dialogs::showMessage(result.message, this);
    // After a successful import-row save the editor closes, unlike the add and stock-entry paths.
    close();
}

void Tt_goods_wh::btn2Click()
{
    close();
}
