#pragma once
#include "documents/documentform.h"

class QMenu;
class QAction;

// The purchase receipt: goods received from a supplier into a warehouse,
// paid wholly or partly from a money account. Besides the document form it
// has the order import, the supplier's payable and purchase history, the
// barcode labels of its lines and the spreadsheet import.
class Tt_buy_rk : public DocumentForm
{
    Q_OBJECT
public:
    explicit Tt_buy_rk(QWidget *parent = nullptr);

    QPushButton *btn14;   // 应付历史
    QPushButton *btn15;   // 采购明细
    QPushButton *btn16;   // 订单入库
    QPushButton *btn17;   // 条码标签
    QPushButton *btn18;   // 数据导入
    QMenu *pm1;
    QAction *mniN1;       // 单条记录加入[条码标签]
    QAction *mniN2;       // 全部记录加入[条码标签]

public slots:
    void btn14Click();
    void btn15Click();
    void btn16Click();
    void btn17Click();
    void btn18Click();
    void mniN1Click();
    void mniN2Click();

private:
    bool partnerChosen();
    void enableOpeners();
};
