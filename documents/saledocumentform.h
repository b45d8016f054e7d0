#pragma once
#include "documents/documentform.h"
#include "app/formkit.h"

#include <QComboBox>
#include <functional>

// What the two wholesale forms (delivery and return) set differently around
// their common parts: the price strategy, the account picker and the
// customer's history buttons.
struct SaleFormSetup
{
    QString strategySection;    // config.ini section and key of the strategy
    QString strategyKey;
    QString strategyButton;     // objectName of the strategy picker button
    QString strategyHint;
    int priceclmode = 0;
    bool strategyChangeFocusesCode = false;  // a chosen strategy moves on to the code box
    QString approveName;        // objectName of the approve button
    QString designName;         // objectName of the template design button
    QString accountCaption;
    int yhdetailmode = 0;
    QString partnerHint, warehouseHint, accountHint;
    QString noPartnerMessage;   // history buttons without a customer
    int saledetailmode = 0;
    int ysdetailmode = 0;
};

// The rules of the strategy combo, without widgets.
namespace SaleStrategy {

// Every strategy name, in the stored order.
QStringList names(const QSqlDatabase &db);
// The strategy shown when the form opens: the remembered name (trimmed) when
// a strategy of that name exists, else the first of the list ("" when there
// is none).
QString restored(const QSqlDatabase &db, const QString &remembered, const QStringList &names);

} // namespace SaleStrategy

// The base of the sales delivery and the sales return: the document form with
// the price strategy combo cbb2 and its picker, and the customer's sales and
// receivable history.
class SaleDocumentForm : public DocumentForm
{
    Q_OBJECT
public:
    SaleDocumentForm(const QString &formName, const SaleFormSetup &setup, QWidget *parent = nullptr);

    DropDownComboBox *cbb2 = nullptr;  // 价格策略
    QToolButton *strategyPicker;   // btn12 on the delivery, btn15 on the return
    QPushButton *btn16;            // 销售明细
    QPushButton *btn17;            // 应收历史

public slots:
    void btn13Click() override;    // account picker
    void strategyPickerClick();
    void cbb2DropDown();
    void cbb2Change();
    void btn16Click();
    void btn17Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool enterPressed(QWidget *control) override;
    // Buttons whose forms may be installed later.
    virtual void enableOpeners();

    SaleFormSetup m_setup;

private:
    bool customerChosen();
    void restoreStrategy();
    bool m_loadingStrategy = false;
};
