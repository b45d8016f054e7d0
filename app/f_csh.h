#pragma once
#include "app/datainit.h"
#include "app/f_base_1.h"

class DataGrid;
class QDateEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// "数据初始化": empties groups of tables (the whole business data, goods,
// partners, users, members, a date range of document lines, stock figures)
// after asking, each in one transaction with one log row; the second page
// shows the operation log.
class Tt_csh : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_csh(QWidget *parent = nullptr);

    void FormShow();

    // One handler per button.
    void rzbtbtn1Click();   // 系统数据初始化
    void rzbtbtn2Click();   // 商品信息初始化
    void rzbtbtn3Click();   // 客户信息初始化
    void rzbtbtn4Click();   // 用户信息初始化
    void rzbtbtn5Click();   // 会员信息初始化
    void rzbtbtn6Click();   // 采购明细 (dtp1..dtp2)
    void rzbtbtn7Click();   // 销售明细 (dtp3..dtp4)
    void rzbtbtn8Click();   // 盈亏明细 (dtp5..dtp6)
    void rzbtbtn9Click();   // 报溢明细 (dtp7..dtp8)
    void rzbtbtn10Click();  // [库存状况]清零
    void rzbtbtn11Click();  // [库存分布]清零
    void rzbtbtn12Click();  // [库存状况]0库存清零
    void rzbtbtn13Click();  // [库存分布]0库存清零
    void btn1Click();       // 退出

    QTabWidget *pages = nullptr;
    QWidget *rztbshtTabSheet1 = nullptr;
    QWidget *rztbshtTabSheet2 = nullptr;
    QPushButton *rzbtbtn[14] = {};   // [1]..[13]
    QDateEdit *dtp[9] = {};          // [1]..[8]
    DataGrid *cxgrd1 = nullptr;
    QPushButton *btn1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The common steps: ask, run in one transaction behind the wait window, report.
    void runOperation(DataInit::Operation op, QDateEdit *from = nullptr, QDateEdit *to = nullptr);
};
