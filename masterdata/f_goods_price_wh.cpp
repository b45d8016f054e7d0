/*
 * Adds or changes one strategy price of a goods shown in the price list form Tt_goods_price. On
 * first show FormShow takes the goods id and name from that form's labels and, in change mode,
 * fills the boxes from the current row of goodsprice and remembers the exact texts the price and
 * note boxes showed. The key handler stops typing in the strategy combo, so a strategy comes only
 * from the picker that btn8 opens. The save reads the price only when its box changed, hands
 * strategy, price and note to PriceStrategies under guarded, and after a successful change moves
 * the remembered texts to what was saved, so the dialog can save again.
 */
#include "masterdata/f_goods_price_wh.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "common/numbers.h"
#include "database/f_dm.h"
#include "masterdata/pricestrategies.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"

REGISTER_FORM(Tt_goods_price_wh, [](QWidget *parent) -> QDialog * { return new Tt_goods_price_wh(parent); })

namespace {

// The help box that stays up while the dialog is open: FormShow shows it and hideEvent hides it.
const char *const HelpBoxName = "rzgrpbx9";

// A price as a plain decimal number: no exponent, no trailing zeros.
QString plainNumber(double value)
{
    // For 12.5 the text 12.500000 loses its zeros and becomes 12.5; for 3 it becomes 3. and then
    // 3. A tiny negative value that prints as -0.000000 ends as -0 and is returned as 0.
    QString text = QString::number(RoundTo6(value), 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace

Tt_goods_price_wh::Tt_goods_price_wh(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_goods_price_wh"));
    resize(420, 260);

    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    cxtxtdt1->setReadOnly(true);
    cxtxtdt3 = named(new QLineEdit, QStringLiteral("cxtxtdt3"));
    cxtxtdt3->setReadOnly(true);
    // A fixed list: the strategy comes from the picker, never from typing.
    cbb2 = named(new QComboBox, QStringLiteral("cbb2"));
    btn8 = namedButton(QStringLiteral("..."), QStringLiteral("btn8"));
    btn8->setToolTip(QStringLiteral("选择策略"));
    cxtxtdt4 = named(new QLineEdit, QStringLiteral("cxtxtdt4"));
    // The hidden key box; in change mode FormShow writes the row's jgclid into it as a whole
    // number.
    cxtxtdt4->setVisible(false);
    // Starts at 0, so an add that never touches the price reads 0 rather than an empty box.
    cxclcdt1 = named(new QLineEdit(QStringLiteral("0")), QStringLiteral("cxclcdt1"));
    cxtxtdt2 = named(new QLineEdit, QStringLiteral("cxtxtdt2"));
    btn5 = namedButton(QStringLiteral("保存"), QStringLiteral("btn5"));
    btn6 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn6"));

    auto *strategy = new QHBoxLayout;
    strategy->addWidget(cbb2, 1);
    strategy->addWidget(btn8);
    strategy->addWidget(cxtxtdt4);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("商品ID"), cxtxtdt1);
    form->addRow(QStringLiteral("商品名称"), cxtxtdt3);
    form->addRow(QStringLiteral("价格策略"), strategy);
    form->addRow(QStringLiteral("策略价格"), cxclcdt1);
    form->addRow(QStringLiteral("策略摘要"), cxtxtdt2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn5);
    buttons->addWidget(btn6);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addStretch(1);
    main->addLayout(buttons);

    connect(btn8, &QPushButton::clicked, this, &Tt_goods_price_wh::btn8Click);
    connect(btn5, &QPushButton::clicked, this, &Tt_goods_price_wh::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_goods_price_wh::btn6Click);
}

void Tt_goods_price_wh::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // FormShow runs only on the first show: showing the dialog again does not reload the boxes or
    // reset the remembered texts.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_goods_price_wh::hideEvent(QHideEvent *event)
{
    HelpBox::hide(QString::fromLatin1(HelpBoxName));
    Tt_base_1::hideEvent(event);
}

void Tt_goods_price_wh::FormShow()
{
    HelpBox::show(QString::fromLatin1(HelpBoxName));
    // Any value of goodspricewhmode other than 2 is treated as an add.
    m_mode = goodspricewhmode == 2 ? 2 : 1;
    setWindowTitle(m_mode == 2 ? QStringLiteral("修改") : QStringLiteral("新增"));
    const QString formName = QStringLiteral("Tt_goods_price");
    // If the list form's label is missing or is not a QLabel, the box stays empty and the save
    // then stops with "请先选择商品", because the empty id fails toInt.
    if (auto *key = qobject_cast<QLabel *>(Pick::findControl(formName, QStringLiteral("lbl1"))))
        cxtxtdt1->setText(key->text());
    if (auto *name = qobject_cast<QLabel *>(Pick::findControl(formName, QStringLiteral("lbl8"))))
        cxtxtdt3->setText(name->text());
    if (m_mode == 2) {
        // The strategy of an existing price cannot change.
        btn8->setVisible(false);
        cbb2->setEnabled(false);
        Dataset *prices = t_dm ? t_dm->goodsprice : nullptr;
        // Without an active dataset on a valid row, m_priceRowId stays 0 and the remembered texts
        // stay empty.
        if (prices && prices->isActive() && prices->recNo() >= 0) {
            m_priceRowId = prices->asInteger(QStringLiteral("ID"));
            Pick::writeValue(cbb2, prices->asString(QStringLiteral("jgcl")));
            cxclcdt1->setText(plainNumber(prices->asFloat(QStringLiteral("price"))));
            cxtxtdt2->setText(prices->asString(QStringLiteral("bz")));
            // These are taken after plainNumber has formatted the box, so readsAsShown compares
            // against the exact text the operator saw.
            m_priceShown = cxclcdt1->text();
            m_noteShown = cxtxtdt2->text();
            cxtxtdt4->setText(QString::number(prices->asInteger(QStringLiteral("jgclid"))));
        }
        cxclcdt1->setFocus();
    } else {
        cbb2->setFocus();
    }
}

void Tt_goods_price_wh::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
    QWidget *focus = focusWidget();
    // A key of 0 was already consumed, by the base class or by an earlier step.
    if (key == 0 || !focus)
        return;
    if (focus == cbb2) {
        // Only Enter (and Tab to leave) work here: the name comes from the picker.
        if (isEnterKey(key)) {
            // Enter on an empty strategy opens the picker; once a strategy is set, Enter moves on
            // to the price. Setting key to 0 swallows the key.
            if (cbb2->currentText().trimmed().isEmpty())
                btn8Click();
            else
                cxclcdt1->setFocus();
            key = 0;
        } else if (key != Qt::Key_Tab && key != Qt::Key_Backtab) {
            key = 0;
        }
    } else if (focus == cxclcdt1 && isEnterKey(key)) {
        cxtxtdt2->setFocus();
        key = 0;
    } else if (focus == cxtxtdt2 && isEnterKey(key)) {
        btn5->setFocus();
        key = 0;
    }
}

void Tt_goods_price_wh::btn8Click()
{
    // The picker's mode is set before the modal opens, so the value is in place when the picker
    // starts.
    priceclmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_price_cl"), this);
}

void Tt_goods_price_wh::btn5Click()
{
    const QString strategy = cbb2->currentText().trimmed();
    if (strategy.isEmpty()) {
        Dialogs::showMessage(QStringLiteral("策略名称不能为空值！"), this);
        return;
    }
    // A change saves only the boxes the operator changed: a price that still
    // reads as shown is not read again, and what the goods editor or another
    // workstation wrote meanwhile stays.
    const bool priceChanged = m_mode != 2 || !readsAsShown(cxclcdt1->text(), m_priceShown);
    // A change whose price still reads as shown leaves typed empty, and changeGoodsPrice receives
    // no price. In add mode priceChanged is always true, so typed holds a value when addGoodsPrice
    // dereferences it.
    std::optional<double> typed;
    if (priceChanged) {
        // A price as every price box takes it: not negative, below 100 million.
        typed = readNumberBox(cxclcdt1, QStringLiteral("策略价格"), NumberRule::price());
        if (!typed)
            return;
    }
    std::optional<QString> note;
    // The note follows the same rule: it is passed in add mode, and in change mode only when its
    // text differs from what was shown.
    if (cxtxtdt2->text() != m_noteShown || m_mode != 2)
        note = cxtxtdt2->text();
    bool keyOk = false;
    const int goodsid = cxtxtdt1->text().toInt(&keyOk);
    if (!keyOk || !t_dm) {
        Dialogs::showMessage(QStringLiteral("请先选择商品"), this);
        return;
    }
    PriceResult result;
    // guarded runs the save under the failure text for the mode; its result decides below whether
    // the remembered texts move and whether the result message is shown.
    const bool saved = guarded(m_mode == 2 ? QStringLiteral("修改失败！") : QStringLiteral("新增失败！"), [&] {
        PriceStrategies strategies(t_dm->connection());
        if (m_mode == 2)
            result = strategies.changeGoodsPrice(m_priceRowId, typed, note);
        else
            result = strategies.addGoodsPrice(goodsid, strategy, *typed, cxtxtdt2->text());
    });
    // The next save of the change starts from what this one saved.
    if (saved && m_mode == 2) {
        m_priceShown = cxclcdt1->text();
        m_noteShown = cxtxtdt2->text();
    }
    // An empty result message means there is nothing more to tell, so no box appears.
    if (saved && !result.message.isEmpty())
        Dialogs::showMessage(result.message, this);
}

void Tt_goods_price_wh::btn6Click()
{
    close();
}
