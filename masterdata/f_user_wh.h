#pragma once
#include "app/f_base_1.h"
#include "masterdata/employees.h"

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The employee editor: userwhmode 1 adds employees (the editor stays open
// for the next one), 2 changes the employee that is current in the
// employee list. A new employee gets an initial password typed by whoever
// adds him, and must change it at the first log-in.
class Tt_user_wh : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_user_wh(QWidget *parent = nullptr);

    void FormShow();
    void btn1Click();  // 保存
    void btn2Click();  // 退出(Esc)
    void btn8Click();  // the department picker
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    // The key of the employee being changed (mode 2), 0 otherwise.
    int userId() const { return m_userId; }

    QLineEdit *cxtxtdt1 = nullptr;   // 姓名
    QComboBox *cbb2 = nullptr;       // 部门 (chosen with the picker only)
    QPushButton *btn8 = nullptr;
    QLineEdit *cxtxtdt4 = nullptr;   // 编号
    QComboBox *cbb3 = nullptr;       // 职务
    QComboBox *cbb1 = nullptr;       // 性别
    QSpinBox *cxclcdt1 = nullptr;    // 年龄
    QLineEdit *cxtxtdt2 = nullptr;   // 身份证号
    QDateEdit *cxdtdt1 = nullptr;    // 出生日期
    QDoubleSpinBox *cxclcdt2 = nullptr;  // 基本工资
    QDoubleSpinBox *cxclcdt3 = nullptr;  // 津贴
    QDateEdit *cxdtdt2 = nullptr;    // 上岗日期
    QLineEdit *cxtxtdt3 = nullptr;   // 备注
    QLineEdit *cxtxtdt5 = nullptr;   // 初始密码 (mode 1)
    QLineEdit *cxtxtdt6 = nullptr;   // 确认密码 (mode 1)
    QLabel *lbl1 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;

    // A date box with no date shows blank; its value is then invalid.
    static QDate dateOf(const QDateEdit *box);
    static void setDate(QDateEdit *box, const QDate &day);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void resetForNext();
    // The employee as the boxes read, the pay given by the caller.
    Employees::Employee boxes(double basePay, double allowance) const;

    int m_mode = 0;
    int m_userId = 0;
    // Mode 2: the employee as the boxes showed it, and the pay boxes' texts.
    Employees::Employee m_showed;
    QString m_payShown[2];
    bool m_shown = false;
};
