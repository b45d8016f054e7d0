/*
 * A report of cash-drawer hand-overs from t_qxjb. The constructor copies the shared
 * qxjbdetailmode, set by whoever opens the form, into m_mode. FirstQuery then either runs the
 * query button's search or, in mode 2, reads the current row of the shared journal query
 * szdetaildetail and lists the hand-over stamped with that row's time. The drill-down opens the
 * document register with storeinfomode 10.
 */
#include "finance/f_qxjb_detail.h"

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"

REGISTER_FORM(Tt_qxjb_detail, [](QWidget *parent) -> QDialog * { return new Tt_qxjb_detail(parent); })

Tt_qxjb_detail::Tt_qxjb_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setObjectName(QStringLiteral("t_qxjb_detail"));
    m_mode = qxjbdetailmode;
    setTitle(QStringLiteral("钱箱款出入历史"));
    setDataset(t_dm->qxjb);
    setStatement({QStringLiteral("select * from t_qxjb"), {QStringLiteral("fsrq between :a and :b")}, {}});

    GridColumn when;
    when.caption = QStringLiteral("发生日期");
    when.field = QStringLiteral("fsrq");
    when.width = 140;
    when.mergeEqual = true;
    cxgrd1->addColumn(when);
    cxgrd1->addColumn(QStringLiteral("本次收益"), QStringLiteral("amountsy"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("上次结余"), QStringLiteral("scjy"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("操作金额"), QStringLiteral("amountck"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("钱箱余款"), QStringLiteral("bcjy"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("截止流水"), QStringLiteral("jzbseqid"));
    GridColumn memo;
    memo.caption = QStringLiteral("备注");
    memo.field = QStringLiteral("bz");
    memo.width = 150;
    memo.memo = true;
    cxgrd1->addColumn(memo);
    cxgrd1->addColumn(QStringLiteral("ID"), QStringLiteral("userid"), QString(), 50);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("fsrq"), QStringLiteral("0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("amountsy"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("amountck"), QStringLiteral("0.00"));
    setTemplate(QStringLiteral("钱箱款出入历史"), QStringLiteral("钱箱款出入历史"));
    setDrillDown(QStringLiteral("单据目录"), Rights::Wording::A, [this] {
        storeinfomode = 10;
        FormRegistry::openModal(QStringLiteral("Tt_store_info"), this);
    });
}

void Tt_qxjb_detail::FirstQuery()
{
    if (m_mode == 1) {
        // Does exactly what the query button does, over the range the date panel holds.
        btn8Click();
    } else if (m_mode == 2) {
        // The hand-over of the journal row: the same time stamp, to the second.
        Dataset *journal = t_dm->szdetaildetail;
        const QString when = journal->isActive() && !journal->isEmpty() && !journal->eof()
                                 ? journal->asString(QStringLiteral("fsrq"))
                                 : QString();
        // The panel is narrowed to that day so that a later query from the form stays around the
        // hand-over. A stamp that does not parse leaves the panel as it was.
        const QDate day = DateText::parse(when).date();
        if (day.isValid())
            setRange(day, day);
        // The match is exact equality, not a range: a journal row stamped 10:15:30 finds only a
        // hand-over stamped at that same second. Without a current journal row, an empty stamp is
        // bound.
        runQuery(QStringLiteral("select * from t_qxjb where fsrq=:a"), {{"a", when}});
    }
}
