#pragma once
#include "app/f_reportbase.h"

class QAction;
class QMenu;

// "促销明细": the special-price records (t_goods_cx_detail through the view
// t_goods_cx_detail_detail) by approval time and goods, the records in force
// and those switched off, the cancelling of a special price and the goods'
// tracking. The report skeleton gives the period, the search, export and
// printing; its buttons carry this window's names ("查询" btn3, "计算" btn2,
// "退出" btn1).
class Tt_sale_wm : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_sale_wm(QWidget *parent = nullptr);

    void FirstQuery() override;

    QPushButton *btn3;  // 查询 (the skeleton's btn8)
    QPushButton *btn2;  // 计算 (btn12)
    QPushButton *btn1;  // 退出 (btn9)
    QPushButton *btn4;  // 生效特价
    QPushButton *btn5;  // 失效特价
    QPushButton *btn6;  // 商品跟踪
    QAction *mniN3;     // <促销明细>打印
    QAction *mniN1;     // <促销明细>设计
    QMenu *pm2;
    QAction *N1;        // 取消特价

public slots:
    void btn4Click();
    void btn5Click();
    void btn6Click();
    void N1Click();
};
