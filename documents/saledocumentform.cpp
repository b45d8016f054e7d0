/*
 * Builds the shared base of the wholesale delivery and return forms on DocumentForm. The
 * constructor adds the price-strategy combo cbb2 with its picker and two customer-history buttons,
 * taking names, hints and modes from SaleFormSetup. The strategy name is kept in the config file:
 * restoreStrategy sets it when the form opens, and cbb2Change and text edits store it.
 * m_loadingStrategy keeps refills of the list from counting as a user choice. Each opener writes
 * its mode from the setup into a mode variable before opening its form modally. enableOpeners
 * enables an opener only while its form is registered, and runs again on each registration.
 */
#include "documents/saledocumentform.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "masterdata/pricestrategies.h"
#include "platform/config.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace SaleStrategy {

QStringList names(const QSqlDatabase &db)
{
    QStringList out;
    // The order is the one PriceStrategies::all returns.
    for (const PriceStrategy &s : PriceStrategies(db).all())
        out << s.name;
    return out;
}

QString restored(const QSqlDatabase &db, const QString &remembered, const QStringList &names)
{
    const QString name = remembered.trimmed();
    // Existence is checked in the database, not in names. If there is no match,
    // QStringList::value(0) gives an empty string when the list is empty.
    if (!name.isEmpty() && PriceStrategies(db).exists(name))
        return name;
    return names.value(0);
}

} // namespace SaleStrategy

SaleDocumentForm::SaleDocumentForm(const QString &formName, const SaleFormSetup &setup, QWidget *parent)
    : DocumentForm(formName, parent), m_setup(setup)
{
    btn8->setObjectName(m_setup.approveName);
    btn12->setObjectName(m_setup.designName);
    btn2->setToolTip(m_setup.partnerHint);
    btn3->setToolTip(QStringLiteral("鼠标单击选择经办人"));
    btn9->setToolTip(m_setup.warehouseHint);
    btn13->setToolTip(m_setup.accountHint);
    // Only a label whose text matches exactly is renamed.
    for (QLabel *l : pnl2->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("付款账户"))
            l->setText(m_setup.accountCaption);

    // The price strategy: an editable list that only its drop-down, its
    // picker and Backspace change.
    cbb2 = named(new DropDownComboBox(pnl3), QStringLiteral("cbb2"));
    cbb2->setEditable(true);
    // NoInsert keeps typed text from ever becoming a list item.
    cbb2->setInsertPolicy(QComboBox::NoInsert);
    // The list is reloaded each time before it opens.
    cbb2->aboutToDropDown = [this] { cbb2DropDown(); };
    strategyPicker = named(new FormToolButton(pnl3), m_setup.strategyButton);
    strategyPicker->setText(QStringLiteral("..."));
    strategyPicker->setToolTip(m_setup.strategyHint);
    auto *grid = static_cast<QGridLayout *>(pnl3->layout());
    // The strategy row is added below the panel's existing grid rows.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("价格策略"), pnl3), row, 0);
    grid->addWidget(cbb2, row, 1);
    grid->addWidget(strategyPicker, row, 2);
    // Both the combo and its line edit get the filter, since typed keys reach the line edit.
    for (QObject *o : {static_cast<QObject *>(cbb2), static_cast<QObject *>(cbb2->lineEdit())})
        o->installEventFilter(this);
    cbb2->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    cbb2->lineEdit()->setAcceptDrops(false);

    btn16 = namedButton(QStringLiteral("销售明细 "), QStringLiteral("btn16"), pnl5);
    btn17 = namedButton(QStringLiteral(" 应收历史"), QStringLiteral("btn17"), pnl5);
    auto *column = static_cast<QVBoxLayout *>(pnl5->layout());
    // The two buttons go straight after btn7, in this order.
    int at = column->indexOf(btn7) + 1;
    for (QPushButton *b : {btn16, btn17})
        column->insertWidget(at++, b);

    connect(strategyPicker, &QToolButton::clicked, this, &SaleDocumentForm::strategyPickerClick);
    connect(btn16, &QPushButton::clicked, this, &SaleDocumentForm::btn16Click);
    connect(btn17, &QPushButton::clicked, this, &SaleDocumentForm::btn17Click);
    connect(cbb2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        // Refills and the restore change the index without counting as a choice.
        if (!m_loadingStrategy)
            cbb2Change();
    });
    // Backspace shortens the name: remembered as it stands, the focus stays.
    connect(cbb2->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        Config::remember(m_setup.strategySection, m_setup.strategyKey, text, this);
    });

    // The restore runs after the connections are made, and its own guard keeps it from writing the
    // name back.
    restoreStrategy();
    connect(FormRegistry::instance(), &FormRegistry::registered, this, [this](const QString &) { enableOpeners(); });
}

void SaleDocumentForm::restoreStrategy()
{
    m_loadingStrategy = true;
    const QStringList names = SaleStrategy::names(Sql::connection());
    cbb2->addItems(names);
    // Adding items to the empty combo selects the first one, so the selection is cleared here and
    // only a found remembered name is selected.
    cbb2->setCurrentIndex(-1);
    // Without a config file, no strategy is shown.
    if (Config::exists()) {
        const QString remembered = Config::ini().readString(m_setup.strategySection, m_setup.strategyKey);
        // findText gives -1 when the restored name is empty or not in the list.
        const int index = cbb2->findText(SaleStrategy::restored(Sql::connection(), remembered, names));
        cbb2->setCurrentIndex(index);
    }
    // If nothing was selected, the edit text is cleared as well.
    if (cbb2->currentIndex() < 0)
        cbb2->setEditText(QString());
    m_loadingStrategy = false;
}

void SaleDocumentForm::enableOpeners()
{
    btn13->setEnabled(FormRegistry::contains(QStringLiteral("Tt_yh_detail")));
    strategyPicker->setEnabled(FormRegistry::contains(QStringLiteral("Tt_price_cl")));
    btn16->setEnabled(FormRegistry::contains(QStringLiteral("Tt_sale_detail")));
    btn17->setEnabled(FormRegistry::contains(QStringLiteral("Tt_ys_detail")));
}

bool SaleDocumentForm::eventFilter(QObject *watched, QEvent *event)
{
    // The key preview sees every event of the program, also while this form
    // is being built.
    if (cbb2 && (watched == cbb2 || watched == cbb2->lineEdit())) {
        // Events that guardPickerBox handles stop here and do not reach DocumentForm.
        if (guardPickerBox(cbb2, event))
            return true;
    }
    return DocumentForm::eventFilter(watched, event);
}

bool SaleDocumentForm::enterPressed(QWidget *control)
{
    // Enter in an empty combo opens the picker; otherwise focus moves on to cxtxtdt4.
    if (control == cbb2 || control == cbb2->lineEdit()) {
        if (cbb2->currentText().trimmed().isEmpty())
            strategyPickerClick();
        else
            cxtxtdt4->setFocus();
        return true;
    }
    return DocumentForm::enterPressed(control);
}

void SaleDocumentForm::btn13Click()
{
    // The mode is set before opening, so the opened form reads this form's value.
    yhdetailmode = m_setup.yhdetailmode;
    FormRegistry::openModal(QStringLiteral("Tt_yh_detail"), this);
}

void SaleDocumentForm::strategyPickerClick()
{
    // The picker writes the chosen name into cbb2 and remembers it itself.
    priceclmode = m_setup.priceclmode;
    FormRegistry::openModal(QStringLiteral("Tt_price_cl"), this);
}

void SaleDocumentForm::cbb2DropDown()
{
    const QString text = cbb2->currentText();
    // The guard stops the clear and refill from remembering intermediate values.
    m_loadingStrategy = true;
    cbb2->clear();
    cbb2->addItems(SaleStrategy::names(Sql::connection()));
    cbb2->setCurrentIndex(cbb2->findText(text));
    // A name that is no longer listed stays as the edit text.
    if (cbb2->currentIndex() < 0)
        cbb2->setEditText(text);
    m_loadingStrategy = false;
}

void SaleDocumentForm::cbb2Change()
{
    Config::remember(m_setup.strategySection, m_setup.strategyKey, cbb2->currentText(), this);
    // Only forms whose setup asks for it move the focus on after a choice.
    if (m_setup.strategyChangeFocusesCode)
        cxtxtdt4->setFocus();
}

bool SaleDocumentForm::customerChosen()
{
    // A customer counts as chosen if cxtxtdt1 holds any non-blank text.
    if (!cxtxtdt1->text().trimmed().isEmpty())
        return true;
    Dialogs::showMessage(m_setup.noPartnerMessage, this);
    cxtxtdt1->setFocus();
    return false;
}

void SaleDocumentForm::btn16Click()
{
    // The check is short-circuited, so with no customer chosen the rights check never runs.
    if (!customerChosen() || !Rights::require(QStringLiteral("销售出库明细"), Rights::Wording::A, this))
        return;
    saledetailmode = m_setup.saledetailmode;
    FormRegistry::openModal(QStringLiteral("Tt_sale_detail"), this);
}

void SaleDocumentForm::btn17Click()
{
    if (!customerChosen() || !Rights::require(QStringLiteral("应收明细"), Rights::Wording::A, this))
        return;
    // The mode is set only after both checks pass.
    ysdetailmode = m_setup.ysdetailmode;
    FormRegistry::openModal(QStringLiteral("Tt_ys_detail"), this);
}
