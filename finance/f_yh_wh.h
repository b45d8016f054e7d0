#pragma once
#include "app/f_base_1.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Adds (yhwhmode 1) or edits (yhwhmode 2, the account focused in the
// account list) one money account. It writes through the list's shared
// query, so the list shows the change at once, and stays open after a save.
class Tt_yh_wh : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_yh_wh(QWidget *parent = nullptr);

    int mode() const { return m_mode; }

    QLineEdit *cxtxtdt3 = nullptr;   // 账户名称
    QLineEdit *cxclcdt3 = nullptr;   // 期初金额
    QPlainTextEdit *mmo1 = nullptr;  // 摘要
    QPushButton *btn1 = nullptr;     // 保存
    QPushButton *btn3 = nullptr;     // 退出(Esc)

    void FormShow();
    void btn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_mode = 0;
    bool m_shown = false;
    // The opening amount as the box showed it (mode 2); the box still
    // reading so saves no opening amount.
    QString m_openingShown;
};
