#pragma once
#include "app/f_base_1.h"
#include "pos/retailsale.h"
#include "pos/settlement.h"

#include <QDate>

#include <optional>

class QLineEdit;
class QPushButton;

// The cashier screen's boxes the settlement reads, handed over by the screen
// when it opens the dialog.
struct SaleScreen
{
    QString total;         // the slip total, two decimals
    QString card;          // 卡号
    QString memberName;    // 会员
    QString salesman;      // 销售员
    QDate businessDate;    // 发生日期 (invalid: today)
    QString summary;       // 摘要
    bool openDrawer = false;
    bool printReceipt = false;
    bool posSlip = true;   // "POS小票" chosen: the text receipt
    bool templateSlip = false;  // "针式票据" chosen: the template prints/零售出库
};

// "零售结算": the payment of the open slip. The fields follow Settlement's
// rules as the cashier types; "结算(F2)" posts the sale through RetailSale,
// then prints the receipt and closes. The screen reads posted(),
// settlement() and receiptError() afterwards.
class Tt_lsjs : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_lsjs(QWidget *parent = nullptr);

    void setScreen(const SaleScreen &screen);

    void btn1Click();  // "结算(F2)"
    void btn2Click();  // "取消(Esc)"

    bool posted() const { return m_result.posted; }
    int bseqid() const { return m_result.bseqid; }
    const Settlement &settlement() const { return m_pay; }
    QString receiptError() const { return m_receiptError; }

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFields();
    void readFields();
    void edited(QLineEdit *box);
    void showCustomer();

    SaleScreen m_screen;
    Settlement m_pay;
    RetailSaleResult m_result;
    QString m_receiptError;
    bool m_showing = false;
    bool m_closing = false;
    // What the customer display last got under the total and the received
    // lamps, in cents; nullopt: nothing since the dialog opened.
    std::optional<qint64> m_shownTotal;
    std::optional<qint64> m_shownCash;

    QLineEdit *cxclcdt6 = nullptr;  // 合计
    QLineEdit *cxtxtdt1 = nullptr;  // 整单折扣
    QLineEdit *cxclcdt5 = nullptr;  // 应收
    QLineEdit *cxclcdt4 = nullptr;  // 手动抹零金额
    QLineEdit *cxclcdt7 = nullptr;  // 充值卡
    QLineEdit *cxclcdt3 = nullptr;  // 银联卡
    QLineEdit *cxclcdt2 = nullptr;  // 实收
    QLineEdit *cxclcdt1 = nullptr;  // 找零
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;
};
