#pragma once
#include <QVariantMap>
#include <functional>

#include "app/f_base_1.h"

class CategoryPanel;
class DataGrid;
class PrintMenu;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// "库存状况": the stock on hand of every goods over all warehouses, from
// t_stock_detail through the shared query stockdetail (the forms opened from
// here read its current row). Narrowed by the goods-class tree (kept in the
// panel below it), by a search on one of five fields or by the two alarms;
// deletes the stock row of a goods whose quantity is zero; opens the stock
// per warehouse, the strategy prices, the goods tracking, the promotions and
// the stock entry for the goods of the current row.
class Tt_stock : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_stock(QWidget *parent = nullptr);

    void FormShow();      // the opening steps, also after every class change
    void btn8Click();     // search
    void cbb2Change();
    void tv1Click();
    void btn2Click();     // 下限报警
    void btn4Click();     // 上限报警
    void cxchckbx1Click();
    void cxchckbx2Click();
    void btn11Click();    // 分类操作
    void btn17Click();    // class 新增 / 保存
    void btn18Click();    // class 修改 / 保存
    void btn19Click();    // class 删除
    void btn3Click();     // zero-stock delete
    void btn5Click();     // 库存新增
    void btn6Click();     // 库存分布
    void btn7Click();     // 价格维护
    void btn1Click();     // 商品跟踪
    void btn15Click();    // 拆分捆绑
    void btn14Click();    // 导出
    void btn13Click();    // 打印
    void btn12Click();    // 计算
    void btn10Click();    // 帮助
    void btn9Click();     // 退出
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    QLabel *cxlbl5 = nullptr;
    QTreeWidget *tv1 = nullptr;
    QPushButton *btn11 = nullptr;
    QFrame *pnl19 = nullptr;
    QLineEdit *edt11 = nullptr;
    QLineEdit *edt17 = nullptr;
    QLineEdit *edt18 = nullptr;
    QPushButton *btn17 = nullptr;
    QPushButton *btn18 = nullptr;
    QPushButton *btn19 = nullptr;
    DataGrid *cxgrd1 = nullptr;
    QLineEdit *cxtxtdt1 = nullptr;
    QRadioButton *rb1 = nullptr;
    QRadioButton *rb2 = nullptr;
    QComboBox *cbb2 = nullptr;
    QPushButton *btn8 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn4 = nullptr;
    QCheckBox *cxchckbx1 = nullptr;
    QCheckBox *cxchckbx2 = nullptr;
    QPushButton *btn3 = nullptr;
    QPushButton *btn5 = nullptr;
    QPushButton *btn6 = nullptr;
    QPushButton *btn7 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn15 = nullptr;
    QPushButton *btn14 = nullptr;
    QPushButton *btn13 = nullptr;
    QPushButton *btn12 = nullptr;
    QPushButton *btn10 = nullptr;
    QPushButton *btn9 = nullptr;
    PrintMenu *pm1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void list(const QString &statement, const QVariantMap &params = {});
    bool hasRows() const;
    void alarm(const QString &statement);

    CategoryPanel *m_panel = nullptr;
    bool m_shown = false;
};
