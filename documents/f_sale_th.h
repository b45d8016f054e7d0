#pragma once
#include "documents/saledocumentform.h"

// The sales return: goods a wholesale customer sends back into a warehouse,
// picked from the goods list and priced by the chosen price strategy (none
// chosen: price 0), with the money paid back at once booked as an expense of
// an account. Every line enters the warehouse the header named when it was
// added.
class Tt_sale_th : public SaleDocumentForm
{
    Q_OBJECT
public:
    explicit Tt_sale_th(QWidget *parent = nullptr);
};
