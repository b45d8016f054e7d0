#pragma once
#include "app/f_base_1.h"
#include "masterdata/openingimport.h"

class DataGrid;
class Dataset;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "期初导入": opening goods, members and customers from Excel workbooks. Per
// kind: ① open the blank template, ② pick the filled workbook, ③ load it into
// the staging table, review (goods rows can be corrected), ④ copy into the
// live tables; for goods ⑤ turns the rows into lines of the purchase receipt.
// The rules are OpeningImport's; the form asks, shows and reopens the lists.
class Tt_qcdr : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_qcdr(QWidget *parent = nullptr);

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    // ① templates
    void btn3Click() { openTemplate(OpeningImport::Kind::Goods); }
    void btn5Click() { openTemplate(OpeningImport::Kind::Members); }
    void btn12Click() { openTemplate(OpeningImport::Kind::Customers); }
    // ② workbook paths
    void btn4Click() { choosePath(edt1); }
    void btn7Click() { choosePath(edt2); }
    void btn16Click() { choosePath(edt3); }
    // ③ load into the staging tables
    void btn11Click() { loadSheet(OpeningImport::Kind::Goods); }
    void btn6Click() { loadSheet(OpeningImport::Kind::Members); }
    void btn9Click() { loadSheet(OpeningImport::Kind::Customers); }
    // ④ and ⑤
    void btn15Click();  // 导入[商品信息]
    void btn17Click();  // 导入[采购入库]
    void btn28Click();  // 导入[会员管理]
    void btn31Click();  // 导入[客户管理]
    // Staging rows
    void btn18Click();  // 修改 (goods)
    void btn19Click() { deleteRow(OpeningImport::Kind::Goods); }
    void btn25Click() { deleteRow(OpeningImport::Kind::Members); }
    void btn29Click() { deleteRow(OpeningImport::Kind::Customers); }
    void btn20Click() { voidStaging(OpeningImport::Kind::Goods); }
    void btn26Click() { voidStaging(OpeningImport::Kind::Members); }
    void btn30Click() { voidStaging(OpeningImport::Kind::Customers); }
    // Top bar
    void btn14Click();  // 导出
    void btn13Click();  // 打印
    void btn2Click();   // 计算
    void btn10Click();  // 帮助
    void tabShown(int index);

    QLabel *cxlbl5 = nullptr;
    QPushButton *btn14 = nullptr, *btn13 = nullptr, *btn2 = nullptr, *btn10 = nullptr, *btn1 = nullptr;
    QTabWidget *rzpgcntrl1 = nullptr;
    // 商品导入
    QPushButton *btn3 = nullptr, *btn4 = nullptr, *btn11 = nullptr;
    QLineEdit *edt1 = nullptr;
    DataGrid *cxgrd1 = nullptr;
    QPushButton *btn18 = nullptr, *btn19 = nullptr, *btn20 = nullptr, *btn15 = nullptr, *btn17 = nullptr;
    // 会员导入
    QPushButton *btn5 = nullptr, *btn7 = nullptr, *btn6 = nullptr;
    QLineEdit *edt2 = nullptr;
    DataGrid *cxGrid1 = nullptr;
    QPushButton *btn24 = nullptr, *btn25 = nullptr, *btn26 = nullptr, *btn28 = nullptr;
    // 客户导入
    QPushButton *btn12 = nullptr, *btn16 = nullptr, *btn9 = nullptr;
    QLineEdit *edt3 = nullptr;
    DataGrid *cxgrd2 = nullptr;
    QPushButton *btn27 = nullptr, *btn29 = nullptr, *btn30 = nullptr, *btn31 = nullptr;
    // 导入帮助
    QPlainTextEdit *mmo1 = nullptr;
    QMenu *pm1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    DataGrid *gridOf(OpeningImport::Kind kind) const;
    QLineEdit *pathEditOf(OpeningImport::Kind kind) const;
    // The kind of the tab shown; false on the help tab.
    bool currentKind(OpeningImport::Kind *kind) const;
    void reopen(OpeningImport::Kind kind);
    void openTemplate(OpeningImport::Kind kind);
    void choosePath(QLineEdit *edit);
    void loadSheet(OpeningImport::Kind kind);
    void deleteRow(OpeningImport::Kind kind);
    void voidStaging(OpeningImport::Kind kind);
    void refreshReceiptTotal();
    void showError(const QString &text);

    bool m_shown = false;
};
