#pragma once
#include "app/keptform.h"
#include "stock/f_stocklistbase.h"

class QFrame;
class QPushButton;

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
// The cashier screen keeps its picker between lookups (KeptForm): reopen()
// takes the new storefbmode and puts the form back as a new one opens.
class Tt_store_fb : public Tt_stocklistbase, public ReopenableForm
{
    Q_OBJECT
public:
    explicit Tt_store_fb(QWidget *parent = nullptr);
    ~Tt_store_fb() override;

    // The layout file of the grid, in the folder Layout of the program folder.
    static QString layoutFile();
    static QString layoutSection();

    void FormShow() override;  // the opening steps, also after every warehouse change
    void reopen() override;
    void btn8Click();     // search
    void btn4Click();     // zero-stock delete
    void btn7Click();     // 价格信息
    void btn1Click();     // 选择商品 (the pick)
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    int mode() const { return m_mode; }

    QFrame *pnl7 = nullptr;
    QPushButton *btn4 = nullptr;
    QPushButton *btn7 = nullptr;
    QPushButton *btn1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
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
};
