#pragma once
#include "app/f_base_1.h"

#include <QStringList>

class DataGrid;
class Dataset;
namespace BundleRecords {
struct Listing;
}
class PendingList;
class PrintMenu;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QKeyEvent;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QWidget;

// "促销维护": the one window of the shop's promotions, six pages:
//   0 "促销(特价)设置"  special prices: pending lines and their approval
//   1 "捆绑促销"        bundling: the components of a bundle goods and the approval
//   2 "捆绑拆分"        splitting bundle goods back into their components, with
//                       the bundle and split records
//   3 "全场打折"        the store-wide or class discount
//   4 "商品换购"        trade-up at this workstation and the goods open to it
//   5 "促销帮助"        the order in which the counter prices a line
// F8, F10 and F11 run the approve, delete and void buttons of the page shown
// (F8 also the split on page 2). The rules live in specialprices.h,
// storediscount.h, bundleposting.h and bundlerecords.h; the pending lines in
// pendinglist.h.
class Tt_cfkb : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_cfkb(QWidget *parent = nullptr);

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    // Frame.
    QLabel *cxlbl5;
    QPushButton *btn2;    // 计算
    QPushButton *btn10;   // 帮助
    QPushButton *btn12;   // 报表设计
    QPushButton *btn1;    // 退出
    QLabel *lbl3;         // status: what the pickers have chosen
    QTabWidget *rzpgcntrl1;
    QWidget *rztbshtTabSheet3, *rztbshtTabSheet2, *rztbshtTabSheet1, *rztbshtTabSheet4, *rztbshtTabSheet5,
        *rztbshtTabSheet6;

    // Page 0: special prices.
    QLineEdit *cxtxtdt10;  // 经办人
    QToolButton *btn32;
    QLineEdit *cxtxtdt12;  // 摘要
    QComboBox *cbb4;       // search mode
    QLineEdit *cxtxtdt8;   // 编码
    QToolButton *btn15;    // 执行查询
    QLabel *lbl15;         // hidden: the picked goods
    QLineEdit *cxclcdt5;   // 特价
    QPushButton *btn16;    // 加入促销单
    QCheckBox *cxchckbx2;  // 打印票据
    QCheckBox *cxchckbx3;  // ①限时:起始时间
    QDateTimeEdit *cxdtdt3, *cxdtdt4;
    QLineEdit *cxclcdt6;   // ②限量
    QPushButton *btn21, *btn22, *btn23;
    DataGrid *cxGrid1;     // pending special prices

    // Page 1: bundling.
    QLineEdit *cxtxtdt7;   // 被捆绑成的商品
    QToolButton *btn17;
    QLineEdit *cxclcdt2;   // 捆绑数量
    QLineEdit *cxclcdt4;   // 捆绑售价
    QDateTimeEdit *cxdtdt2;
    QComboBox *cbb1;       // 存放仓库
    QToolButton *btn9;
    QLineEdit *cxtxtdt4;   // 经办人
    QToolButton *btn5;
    QLineEdit *cxtxtdt2;   // 摘要
    QComboBox *cbb3;       // lookup mode
    QLineEdit *cxtxtdt1;   // 编码
    QToolButton *btn4;     // 执行查询
    QLineEdit *cxclcdt3;   // 数量 per bundle
    QPushButton *btn11;    // 加入捆绑单
    QCheckBox *cxchckbx1;  // 打印票据
    QLabel *lbl6, *lbl7;   // hidden: the picked component and its warehouse
    QPushButton *btn25, *btn26, *btn8;
    DataGrid *cxGrid3;     // pending components

    // Page 2: splitting.
    QComboBox *cbb5;       // period preset of the bundle records
    QDateTimeEdit *dtp1, *dtp2;
    QComboBox *cbb6;       // search field of the bundle records
    QRadioButton *rb3, *rb4;
    QLineEdit *cxtxtdt9;
    QPushButton *btn7;     // 查询
    DataGrid *cxGrid2;     // bundle records
    QComboBox *cbb8;       // period preset of the split records
    QDateTimeEdit *dtp3, *dtp4;
    QComboBox *cbb2;       // search field of the split records
    QRadioButton *rb1, *rb2;
    QLineEdit *cxtxtdt6;
    QPushButton *btn6;     // 查询
    DataGrid *cxGrid4;     // split records
    QLabel *lbl11;         // the chosen bundle goods
    QLabel *lbl14, *lbl16; // hidden: its goodsid and bundle document
    QLineEdit *cxclcdt1;   // 数量
    QComboBox *cbb7;       // 存放仓库
    QToolButton *btn18;
    QLineEdit *cxtxtdt3;   // 经办人
    QToolButton *btn3;
    QDateTimeEdit *cxdtdt1;  // 拆分日期 (shown only)
    QPushButton *rzbtbtn1;   // 拆分审核(F8)
    QMenu *pm1;
    QAction *N1, *N2, *N3;
    QMenu *pm2;
    QAction *mni2, *mni3;

    // Page 3: store-wide discount.
    QCheckBox *rzchckbx1;
    QRadioButton *rb5, *rb6;
    QLineEdit *cxclcdt7, *cxclcdt8;
    QComboBox *cbb9;
    QPushButton *btn13;    // 保存

    // Page 4: trade-up.
    QCheckBox *rzchckbx2;
    DataGrid *cxgrd1;

public slots:
    void FormShow();
    void btn1Click();
    void btn2Click();
    void btn10Click();
    void btn12Click();
    void N1Click();
    void N2Click();
    void mni2Click();

    // Page 0.
    void rztbshtTabSheet3Show();
    void cbb4Change();
    void btn15Click();
    void btn32Click();
    void btn16Click();
    void btn21Click();
    void btn22Click();
    void btn23Click();
    void cxchckbx2Click();

    // Page 1.
    void rztbshtTabSheet2Show();
    void cbb3Change();
    void btn4Click();
    void btn11Click();
    void btn25Click();
    void btn26Click();
    void cxchckbx1Click();
    void btn17Click();
    void btn9Click();
    void btn5Click();
    void btn8Click();
    void N3Click();

    // Page 2.
    void rztbshtTabSheet1Show();
    void btn7Click();
    void btn6Click();
    void cbb6Change();
    void cbb2Change();
    void cbb5PropertiesChange();
    void cbb8PropertiesChange();
    void cxGridDBTableView2CellClick();
    void btn18Click();
    void btn3Click();
    void rzbtbtn1Click();
    void mni3Click();

    // Pages 3 to 5.
    void rztbshtTabSheet4Show();
    void cbb9DropDown();
    void btn13Click();
    void rztbshtTabSheet5Show();
    void rzchckbx2Click();
    void rztbshtTabSheet6Show();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildSpecialPricePage();
    QWidget *buildBundlePage();
    QWidget *buildSplitPage();
    QWidget *buildDiscountPage();
    QWidget *buildTradeUpPage();
    QWidget *buildHelpPage();
    void pageShown(int index);
    void showStatus(const QString &text);
    void clearStatus();
    // Opens a records grid's query on a listing over the period of two pickers.
    void listRecords(Dataset *dataset, const BundleRecords::Listing &listing, QDateTimeEdit *start,
                     QDateTimeEdit *end);
    void restoreSearchMode(QComboBox *combo, const QString &section, const QString &key, bool firstWhenEmpty);
    // A page's pending list (shown by `lines`): deletes the current line, or
    // voids the whole list, each after the operator confirms.
    void deletePendingLine(const PendingList &pending, Dataset *lines);
    void voidPending(const PendingList &pending, Dataset *lines, const QString &question);

    // In the goods-code mode a code box takes digits only (Enter and the
    // editing keys pass): true for a typed character to drop.
    static bool dropNonDigit(const QKeyEvent *event);

    bool m_shown = false;
};
