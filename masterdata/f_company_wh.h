#pragma once
#include "app/f_base_1.h"
#include "masterdata/partners.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The partner editor, by companywhmode: 1 "新增" (empty boxes, stays open for
// the next partner), 2 "修改" (the current partner of the partner list),
// 3 "复制新增" (the current partner's values saved as a new partner; closes).
class Tt_company_wh : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_company_wh(QWidget *parent = nullptr);

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void btn1Click();  // 保存
    void btn2Click();  // 退出(Esc)
    void btn8Click();  // the class picker

    PartnerRecord boxes() const;

    QComboBox *cbb2 = nullptr;       // 类别
    QLineEdit *cxtxtdt1 = nullptr;   // 单位名称
    QLineEdit *cxtxtdt9 = nullptr;   // 联系人
    QLineEdit *cxtxtdt2 = nullptr;   // 地址
    QComboBox *cbb1 = nullptr;       // 省份
    QLineEdit *cxtxtdt4 = nullptr;   // 开户银行
    QLineEdit *cxtxtdt5 = nullptr;   // 账号
    QLineEdit *cxtxtdt6 = nullptr;   // 开户名称
    QLineEdit *cxtxtdt7 = nullptr;   // 税号
    QLineEdit *cxtxtdt3 = nullptr;   // 备注
    QLineEdit *cxtxtdt8 = nullptr;   // the partner's key (hidden)
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn8 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fill(const PartnerRecord &r);
    void afterWrite(int companyid);
    QList<QWidget *> fieldOrder() const;

    PartnerRecord m_showed;  // mode 2: the boxes as filled from the partner
    int m_mode = 0;
    bool m_shown = false;
};
