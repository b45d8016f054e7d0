#pragma once
#include "app/f_base_1.h"
#include "finance/moneyforms.h"

#include <QMap>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The money forms (账户存取, 对外借入单, 对外借出单, 其它收入单, 其它支出单):
// one form configured by its row of MoneyForms. The partner, handler and
// account boxes are filled by their pickers only; Enter moves along the
// form's chain and opens a box's picker when the box is empty. 保存 runs
// PostMoneyAction: the checks in the form's order, then one transaction;
// "操作成功" closes the form, "操作失败" keeps every entry.
class MoneyForm : public Tt_base_1
{
    Q_OBJECT
public:
    MoneyForm(const QString &formName, QWidget *parent = nullptr);

    const MoneyFormInfo &info() const { return m_info; }
    // The control of an objectName (boxes, buttons); null when the form has none.
    QWidget *control(const QString &objectName) const;
    // The caption shown beside a box.
    QString captionOf(const QString &objectName) const;
    MoneyActionKind chosenKind() const;

    QLabel *cxlbl5 = nullptr;         // title
    QRadioButton *rb1 = nullptr;      // null on forms of one kind
    QRadioButton *rb2 = nullptr;
    QLineEdit *cxtxtdt1 = nullptr;
    QLineEdit *cxtxtdt2 = nullptr;    // 经办人
    QLineEdit *cxtxtdt3 = nullptr;    // 摘要
    QLineEdit *cxtxtdt4 = nullptr;    // 结算票号 (not stored)
    QLineEdit *cxtxtdt5 = nullptr;
    QLineEdit *amount = nullptr;      // cxclcdt3, or cxclcdt1 at 账户存取
    QDateEdit *cxdtdt1 = nullptr;     // 发生日期
    QToolButton *btn2 = nullptr;      // partner picker
    QToolButton *btn3 = nullptr;      // employee picker
    QToolButton *btn13 = nullptr;     // account picker
    QToolButton *btn14 = nullptr;     // second-account picker
    QPushButton *rzbtbtn1 = nullptr;  // 明细
    QPushButton *save = nullptr;      // 保存 (btn4 or rzbtbtnbtn4)
    QPushButton *btn1 = nullptr;      // 退出
    QPushButton *btn10 = nullptr;     // 帮助

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormShow();
    void rbClick();
    void saveClick();
    void rzbtbtn1Click();
    void btn2Click();
    void btn3Click();
    void btn13Click();
    void btn14Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setCaptions(int state);
    void openPicker(QWidget *box);
    void focusControl(const QString &objectName);

    MoneyFormInfo m_info;
    QMap<QString, QWidget *> m_controls;
    QMap<QString, QLabel *> m_labels;
    bool m_shown = false;
};
