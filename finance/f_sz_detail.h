#pragma once
#include "app/f_reportbase.h"

// The income and expense journal (t_sz_detail_detail through the shared query
// szdetaildetail), grouped into 收入 and 支出 with the sums of each group.
// Opened from the menu over today (mode 1), for one account from the account
// list (2), for the account transfers (3), and for the partner of a loan or
// other income or expense form (4 to 7), which stays open behind it. A double
// click on a document's row opens the document in the register, on a drawer
// hand-over's row the drawer history.
class Tt_sz_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_sz_detail(QWidget *parent = nullptr);

    int mode() const { return m_mode; }

    void FirstQuery() override;
    void openRow();  // the double click

private:
    int m_mode = 0;
};
