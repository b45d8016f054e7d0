#pragma once
#include "stock/f_stocklistbase.h"

class QCheckBox;
class QPushButton;

// "库存状况": the stock on hand of every goods over all warehouses, from
// t_stock_detail through the shared query stockdetail (the forms opened from
// here read its current row). Narrowed by the goods-class tree (kept in the
// panel below it), by a search on one of five fields or by the two alarms;
// deletes the stock row of a goods whose quantity is zero; opens the stock
// per warehouse, the strategy prices, the goods tracking, the promotions and
// the stock entry for the goods of the current row.
class Tt_stock : public Tt_stocklistbase
{
    Q_OBJECT
public:
    explicit Tt_stock(QWidget *parent = nullptr);

    void FormShow() override;  // the opening steps, also after every class change
    void btn8Click();     // search
    void btn2Click();     // 下限报警
    void btn4Click();     // 上限报警
    void cxchckbx1Click();
    void cxchckbx2Click();
    void btn3Click();     // zero-stock delete
    void btn5Click();     // 库存新增
    void btn6Click();     // 库存分布
    void btn7Click();     // 价格维护
    void btn1Click();     // 商品跟踪
    void btn15Click();    // 拆分捆绑
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    QPushButton *btn2 = nullptr;
    QPushButton *btn4 = nullptr;
    QCheckBox *cxchckbx1 = nullptr;
    QCheckBox *cxchckbx2 = nullptr;
    QPushButton *btn3 = nullptr;
    QPushButton *btn5 = nullptr;
    QPushButton *btn6 = nullptr;
    QPushButton *btn7 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn15 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void alarm(const QString &statement);

    bool m_shown = false;
};
