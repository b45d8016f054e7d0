#pragma once
#include "app/f_reportbase.h"

class QCheckBox;

// "会员消费汇总": one row per member over a period (t_member_hz on the
// shared query `memberhz`). `memberxshzmode` 1 all members, 2 the member
// list's current card. A double click opens the member's lines.
class Tt_member_xs_hz : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_member_xs_hz(QWidget *parent = nullptr);
    void FirstQuery() override;

private:
    int m_mode = 1;
};

// "会员消费明细": the retail lines of members (t_member_detail on
// `memberdetail`) with the goods-class tree. `memberxsdetailmode` chooses
// the first list: 1, 4, 5 today's lines; 2 the summary row's member today;
// 3 every line of the member list's current member; 6 the document of the
// activity log's current row, over the log's period. The lines are read by
// their keys, as the document-line listings are (LineListing).
class Tt_member_xs_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_member_xs_detail(QWidget *parent = nullptr);
    void FirstQuery() override;

private:
    int m_mode = 1;
};

// "会员跟踪": the member activity log (t_member_gz_detail on
// `membergzdetail`) by period, one member field and kind of operation.
// `membergzmode`: 1 the member list's current member, 2 to 4 today's rows,
// 5 the redemptions of the gift list's current gift.
class Tt_member_gz : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_member_gz(QWidget *parent = nullptr);
    void FirstQuery() override;
    void btn8Click() override;

    // The kind clause of the checked boxes, e.g. "cznr='会员充值' or cznr='会员过户'".
    QString kindClause() const;

    QCheckBox *cxchckbx1;  // 会员赠品
    QCheckBox *cxchckbx2;  // 会员充值
    QCheckBox *cxchckbx3;  // 积分转换
    QCheckBox *cxchckbx4;  // 积分调整
    QCheckBox *cxchckbx5;  // 现金奖励
    QCheckBox *cxchckbx6;  // 会员过户

public slots:
    void gridDblClick();

private:
    int m_mode = 0;
};
