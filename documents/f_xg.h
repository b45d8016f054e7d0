#pragma once
#include <QString>
#include <QVector>

#include <optional>

#include "app/f_base_1.h"

class Dataset;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The line editor: changes one line of a document still being entered, the
// current row of the caller's scratch table, and writes it back at once.
// The opener sets the caller mode xgmode just before creating the form; the
// mode names the caller and everything that differs between callers (see
// XgMode and Tt_xg::modes()).
//
// The line is reached through the caller's shared query of t_dm (buyrk,
// sale, ...), which the caller keeps open on its scratch table: the editor
// edits and posts that query's current row, so the caller's grid, bound to
// the same query, shows the change at once. Afterwards the editor finds the
// caller among the open windows by its name (Pick::findForm), reads the
// footer of its line grid `cxgrdbtblvwGrid1DBTableView1` and writes the sums
// into the caller's boxes named by the mode.
struct XgMode
{
    // What the remark box is in a mode.
    enum class Remark {
        SavedToBz,       // shows the goods' remark, saved into the line's bz
        DiscountToDpzk,  // the cashier's discount box: the line's dpzk
        Shown,           // shows the goods' remark, read only (nothing saved)
        Empty,           // stays empty, read only (nothing saved)
    };
    // Which boxes of the caller a save refreshes.
    enum class Refresh {
        None,
        SettledAmount,    // cxclcdt3 := footer item 3 (sum of amount), "0" when empty
        SettledAbsolute,  // cxclcdt3 as above, a negative sum shown as its absolute value
        CashierTotals,    // cxtxtdt8 := footer item 3, cxtxtdt9 := footer item 0
    };

    int mode = 0;
    QString caller;       // the caller's form name, e.g. "Tt_buy_rk"
    QString scratch;      // its scratch table
    QString query;        // the t_dm shared query open on that table
    bool price = true;    // the price box is filled and price/amount are saved
    bool store = true;    // the warehouse box is filled and store is saved
    Remark remark = Remark::SavedToBz;
    bool focusQuantity = false;  // the quantity box, not the price box, gets the focus
    Refresh refresh = Refresh::None;
};

class Tt_xg : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_xg(QWidget *parent = nullptr);
    ~Tt_xg() override;

    // The fourteen modes, in mode order.
    static const QVector<XgMode> &modes();
    // The row of a mode; nullptr outside 1 to 14.
    static const XgMode *modeOf(int mode);

    // The name of the table view of the caller's line grid and the right that lets the
    // cashier change a line's price and discount.
    static QString callerGridName();
    static QString discountRight();  // "单价折扣调整"

    void FormShow();
    void btn1Click();  // 保存
    void btn2Click();  // 退出(Esc)
    // Mode 7: a discount the cashier typed sets the price, a typed price the
    // discount shown; a box left as it was changes nothing.
    void cxtxtdt3Exit();
    void cxclcdt6Exit();

    int mode() const { return m_mode; }

    QTabWidget *rzpgcntrl1 = nullptr;
    // 基础项目
    QLineEdit *cxtxtdt1 = nullptr;  // 商品名称
    QLineEdit *cxtxtdt2 = nullptr;  // 规格型号
    QLineEdit *cxtxtdt4 = nullptr;  // 单位
    QLineEdit *cxtxtdt5 = nullptr;  // 厂家/产地
    QComboBox *cbb2 = nullptr;      // 分类
    QLineEdit *cxtxtdt6 = nullptr;  // 条码
    QLineEdit *cxtxtdt7 = nullptr;  // 自编码
    QLineEdit *cxtxtdt8 = nullptr;  // 颜色
    // 库存量控制
    QLineEdit *cxclcdt4 = nullptr;  // 库存上限
    QLineEdit *cxclcdt5 = nullptr;  // 库存下限
    QCheckBox *cxchckbx4 = nullptr; // 启用积分
    QLineEdit *cxtxtdt12 = nullptr; // 单品积分
    // 其它项目
    QCheckBox *cxchckbx1 = nullptr; // 禁入
    QCheckBox *cxchckbx2 = nullptr; // 禁销
    QCheckBox *cxchckbx3 = nullptr; // 负库存销售 (hidden)
    QLineEdit *cxtxtdt11 = nullptr; // 货架编号
    // 参考价格与基础价格策略设置
    QLineEdit *cxclcdt10 = nullptr; // 参考进价
    QLineEdit *cxclcdt11 = nullptr; // 参考售价
    QLineEdit *cxtxtdt10 = nullptr; // 存放仓库
    QLineEdit *cxclcdt1 = nullptr;  // 零售价格
    QLineEdit *cxclcdt2 = nullptr;  // 会员价格
    QLineEdit *cxclcdt3 = nullptr;  // 提成奖金
    // 修改(可调整项目)
    QLineEdit *cxtxtdt9 = nullptr;  // 代号
    QLabel *cxlbl15 = nullptr;      // 单价 / 差价
    QLineEdit *cxclcdt6 = nullptr;  // 单价
    QLineEdit *cxclcdt7 = nullptr;  // 数量
    QLabel *cxlbl32 = nullptr;      // 备注 / 折扣
    QLineEdit *cxtxtdt3 = nullptr;  // 备注, in mode 7 折扣
    // 图片信息
    QLabel *image1 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    // What a save writes into the line's figures.
    struct Edit {
        std::optional<double> price;    // none: the line keeps its own price (mode 7)
        double quantity = 0;
        std::optional<qint64> discount; // dpzk; none: the line keeps its own (mode 7)
        bool dropsSpecial = false;      // mode 7: the line leaves its special's record
    };
    // At the counter (mode 7): the texts the price, quantity and discount
    // boxes got from the form (shown, or taken when the focus left them), and
    // the price and discount the cashier's typing decided so far.
    struct CounterBoxes {
        QString priceShown;
        QString quantityShown;
        QString discountShown;
        std::optional<double> price;
        std::optional<int> discount;
    };

    // The price and quantity boxes as the form filled them from the line:
    // the texts shown and the line's own figures, which a save keeps while
    // a box still reads as shown.
    struct LineBoxes {
        QString priceShown;
        QString quantityShown;
        double price = 0;
        double quantity = 0;
    };

    Dataset *lineDataset() const;
    bool hasLine() const;
    bool fillGoodsCard(qint64 goodsid, QString *jpgbs);
    void fillStrategyPrices(qint64 goodsid);
    void showPhoto(qint64 goodsid, const QString &jpgbs);
    void refreshCaller() const;
    bool listPrice(double *price) const;
    static int percentOfList(double price, bool hasList, double list);
    bool readDocumentFigures(double *price, double *quantity);
    bool readReturnFigures(Edit *edit);
    bool readCounterLine(Edit *edit);
    bool writeLine(const Edit &edit);
    void showLineFigures();
    bool priceChanged() const;
    bool discountChanged() const;
    void takeTypedPrice();
    void takeTypedDiscount();

    const XgMode *m_row = nullptr;
    CounterBoxes m_counter;
    LineBoxes m_line;
    int m_mode = 0;
    bool m_shown = false;
};
