#pragma once
#include "documents/saledocumentform.h"

// The sales delivery: goods sold wholesale to a customer, each picked from
// the stock of a warehouse and priced by the chosen price strategy, with the
// money received at once booked to an account. A line leaves from the
// warehouse of the stock row it was picked from; the header warehouse is the
// fallback of lines without one (lines imported from a sales order).
class Tt_sale_ck : public SaleDocumentForm
{
    Q_OBJECT
public:
    explicit Tt_sale_ck(QWidget *parent = nullptr);

    QLabel *lbl3;          // hidden: the warehouse of the picked stock row
    QPushButton *btn18;    // 订单出库

public slots:
    void btn4Click() override;
    void btn11Click() override;
    void btn18Click();

protected:
    QString lineStore() const override;
    void enableOpeners() override;
};
