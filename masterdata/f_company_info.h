#pragma once
#include <QString>

#include "app/f_base_1.h"
#include "app/pick.h"

class DataGrid;
class PrintMenu;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The partner list (customers and suppliers in one list) with the partner-class
// tree, the contacts of the chosen partner, search, export and printing. It
// opens the partner editor and the contact editor. Opened from a document or
// finance form (companyinfomode 1 and 3 to 14) it is that form's partner
// picker: the pick writes the partner's name into the opener's box cxtxtdt1.
// Mode 2 (the main menu) only browses.
class Tt_company_info : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_company_info(QWidget *parent = nullptr);

    // The opener's box that a picker mode fills; false for mode 2 and for
    // values that do not occur (no list is loaded then).
    static bool pickTarget(int mode, Pick::Target *target);
    static bool isPickerMode(int mode) { return pickTarget(mode, nullptr); }

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void btn5Click();   // 新增
    void btn6Click();   // 修改
    void btn1Click();   // 复制
    void btn7Click();   // 删除
    void btn2Click();   // 采购汇总
    void btn22Click();  // 销售汇总
    void btn21Click();  // 客户选择: the pick
    void btn4Click();   // contacts: 新增
    void btn16Click();  // contacts: 修改
    void btn17Click();  // contacts: 删除
    void btn3Click();   // contacts: 刷新
    void btn8Click();   // the search
    void cbb2Change();
    // A key typed in the search box; true when it was consumed or dropped.
    bool cxtxtdt1KeyPress(int key, const QString &text);
    void tv1Click();
    void btn11Click();  // 分类操作: shows or hides the class panel
    void btn20Click();  // class panel: 新增 / 保存
    void btn18Click();  // class panel: 修改 / 保存
    void btn19Click();  // class panel: 删除
    void btn14Click();  // 导出
    void btn13Click();  // 打印: the pop-up pm1
    void btn12Click();  // 计算
    void btn10Click();  // 帮助
    void btn9Click();   // 退出
    void cxgrd1CellClick();  // a partner clicked: its contacts
    void cxgrd1Enter();      // Enter on the partner grid
    void cxgrd1DblClick();

    QLabel *lbl5 = nullptr;       // the title "客户信息"
    DataGrid *cxgrd1 = nullptr;   // partners
    DataGrid *cxgrd2 = nullptr;   // contacts
    QLabel *lbl1 = nullptr;
    QPushButton *btn3 = nullptr;
    QComboBox *cbb2 = nullptr;
    QRadioButton *rb1 = nullptr;
    QRadioButton *rb2 = nullptr;
    QLineEdit *cxtxtdt1 = nullptr;
    QPushButton *btn8 = nullptr;
    QTreeWidget *tv1 = nullptr;
    QPushButton *btn11 = nullptr;
    QFrame *pnl19 = nullptr;
    QLineEdit *edt11 = nullptr;  // class name
    QLineEdit *edt17 = nullptr;  // parent class
    QLineEdit *edt18 = nullptr;  // remark
    QPushButton *btn20 = nullptr;
    QPushButton *btn18 = nullptr;
    QPushButton *btn19 = nullptr;
    QPushButton *btn5 = nullptr;
    QPushButton *btn6 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn7 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn22 = nullptr;
    QPushButton *btn21 = nullptr;
    QPushButton *btn4 = nullptr;
    QPushButton *btn16 = nullptr;
    QPushButton *btn17 = nullptr;
    QPushButton *btn14 = nullptr;
    QPushButton *btn13 = nullptr;
    QPushButton *btn12 = nullptr;
    QPushButton *btn10 = nullptr;
    QPushButton *btn9 = nullptr;
    PrintMenu *pm1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showList();  // the tree, the hidden class panel and the list by mode
    void setPanelEditable(bool editable);
    void setPanelSaving(QPushButton *button, bool saving, const QString &firstCaption);
    void openPartnerEditor(int mode);
    bool mayMaintain();
    bool partnersEmpty() const;
    bool contactsEmpty() const;

    int m_mode = 0;           // companyinfomode when the form was shown
    QString m_oldClassName;   // the class name when 修改 was first pressed
    bool m_shown = false;
};
