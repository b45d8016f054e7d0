#pragma once
#include "app/f_base_1.h"

class DataGrid;
class QLineEdit;
class QPushButton;

// "会员赠品(礼品)兑换": redeems points for a gift. `memberzpmode` 1 the member
// list's current card, 2 the card in the cashier screen's box cxtxtdt7.
class Tt_member_zp : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_member_zp(QWidget *parent = nullptr);

    QLineEdit *cxtxtdt2;  // 卡号
    QPushButton *btn8;    // 查询会员
    QLineEdit *cxtxtdt1;  // 会员
    QLineEdit *cxclcdt6;  // 消费次数
    QLineEdit *cxclcdt2;  // 电子钱包
    QLineEdit *cxclcdt7;  // 积分
    QLineEdit *cxclcdt1;  // 已兑积分
    QLineEdit *cxtxtdt3;  // 兑换 (gift)
    QPushButton *btn2;    // 选择兑换赠品
    QLineEdit *cxclcdt3;  // 消耗积分
    QLineEdit *cxclcdt4;  // 兑换数量
    QLineEdit *cxclcdt5;  // 单品成本
    QPushButton *btn1;    // 确定兑换
    QPushButton *btn3;    // 退出

    qint64 memberShown() const { return m_memberid; }

public slots:
    void btn8Click();
    void btn2Click();
    void btn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Looks the card up on the shared member query and fills the member boxes
    // (emptied and zeroed when there is none); false when none.
    bool lookUp(const QString &card);
    void fillFromCurrent();
    int m_mode = 1;
    qint64 m_memberid = 0;
    bool m_shown = false;
};

// The gift catalogue as picker of the redemption (`zpdetailmode` 1), with
// its maintenance, which needs the right "会员管理".
class Tt_zp_detail : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_zp_detail(QWidget *parent = nullptr);

    DataGrid *cxgrd1;
    QPushButton *btn5;     // 新增赠品
    QPushButton *btn7;     // 修改赠品
    QPushButton *Button1;  // 选择赠品
    QPushButton *btn1;     // 删除赠品
    QPushButton *btn2;     // 会员兑换历史跟踪
    QPushButton *btn4;     // 退出(Esc)

public slots:
    void Button1Click();
    void btn5Click();
    void btn7Click();
    void btn1Click();
    void btn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool hasRows() const;
    int m_mode = 1;
    bool m_shown = false;
};

// The gift editor: `zpwhmode` 1 new, 2 the list's current gift.
class Tt_zp_wh : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_zp_wh(QWidget *parent = nullptr);

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    QLineEdit *cxtxtdt3;  // 赠品
    QLineEdit *cxclcdt3;  // 消耗积分
    QLineEdit *cxclcdt1;  // 成本
    QPushButton *btn1;    // 保存
    QPushButton *btn3;    // 退出(Esc)

public slots:
    void btn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_mode = 1;
    qint64 m_id = 0;
    bool m_shown = false;
};
