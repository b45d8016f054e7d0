/*
 * The 基础设置 dialog: six tabs of boxes are built in the constructor, filled on first show from
 * config.ini (CounterOptions) and the shop settings row (ShopSettings), and saved together by the
 * 保存 button. Every checkable button, combo box and editable line box reports changes into
 * m_edited, a set of tab indices, so a save writes only the columns of the tabs the operator
 * touched plus the tab on screen. m_loading is raised whenever the code itself fills boxes, so
 * that filling is neither recorded as an edit nor taken as a colour choice. The save checks the
 * number boxes first, then writes the row, and only after the row is kept writes the config.ini
 * keys. The colour boxes do not wait for a save: choosing one applies it at once through
 * CashierColours.
 */
#include "pos/f_jcsz.h"

#include "app/formkit.h"
#include "app/formregistry.h"
#include "common/datetext.h"
#include "platform/config.h"
#include "platform/dialogs.h"
#include "platform/printers.h"
#include "platform/sqlexec.h"
#include "pos/cashiercolours.h"
#include "pos/counterdisplay.h"
#include "pos/shopsettings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Registers a factory that builds the dialog over the given parent widget.
REGISTER_FORM(Tt_jcsz, [](QWidget *parent) -> QDialog * { return new Tt_jcsz(parent); })

namespace {


// Counts from first to last inclusive: ("LPT", 1, 6) gives LPT1 to LPT6, and first above last
// gives an empty list.
QStringList numbered(const QString &prefix, int first, int last)
{
    QStringList items;
    for (int i = first; i <= last; ++i)
        items << prefix + QString::number(i);
    return items;
}

// A box of fixed items that also keeps any other text stored in the row.
QComboBox *portBox(const QString &objectName, const QStringList &items, QWidget *parent)
{
    // Editable so that setComboText can show a stored port the list does not offer. Index -1
    // leaves nothing chosen until loadRow shows the stored text.
    auto *box = named(new QComboBox(parent), objectName);
    box->setEditable(true);
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}

QLineEdit *textBox(const QString &objectName, QWidget *parent)
{
    return named(new QLineEdit(parent), objectName);
}

// The colours a colour box offers.
const struct
{
    const char *name;
    QRgb rgb;
} Palette[] = {
    {"白色", 0xffffff}, {"黑色", 0x000000}, {"红色", 0xff0000}, {"褐红", 0x800000}, {"绿色", 0x008000},
    {"亮绿", 0x00ff00}, {"蓝色", 0x0000ff}, {"藏青", 0x000080}, {"黄色", 0xffff00}, {"橄榄", 0x808000},
    {"青色", 0x00ffff}, {"蓝绿", 0x008080}, {"紫红", 0xff00ff}, {"紫色", 0x800080}, {"灰色", 0x808080},
    {"银色", 0xc0c0c0}, {"淡黄", 0xffffe1}, {"淡蓝", 0xe1f0ff}, {"淡绿", 0xe1ffe1}, {"米色", 0xf5f5dc},
};

// A 16×12 pixmap filled with the colour, used as the item's icon.
QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

QComboBox *colourBox(const QString &objectName, QWidget *parent)
{
    // Each item carries its QColor as item data. showColour compares against it, and the change
    // handlers pass it on.
    auto *box = named(new QComboBox(parent), objectName);
    for (const auto &entry : Palette)
        box->addItem(swatch(QColor(entry.rgb)), QString::fromUtf8(entry.name), QColor(entry.rgb));
    // Nothing is chosen until FormShow shows the stored colours. Without a config file both boxes
    // stay empty.
    box->setCurrentIndex(-1);
    return box;
}

// Shows a colour in its box, adding it when the box does not offer it.
void showColour(QComboBox *box, const QColor &colour)
{
    // Compares the item data by QColor equality. A colour found again after it was added once
    // matches its own 自定义 item, so no duplicate is added.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).value<QColor>() == colour) {
            box->setCurrentIndex(i);
            return;
        }
    // A colour outside the palette, say (10,20,30), gets a new item named 自定义(10,20,30), and that
    // item becomes the current one.
    box->addItem(swatch(colour),
                 QStringLiteral("自定义(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue()), colour);
    box->setCurrentIndex(box->count() - 1);
}

void setRadioPair(QButtonGroup *group, QRadioButton *first, bool firstOn, QRadioButton *second, bool secondOn)
{
    // An exclusive group cannot uncheck its checked button, so exclusivity is dropped while both
    // states are set. This lets a row with both flags false show neither button.
    group->setExclusive(false);
    first->setChecked(firstOn);
    // When both flags are stored true, the first button wins: (true, true) shows the first checked
    // and the second unchecked.
    second->setChecked(secondOn && !firstOn);
    group->setExclusive(true);
}

void setComboText(QComboBox *box, const QString &text)
{
    // findText matches the exact, case-sensitive text. In an editable box unknown text is shown as
    // edit text with index -1, so it is kept.
    if (box->isEditable()) {
        const int index = box->findText(text);
        box->setCurrentIndex(index);
        if (index < 0)
            box->setEditText(text);
    } else {
        // A fixed box cannot show unknown text: index -1 leaves it empty.
        box->setCurrentIndex(box->findText(text));
    }
}

// What the points boxes may hold: yuan per point like an amount, the
// multipliers a sane factor; both above 0 (a 0 ratio divides by zero, a
// negative one takes points away).
const NumberRule PointsRule = NumberRule::money(NumberRule::Positive);
const NumberRule MultiplierRule = {2, 1000, NumberRule::Positive};
// The spoken amount's places: a whole number 0 to 2.
const NumberRule VoiceDecimalsRule = {0, 3, NumberRule::NotNegative};

// A points box shows the stored value; what it may not hold (nothing stored,
// 0 or less) shows the initial 1, which a save then keeps.
QString pointsText(double value)
{
    return value > 0 ? DisplayFormat::number(value, QString()) : QStringLiteral("1");
}

} // namespace

// RzBitBtn2 and the two colour boxes are created by the build functions, so these connects must
// follow the addTab calls. trackEdits must come last, because it looks up each page's child
// widgets.
Tt_jcsz::Tt_jcsz(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_jcsz"));
    setWindowTitle(QStringLiteral("基础设置"));
    auto *layout = new QVBoxLayout(this);

    // The order of addTab fixes the tab indices that m_edited holds and the order in which
    // savedParts names the tabs.
    RzPageControl1 = named(new QTabWidget(this), QStringLiteral("RzPageControl1"));
    RzPageControl1->addTab(buildCashierTab(), QStringLiteral("收银设置"));
    RzPageControl1->addTab(buildReceiptTab(), QStringLiteral("POS小票内容设置"));
    RzPageControl1->addTab(buildCompanyTab(), QStringLiteral("单位信息"));
    RzPageControl1->addTab(buildReminderTab(), QStringLiteral("开机提醒"));
    RzPageControl1->addTab(buildColoursTab(), QStringLiteral("收银界面颜色设置"));
    RzPageControl1->addTab(buildPasswordTab(), QStringLiteral("开钱箱密码"));
    layout->addWidget(RzPageControl1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    RzBitBtn1 = namedButton(QStringLiteral("保存"), QStringLiteral("RzBitBtn1"), this);
    rzbtbtn1 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("rzbtbtn1"), this);
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(rzbtbtn1);
    layout->addLayout(buttons);

    connect(RzBitBtn1, &QPushButton::clicked, this, &Tt_jcsz::RzBitBtn1Click);
    connect(rzbtbtn1, &QPushButton::clicked, this, &Tt_jcsz::rzbtbtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tt_jcsz::RzBitBtn2Click);
    connect(cxColorComboBox1, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Tt_jcsz::cxColorComboBox1PropertiesChange);
    connect(cxColorComboBox2, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Tt_jcsz::cxColorComboBox2PropertiesChange);

    trackEdits();
    // The window is at least ClientWidth × ClientHeight, and larger when the layout's size hint
    // asks for more.
    resize(qMax(int(ClientWidth), sizeHint().width()), qMax(int(ClientHeight), sizeHint().height()));
}

QWidget *Tt_jcsz::buildCashierTab()
{
    auto *page = named(new QWidget, QStringLiteral("TabSheet1"));
    auto *grid = new QGridLayout(page);

    auto *printer = new QGroupBox(QStringLiteral("打印机参数设置"), page);
    auto *printerGrid = new QGridLayout(printer);
    RzRadioButton1 = named(new QRadioButton(QStringLiteral("1、并口打印机"), printer), QStringLiteral("RzRadioButton1"));
    RzRadioButton2 = named(new QRadioButton(QStringLiteral("2、USB打印机"), printer), QStringLiteral("RzRadioButton2"));
    // Each radio pair has its own group, parented to the dialog, so setRadioPair can lift the
    // exclusivity of just that pair.
    m_printerGroup = new QButtonGroup(this);
    m_printerGroup->addButton(RzRadioButton1);
    m_printerGroup->addButton(RzRadioButton2);
    // cbb1 offers LPT1 to LPT6 and cbb2 offers USB001 to USB006.
    cbb1 = portBox(QStringLiteral("cbb1"), numbered(QStringLiteral("LPT"), 1, 6), printer);
    cbb2 = portBox(QStringLiteral("cbb2"), numbered(QStringLiteral("USB00"), 1, 6), printer);
    printerGrid->addWidget(RzRadioButton1, 0, 0);
    printerGrid->addWidget(new QLabel(QStringLiteral("接口:"), printer), 0, 1);
    printerGrid->addWidget(cbb1, 0, 2);
    printerGrid->addWidget(RzRadioButton2, 1, 0);
    printerGrid->addWidget(new QLabel(QStringLiteral("接口:"), printer), 1, 1);
    printerGrid->addWidget(cbb2, 1, 2);
    printerGrid->addWidget(new QLabel(QStringLiteral("默认打印机:"), printer), 2, 0);
    // Filled in FormShow with the installed printers. It is editable so a stored name no longer
    // installed still shows.
    cbb3 = named(new QComboBox(printer), QStringLiteral("cbb3"));
    cbb3->setEditable(true);
    printerGrid->addWidget(cbb3, 2, 1, 1, 2);
    RzBitBtn2 = namedButton(QStringLiteral("打印机检测"), QStringLiteral("RzBitBtn2"), printer);
    // Hidden by FormShow. It is shown only after RzBitBtn2Click has found a printer.
    lbl1 = named(new QLabel(printer), QStringLiteral("lbl1"));
    lbl1->setWordWrap(true);
    printerGrid->addWidget(RzBitBtn2, 3, 0);
    printerGrid->addWidget(lbl1, 3, 1, 1, 2);
    grid->addWidget(printer, 0, 0);

    auto *display = new QGroupBox(page);
    auto *displayRow = new QHBoxLayout(display);
    chk1 = named(new QCheckBox(QStringLiteral("3、启用顾显"), display), QStringLiteral("chk1"));
    cbb4 = portBox(QStringLiteral("cbb4"), numbered(QStringLiteral("COM"), 1, 6), display);
    cbb5 = portBox(QStringLiteral("cbb5"), {QStringLiteral("2400"), QStringLiteral("9600")}, display);
    displayRow->addWidget(chk1);
    displayRow->addWidget(new QLabel(QStringLiteral("接口:"), display));
    displayRow->addWidget(cbb4);
    displayRow->addWidget(new QLabel(QStringLiteral("波特率:"), display));
    displayRow->addWidget(cbb5);
    grid->addWidget(display, 1, 0);

    auto *drawer = new QGroupBox(QStringLiteral("4、钱箱接口"), page);
    auto *drawerRow = new QHBoxLayout(drawer);
    RzRadioButton3 = named(new QRadioButton(QStringLiteral("连接到打印机"), drawer), QStringLiteral("RzRadioButton3"));
    RzRadioButton4 = named(new QRadioButton(QStringLiteral("连接到主机"), drawer), QStringLiteral("RzRadioButton4"));
    m_drawerGroup = new QButtonGroup(this);
    m_drawerGroup->addButton(RzRadioButton3);
    m_drawerGroup->addButton(RzRadioButton4);
    // The drawer port box offers all twelve printer ports, the LPT list followed by the USB list.
    cbb6 = portBox(QStringLiteral("cbb6"),
                   numbered(QStringLiteral("LPT"), 1, 6) + numbered(QStringLiteral("USB00"), 1, 6), drawer);
    drawerRow->addWidget(RzRadioButton3);
    drawerRow->addWidget(RzRadioButton4);
    drawerRow->addWidget(cbb6);
    grid->addWidget(drawer, 2, 0);

    auto *voice = new QGroupBox(QStringLiteral("语音功能"), page);
    auto *voiceRow = new QHBoxLayout(voice);
    RzRadioButton5 = named(new QRadioButton(QStringLiteral("男声"), voice), QStringLiteral("RzRadioButton5"));
    RzRadioButton6 = named(new QRadioButton(QStringLiteral("女声"), voice), QStringLiteral("RzRadioButton6"));
    m_voiceGroup = new QButtonGroup(this);
    m_voiceGroup->addButton(RzRadioButton5);
    m_voiceGroup->addButton(RzRadioButton6);
    // Whole numbers only. It starts at 1 for a database without a row.
    edt1 = numberEdit(QStringLiteral("edt1"), voice, 0);
    edt1->setText(QStringLiteral("1"));
    edt1->setMaximumWidth(60);
    voiceRow->addWidget(new QLabel(QStringLiteral("报价声音"), voice));
    voiceRow->addWidget(RzRadioButton5);
    voiceRow->addWidget(RzRadioButton6);
    voiceRow->addSpacing(12);
    voiceRow->addWidget(new QLabel(QStringLiteral("报价位数"), voice));
    voiceRow->addWidget(edt1);
    voiceRow->addStretch(1);
    grid->addWidget(voice, 0, 1);

    auto *points = new QGroupBox(QStringLiteral("会员积分"), page);
    auto *pointsGrid = new QGridLayout(points);
    RzRadioButton7 = named(new QRadioButton(QStringLiteral("1、整单积分"), points), QStringLiteral("RzRadioButton7"));
    RzRadioButton8 = named(new QRadioButton(QStringLiteral("2、单品积分"), points), QStringLiteral("RzRadioButton8"));
    m_pointsGroup = new QButtonGroup(this);
    m_pointsGroup->addButton(RzRadioButton7);
    m_pointsGroup->addButton(RzRadioButton8);
    // The boxes take as many decimals as their rule allows. The three points boxes start at 1, the
    // value pointsText falls back to.
    edt2 = numberEdit(QStringLiteral("edt2"), points, PointsRule.decimals);
    edt3 = numberEdit(QStringLiteral("edt3"), points, MultiplierRule.decimals);
    edt4 = numberEdit(QStringLiteral("edt4"), points, MultiplierRule.decimals);
    for (QLineEdit *box : {edt2, edt3, edt4}) {
        box->setText(QStringLiteral("1"));
        box->setMaximumWidth(70);
    }
    pointsGrid->addWidget(RzRadioButton7, 0, 0);
    pointsGrid->addWidget(new QLabel(QStringLiteral("整单积分比例:"), points), 0, 1);
    pointsGrid->addWidget(edt2, 0, 2);
    pointsGrid->addWidget(new QLabel(QStringLiteral("元积1分"), points), 0, 3);
    pointsGrid->addWidget(edt3, 1, 2);
    pointsGrid->addWidget(new QLabel(QStringLiteral("倍积分"), points), 1, 3);
    pointsGrid->addWidget(RzRadioButton8, 2, 0);
    pointsGrid->addWidget(edt4, 2, 2);
    pointsGrid->addWidget(new QLabel(QStringLiteral("倍积分"), points), 2, 3);
    pointsGrid->addWidget(new QLabel(QStringLiteral("(在[商品信息]设置积分比例)"), points), 3, 0, 1, 4);
    grid->addWidget(points, 1, 1, 2, 1);

    chk2 = named(new QCheckBox(QStringLiteral("<按[条码]精确查询>时,无需输入数量和单价(适和使用扫描枪收银,默认数量是1)，"
                                              "即使用扫描器(枪)"),
                               page),
                 QStringLiteral("chk2"));
    // Kept in config.ini (PRINTS) and not in the row, so it is written on every save whatever tab
    // was edited.
    chk3 = named(new QCheckBox(QStringLiteral("针式票据直接打印"), page), QStringLiteral("chk3"));
    grid->addWidget(chk2, 3, 0, 1, 2);
    grid->addWidget(chk3, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget *Tt_jcsz::buildReceiptTab()
{
    auto *page = named(new QWidget, QStringLiteral("TabSheet2"));
    auto *outer = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("一、POS小票打印设置"), page);
    auto *form = new QFormLayout(group);
    edt5 = textBox(QStringLiteral("edt5"), group);
    // Read-only: the title follows the company name. saveRow reloads it after a company save, and
    // trackEdits ignores it.
    edt5->setReadOnly(true);
    edt6 = textBox(QStringLiteral("edt6"), group);
    edt7 = textBox(QStringLiteral("edt7"), group);
    edt8 = textBox(QStringLiteral("edt8"), group);
    edt9 = textBox(QStringLiteral("edt9"), group);
    edt10 = textBox(QStringLiteral("edt10"), group);
    edt11 = textBox(QStringLiteral("edt11"), group);
    cbb7 = named(new QComboBox(group), QStringLiteral("cbb7"));
    // Fixed items 1 to 9, made by numbered with an empty prefix.
    cbb7->addItems(numbered(QString(), 1, 9));
    cbb7->setCurrentIndex(-1);
    form->addRow(QStringLiteral("小票标题:"), edt5);
    form->addRow(QStringLiteral("打印抬头1:"), edt6);
    form->addRow(QStringLiteral("打印抬头2:"), edt7);
    form->addRow(QStringLiteral("打印注脚1:"), edt8);
    form->addRow(QStringLiteral("打印注脚2:"), edt9);
    form->addRow(QStringLiteral("打印注脚3:"), edt10);
    form->addRow(QStringLiteral("打印注脚4:"), edt11);
    form->addRow(QStringLiteral("小票机走纸:"), cbb7);
    chk4 = named(new QCheckBox(QStringLiteral("小票打印单据流水号"), group), QStringLiteral("chk4"));
    chk5 = named(new QCheckBox(QStringLiteral("小票显示[优惠]"), group), QStringLiteral("chk5"));
    chk6 = named(new QCheckBox(QStringLiteral("小票显示[折让]"), group), QStringLiteral("chk6"));
    auto *checks = new QHBoxLayout;
    checks->addWidget(chk4);
    checks->addWidget(chk5);
    checks->addWidget(chk6);
    checks->addStretch(1);
    form->addRow(checks);
    form->addRow(new QLabel(QStringLiteral("提示:抬头和注脚不要超过16个字符"), group));
    outer->addWidget(group);
    outer->addStretch(1);
    return page;
}

QWidget *Tt_jcsz::buildCompanyTab()
{
    auto *page = named(new QWidget, QStringLiteral("TabSheet3"));
    auto *outer = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    // The two arrays pair up by position: box i is named edt(12+i) and gets caption i, for all
    // eight boxes.
    QLineEdit **boxes[] = {&edt12, &edt13, &edt14, &edt15, &edt16, &edt17, &edt18, &edt19};
    const char *const captions[] = {"单位名称", "地址", "单位负责人", "电话", "传真", "开户行", "开户账号", "开户名称"};
    for (int i = 0; i < 8; ++i) {
        *boxes[i] = textBox(QStringLiteral("edt%1").arg(12 + i), page);
        form->addRow(QString::fromUtf8(captions[i]), *boxes[i]);
    }
    outer->addLayout(form);
    outer->addStretch(1);
    return page;
}

QWidget *Tt_jcsz::buildReminderTab()
{
    auto *page = named(new QWidget, QStringLiteral("TabSheet4"));
    auto *outer = new QVBoxLayout(page);
    // Kept in config.ini (DATAQUIV/KAIJITIXING), like chk3.
    chk7 = named(new QCheckBox(QStringLiteral("启用开机提醒"), page), QStringLiteral("chk7"));
    outer->addWidget(chk7);
    outer->addStretch(1);
    return page;
}

QWidget *Tt_jcsz::buildColoursTab()
{
    auto *page = named(new QWidget, QStringLiteral("TabSheet5"));
    auto *outer = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("收银窗口界面颜色设置"), page);
    auto *form = new QFormLayout(group);
    cxColorComboBox1 = colourBox(QStringLiteral("cxColorComboBox1"), group);
    cxColorComboBox2 = colourBox(QStringLiteral("cxColorComboBox2"), group);
    form->addRow(QStringLiteral("界面颜色:"), cxColorComboBox1);
    form->addRow(QStringLiteral("字体颜色:"), cxColorComboBox2);
    outer->addWidget(group);
    outer->addStretch(1);
    return page;
}

QWidget *Tt_jcsz::buildPasswordTab()
{
    auto *page = named(new QWidget, QStringLiteral("TabSheet6"));
    auto *outer = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    // Never filled from the row: it takes only a new password, and lbl2 tells whether one is
    // stored.
    edt20 = textBox(QStringLiteral("edt20"), page);
    edt20->setEchoMode(QLineEdit::Password);
    edt20->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    // The column held 20 characters; the hash has no such limit, the box keeps it.
    edt20->setMaxLength(20);
    edt20->setPlaceholderText(QStringLiteral("输入新密码；留空保存则不设密码"));
    row->addWidget(new QLabel(QStringLiteral("钱箱密码"), page));
    row->addWidget(edt20, 1);
    outer->addLayout(row);
    lbl2 = named(new QLabel(page), QStringLiteral("lbl2"));
    outer->addWidget(lbl2);
    outer->addStretch(1);
    return page;
}

void Tt_jcsz::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // The boxes are loaded on the first show only. A later show after a hide keeps whatever the
    // operator typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_jcsz::FormShow()
{
    // Raised before any box is filled, so the filling is not recorded as an edit and the colour
    // boxes do not apply colours.
    m_loading = true;
    const CounterOptions options = CounterOptions::read();
    // Without config.ini both checks are off, the title is empty and the colour boxes stay
    // unchosen.
    chk3->setChecked(options.fileExists && options.printTemplates);
    chk7->setChecked(options.fileExists && options.startupAlarms);
    edt5->setText(options.fileExists ? options.title : QString());
    if (options.fileExists) {
        showColour(cxColorComboBox1, options.background);
        showColour(cxColorComboBox2, options.text);
    }

    cbb3->clear();
    cbb3->addItems(Printers::names());
    // The first installed printer is proposed. loadRow then shows the stored name instead when a
    // row exists.
    cbb3->setCurrentIndex(cbb3->count() > 0 ? 0 : -1);

    // guarded runs the row read under the caption 读取基础设置失败.
    guarded(QStringLiteral("读取基础设置失败"), [this] { loadRow(); });
    lbl1->hide();
    // Starts the dialog with no tab marked as edited.
    m_edited.clear();
    m_loading = false;
}

void Tt_jcsz::loadRow()
{
    const ShopSettings s = ShopSettings::read(Sql::connection());
    // Shown even without a row, so a new database says no password is set.
    showPasswordState(s.drawerPasswordSet());
    // Without a row, every box keeps the initial value the build functions gave it.
    if (!s.hasRow)
        return;
    setRadioPair(m_printerGroup, RzRadioButton1, s.parallelReceipt, RzRadioButton2, s.usbReceipt);
    setComboText(cbb1, s.parallelPort);
    setComboText(cbb2, s.usbPort);
    setComboText(cbb3, s.printerName);
    chk1->setChecked(s.displayEnabled);
    setComboText(cbb4, s.displayPort);
    setComboText(cbb5, s.displayRate);
    setRadioPair(m_drawerGroup, RzRadioButton3, s.drawerOnPrinter, RzRadioButton4, s.drawerOnPort);
    setComboText(cbb6, s.drawerPort);
    setRadioPair(m_voiceGroup, RzRadioButton5, s.maleVoice, RzRadioButton6, s.femaleVoice);
    // Nothing stored (the new database's empty text) shows the initial 1.
    edt1->setText(s.voiceDecimals.trimmed().isEmpty() ? QStringLiteral("1") : s.voiceDecimals);
    setRadioPair(m_pointsGroup, RzRadioButton7, s.wholeSlipPoints, RzRadioButton8, s.perGoodsPoints);
    // A stored ratio of 0 or less, which would divide by zero or take points away, shows 1. Saving
    // then keeps that 1.
    edt2->setText(pointsText(s.yuanPerPoint));
    edt3->setText(pointsText(s.wholeSlipMultiplier));
    edt4->setText(pointsText(s.perGoodsMultiplier));
    chk2->setChecked(s.scannerMode);

    edt6->setText(s.header1);
    edt7->setText(s.header2);
    edt8->setText(s.footer1);
    edt9->setText(s.footer2);
    edt10->setText(s.footer3);
    edt11->setText(s.footer4);
    setComboText(cbb7, s.feed);
    chk4->setChecked(s.printNumber);
    chk5->setChecked(s.showSaving);
    chk6->setChecked(s.showAllowance);

    edt12->setText(s.companyName);
    edt13->setText(s.address);
    edt14->setText(s.personInCharge);
    edt15->setText(s.telephone);
    edt16->setText(s.fax);
    edt17->setText(s.bank);
    edt18->setText(s.bankAccount);
    edt19->setText(s.accountName);
}

void Tt_jcsz::showPasswordState(bool set)
{
    lbl2->setText(set ? QStringLiteral("已设置钱箱密码。") : QStringLiteral("未设置钱箱密码，开钱箱时不需输入密码。"));
}

void Tt_jcsz::trackEdits()
{
    // Each connection captures its own tab index, so an edit marks only the tab that holds the
    // box.
    for (int tab = 0; tab < RzPageControl1->count(); ++tab) {
        QWidget *page = RzPageControl1->widget(tab);
        const auto edited = [this, tab] {
            if (!m_loading)
                m_edited.insert(tab);
        };
        for (QLineEdit *box : page->findChildren<QLineEdit *>())
            if (!box->isReadOnly() && !qobject_cast<QComboBox *>(box->parentWidget()))
                connect(box, &QLineEdit::textChanged, this, edited);
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
            if (button->isCheckable())
                connect(button, &QAbstractButton::toggled, this, edited);
        for (QComboBox *box : page->findChildren<QComboBox *>())
            connect(box, &QComboBox::currentTextChanged, this, edited);
    }
}

QSet<int> Tt_jcsz::tabsToSave() const
{
    // The tab on screen is saved even when unedited. With Company edited and the receipt tab
    // shown, both are saved.
    QSet<int> tabs = m_edited;
    tabs.insert(RzPageControl1->currentIndex());
    return tabs;
}

std::optional<double> Tt_jcsz::readCashierBox(QLineEdit *box, const QString &caption, const NumberRule &rule)
{
    // The refusal shows the box it names.
    if (!numberRefusal(box->text(), caption, rule).isEmpty())
        RzPageControl1->setCurrentIndex(Cashier);
    return readNumberBox(box, caption, rule);
}

void Tt_jcsz::RzBitBtn1Click()
{
    // Every tab the operator changed is saved, the one on screen too, so no
    // tab keeps showing an edit that was not kept. Checks come first: nothing
    // is written while a box holds what cannot be kept.
    const QSet<int> tabs = tabsToSave();
    ShopSettings s;
    // Checked on every save: its text is written to config.ini (YUNYINWEISHU) whatever tabs are
    // saved.
    const std::optional<double> voiceDecimals = readCashierBox(edt1, QStringLiteral("报价位数"), VoiceDecimalsRule);
    if (!voiceDecimals)
        return;
    // The points boxes are checked only when their tab is saved. A bad value on an unsaved tab
    // blocks nothing.
    if (tabs.contains(Cashier)) {
        const std::optional<double> ratio = readCashierBox(edt2, QStringLiteral("整单积分比例"), PointsRule);
        if (!ratio)
            return;
        const std::optional<double> wholeSlip = readCashierBox(edt3, QStringLiteral("整单倍积分"), MultiplierRule);
        if (!wholeSlip)
            return;
        const std::optional<double> perGoods = readCashierBox(edt4, QStringLiteral("单品倍积分"), MultiplierRule);
        if (!perGoods)
            return;
        s.yuanPerPoint = *ratio;
        s.wholeSlipMultiplier = *wholeSlip;
        s.perGoodsMultiplier = *perGoods;
    }
    // Drops the leading zeros the rule accepts, so "02" becomes 2 and the row and config.ini both
    // store "2".
    const QString places = QString::number(int(*voiceDecimals));
    if (edt1->text() != places) {
        m_loading = true;  // "02" shown as "2" is no edit
        edt1->setText(places);
        m_loading = false;
    }
    // config.ini follows the row: a save the database refused leaves the
    // workstation's keys as they were too.
    if (saveRow(tabs, s) && writeConfigBoxes())
        Dialogs::showMessage(savedParts(tabs) + QStringLiteral("保存成功！"), this);
}

QString Tt_jcsz::savedParts(const QSet<int> &tabs) const
{
    QStringList parts;
    // Goes in tab order, whatever order the set holds. Tabs {0, 2} give 收银设置、单位信息.
    for (int tab = 0; tab < RzPageControl1->count(); ++tab)
        if (tabs.contains(tab))
            parts << RzPageControl1->tabText(tab);
    return parts.join(QStringLiteral("、"));
}

bool Tt_jcsz::writeConfigBoxes()
{
    IniFile ini = Config::ini();
    // Stops at the first write that fails, and the keys after it are not written. The voice keys
    // are written here even when the cashier tab was not saved.
    const bool ok = ini.writeBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), chk3->isChecked())
        && ini.writeBool(QStringLiteral("DATAQUIV"), QStringLiteral("KAIJITIXING"), chk7->isChecked())
        && ini.writeBool(QStringLiteral("SALE"), QStringLiteral("YUNYINNAN"), RzRadioButton5->isChecked())
        && ini.writeBool(QStringLiteral("SALE"), QStringLiteral("YUNYINNV"), RzRadioButton6->isChecked())
        && ini.writeString(QStringLiteral("SALE"), QStringLiteral("YUNYINWEISHU"), edt1->text());
    if (!ok)
        Config::saveFailed(this);
    return ok;
}

bool Tt_jcsz::saveRow(const QSet<int> &tabs, ShopSettings s)
{
    // Only the fields of the saved tabs are filled. columns names just their columns, so
    // saveColumns leaves every other column of the row as it was.
    QStringList columns;
    if (tabs.contains(Cashier)) {
        s.printerName = cbb3->currentText().trimmed();
        s.parallelReceipt = RzRadioButton1->isChecked();
        s.parallelPort = cbb1->currentText().trimmed();
        s.usbReceipt = RzRadioButton2->isChecked();
        s.usbPort = cbb2->currentText().trimmed();
        s.displayEnabled = chk1->isChecked();
        s.drawerPort = cbb6->currentText().trimmed();
        s.drawerOnPrinter = RzRadioButton3->isChecked();
        s.drawerOnPort = RzRadioButton4->isChecked();
        s.displayPort = cbb4->currentText().trimmed();
        s.displayRate = cbb5->currentText().trimmed();
        s.maleVoice = RzRadioButton5->isChecked();
        s.femaleVoice = RzRadioButton6->isChecked();
        // edt1 already holds the normalised text from RzBitBtn1Click.
        s.voiceDecimals = edt1->text().trimmed();
        s.wholeSlipPoints = RzRadioButton7->isChecked();
        s.perGoodsPoints = RzRadioButton8->isChecked();
        s.scannerMode = chk2->isChecked();
        columns += ShopSettings::cashierColumns();
    }
    if (tabs.contains(Receipt)) {
        s.feed = cbb7->currentText().trimmed();
        s.header1 = edt6->text().trimmed();
        s.header2 = edt7->text().trimmed();
        s.footer1 = edt8->text().trimmed();
        s.footer2 = edt9->text().trimmed();
        s.footer3 = edt10->text().trimmed();
        s.footer4 = edt11->text().trimmed();
        s.printNumber = chk4->isChecked();
        s.showSaving = chk5->isChecked();
        s.showAllowance = chk6->isChecked();
        columns += ShopSettings::receiptColumns();
    }
    if (tabs.contains(Company)) {
        s.companyName = edt12->text().trimmed();
        s.address = edt13->text().trimmed();
        s.personInCharge = edt14->text().trimmed();
        s.telephone = edt15->text().trimmed();
        s.fax = edt16->text().trimmed();
        s.bank = edt17->text().trimmed();
        s.bankAccount = edt18->text().trimmed();
        s.accountName = edt19->text().trimmed();
        columns += ShopSettings::companyColumns();
    }
    if (tabs.contains(DrawerPassword)) {
        s.setDrawerPassword(edt20->text());
        columns += ShopSettings::passwordColumns();
    }
    // "开机提醒" and the colours keep nothing in the row. All tabs go in one
    // transaction: either every edit is kept or none.
    if (!guarded(savedParts(tabs) + QStringLiteral("保存失败"), [&] { s.saveColumns(Sql::connection(), columns); }))
        return false;

    // The title and password boxes changed below are not edits, and the m_edited.clear() further
    // down drops any mark they would leave.
    m_loading = true;  // what the save itself shows is no edit
    // Opens the display at once, without restarting the counter.
    if (tabs.contains(Cashier) && s.displayEnabled)
        CounterDisplay::open(s.displayPort, s.displayRate, this);
    if (tabs.contains(Company)) {
        // The company name is the shop's name everywhere.
        SetShopName(s.companyName, this);
        // Reread after SetShopName, so the read-only title shows the new company name.
        edt5->setText(CounterOptions::read().title);
    }
    if (tabs.contains(DrawerPassword)) {
        // Cleared so the password does not stay on screen, and so a later save does not set it
        // again unless it is retyped.
        edt20->clear();
        showPasswordState(s.drawerPasswordSet());
    }
    m_loading = false;
    // Every edit is now kept, so no tab stays marked.
    m_edited.clear();
    return true;
}

void Tt_jcsz::RzBitBtn2Click()
{
    const QString name = Dialogs::printer(this);
    // An empty name leaves the label as it was.
    if (name.isEmpty())
        return;
    // Shows the printer's name and its device URI from Printers::deviceUri.
    lbl1->setText(name + QStringLiteral("端口:") + Printers::deviceUri(name));
    lbl1->show();
}

void Tt_jcsz::rzbtbtn1Click()
{
    close();
}

void Tt_jcsz::cxColorComboBox1PropertiesChange()
{
    // Skips the showColour calls FormShow makes while loading, and an empty box (index -1). The
    // chosen colour applies at once; 保存 does not write it.
    if (m_loading || cxColorComboBox1->currentIndex() < 0)
        return;
    CashierColours::chooseBackground(cxColorComboBox1->currentData().value<QColor>(), this);
}

void Tt_jcsz::cxColorComboBox2PropertiesChange()
{
    // Same guard as the background box: no loading, no empty choice. The text colour applies at
    // once, without a save.
    if (m_loading || cxColorComboBox2->currentIndex() < 0)
        return;
    CashierColours::chooseText(cxColorComboBox2->currentData().value<QColor>(), this);
}
