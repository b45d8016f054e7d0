#pragma once
#include "app/f_base_1.h"

class DataGrid;
class PrintMenu;
class QCheckBox;
class QLineEdit;
class QPushButton;

// "会员等级": the levels on the shared query `memberdj`. `memberdjmode` 1
// manage (member list), 2 the level picker of the card editor, which writes
// the level into Tt_member_wh's cxtxtdt7 and its discount into cxclcdt6.
class Tt_member_dj : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_member_dj(QWidget *parent = nullptr);

    DataGrid *cxgrd1;
    QPushButton *btn1;  // 新增
    QPushButton *btn2;  // 修改
    QPushButton *btn3;  // 删除
    QPushButton *btn4;  // 选择会员等级
    QPushButton *btn5;  // 导出
    QPushButton *btn6;  // 打印
    QPushButton *btn7;  // 计算
    QPushButton *btn8;  // 帮助
    QPushButton *btn9;  // 退出(Esc)
    PrintMenu *pm1;

public slots:
    void btn1Click();
    void btn2Click();
    void btn3Click();
    void btn4Click();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool hasRows() const;
    int m_mode = 1;
    bool m_shown = false;
};

// The level dialog: `memberdjwhmode` 0 add, 1 edit the list's current level.
class Tt_member_dj_wh : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_member_dj_wh(QWidget *parent = nullptr);

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    QLineEdit *cxtxtdt1;   // 会员等级
    QLineEdit *cxclcdt1;   // 等级积分
    QLineEdit *cxtxtdt2;   // 等级折扣 (digits only)
    QCheckBox *cxchckbx1;  // 启用等级折扣
    QLineEdit *cxtxtdt3;   // 备注
    QPushButton *btn1;     // 保存
    QPushButton *btn2;     // 退出(Esc)

public slots:
    void btn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void clearInputs();
    int m_mode = 0;
    qint64 m_id = 0;
    bool m_shown = false;
};
