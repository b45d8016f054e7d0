#pragma once
#include "app/f_base_1.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The wallet and points dialog: top-up, points adjustment, cash reward,
// points conversion or transfer (`memberczmode` 1 to 5) of the member list's
// current card, through MemberWallet.
class Tt_member_cz : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_member_cz(QWidget *parent = nullptr);

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    QLineEdit *cxtxtdt1;  // 会员
    QLineEdit *cxtxtdt2;  // 卡号
    QLineEdit *cxtxtdt3;  // 消费次数
    QLineEdit *cxtxtdt4;  // 积分
    QLineEdit *cxtxtdt5;  // 电子钱包
    QLabel *lbl6;         // heading
    QLabel *lbl8;         // caption of the input
    QLineEdit *cxclcdt2;  // amount or points (A)
    QLabel *lbl9;         // 转换充值
    QLineEdit *cxclcdt1;  // money of a conversion (M)
    QLabel *lbl10;        // 元
    QLineEdit *cxtxtdt6;  // target card of a transfer
    QPushButton *btn1;    // 确定(F2)
    QPushButton *btn2;    // 取消(Esc)

public slots:
    void btn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    int m_mode = 1;
    qint64 m_memberid = 0;
    bool m_shown = false;
};
