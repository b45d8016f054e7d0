#pragma once
#include "app/f_base_1.h"
#include "pos/slip.h"

class DataGrid;
class QPushButton;

// "零售挂单": the held slips of the counter (the list of their holding
// moments) and the lines of the one selected. Recalling moves its lines back
// into the open slip after the lines already there (asking first when there
// are some), gives the cashier screen the held slip's member, strategy and
// salesman, and deletes it; one transaction. The dialog stays open for
// further recalls.
class Tt_sale_gdqd : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_sale_gdqd(QWidget *parent = nullptr);

    void btnRecallClick();   // "取单"
    void showLines();        // the lines of the selected held slip

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readList();
    HeldSlip selected() const;  // the held slip of the list's current row

    DataGrid *cxgrd1 = nullptr;   // held slips
    DataGrid *cxgrd2 = nullptr;   // lines of the selected one
    QPushButton *btn1 = nullptr;  // 取单
    QPushButton *btn2 = nullptr;  // 退出
};
