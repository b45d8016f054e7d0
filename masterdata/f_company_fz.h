#pragma once
#include "app/f_base_1.h"
#include "masterdata/partners.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The contact editor of a partner, by companyfzmode: 1 "新增" (a new contact
// of the partner list's current partner; every 保存 appends one more row),
// 2 "修改" (the current row of the contacts grid).
class Tt_company_fz : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_company_fz(QWidget *parent = nullptr);

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void btn1Click();  // 保存
    void btn2Click();  // 退出(Esc)
    void btn8Click();  // the department picker

    PartnerContact boxes() const;

    QLineEdit *cxtxtdt8 = nullptr;  // the partner's name (read-only)
    QLineEdit *cxtxtdt9 = nullptr;  // the partner's key (hidden)
    QLineEdit *cxtxtdt1 = nullptr;  // 办公电话
    QLineEdit *cxtxtdt2 = nullptr;  // 移动电话
    QLineEdit *cxtxtdt6 = nullptr;  // 传真电话
    QLineEdit *cxtxtdt7 = nullptr;  // 住宅电话
    QLineEdit *cxtxtdt4 = nullptr;  // 电子邮件
    QComboBox *cbb2 = nullptr;      // 部门
    QComboBox *cbb3 = nullptr;      // 职务
    QLineEdit *cxtxtdt3 = nullptr;  // 备注
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn8 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<QWidget *> fieldOrder() const;

    int m_mode = 0;
    qint64 m_contactId = 0;  // the row changed in mode 2
    PartnerContact m_showed;  // mode 2: the row as the boxes showed it
    bool m_shown = false;
};
