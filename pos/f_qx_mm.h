#pragma once
#include "app/f_base_1.h"

class QLineEdit;
class QPushButton;

// "请输入钱箱密码": asked before the drawer button opens the drawer for an
// operator who holds the right "开钱箱需密码". A right password (blanks
// around it ignored) closes the prompt and opens the drawer; a wrong one
// says so and keeps the prompt open; Esc and "退出(Esc)" open nothing.
class Tt_qx_mm : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_qx_mm(QWidget *parent = nullptr);

    void btn1Click();  // "确定"
    void btn2Click();  // "退出(Esc)"

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *cxtxtdt1 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;
};
