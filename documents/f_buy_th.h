#pragma once
#include "documents/documentform.h"

class QCheckBox;

// The purchase return: goods sent back to a supplier, each picked from the
// stock of a warehouse, with the money the supplier pays back received into
// an account. A line leaves from the warehouse of the stock row it was picked
// from; the header warehouse is only the fallback of the posting.
class Tt_buy_th : public DocumentForm
{
    Q_OBJECT
public:
    explicit Tt_buy_th(QWidget *parent = nullptr);

    QLabel *lbl3;          // hidden: the warehouse of the picked stock row
    QCheckBox *cxchckbx2;  // 默认最后一次进价
    QPushButton *btn14;    // 采购明细
    QPushButton *btn15;    // 应付历史

public slots:
    void btn4Click() override;
    void btn11Click() override;
    void btn13Click() override;
    void cbb3Change() override;
    void btn14Click();
    void btn15Click();

protected:
    QString lineStore() const override;

private:
    bool partnerChosen();
    void enableOpeners();
};
