#pragma once
#include "app/f_reportbase.h"

#include <QList>

class QCheckBox;
class QFrame;
class QPushButton;

// The document register: the headers of posted documents of every kind,
// narrowed by date range, business type and a search on one header field.
// A double click opens the document's lines; the selected document can be
// printed again, and when a purchase receipt (mode 11) or a sales delivery
// (mode 12) opened the register, the selected order's lines can be copied
// into that form. The caller sets storeinfomode just before opening it.
class Tt_store_info : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_store_info(QWidget *parent = nullptr);

    int mode() const { return m_mode; }

    // Kind boxes cxchckbx1..cxchckbx18 in the order of StoreInfo::kindBoxes().
    QList<QCheckBox *> kindBoxes;
    QFrame *pnl4 = nullptr;
    QPushButton *btn2 = nullptr;  // 票据补打
    QPushButton *btn3 = nullptr;  // 订单入库 / 订单出库

    void FormShow() override;
    void FirstQuery() override;
    void btn8Click() override;
    void btn2Click();  // reprint of the current document
    void btn3Click();  // order import into the opener

private:
    void enableDrillDown();
    void openLines();

    int m_mode = 0;
};
