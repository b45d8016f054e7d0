#pragma once
#include "app/f_reportbase.h"

// The payables summary "应付汇总" (Tt_yf_hz) and the receivables summary
// "应收汇总" (Tt_ys_hz): per partner, the documents of the side's kinds over
// a range of business dates with their totals, settled, unsettled and
// discount figures. A double click opens the side's list of that partner.
struct PartnerSummaryInfo
{
    QString formName;      // "Tt_yf_hz"
    QString title;         // "应付汇总"
    QStringList kinds;     // the document kinds summed
    QString detailRight;   // "应付明细"
    QString detailForm;    // "Tt_yf_detail"
    bool payable;
};

const PartnerSummaryInfo *partnerSummaryInfo(const QString &formName);

class PartnerSummary : public Tt_reportbase
{
    Q_OBJECT
public:
    PartnerSummary(const QString &formName, QWidget *parent = nullptr);
    const PartnerSummaryInfo &info() const { return m_info; }

private:
    PartnerSummaryInfo m_info;
};

class Tt_yf_hz : public PartnerSummary
{
    Q_OBJECT
public:
    explicit Tt_yf_hz(QWidget *parent = nullptr) : PartnerSummary(QStringLiteral("Tt_yf_hz"), parent) {}
};

class Tt_ys_hz : public PartnerSummary
{
    Q_OBJECT
public:
    explicit Tt_ys_hz(QWidget *parent = nullptr) : PartnerSummary(QStringLiteral("Tt_ys_hz"), parent) {}
};
