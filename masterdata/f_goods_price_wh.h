#pragma once
#include <QString>
#include <functional>

#include "app/f_base_1.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// Adds (goodspricewhmode 1) or changes (2) one strategy price of the goods
// listed in the open price list Tt_goods_price: the goods comes from its lbl1
// and lbl8, the price row to change is the current row of goodsprice. The
// strategy is chosen only through the strategy picker Tt_price_cl (mode 1),
// which fills cbb2 and the hidden key box cxtxtdt4. The dialog stays open
// after a save and may save again.
class Tt_goods_price_wh : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_goods_price_wh(QWidget *parent = nullptr);

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void btn8Click();  // 选择策略
    void btn5Click();  // 保存
    void btn6Click();  // 退出(Esc)

    QLineEdit *cxtxtdt1 = nullptr;  // 商品ID, read-only
    QLineEdit *cxtxtdt3 = nullptr;  // goods name, read-only
    QComboBox *cbb2 = nullptr;      // 价格策略
    QPushButton *btn8 = nullptr;    // 选择策略
    QLineEdit *cxtxtdt4 = nullptr;  // hidden strategy key
    QLineEdit *cxclcdt1 = nullptr;  // 策略价格
    QLineEdit *cxtxtdt2 = nullptr;  // 策略摘要
    QPushButton *btn5 = nullptr;
    QPushButton *btn6 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:

    int m_mode = 1;
    qint64 m_priceRowId = 0;  // mode 2: the price row being changed
    QString m_priceShown;     // mode 2: the texts the price and note boxes showed
    QString m_noteShown;
    bool m_shown = false;
};
