#pragma once
#include <QString>
#include <functional>

#include "app/f_base_1.h"
#include "app/pick.h"

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

// The list of price strategies and the strategy picker. priceclmode says who
// opened it: 1 the price dialog Tt_goods_price_wh (pick and maintain), 2 the
// sales delivery, 3 the cashier screen, 4 the retail return, 5 the sales
// return (pick only; the pick also stores the name in config.ini). The grid
// shows the shared query adopricecl.
class Tt_price_cl : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_price_cl(QWidget *parent = nullptr);

    // Where a mode's pick goes: the opener's control for the name, the key
    // control (mode 1 only), the focus, and the config.ini key (modes 2 to 5).
    struct Mode
    {
        Pick::Target target;
        QString keyControl;
        QString section;
        QString key;
        bool maintains = false;  // the editing panel is shown
    };
    static bool modeInfo(int mode, Mode *info);

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void cxgrd1CellClick();
    void btn1Click();  // 策略选择
    void btn5Click();  // 新增
    void btn6Click();  // 修改
    void btn7Click();  // 删除
    void btn4Click();  // 退出(Esc)

    QWidget *pnl3 = nullptr;
    QPushButton *btn1 = nullptr;
    DataGrid *cxgrd1 = nullptr;
    QWidget *pnl6 = nullptr;
    QComboBox *cbb1 = nullptr;      // 价格策略
    QLineEdit *cxtxtdt1 = nullptr;  // 策略摘要
    QLineEdit *cxtxtdt2 = nullptr;  // hidden key of the row clicked
    QPushButton *btn5 = nullptr;
    QPushButton *btn6 = nullptr;
    QPushButton *btn7 = nullptr;
    QPushButton *btn4 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool hasCurrentRow() const;
    void loadStrategies(int keepId = 0);
    void clearBoxes();

    bool m_shown = false;
};
