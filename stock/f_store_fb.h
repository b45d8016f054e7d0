#pragma once
#include <QVariantMap>
#include <functional>

#include "app/f_base_1.h"

class CategoryPanel;
class DataGrid;
class PrintMenu;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// "库存分布": stock on hand per goods and warehouse, from t_store_detail
// through the shared query storedetail, with the warehouse tree (kept in the
// panel below it) and a search on one of five goods fields. The caller mode
// storefbmode, set just before the form is created, chooses the role:
//   1 the goods of the stock status' current row, 2 all stock (main menu),
//   4 the goods of the goods list's current row;
//   3 and 5 to 11 the goods-from-stock picker of the cashier, the document
//   forms and the promotions (see stock/storepicker.h), which lists the rows
//   matching the caller's search and writes the pick into its controls.
// The grid's column layout is kept in Layout/Tt_store_fbcxgrd1.ini.
class Tt_store_fb : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_store_fb(QWidget *parent = nullptr);

    // The layout file of the grid, in the folder Layout of the program folder.
    static QString layoutFile();
    static QString layoutSection();

    void FormShow();      // the opening steps, also after every warehouse change
    void btn8Click();     // search
    void cbb2Change();
    void tv1Click();
    void btn11Click();    // 分类操作
    void btn17Click();    // warehouse 新增 / 保存
    void btn18Click();    // warehouse 修改 / 保存
    void btn19Click();    // warehouse 删除
    void btn4Click();     // zero-stock delete
    void btn7Click();     // 价格信息
    void btn1Click();     // 选择商品 (the pick)
    void btn14Click();    // 导出
    void btn13Click();    // 打印
    void btn12Click();    // 计算
    void btn10Click();    // 帮助
    void btn9Click();     // 退出
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    int mode() const { return m_mode; }

    QLabel *cxlbl5 = nullptr;
    QTreeWidget *tv1 = nullptr;
    QFrame *pnl7 = nullptr;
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
    QPushButton *btn4 = nullptr;
    QPushButton *btn7 = nullptr;
    QPushButton *btn1 = nullptr;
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
    void setTradeUpColumnsVisible(bool visible);
    void openRole();          // step 5 of the opening: what the role lists
    void openPickerList();    // the picker's list from the caller's search
    void pick();
    void pickForCashier();
    void restoreLayout();
    void storeLayout();

    int m_mode = 0;
    bool m_shown = false;
    bool m_layoutRestored = false;
    bool m_layoutStored = false;
    CategoryPanel *m_panel = nullptr;
};
