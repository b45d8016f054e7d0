#pragma once
#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <functional>

#include "app/mainmenu.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QWidget;
class DataGrid;

// Values of the main window's unit that the whole program shares.
extern QString vertext;     // " Ver 2.7.0"
extern QString vernum;      // "270"
extern QString layoutfile;  // grid layout file of the stock distribution form

class Tt_main;
extern Tt_main *t_main;

// The help boxes at the bottom of the main window. A form that owns one shows
// it in its show event and hides it when it closes; without a main window
// (tests of single forms) both do nothing.
namespace HelpBox {
void show(const QString &boxName);
void hide(const QString &boxName);
bool isShown(const QString &boxName);
}

// The main window: menu, toolbar, category panel, the centre with the top
// strip, dashboard buttons, alarm tabs, report board and help strip, the
// report panel on the right, and the status bar that shows the session.
// Every time it is shown it runs the start sequence (FormShow): the caption
// from config.ini, the log-in dialog, then the resting layout.
class Tt_main : public QMainWindow
{
    Q_OBJECT
public:
    // What the log-in dialog left: an operator logged in, the dialog was
    // closed (Alt+F4), or "退出" was chosen.
    enum class LoginOutcome { LoggedIn, Closed, Exit };

    explicit Tt_main(QWidget *parent = nullptr);
    ~Tt_main() override;

    // The start sequence; run by the show event, callable by tests.
    void FormShow();
    // The caption: config.ini [DATAQUIV] POSBIAOTI ("您的单位名称" when empty)
    // and the program's name. The start sequence shows it, and so does the
    // form that sets the shop's name.
    void showShopTitle();

    // The status bar: panel 0 the operator's id, 1 the name, 2 the clock,
    // 3 the database path, 4 the support note, 5 empty.
    QString statusText(int panel) const;
    QStatusBar *stat1() const { return m_stat1; }

    // Runs a menu item (or the item of a button) as the menu does; true when
    // the item's form was opened.
    bool runMenuItem(const QString &objectName);
    // Called by the partner list for its two summary buttons.
    void N509Click() { runMenuItem(QStringLiteral("N509")); }
    void N510Click() { runMenuItem(QStringLiteral("N510")); }

    // Category buttons.
    void btn10Click();
    void btn11Click();
    void btn12Click();
    void btn50Click();
    void btn24Click();
    // Re-login: the menu item, the toolbar button (asks first), the dashboard
    // button (asks first).
    void N100Click();
    void btn2Click();
    void btn79Click();
    void chk1Click();
    void tmr2Timer();

    QGroupBox *helpBox(const QString &boxName) const { return m_helpBoxes.value(boxName); }
    QStringList helpBoxNames() const { return m_helpBoxOrder; }

    // How the log-in dialog is run; tests replace it. The default creates
    // Tt_login, shows it modally and frees it, then, after a log-in with no
    // password set, opens the password change once.
    std::function<LoginOutcome(Tt_main *)> loginRunner;
    static LoginOutcome runLoginDialog(Tt_main *main);

    // True once the program was told to end (the log-in ended it, or the exit
    // was confirmed).
    bool programEnded() const { return m_ended; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void buildMenu();
    void buildToolbar();
    void buildCategoryPanel();
    void buildCentre();
    void buildReportPanel();
    void buildReportBoard();
    void buildAlarmTabs();
    void buildHelpStrip();
    void buildStatusBar();
    void bindAlarmGrids();
    void updateSessionPanels();
    void updateEnabledItems();
    void restingLayout();
    void showCategory(const QList<QPair<QString, QPoint>> &dashboard, const QList<QPair<QString, int>> &reports,
                      bool board);
    void relogin();
    void endProgram();
    static void quitEventLoop();
    QAbstractButton *addItemButton(QWidget *parent, const QString &objectName, const QString &caption);
    void wireButton(QAbstractButton *button);

    QStatusBar *m_stat1 = nullptr;
    QList<QLabel *> m_panels;
    QTimer *m_tmr2 = nullptr;
    QToolBar *m_tlb1 = nullptr;
    QWidget *m_pnl1 = nullptr;
    QWidget *m_pnl2 = nullptr;
    QWidget *m_pnl8 = nullptr;
    QWidget *m_bvl1 = nullptr;
    QWidget *m_pnl3 = nullptr;
    QWidget *m_pnl4 = nullptr;
    QWidget *m_pnl5 = nullptr;
    QScrollArea *m_pnl6 = nullptr;
    QCheckBox *m_chk1 = nullptr;
    QLabel *m_lbl1 = nullptr;
    QLabel *m_lbl38 = nullptr;
    QTabWidget *m_pages = nullptr;
    DataGrid *m_gridRc = nullptr;
    DataGrid *m_gridStock = nullptr;
    DataGrid *m_gridMember = nullptr;
    bool m_gridsBound = false;
    QStringList m_dashboardButtons;
    QStringList m_reportButtons;
    QHash<QString, QGroupBox *> m_helpBoxes;
    QStringList m_helpBoxOrder;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QList<QAbstractButton *>> m_buttonsOfItem;
    bool m_inFormShow = false;
    bool m_returning = false;  // shown again by a re-login, after its log-in
    bool m_ended = false;
    bool m_closing = false;
};
