#pragma once
#include "app/f_base_1.h"
#include "app/f_reportbase.h"

class QCheckBox;
class QDateTimeEdit;
class QPlainTextEdit;
class QPushButton;

// "日程安排": the agenda list over the shared query rc. Opened from the
// cashier screen's button (rcmode 1: today's reminders) or by its timer when
// reminders are due (rcmode 2: those of this very second). Closing it moves
// the daily reminders that have passed to their next time (Agenda::rollDaily).
class Tt_rc : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_rc(QWidget *parent = nullptr);

    void FirstQuery() override;
    void btnAddClick();     // "新增"
    void btnDeleteClick();  // "删除"
    void btnChangeClick();  // "修改"

protected:
    void hideEvent(QHideEvent *event) override;

private:
    int m_mode = 0;
};

// The entry dialog of one reminder: rcwhmode 1 adds, 2 changes the list's
// selected reminder. Times are kept to the whole second.
class Tt_rc_wh : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_rc_wh(QWidget *parent = nullptr);

    void btn1Click();  // "保存日程"

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_mode = 0;
    qint64 m_id = 0;
    QDateTimeEdit *cxdtdt1 = nullptr;
    QPlainTextEdit *cxmm1 = nullptr;
    QCheckBox *cxchckbx1 = nullptr;
};
