/*
 * Declares the attendance form. Each of the six clock buttons forwards one Attendance::Clock value
 * to clockClick, and shiftPicker maps the same value back to a time edit. The three list tabs are
 * each described by a ListControls value: listControls fetches it for a given Attendance::List and
 * currentList for the visible tab. This lets the query, preset and approval handlers share one
 * path. The form reads the time through the replaceable now member instead of calling the system
 * clock directly.
 */
#pragma once
#include <QDateTime>
#include <functional>

#include "app/f_base_1.h"
#include "masterdata/attendance.h"

class DataGrid;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QWidget;

// "员工考勤": employees clock in and out of three shifts with their own code
// and password; approved overtime and leave are recorded on two further
// tabs. The three lists are queried by date range and staff code, exported
// and printed; F7 shows the button that deletes a record (logged).
class Tt_ygkq : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_ygkq(QWidget *parent = nullptr);

    // The clock the form reads; tests replace it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    void FormShow();
    // key is taken by reference, so the handler can change or clear the key before the base form
    // sees it.
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void clockClick(Attendance::Clock clock);
    // The button numbers do not follow shift order: btn25 is MorningIn, btn24 MiddleIn and btn27
    // EveningIn. Check this table before wiring a button to a shift.
    void btn25Click() { clockClick(Attendance::Clock::MorningIn); }
    void btn26Click() { clockClick(Attendance::Clock::MorningOut); }
    void btn24Click() { clockClick(Attendance::Clock::MiddleIn); }
    void btn29Click() { clockClick(Attendance::Clock::MiddleOut); }
    void btn27Click() { clockClick(Attendance::Clock::EveningIn); }
    void btn28Click() { clockClick(Attendance::Clock::EveningOut); }
    void shiftChange(Attendance::Clock clock);
    void cbb1Change();
    void btn3Click();
    void btn19Click();  // 查询 (attendance)
    void btn8Click();   // 查询 (overtime)
    void btn6Click();   // 查询 (leave)
    void cbb9Change();
    void cbb10Change();
    void cbb8Change();
    void btn20Click();  // 批准加班
    void btn5Click();   // 批准请假
    void cbb4DropDown();
    void btn4Click();   // 删除
    void btn13Click();  // 打印
    void btn14Click();  // 导出
    void btn2Click();   // 计算
    void btn10Click();  // 帮助
    void tmr1Timer();
    void tabShown(int index);

    // Top strip and bars.
    QComboBox *cbb1 = nullptr;
    // Every widget pointer below starts as nullptr, so any code that can run before they are
    // assigned must test them.
    QPushButton *btn3 = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *edt1 = nullptr;
    QLabel *lbl18 = nullptr;
    QPushButton *btn4 = nullptr;
    QPushButton *btn14 = nullptr;
    QPushButton *btn13 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn10 = nullptr;
    QPushButton *btn1 = nullptr;
    QLabel *lbl11 = nullptr;
    QTabWidget *rzpgcntrl1 = nullptr;
    // 日常考勤
    QTimeEdit *dtp1 = nullptr;
    QTimeEdit *dtp2 = nullptr;
    QTimeEdit *dtp13 = nullptr;
    QTimeEdit *dtp14 = nullptr;
    QTimeEdit *dtp3 = nullptr;
    QTimeEdit *dtp4 = nullptr;
    QPushButton *btn25 = nullptr;
    QPushButton *btn26 = nullptr;
    QPushButton *btn24 = nullptr;
    QPushButton *btn29 = nullptr;
    QPushButton *btn27 = nullptr;
    QPushButton *btn28 = nullptr;
    // The widgets of each list tab are laid out in ListControls order (grid, preset box, start,
    // end, code box), followed by that tab's query button.
    DataGrid *cxgrd1 = nullptr;
    QComboBox *cbb9 = nullptr;
    QDateTimeEdit *dtp5 = nullptr;
    QDateTimeEdit *dtp6 = nullptr;
    QComboBox *cbb2 = nullptr;
    QPushButton *btn19 = nullptr;
    QLabel *lbl8 = nullptr;
    // 加班管理
    QDateEdit *dtp9 = nullptr;
    QLineEdit *cxclcdt1 = nullptr;
    QLineEdit *edt5 = nullptr;
    QComboBox *cbb4 = nullptr;
    QPushButton *btn20 = nullptr;
    DataGrid *cxGrid1 = nullptr;
    QComboBox *cbb10 = nullptr;
    QDateTimeEdit *dtp7 = nullptr;
    QDateTimeEdit *dtp8 = nullptr;
    QComboBox *cbb3 = nullptr;
    QPushButton *btn8 = nullptr;
    // 请假管理
    QDateEdit *dtp10 = nullptr;
    QLineEdit *cxclcdt2 = nullptr;
    QLineEdit *edt2 = nullptr;
    QComboBox *cbb6 = nullptr;
    QPushButton *btn5 = nullptr;
    DataGrid *cxGrid2 = nullptr;
    QComboBox *cbb8 = nullptr;
    QDateTimeEdit *dtp11 = nullptr;
    QDateTimeEdit *dtp12 = nullptr;
    QComboBox *cbb7 = nullptr;
    QPushButton *btn6 = nullptr;
    QMenu *pm1 = nullptr;
    QTimer *tmr1 = nullptr;

    // Maps a Clock value to one of the six time edits of the daily tab. It is const and hands back
    // the member pointer itself.
    QTimeEdit *shiftPicker(Attendance::Clock clock) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Bundles the widgets of one list so code can work on any of the three lists through one
    // value. The pointers are copies of the form's members.
    struct ListControls
    {
        Attendance::List list;
        DataGrid *grid;
        QComboBox *preset;
        QDateTimeEdit *start;
        QDateTimeEdit *end;
        QComboBox *code;
    };
    ListControls listControls(Attendance::List list) const;
    // Chooses the bundle from the tab that is currently visible, so a handler acts on whichever
    // list the operator is looking at.
    ListControls currentList() const;
    void openList(Attendance::List list, bool withCode);
    void applyPreset(Attendance::List list);
    // Takes the Approval kind, so overtime and leave share one approval routine.
    void approve(Attendance::Approval kind);

    bool m_shown = false;
};
