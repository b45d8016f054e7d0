#pragma once
#include "documents/documentform.h"

// Stock transfer between warehouses at the source warehouse's cost. Each
// line is picked from the stock of a warehouse and leaves from it; all lines
// go into the one in-warehouse of the header. The approval posts the two
// halves, out and in, with consecutive document numbers; only the stock per
// warehouse changes.
class Tt_store_yd : public DocumentForm
{
    Q_OBJECT
public:
    explicit Tt_store_yd(QWidget *parent = nullptr);

    QLabel *lbl3;          // hidden: the warehouse of the picked stock row

    QList<QWidget *> pickerBoxes() const override;

public slots:
    void btn4Click() override;
    void btn11Click() override;
    void inWarehousePicker();  // btn2

protected:
    QString lineStore() const override;
    PostingHeader postingHeader() const override;
    bool enterPressed(QWidget *control) override;
};
