#pragma once
#include "app/f_base_1.h"
#include "app/keptform.h"
#include "pos/counterkit.h"
#include "pos/slip.h"

#include <QSet>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

// "POS零售出库单", the retail counter. The open slip is this workstation's
// lines of t_sale (Slip), shown in the grid through the shared query "sale"
// so the line editor works on the current row. The boxes form a blackboard
// that the pickers (member, strategy, salesman, stock), the held-slip recall
// and the settlement write by objectName. The one-second timer plays the
// spoken clock and raises due reminders; it never runs inside itself, so a
// reminder dialog left open does not stack another one every second.
class TFrmLogin : public Tt_base_1
{
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget *parent = nullptr);
    ~TFrmLogin() override;

    // 共计 and 品规 from the grid's footer ("0" without lines).
    void RefreshSlipTotals();
    // Reopens the slip's lines, then RefreshSlipTotals. The current line
    // (what F9, F10 and 设为赠品 work on) is the last line added since the
    // last reading, else the line that was current, else the one now in its
    // place.
    void reloadSlip();

    void btn4Click();       // 执行查询
    void rzbtbtn7Click();   // 加入零售单
    void holdSlip();        // F2 挂单
    void recallSlips();     // F3 取单
    void openDrawer();      // F4
    void dayFigures();      // F5
    void returnSlip();      // F6
    void settle();          // F8
    void editLine();        // F9
    void deleteLine();      // F10
    void voidSlip();        // F11
    void giftLine();        // 设为赠品
    void tradeUp();         // 商品换购
    void thresholdDiscount();  // 满额促销
    void timerTick();

    // The held-slip recall hands back the held slip's member, strategy and salesman.
    void takeRecalled(const MemberBoxes &member, const QString &strategy, const QString &salesman);
    // The bottom notice "您有N条挂单商品,请即时销单！" as the held lines stand
    // now, hidden when none are held; a price source the stock picker put
    // there for the entry row's goods stays.
    void showHeldNotice();
    // Member, remark, salesman, level and card emptied; points and discount "0".
    void clearCustomer();

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void lookAlikeWhenInactive();
    void buildControls();
    QLabel *buildTitle();
    QFrame *buildMemberBar();
    QFrame *buildSaleBar();
    QLayout *buildOptionBar();
    QFrame *buildEntryBar();
    DataGrid *buildSlipGrid();
    QFrame *buildButtonColumn();
    QFrame *buildStatusBar();
    void buildPopupMenu();
    // The pieces the parts are made of; captions are kept for the colours.
    QLabel *caption(const QString &text);
    QLineEdit *box(const char *name, bool readOnly = false);
    QToolButton *glyph(const char *name, const QString &hint);
    QFrame *panel(const char *name);
    void connectControls();
    void connectActions();
    void connectOpeners();
    void connectOptions();
    void connectKeys();
    QPushButton *bitButton(const char *name) const;
    void showStep();
    void memberTextChanged();
    void showMember(const MemberBoxes &m);
    void lookupModeChanged();
    void applyColours(const QColor &background, const QColor &text);
    QList<QWidget *> colouredControls() const;
    QList<QWidget *> textColouredControls() const;
    bool openPicker(const QString &form);
    // The stock picker in a mode that fills the entry row (3 the lookup, 11
    // the trade-up); what it proposed into 单价 is kept for 加入零售单.
    void pickStock(int mode);
    bool slipHasLines();
    void keepCurrentLine(qint64 current, int place);
    bool tradeUpOffered();
    void openSettlement();
    void clearEntryRow();
    void updateFormButtons();
    CounterKit::SlipKinds slipKinds() const;

    Slip m_slip;
    // What the stock picker last proposed into the entry row, for its goods
    // (lbl2); none once the row is cleared.
    struct Proposal
    {
        QString goods;
        EntryProposal price;
    };
    std::optional<Proposal> m_proposal;
    QSet<qint64> m_shownLines;  // the slip's line IDs at the last reading
    // The goods-from-stock picker of the lookups and the trade-up, kept
    // between openings: a lookup then costs its query, not a new window.
    KeptForm m_stockPicker{QStringLiteral("Tt_store_fb")};
    bool m_loading = false;
    bool m_inTimer = false;
    QTimer *tmr1 = nullptr;

    QLabel *lbl1 = nullptr;   // title
    QFrame *pnl2 = nullptr, *pnl3 = nullptr, *pnl4 = nullptr, *pnl5 = nullptr, *pnl6 = nullptr;
    QLineEdit *cxtxtdt1 = nullptr, *cxtxtdt2 = nullptr, *cxtxtdt3 = nullptr, *cxtxtdt4 = nullptr;
    QLineEdit *cxtxtdt5 = nullptr, *cxtxtdt6 = nullptr, *cxtxtdt7 = nullptr, *cxtxtdt8 = nullptr, *cxtxtdt9 = nullptr;
    QLineEdit *cxclcdt1 = nullptr, *cxclcdt2 = nullptr, *cxclcdt3 = nullptr, *cxclcdt4 = nullptr;
    QDateEdit *cxdtdt1 = nullptr;
    QComboBox *cbb1 = nullptr;
    QLabel *lbl2 = nullptr, *lbl3 = nullptr, *lbl4 = nullptr, *lbl5 = nullptr, *lbl6 = nullptr;
    QCheckBox *cxchckbx1 = nullptr, *cxchckbx2 = nullptr, *cxchckbx3 = nullptr;
    QRadioButton *rb1 = nullptr, *rb2 = nullptr;
    QToolButton *btn2 = nullptr, *btn3 = nullptr, *btn9 = nullptr, *btn4 = nullptr, *btn23 = nullptr;
    QPushButton *btn1 = nullptr, *rzbtbtn7 = nullptr;
    QList<QPushButton *> m_bitButtons;   // the captioned buttons of the right column
    QList<QLabel *> m_captions;          // the caption labels of the boxes
    DataGrid *cxgrd1 = nullptr;
    QMenu *pm1 = nullptr;
};
