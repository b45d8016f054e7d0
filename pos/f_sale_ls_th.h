#pragma once
#include "app/f_base_1.h"
#include "pos/counterkit.h"

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "POS零售退回单": goods taken back from retail customers. The slip lines
// live in t_sale_ls_th (ReturnSlip, this workstation's only) and survive
// closing the screen; F8 posts them as a "零售退回" document with the refund
// in cash (RetailReturn::post), then prints the customer's slip and clears
// the boxes for the next return. The header boxes are filled by the pickers
// (member, salesman, strategy, warehouse, goods), which write into them by
// objectName.
class Tt_sale_ls_th : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_sale_ls_th(QWidget *parent = nullptr);

    void rzbtbtn1Click();  // "退回结算(F8)"
    void rzbtbtn2Click();  // "修改(F9)"
    void rzbtbtn5Click();  // "删除(F10)"
    void rzbtbtn4Click();  // "作废(F11)"
    void rzbtbtn7Click();  // "加入退回单"
    void btn4Click();      // goods lookup

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void reloadSlip();
    void refreshTotals();
    void openForm(const QString &form);
    void openWithRight(const QString &right, const QString &refusal, const QString &form);
    void printTemplateSlip(int bseqid);
    CounterKit::SlipKinds slipKinds() const;

    QLineEdit *cxtxtdt1 = nullptr, *cxtxtdt3 = nullptr, *cxtxtdt4 = nullptr, *cxtxtdt5 = nullptr,
              *cxtxtdt6 = nullptr, *cxtxtdt7 = nullptr, *cxtxtdt8 = nullptr, *cxtxtdt9 = nullptr;
    QLineEdit *cxclcdt1 = nullptr, *cxclcdt2 = nullptr, *cxclcdt3 = nullptr, *cxclcdt4 = nullptr;
    QDateEdit *cxdtdt1 = nullptr;
    QComboBox *cbb1 = nullptr, *cbb2 = nullptr;
    QLabel *lbl2 = nullptr, *lbl3 = nullptr;
    QCheckBox *cxchckbx1 = nullptr, *cxchckbx2 = nullptr, *cxchckbx3 = nullptr;
    QRadioButton *rb1 = nullptr, *rb2 = nullptr;
    QPushButton *rzbtbtn7 = nullptr;
    DataGrid *cxgrd1 = nullptr;
    bool m_loading = false;
};
