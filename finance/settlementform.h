#pragma once
#include "app/f_base_1.h"
#include "finance/settlement.h"

class DataGrid;
class Dataset;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// What tells the payables settlement (Tt_yfjs_detail) and the receivables
// settlement (Tt_ysjs_detail) apart; the forms are otherwise one.
struct SettlementFormInfo
{
    QString formName;         // "Tt_yfjs_detail"
    OpenItemSide side;
    QString title;            // "应付结算"
    QString accountCaption;   // "应付账户"
    int yhdetailmode;         // the account picker's caller mode
    int userinfomode;         // the employee picker's caller mode
    int storeinfomode;        // the document register's caller mode
    QString historyCaption;   // "  应付历史"
    QString historyRight;     // "应付明细"
    QString historyForm;      // "Tt_yf_detail"
    QString templateName;     // "应付结算"
};

const SettlementFormInfo *settlementFormInfo(const QString &formName);

// The settlement of open items: lists every open item of its side, proposes
// the open amount of a clicked row and settles the grid's current row with
// "审核结算(F8)" (also F8 anywhere in the form) through SettleOpenItem. The
// account and handler boxes are filled by their pickers only. A settlement
// shows no message and keeps every box; the grid stays on the settled row,
// or on the row that takes its place when the item is settled off.
class SettlementForm : public Tt_base_1
{
    Q_OBJECT
public:
    SettlementForm(const QString &formName, QWidget *parent = nullptr);

    const SettlementFormInfo &info() const { return m_info; }
    DataGrid *grid() const { return cxgrd1; }

    QLabel *cxlbl5 = nullptr;         // title
    QLineEdit *cxtxtdt5 = nullptr;    // 应付账户 / 应收账户
    QToolButton *btn13 = nullptr;     // account picker
    QLineEdit *cxtxtdt3 = nullptr;    // 经办人
    QToolButton *btn3 = nullptr;      // employee picker
    QLineEdit *cxclcdt3 = nullptr;    // 结算金额
    QLineEdit *cxtxtdt4 = nullptr;    // 结算票号 (not stored)
    QLineEdit *cxtxtdt1 = nullptr;    // 摘要
    QDateEdit *cxdtdt1 = nullptr;     // 发生日期
    QPushButton *btn4 = nullptr;      // "  结算票据"
    QPushButton *btn5 = nullptr;      // "  应付历史" / "  应收历史"
    QPushButton *btn8 = nullptr;      // "审核结算(F8)"
    QPushButton *btn11 = nullptr;     // "报表设计"
    QPushButton *btn10 = nullptr;     // "帮助"
    QPushButton *btn1 = nullptr;      // "退出"
    DataGrid *cxgrd1 = nullptr;

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void cxgrd1CellClick();
    void btn4Click();
    void btn5Click();
    void btn8Click();
    void btn11Click();
    void btn13Click();
    void btn3Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Dataset *items() const;
    void reopenAt(qint64 id, int row);

    SettlementFormInfo m_info;
    bool m_shown = false;
    bool m_refusingAmount = false;
};

// The two settlement forms, each its row of the table; their class names are
// what the pickers find them by.
class Tt_yfjs_detail : public SettlementForm
{
    Q_OBJECT
public:
    explicit Tt_yfjs_detail(QWidget *parent = nullptr) : SettlementForm(QStringLiteral("Tt_yfjs_detail"), parent) {}
};

class Tt_ysjs_detail : public SettlementForm
{
    Q_OBJECT
public:
    explicit Tt_ysjs_detail(QWidget *parent = nullptr) : SettlementForm(QStringLiteral("Tt_ysjs_detail"), parent) {}
};
