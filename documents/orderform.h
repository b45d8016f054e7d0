#pragma once
#include "documents/documentform.h"

// The two order forms: goods ordered from a supplier or by a customer,
// recorded as a posted document without any effect on stock or balances.
// They differ in their row of the document-form table and in the partner's
// trading history that btn15 opens.
class OrderForm : public DocumentForm
{
    Q_OBJECT
public:
    struct History
    {
        QString caption;       // btn15
        QString noPartner;     // message when the partner box is empty
        QString right;         // the right the history needs
        QString form;          // the detail form
        int *mode;             // its caller mode
        int modeValue;
    };

    OrderForm(const QString &formName, const History &history, QWidget *parent = nullptr);

    QPushButton *btn15;   // trading history

public slots:
    void btn15Click();

protected:
    bool enterPressed(QWidget *control) override;

private:
    History m_history;
};

class Tt_buy_dd : public OrderForm
{
    Q_OBJECT
public:
    explicit Tt_buy_dd(QWidget *parent = nullptr);
};

class Tt_sale_dd : public OrderForm
{
    Q_OBJECT
public:
    explicit Tt_sale_dd(QWidget *parent = nullptr);
};
