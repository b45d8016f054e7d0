#pragma once
#include "app/f_reportbase.h"

// "客户结算汇总": every partner with its payable and receivable totals,
// settled and unsettled (t_company_info through qrycompanyinfo), searched by
// one field; a double click opens the partner's settlement journal.
class Tt_company_js : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_company_js(QWidget *parent = nullptr);
    void FirstQuery() override;
};

// "客户结算明细": the settlement journal, today's rows from the menu (mode 1)
// or the whole journal of the summary's current partner (mode 2); "查询"
// searches the range over all partners. A double click opens the register on
// the row's document.
class Tt_company_js_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_company_js_detail(QWidget *parent = nullptr);
    int mode() const { return m_mode; }
    void FirstQuery() override;

private:
    int m_mode = 0;
};
