#pragma once
#include "app/f_base_1.h"

class DataGrid;
class PrintMenu;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "会员管理": the member cards on the shared query `member`. Caller mode
// `membermode`: 1 manage (main menu); 2 the member picker of the cashier
// screen (TFrmLogin), 3 that of the retail return slip (Tt_sale_ls_th): it
// lists the members matching the caller's member box and writes the chosen
// member into the caller's boxes cxtxtdt1 (name), cxtxtdt6 (level),
// cxtxtdt7 (card), cxclcdt3 (points) and cxclcdt4 (discount).
class Tt_member : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_member(QWidget *parent = nullptr);

    // The caller's form of a picker mode; empty in mode 1.
    static QString callerForm(int mode);

    QLabel *cxlbl1;        // 会员管理
    QLineEdit *cxtxtdt1;   // 编码 (search text)
    QRadioButton *rb1;     // 模糊查询
    QRadioButton *rb2;     // 精确查询
    QComboBox *cbb1;       // search field
    QPushButton *btn1;     // search
    QFrame *pnl1;          // side panel
    QPushButton *btn2;     // 新增
    QPushButton *btn3;     // 修改
    QPushButton *btn4;     // 删除
    QPushButton *btn5;     // 会员等级
    QPushButton *btn6;     // 会员赠品
    QPushButton *btn7;     // 会员充值
    QPushButton *btn9;     // 积分转换
    QPushButton *btn10;    // 积分调整
    QPushButton *btn11;    // 现金奖励
    QPushButton *btn12;    // 会员过户
    QPushButton *btn13;    // 销售汇总
    QPushButton *btn14;    // 销售明细
    QPushButton *btn15;    // 会员跟踪
    QPushButton *btn16;    // 会员选择
    QPushButton *btn17;    // 导出
    QPushButton *btn18;    // 打印
    QPushButton *btn19;    // 计算
    QPushButton *btn20;    // 帮助
    QPushButton *btn21;    // 生日提醒
    QPushButton *btn22;    // 退出
    DataGrid *cxgrd1;
    PrintMenu *pm1;

public slots:
    void btn1Click();
    void cbb1Change();
    void btn2Click();
    void btn3Click();
    void btn4Click();
    void btn5Click();
    void btn6Click();
    void walletClick(int operation);
    void btn13Click();
    void btn14Click();
    void btn15Click();
    void btn16Click();
    void btn21Click();
    void gridDblClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    bool hasRows() const;
    bool refuseStopped();
    int m_mode = 1;
    bool m_shown = false;
};
