#pragma once
#include "app/f_base_1.h"
#include "promotions/memberrecords.h"

#include <QImage>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TVideoCap;

// The member card editor: `memberwhmode` 1 new cards (the form stays open for
// the next one), 2 the member list's current card. Balances are shown, never
// edited. The photo comes from the capture control or a JPEG file.
class Tt_member_wh : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_member_wh(QWidget *parent = nullptr);

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    // The empty birth date: the box's minimum, shown as an empty box.
    static QDate noBirthDate();

    QTabWidget *pgc1;
    QLineEdit *cxtxtdt1;   // 会员
    QLineEdit *cxtxtdt2;   // 卡号
    QLineEdit *cxtxtdt3;   // 性别
    QLineEdit *cxtxtdt4;   // 年龄
    QLineEdit *cxtxtdt5;   // 身份证
    QLineEdit *cxtxtdt6;   // 地址
    QLineEdit *cxtxtdt7;   // 等级 (picker only)
    QPushButton *btn1;     // level picker
    QLineEdit *cxtxtdt8;   // 手机
    QLineEdit *cxtxtdt9;   // 电话
    QDateEdit *cxdtdt1;    // 出生日期 (Delete empties it)
    QLineEdit *cxtxtdt10;  // 备注
    QCheckBox *cxchckbx1;  // 停用
    QLineEdit *cxclcdt1;   // 消费次数
    QLineEdit *cxclcdt2;   // 积分
    QLineEdit *cxclcdt3;   // 已兑积分
    QLineEdit *cxclcdt4;   // 电子钱包
    QLineEdit *cxclcdt5;   // 充值次数
    QLineEdit *cxclcdt6;   // 等级折扣
    QLineEdit *cxtxtdt11;  // 代号
    TVideoCap *VideoCap1;
    QLabel *Image1;
    QPushButton *rzbtbtn1;  // 准备拍照
    QPushButton *rzbtbtn2;  // 拍照
    QPushButton *rzbtbtn3;  // 视频格式
    QPushButton *btn4;      // 选择图片
    QPushButton *rzbtbtn4;  // 视频调整
    QPushButton *btn5;      // 清除图片
    QPushButton *btn2;      // 保存
    QPushButton *btn3;      // 退出(Esc)

    QImage photo() const { return m_photo; }

public slots:
    void btn1Click();
    void btn2Click();
    void rzbtbtn1Click();
    void rzbtbtn2Click();
    void btn4Click();
    void btn5Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    MemberCard boxes() const;
    void FormShow();
    void clearForNext();
    void setPhoto(const QImage &picture);
    void runCapture(const std::function<void()> &work);
    int m_mode = 1;
    qint64 m_memberid = 0;
    QImage m_photo;
    MemberCard m_showed;  // mode 2: the card as the boxes showed it
    bool m_shown = false;
};
