#pragma once
#include <QString>
#include <functional>

#include "app/f_base_1.h"
#include "masterdata/goodslist.h"

class DataGrid;
class Dataset;
class PrintMenu;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The goods list. Opened from the main menu (goodsinfomode 2) it keeps the
// goods: search, class tree with its class panel, the goods editor, prices,
// stock distribution, import, shortcut listings, export and print. Opened by
// a document or promotion form (the other modes) it is that form's goods
// picker: it lists what the opener's search asks for and writes the chosen
// goods into the opener's named controls. The list is the data module's
// shared query goodsinfo.
class Tt_goods_info : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_goods_info(QWidget *parent = nullptr);
    ~Tt_goods_info() override;

    // The [CHAXUN] key that remembers the search field.
    static const char *const SearchFieldKey;  // "GOODSINFOCHAXUN"

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void btn8Click();   // search of the form's own box
    void cbb2Change();
    bool cxtxtdt1KeyPress(int key, const QString &text);
    void tv1Click();
    void cxgrd1Click();     // the stock line of the current goods
    void cxgrd1DblClick();
    void cxgrd1Enter();
    void btn21Click();  // 商品选择: the pick
    void btn5Click();   // 新增
    void btn6Click();   // 修改
    void btn1Click();   // 复制
    void btn7Click();   // 删除
    void btn2Click();   // 价格维护
    void btn3Click();   // 价格一览
    void btn4Click();   // 库存分布
    void btn15Click();  // 库存商品
    void btn16Click();  // 捆绑商品
    void btn22Click();  // 换购商品
    void btn20Click();  // 数据导入
    void btn14Click();  // 导出
    void btn13Click();  // 打印
    void btn12Click();  // 计算
    void btn10Click();  // 帮助
    void btn9Click();   // 退出
    void btn11Click();  // 分类操作
    void btn17Click();  // class 新增 / 保存
    void btn18Click();  // class 修改 / 保存
    void btn19Click();  // class 删除
    void N1Click();     // 单条记录加入[条码标签]
    void N2Click();     // 全部记录加入[条码标签]

    int mode() const { return m_mode; }
    Dataset *list() const;

    // Controls by their names.
    QLabel *lbl1 = nullptr;        // stock line
    QLineEdit *cxtxtdt1 = nullptr; // search box
    QComboBox *cbb2 = nullptr;     // search field
    QRadioButton *rb1 = nullptr;   // 模糊查询
    QRadioButton *rb2 = nullptr;   // 精确查询
    QPushButton *btn8 = nullptr;
    QTreeWidget *tv1 = nullptr;
    DataGrid *cxgrd1 = nullptr;
    QFrame *pnl19 = nullptr;       // class panel
    QLineEdit *edt11 = nullptr;
    QLineEdit *edt17 = nullptr;
    QLineEdit *edt18 = nullptr;
    QPushButton *btn17 = nullptr;
    QPushButton *btn18 = nullptr;
    QPushButton *btn19 = nullptr;
    QFrame *pnl7 = nullptr;
    QPushButton *btn11 = nullptr;
    QPushButton *btn5 = nullptr;
    QPushButton *btn6 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn7 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn21 = nullptr;
    QPushButton *btn3 = nullptr;
    QPushButton *btn4 = nullptr;
    QPushButton *btn15 = nullptr;
    QPushButton *btn16 = nullptr;
    QPushButton *btn22 = nullptr;
    QPushButton *btn20 = nullptr;
    QPushButton *btn14 = nullptr;
    QPushButton *btn13 = nullptr;
    QPushButton *btn12 = nullptr;
    QPushButton *btn10 = nullptr;
    QPushButton *btn9 = nullptr;
    PrintMenu *pm1 = nullptr;
    QMenu *pm2 = nullptr;          // the grid's pop-up
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showForm();
    void listByMode();
    bool runList(const GoodsQuery &query);
    bool runList(const QString &sql, const QString &waitText);
    bool mayMaintain();
    void openEditor(int editorMode);
    void pick();
    void addLabel();
    void setClassBoxesEditable(bool editable);
    void setSaving(QPushButton *button, bool saving, const QString &firstCaption);
    void showClassEdit(const TreeEditResult &r, QPushButton *button, const QString &firstCaption);
    void enableOpeners();

    int m_mode = 0;
    bool m_picker = false;
    GoodsPickerMode m_pickerMode;
    QString m_oldClassName;
    bool m_shown = false;
};
