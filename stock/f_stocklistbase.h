#pragma once
#include <QVariantMap>

#include "app/categorytree.h"
#include "app/f_base_1.h"

class CategoryPanel;
class Dataset;
class DataGrid;
class PrintMenu;
class QBoxLayout;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

// What the two stock lists (库存状况, 库存分布) share: the title label, the
// tree on the left with its maintenance panel (pnl19) and the button that
// shows it, the grid over a shared query, the search on one of five goods
// fields and the tools 导出, 打印, 计算, 帮助, 退出. The form builds its own
// layout from the pieces made here and runs FormShow() after a tree change.
class Tt_stocklistbase : public Tt_base_1
{
    Q_OBJECT
public:
    struct Kind
    {
        Dataset *dataset = nullptr;  // the shared query shown in the grid
        QString select;              // "select ... from t_stock_detail" or t_store_detail
        QString treeColumn;          // the table's column the tree narrows
        CategoryTable tree;
        QString searchKey;           // [CHAXUN] key remembering the search field
        QString title;               // the title label and the print entry
    };

    virtual void FormShow() = 0;  // the opening steps, also after every tree change

    void cbb2Change();
    void tv1Click();
    void btn11Click();    // 分类操作
    void btn17Click();    // tree 新增 / 保存
    void btn18Click();    // tree 修改 / 保存
    void btn19Click();    // tree 删除
    void btn14Click();    // 导出
    void btn13Click();    // 打印
    void btn12Click();    // 计算
    void btn10Click();    // 帮助
    void btn9Click();     // 退出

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
    QPushButton *btn14 = nullptr;
    QPushButton *btn13 = nullptr;
    QPushButton *btn12 = nullptr;
    QPushButton *btn10 = nullptr;
    QPushButton *btn9 = nullptr;
    PrintMenu *pm1 = nullptr;

protected:
    Tt_stocklistbase(const Kind &kind, QWidget *parent);

    // The pieces of the layout, made in the order the form calls them (which
    // is the order the operator tabs through); each connects its controls.
    // The title label, the form's own buttons and the tools, in one row.
    QHBoxLayout *topRow(const QList<QPushButton *> &ownButtons, bool shrinkButtons);
    // The tree, its panel (captions of the name and parent boxes) and the
    // button 分类操作, put into `holder` (a frame of the form's own) when given.
    QWidget *treeColumn(const QString &nameLabel, const QString &parentLabel, QFrame *holder = nullptr);
    // The grid with its first column and 代号 to 厂家/产地; the form adds
    // its own columns, then finishGrid adds 数量, 成本, 金额, 备注 and the footer.
    void makeGrid(const QString &firstCaption, const QString &firstField);
    void addQuantityColumns();
    void finishGrid();
    // The search field, fuzzy / exact, the text box and 查询.
    QHBoxLayout *searchRow();
    // The print menu of the grid's rows.
    void makePrintMenu();

    // The search field the operator chose last time back into cbb2.
    void restoreSearchField();
    // A form shown again (ReopenableForm): the title, the search row, the
    // grid's sort and scroll position as a new form has them.
    void resetToNew();
    // The tree read again, collapsed, its panel hidden and read only.
    void reloadTree();
    // Runs the search of cbb2, rb2 and cxtxtdt1; a search that cannot run
    // (a goods code that is not a whole number) says why and, with
    // emptyOnRefusal, empties the list instead of leaving it as it was.
    void search(bool emptyOnRefusal);
    void list(const QString &statement, const QVariantMap &params = {});
    QString listAll() const;
    bool hasRows() const;
    Dataset *dataset() const { return m_kind.dataset; }

private:
    Kind m_kind;
    CategoryPanel *m_panel = nullptr;
};
