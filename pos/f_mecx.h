#pragma once
#include "app/f_base_1.h"

class QLineEdit;
class QPushButton;

// "满额促销": spend X, take off Y on every line of the open slip whose amount
// reaches X (Slip::applyThreshold). The strategy is the cashier screen's.
// It is a discount like the whole-slip one: it needs the right "整单打折",
// asked for by the screen before the dialog opens and again by "确定(F2)".
// Both amounts are money boxes read strictly (two places, below 100 million,
// full-width digits as digits); X above 0, Y not below 0 and below X.
class Tt_mecx : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_mecx(QWidget *parent = nullptr);

    void setStrategy(const QString &strategy) { m_strategy = strategy; }

    // The right the discount needs and its refusal.
    static QString right();    // "整单打折"
    static QString refusal();  // "您没有[整单打折]权限，请联系系统管理员赋予权限"
    bool applied() const { return m_applied; }

    void btn1Click();  // "确定(F2)"
    void btn2Click();  // "取消(Esc)"

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mayDiscount();
    QString m_strategy;
    bool m_applied = false;
    QLineEdit *cxclcdt1 = nullptr;  // X
    QLineEdit *cxclcdt6 = nullptr;  // Y
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;
};
