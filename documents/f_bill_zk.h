#pragma once
#include "documents/documentform.h"

// The purchase price adjustment: goods received earlier are revalued by a
// unit price difference, per warehouse of the receipt line picked, without
// changing the quantity on hand, so their average cost moves. The supplier's
// payable follows; a document that adds up below zero is a credit from the
// supplier, and its money figures are posted with the reverse sign while the
// operator enters them as positive numbers.
class Tt_bill_zk : public DocumentForm
{
    Q_OBJECT
public:
    explicit Tt_bill_zk(QWidget *parent = nullptr);

    QLabel *lbl3;  // hidden: the warehouse of the picked receipt line
    QLabel *lbl4;  // which goods of which warehouse is being adjusted
    QLabel *lbl5;  // hidden: the quantity of the picked receipt line
    QLabel *lbl6;  // hidden: the key of the picked receipt line (t_bill_detail.ID)

public slots:
    void btn4Click() override;   // the receipt-line picker
    void btn11Click() override;  // add line
    void btn13Click() override;  // account picker
    void refreshSettled() override;
    void cxclcdt4PropertiesChange() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariant amountSum() const;
    void enableOpeners();
    // Leaving a money box: empty becomes "0", a negative number is refused.
    void moneyBoxExit(QLineEdit *box);

    bool m_checkingExit = false;
};
