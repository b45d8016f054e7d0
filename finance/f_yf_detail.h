#pragma once
#include "app/f_reportbase.h"

// The payables list "应付明细" (Tt_yf_detail) and the receivables list
// "应收明细" (Tt_ys_detail): the settlement journal rows of one kind, one
// form configured by its row of a table. The caller mode chooses the first
// list: 1 today's rows, 2 a partner of the summary over the summary's range,
// 3 today's rows of the settlement form's open item, 4 and up every row of
// the partner named in the opening document's partner box. "查询" searches
// the range. A double click opens the register on the row's document.
struct PartnerJournalInfo
{
    QString formName;       // "Tt_yf_detail"
    QString title;          // "应付明细"
    QString jslx;           // "应付"
    QString configKey;      // [CHAXUN] key of the search field
    QString handlerField;   // "t_jbr.name" or "jbrname"
    QString serialField;    // "jsbseqid" or "bseqid"
    QString summaryForm;    // mode 2's opener
    QString itemsQuery;     // mode 3: the shared query of the open items
    QStringList documents;  // modes 4, 5 ...: the opening document forms in mode order
    QString waitText;       // shown while the first list is read; empty: none
    int storeinfomode;      // the register's mode on a double click
};

const PartnerJournalInfo *partnerJournalInfo(const QString &formName);

class PartnerJournalList : public Tt_reportbase
{
    Q_OBJECT
public:
    PartnerJournalList(const QString &formName, QWidget *parent = nullptr);

    const PartnerJournalInfo &info() const { return m_info; }
    int mode() const { return m_mode; }
    void FirstQuery() override;

private:
    PartnerJournalInfo m_info;
    int m_mode = 0;
};

class Tt_yf_detail : public PartnerJournalList
{
    Q_OBJECT
public:
    explicit Tt_yf_detail(QWidget *parent = nullptr) : PartnerJournalList(QStringLiteral("Tt_yf_detail"), parent) {}
};

class Tt_ys_detail : public PartnerJournalList
{
    Q_OBJECT
public:
    explicit Tt_ys_detail(QWidget *parent = nullptr) : PartnerJournalList(QStringLiteral("Tt_ys_detail"), parent) {}
};
