#pragma once
#include "app/f_base_1.h"
#include "masterdata/employees.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The contact editor of an employee: userfzmode 1 adds a contact row for the
// employee current in the employee list (a row on every press of "保存"), 2
// changes the contact row current in the contacts list.
class Tt_user_fz : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_user_fz(QWidget *parent = nullptr);

    void FormShow();
    void btn1Click();  // 保存
    void btn2Click();  // 退出(Esc)
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    QLineEdit *cxtxtdt8 = nullptr;  // 姓名 (read-only)
    QLineEdit *cxtxtdt9 = nullptr;  // the employee's key (hidden)
    QLineEdit *cxtxtdt1 = nullptr;  // 办公电话
    QLineEdit *cxtxtdt2 = nullptr;  // 移动电话
    QLineEdit *cxtxtdt6 = nullptr;  // 传真电话
    QLineEdit *cxtxtdt7 = nullptr;  // 住宅电话
    QLineEdit *cxtxtdt4 = nullptr;  // 电子邮件
    QLineEdit *cxtxtdt5 = nullptr;  // 毕业院校
    QComboBox *cbb2 = nullptr;      // 学历
    QLineEdit *cxtxtdt3 = nullptr;  // 备注
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Employees::Contact boxes() const;
    int m_mode = 0;
    qint64 m_contactId = 0;  // the row changed in mode 2
    Employees::Contact m_showed;  // mode 2: the row as the boxes showed it
    bool m_shown = false;
};
