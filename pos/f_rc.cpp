/*
 * Lists reminders from t_rc in a report grid over the shared dataset t_dm->rc, and edits them one
 * at a time in Tt_rc_wh. Both forms read their mode from a global set by the caller before
 * construction: rcmode for the list, and rcwhmode for the entry dialog, which the list's add and
 * change buttons set. Saving, deleting and the list's hiding go through Agenda. After each change
 * the shared dataset is reopened, so the list shows the stored rows.
 */
#include "pos/f_rc.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/agenda.h"

#include <QCheckBox>
#include <QHideEvent>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

REGISTER_FORM(Tt_rc, [](QWidget *parent) -> QDialog * { return new Tt_rc(parent); })
REGISTER_FORM(Tt_rc_wh, [](QWidget *parent) -> QDialog * { return new Tt_rc_wh(parent); })

Tt_rc::Tt_rc(QWidget *parent) : Tt_reportbase(parent)
{
    setObjectName(QStringLiteral("t_rc"));
    // The mode is read once at construction, so rcmode must be set before the form is created.
    m_mode = rcmode;
    setTitle(QStringLiteral("日程安排"));
    setDataset(t_dm->rc);
    // The base report's query is select * from t_rc, narrowed by txtime between :a and :b.
    setStatement({QStringLiteral("select * from t_rc"), {QStringLiteral("txtime between :a and :b")}, {}});
    cxgrd1->addColumn(QStringLiteral("提醒时间"), QStringLiteral("txtime"), QStringLiteral("yyyy-mm-dd hh:nn:ss"), 150);
    GridColumn memo;
    memo.caption = QStringLiteral("日程安排");
    memo.field = QStringLiteral("bz");
    memo.width = 400;
    memo.memo = true;
    cxgrd1->addColumn(memo);
    GridColumn daily;
    daily.caption = QStringLiteral("每日提醒");
    daily.field = QStringLiteral("mr");
    daily.width = 70;
    daily.checkBox = true;
    cxgrd1->addColumn(daily);
    setTemplate(QStringLiteral("日程安排"), QStringLiteral("日程安排"));
    setExitCaption(QStringLiteral("退出(Esc)"));
    struct B
    {
        const char *name, *caption;
        void (Tt_rc::*click)();
    };
    for (const B &b : {B{"btn1", "新增", &Tt_rc::btnAddClick}, B{"btn2", "删除", &Tt_rc::btnDeleteClick},
                       B{"btn3", "修改", &Tt_rc::btnChangeClick}}) {
        QPushButton *button = namedButton(QString::fromUtf8(b.caption), QLatin1String(b.name), this);
        addToolButton(button);
        connect(button, &QPushButton::clicked, this, b.click);
    }
}

void Tt_rc::FirstQuery()
{
    // Mode 2 lists only reminders whose time equals the present moment as DateText::stored writes
    // it; any other mode runs btn8Click.
    if (m_mode == 2)
        runQuery(QStringLiteral("select * from t_rc where txtime=:a"),
                 {{QStringLiteral("a"), DateText::stored(QDateTime::currentDateTime())}});
    else
        btn8Click();
}

void Tt_rc::btnAddClick()
{
    rcwhmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_rc_wh"), this);
}

void Tt_rc::btnChangeClick()
{
    // With no rows there is nothing to change, so the dialog is not opened.
    if (t_dm->rc->isEmpty())
        return;
    rcwhmode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_rc_wh"), this);
}

void Tt_rc::btnDeleteClick()
{
    Dataset *rc = t_dm->rc;
    // A current row is needed, and the list is reread with its own statement and parameters only
    // when the delete succeeded.
    if (rc->isEmpty() || rc->recNo() < 0)
        return;
    if (!Dialogs::askYesNo(this, QStringLiteral("确定删除日程吗？"), QStringLiteral("小提示")))
        return;
    const qint64 id = rc->asInteger(QStringLiteral("ID"));
    if (guarded([&] { Agenda::remove(Sql::connection(), id); }))
        guarded([&] { rc->open(rc->sql(), rc->params()); });
}

// However the window goes (Esc, "退出", the close box), the daily reminders roll.
void Tt_rc::hideEvent(QHideEvent *event)
{
    // Spontaneous hides, such as those the window system sends on minimizing, do not roll the
    // reminders; hides caused by the application do.
    if (!event->spontaneous())
        guarded([&] { Agenda::rollDaily(Sql::connection()); });
    Tt_reportbase::hideEvent(event);
}

Tt_rc_wh::Tt_rc_wh(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_rc_wh"));
    setWindowTitle(QStringLiteral("日程安排"));
    // The mode is read at construction; btnAddClick and btnChangeClick set it just before opening
    // this dialog.
    m_mode = rcwhmode;
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("提醒时间"), this));
    cxdtdt1 = named(new QDateTimeEdit(this), QStringLiteral("cxdtdt1"));
    cxdtdt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    cxdtdt1->setCalendarPopup(true);
    row->addWidget(cxdtdt1, 1);
    cxchckbx1 = named(new QCheckBox(QStringLiteral("每日提醒"), this), QStringLiteral("cxchckbx1"));
    row->addWidget(cxchckbx1);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("日程安排"), this));
    cxmm1 = named(new QPlainTextEdit(this), QStringLiteral("cxmm1"));
    layout->addWidget(cxmm1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *btn1 = namedButton(QStringLiteral("保存日程"), QStringLiteral("btn1"), this);
    QPushButton *btn2 = namedButton(QStringLiteral("退出"), QStringLiteral("btn2"), this);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    layout->addLayout(buttons);
    connect(btn1, &QPushButton::clicked, this, &Tt_rc_wh::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &QDialog::close);
    resize(420, 260);
}

void Tt_rc_wh::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    Dataset *rc = t_dm->rc;
    // Change mode copies the list's current row only when the dataset is open and has one;
    // otherwise the dialog starts blank at the present time.
    if (m_mode == 2 && rc->isActive() && !rc->isEmpty() && rc->recNo() >= 0) {
        m_id = rc->asInteger(QStringLiteral("ID"));
        cxdtdt1->setDateTime(DateText::parse(rc->asString(QStringLiteral("txtime"))));
        cxchckbx1->setChecked(rc->asBool(QStringLiteral("mr")));
        cxmm1->setPlainText(rc->asString(QStringLiteral("bz")));
    } else {
        const QDateTime now = QDateTime::currentDateTime();
        // Milliseconds are dropped, so 10:15:30.742 becomes 10:15:30.000.
        cxdtdt1->setDateTime(now.addMSecs(-now.time().msec()));
    }
    cxmm1->setFocus();
}

void Tt_rc_wh::btn1Click()
{
    Reminder r;
    // An addition goes to Agenda::save with id 0, and the id it returns is used below to find the
    // new row.
    r.id = m_mode == 2 ? m_id : 0;
    r.txtime = cxdtdt1->dateTime();
    r.bz = cxmm1->toPlainText();
    r.daily = cxchckbx1->isChecked();
    qint64 id = 0;
    if (!guarded([&] { id = Agenda::save(Sql::connection(), r); }))
        return;
    // After an addition the list shows every reminder, the new one current;
    // after a change the list keeps its query.
    Dataset *rc = t_dm->rc;
    guarded([&] {
        if (m_mode == 2 && rc->isActive()) {
            // For example, with row 5 current and four rows after the reread, the cursor goes to
            // row 3, the last one.
            const int row = rc->recNo();
            rc->open(rc->sql(), rc->params());
            rc->moveTo(qMin(row, rc->recordCount() - 1));
        } else {
            rc->open(QStringLiteral("select * from t_rc"));
            // The loop walks the rows until the saved ID matches; with no match the cursor stays
            // on the last row.
            for (int i = 0; i < rc->recordCount(); ++i) {
                rc->moveTo(i);
                if (rc->asInteger(QStringLiteral("ID")) == id)
                    break;
            }
        }
    });
    Dialogs::showMessage(QStringLiteral("操作成功"), this);
    close();
}
