#pragma once
#include "app/f_base_1.h"
#include "pos/shopsettings.h"

#include <QSet>

#include <optional>

struct NumberRule;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// "基础设置": the shop-wide settings row t_jbsz and some workstation keys of
// config.ini, on six tabs. "保存" checks the number boxes first, writes the
// config.ini boxes (print or preview, start-up reminders, the voice), then
// the columns of the active tab and of every tab the operator changed, in
// one transaction, so no tab shows an edit that was not kept. A colour is written, and shown on an open
// cashier screen, the moment it is chosen. Saving the company data also sets
// the shop's name (main window caption, counter caption, receipts).
//
// Opened only through the main menu's guarded opener (MainMenu::open("N110")):
// the menu item, the main window's button and the cashier screen's
// "收银设置" all check "基础设置".
class Tt_jcsz : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_jcsz(QWidget *parent = nullptr);

    void FormShow();
    void RzBitBtn1Click();  // "保存"
    void RzBitBtn2Click();  // "打印机检测"
    void rzbtbtn1Click();   // "退出(Esc)"
    void cxColorComboBox1PropertiesChange();  // "界面颜色:"
    void cxColorComboBox2PropertiesChange();  // "字体颜色:"

    // The tabs in their order.
    enum Tab { Cashier, Receipt, Company, Reminder, Colours, DrawerPassword };

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildCashierTab();
    QWidget *buildReceiptTab();
    QWidget *buildCompanyTab();
    QWidget *buildReminderTab();
    QWidget *buildColoursTab();
    QWidget *buildPasswordTab();
    void loadRow();
    void showPasswordState(bool set);
    void trackEdits();
    QSet<int> tabsToSave() const;
    // The captions of the tabs saved, in tab order, joined by "、": what the
    // save's message names.
    QString savedParts(const QSet<int> &tabs) const;
    std::optional<double> readCashierBox(QLineEdit *box, const QString &caption, const NumberRule &rule);
    bool writeConfigBoxes();
    bool saveRow(const QSet<int> &tabs, ShopSettings s);

    QTabWidget *RzPageControl1 = nullptr;

    // "收银设置"
    QButtonGroup *m_printerGroup = nullptr;
    QRadioButton *RzRadioButton1 = nullptr;  // "1、并口打印机"
    QRadioButton *RzRadioButton2 = nullptr;  // "2、USB打印机"
    QComboBox *cbb1 = nullptr;               // LPT1..LPT6
    QComboBox *cbb2 = nullptr;               // USB001..USB006
    QComboBox *cbb3 = nullptr;               // "默认打印机:"
    QPushButton *RzBitBtn2 = nullptr;        // "打印机检测"
    QLabel *lbl1 = nullptr;                  // the printer check's result
    QCheckBox *chk1 = nullptr;               // "3、启用顾显"
    QComboBox *cbb4 = nullptr;               // COM1..COM6
    QComboBox *cbb5 = nullptr;               // 2400, 9600
    QButtonGroup *m_drawerGroup = nullptr;
    QRadioButton *RzRadioButton3 = nullptr;  // "连接到打印机"
    QRadioButton *RzRadioButton4 = nullptr;  // "连接到主机"
    QComboBox *cbb6 = nullptr;               // the drawer port
    QButtonGroup *m_voiceGroup = nullptr;
    QRadioButton *RzRadioButton5 = nullptr;  // "男声"
    QRadioButton *RzRadioButton6 = nullptr;  // "女声"
    QLineEdit *edt1 = nullptr;               // "报价位数"
    QButtonGroup *m_pointsGroup = nullptr;
    QRadioButton *RzRadioButton7 = nullptr;  // "1、整单积分"
    QRadioButton *RzRadioButton8 = nullptr;  // "2、单品积分"
    QLineEdit *edt2 = nullptr;               // "整单积分比例": yuan per point
    QLineEdit *edt3 = nullptr;               // whole-slip multiplier
    QLineEdit *edt4 = nullptr;               // per-goods multiplier
    QCheckBox *chk2 = nullptr;               // scanner mode
    QCheckBox *chk3 = nullptr;               // "针式票据直接打印"

    // "POS小票内容设置"
    QLineEdit *edt5 = nullptr;               // "小票标题:", read-only
    QLineEdit *edt6 = nullptr;               // "打印抬头1:"
    QLineEdit *edt7 = nullptr;               // "打印抬头2:"
    QLineEdit *edt8 = nullptr;               // "打印注脚1:" .. edt11 "打印注脚4:"
    QLineEdit *edt9 = nullptr;
    QLineEdit *edt10 = nullptr;
    QLineEdit *edt11 = nullptr;
    QComboBox *cbb7 = nullptr;               // "小票机走纸:"
    QCheckBox *chk4 = nullptr;               // "小票打印单据流水号"
    QCheckBox *chk5 = nullptr;               // "小票显示[优惠]"
    QCheckBox *chk6 = nullptr;               // "小票显示[折让]"

    // "单位信息"
    QLineEdit *edt12 = nullptr;  // "单位名称"
    QLineEdit *edt13 = nullptr;  // "地址"
    QLineEdit *edt14 = nullptr;  // "单位负责人"
    QLineEdit *edt15 = nullptr;  // "电话"
    QLineEdit *edt16 = nullptr;  // "传真"
    QLineEdit *edt17 = nullptr;  // "开户行"
    QLineEdit *edt18 = nullptr;  // "开户账号"
    QLineEdit *edt19 = nullptr;  // "开户名称"

    // "开机提醒"
    QCheckBox *chk7 = nullptr;   // "启用开机提醒"

    // "收银界面颜色设置"
    QComboBox *cxColorComboBox1 = nullptr;  // "界面颜色:"
    QComboBox *cxColorComboBox2 = nullptr;  // "字体颜色:"

    // "开钱箱密码"
    QLineEdit *edt20 = nullptr;  // "钱箱密码", never loaded
    QLabel *lbl2 = nullptr;      // whether a password is set

    QPushButton *RzBitBtn1 = nullptr;  // "保存"
    QPushButton *rzbtbtn1 = nullptr;   // "退出(Esc)"

    bool m_loading = false;
    bool m_shown = false;
    QSet<int> m_edited;  // tabs the operator changed since the last load or save
};
