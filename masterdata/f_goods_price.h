#pragma once
#include <QString>
#include <functional>

#include "app/f_base_1.h"

class DataGrid;
class Dataset;
class PrintMenu;
class QLabel;
class QPushButton;
class QWidget;

// The prices of one goods under the price strategies, with its purchase-cost
// figures. The goods is the current row of the opener's shared query, chosen
// by goodspricemode: 1 goodsinfo (goods list), 2 stockdetail (stock status),
// 3 storedetail (stock per warehouse), 4 goodskbdetaildetail (bundle records).
// The grid shows the shared query goodsprice. In mode 3 with
// goodspricereadonly 1 (an operator without the right "价格维护") the list is
// for reading only: 新增, 修改 and 删除 are hidden and do nothing.
class Tt_goods_price : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_goods_price(QWidget *parent = nullptr);

    // The shared query a mode takes its goods from; nullptr for other modes.
    static Dataset *sourceOf(int mode);

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void btn5Click();  // 新增
    void btn6Click();  // 修改 (also double-click and Enter on the grid)
    void btn7Click();  // 删除
    void btn8Click();  // 刷新
    void btn1Click();  // 导出
    void btn2Click();  // 打印
    void btn3Click();  // 计算
    void btn9Click();  // 帮助
    void btn4Click();  // 退出(Esc)

    bool readOnly() const { return m_readOnly; }

    QLabel *lbl1 = nullptr;  // hidden: the goods key
    QLabel *lbl8 = nullptr;  // goods name
    QLabel *lbl5 = nullptr;  // 最近进价
    QLabel *lbl6 = nullptr;  // 最低进价
    QLabel *lbl7 = nullptr;  // 平均成本
    DataGrid *cxgrd1 = nullptr;
    QPushButton *btn5 = nullptr;
    QPushButton *btn6 = nullptr;
    QPushButton *btn7 = nullptr;
    QPushButton *btn8 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn3 = nullptr;
    QPushButton *btn9 = nullptr;
    QPushButton *btn4 = nullptr;
    PrintMenu *pm1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool hasGoods() const;
    void loadPrices(qint64 keepRowId = 0);
    void openPriceDialog(int mode);

    bool m_shown = false;
    bool m_readOnly = false;
};

// The openers' guarded way in (goods list mode 1, stock status 2, bundle
// records 4: right "价格维护" first; stock per warehouse 3: no right): with the
// right, and only when the opener's list has rows, sets goodspricemode and
// shows the price list modally. False when nothing opened.
bool OpenGoodsPrices(int mode, bool listHasRows, QWidget *parent);
