/*
 * Builds the common stock-count document frame on top of DocumentForm. The constructor reshapes
 * the inherited header and entry row, and the slots then gate each step on the header's state. A
 * goods look-up needs a warehouse in cxtxtdt1 and a strategy in cbb2 before the subclass's
 * openGoodsPicker runs. Adding a line goes through CountLines against the form's scratch table,
 * then clears the entry row for the next goods. The strategy choice is remembered in config under
 * the form's section and restored on opening.
 */
#include "stock/stockcountform.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "documents/posting.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

// The order matters: index 0 is the strategy selected when config exists but holds no remembered
// text.
QStringList StockCountForm::strategies()
{
    return {QStringLiteral("平均成本价"), QStringLiteral("最近进价")};
}

StockCountForm::StockCountForm(const QString &formName, const Texts &texts, QWidget *parent)
    : DocumentForm(formName, parent), m_texts(texts)
{
    btn2->setToolTip(texts.warehouseHint);
    btn3->setToolTip(QStringLiteral("鼠标单击选择经办人"));

    // The price strategy takes the place of the warehouse list under the date.
    cbb2 = named(new QComboBox(pnl3), QStringLiteral("cbb2"));
    cbb2->addItems(strategies());
    // This filter is what lets eventFilter below swallow characters typed into the strategy box.
    cbb2->installEventFilter(this);
    // The strategy row is only placed when pnl3 uses a grid layout; otherwise cbb2 exists but sits
    // in no layout.
    if (auto *dateLayout = qobject_cast<QGridLayout *>(pnl3->layout())) {
        dateLayout->addWidget(new QLabel(QStringLiteral("价格策略"), pnl3), 1, 0);
        dateLayout->addWidget(cbb2, 1, 1);
    }

    // The entry row has a quantity and no price.
    auto *entry = static_cast<QHBoxLayout *>(pnl6->layout());
    // Each edit's caption is found as the layout item just before it, so the entry row must keep
    // its label-then-edit order.
    if (auto *label = qobject_cast<QLabel *>(entry->itemAt(entry->indexOf(cxclcdt1) - 1)->widget()))
        label->setText(texts.quantityLabel);
    if (auto *label = qobject_cast<QLabel *>(entry->itemAt(entry->indexOf(cxclcdt2) - 1)->widget()))
        label->hide();
    cxclcdt2->hide();

    cxgrd1->addColumn(texts.storeColumn, QStringLiteral("store"), QString(), 90);

    // The combos show the remembered choices; without config.ini neither has one.
    m_loadingStrategy = true;
    {
        const QSignalBlocker blockModes(cbb3);
        int strategy = -1;
        if (Config::exists()) {
            const QString text = Config::ini().readString(m_info.section, QStringLiteral("JIAGECELUE"));
            // A remembered text that is neither strategy leaves the box empty:
            // the operator chooses again before looking goods up.
            strategy = text.isEmpty() ? 0 : cbb2->findText(text);
        } else {
            // Without config the search-mode combo is emptied as well, under the blocker, so
            // cbb3Change does not remember an empty mode.
            cbb3->setCurrentIndex(-1);
        }
        cbb2->setCurrentIndex(strategy);
    }
    m_loadingStrategy = false;
    connect(cbb2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        if (!m_loadingStrategy)
            cbb2Change();
    });
}

void StockCountForm::btn2Click()
{
    // flwhmode is assigned first because the picker is opened by its registered name and gets no
    // mode argument.
    flwhmode = m_info.flwhmode;
    FormRegistry::openModal(QStringLiteral("Tt_flwh"), this);
}

void StockCountForm::btn4Click()
{
    // The warehouse is checked before the strategy; the first one missing gets its message and the
    // focus, and the picker is not opened.
    if (cxtxtdt1->text().trimmed().isEmpty()) {
        Dialogs::showMessage(m_texts.noWarehouse, this);
        cxtxtdt1->setFocus();
        return;
    }
    if (cbb2->currentText().trimmed().isEmpty()) {
        Dialogs::showMessage(m_texts.noStrategy, this);
        cbb2->setFocus();
        return;
    }
    openGoodsPicker();
}

void StockCountForm::btn11Click()
{
    // The quantity is first normalised by this form's Blank rule, so a blank entry becomes
    // whatever this form means by it before CountLines validates it.
    cxclcdt1->setText(CountLines::quantityText(cxclcdt1->text(), m_texts.blank));
    CountLines lines(Sql::connection(), m_info.scratch);
    // On refusal r carries the message and the control to focus; the entry row is left as typed so
    // the operator can correct it.
    const ScratchLineResult r = lines.add(lbl2->text(), cxclcdt1->text(), m_texts.blank, lineStore(), m_texts.quantityLabel);
    if (!r.added) {
        Dialogs::showMessage(r.message, this);
        focusControl(r.focus);
        return;
    }
    // Reopening the scratch dataset and moving to its last row brings the line just added into
    // view.
    openScratch();
    scratch()->last();
    cxclcdt1->clear();
    lbl1->hide();
    lbl1->clear();
    lbl2->clear();
    // clearPick lets the subclass wipe its own pick fields beyond lbl1 and lbl2.
    clearPick();
    cxtxtdt4->setFocus();
}

void StockCountForm::cbb3Change()
{
    // The search text stays for a search in the new mode.
    Config::remember(m_info.section, QStringLiteral("CHAXUN"), cbb3->currentText(), this);
    cxtxtdt4->setFocus();
}

void StockCountForm::cxchckbx1Click()
{
    Config::rememberBool(QStringLiteral("PRINTS"), m_info.printKey, cxchckbx1->isChecked(), this);
}

void StockCountForm::cbb2Change()
{
    Config::remember(m_info.section, QStringLiteral("JIAGECELUE"), cbb2->currentText(), this);
}

bool StockCountForm::enterPressed(QWidget *c)
{
    // Enter on an empty handler box opens the handler picker; a filled one moves on to the
    // strategy.
    if (c == cxtxtdt3) {
        if (cxtxtdt3->text().trimmed().isEmpty())
            btn3Click();
        else
            cbb2->setFocus();
        return true;
    }
    if (c == cbb2) {
        if (cbb2->currentText().trimmed().isEmpty()) {
            Dialogs::showMessage(m_texts.noStrategyEnter, this);
            cbb2->setFocus();
        } else {
            cxtxtdt4->setFocus();
        }
        return true;
    }
    // Enter on the quantity moves to the add button rather than adding the line at once.
    if (c == cxclcdt1) {
        btn11->setFocus();
        return true;
    }
    return DocumentForm::enterPressed(c);
}

bool StockCountForm::eventFilter(QObject *watched, QEvent *event)
{
    // The strategy is chosen from its list, never typed.
    if (watched == cbb2 && event->type() == QEvent::KeyPress) {
        auto *e = static_cast<QKeyEvent *>(event);
        // Backspace, Enter and keys that type no character pass through; typed characters are
        // swallowed, so the text always matches a list item or is empty.
        if (e->key() != Qt::Key_Backspace && !isEnterKey(e->key()) && isTypedCharacter(e))
            return true;
    }
    return DocumentForm::eventFilter(watched, event);
}

PostingHeader StockCountForm::postingHeader() const
{
    PostingHeader h = DocumentForm::postingHeader();
    // The header box that names a partner elsewhere names the warehouse here.
    h.warehouse = cxtxtdt1->text().trimmed();
    // These documents carry no partner, so the field is cleared, and the warehouse and strategy
    // travel in their own fields.
    h.partner.clear();
    h.priceStrategy = cbb2->currentText().trimmed();
    return h;
}
