#pragma once
#include "app/f_reportbase.h"

// The cash-drawer hand-overs (t_qxjb through the shared query qxjb) over a
// date range: mode 1 from the hand-over form over today, mode 2 from a
// "POS营业款" row of the income and expense journal, listing the hand-over
// that wrote it. A double click opens the retail documents that the focused
// hand-over settled, in the document register.
class Tt_qxjb_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_qxjb_detail(QWidget *parent = nullptr);

    int mode() const { return m_mode; }
    void FirstQuery() override;

private:
    int m_mode = 0;
};
