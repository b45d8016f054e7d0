#pragma once
#include "stock/movementform.h"

// Other stock-out: goods leaving stock for reasons other than a sale
// (breakage, loss, donation, gifts), with a movement reason, and money
// received for them into an account. Each line is picked from the stock of a
// warehouse and leaves from that warehouse; the header warehouse is only the
// fallback of lines whose warehouse is gone.
class Tt_yd_ck : public MovementForm
{
    Q_OBJECT
public:
    explicit Tt_yd_ck(QWidget *parent = nullptr);

    QLabel *lbl3;          // hidden: the warehouse of the picked stock row

public slots:
    void btn4Click() override;
    void btn11Click() override;

protected:
    QString lineStore() const override;
};
