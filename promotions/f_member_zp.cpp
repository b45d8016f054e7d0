/*
 * Three dialogs for redeeming member points for a gift and for keeping the gift catalogue. They
 * share the queries t_dm->member and t_dm->zpdetail, and each sets a caller-mode global before
 * opening the next form, which reads it in its constructor. The redemption form fills its member
 * boxes from the member query's current row, either as it finds it or after looking up a card. Its
 * gift button opens the gift list in mode 1, and the list's pick writes the gift's name, points
 * and cost back into the redemption form's boxes by form and box name. The list's add and edit
 * buttons open the editor in mode 1 or 2, and the editor saves through GiftCatalogue. A redemption
 * goes through MemberWallet, and after a success both queries are reopened before the form closes.
 */
#include "promotions/f_member_zp.h"

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/rights.h"
#include "app/session.h"
#include "common/numbers.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/formwait.h"
#include "platform/sqlexec.h"
#include "promotions/memberforms.h"
#include "promotions/promotionfeedback.h"
#include "promotions/memberrecords.h"
#include "promotions/memberwallet.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

REGISTER_FORM(Tt_member_zp, [](QWidget *parent) -> QDialog * { return new Tt_member_zp(parent); })
REGISTER_FORM(Tt_zp_detail, [](QWidget *parent) -> QDialog * { return new Tt_zp_detail(parent); })
REGISTER_FORM(Tt_zp_wh, [](QWidget *parent) -> QDialog * { return new Tt_zp_wh(parent); })

namespace {

// Name of the help box shown while the redemption form is visible and hidden again in hideEvent.
const QString GiftHelpBox = QStringLiteral("rzgrpbx8");

// Boxes that only display the looked-up member's figures; the operator types into the card box and
// the gift boxes only.
QLineEdit *readOnlyBox(const char *name)
{
    auto *e = named(new QLineEdit, QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

} // namespace

Tt_member_zp::Tt_member_zp(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_member_zp"));
    setWindowTitle(QStringLiteral("会员赠品(礼品)兑换"));
    // The mode is read once, here, so a later change to memberzpmode does not affect a form that
    // is already open.
    m_mode = memberzpmode;

    auto *hint = new QLabel(QStringLiteral("温馨提示:请直接输入兑换的赠品和所需积分，或点选查询自由选择赠品"));
    btn1 = namedButton(QStringLiteral("确定兑换"), QStringLiteral("btn1"));
    btn3 = namedButton(QStringLiteral("退出"), QStringLiteral("btn3"));
    auto *top = new QHBoxLayout;
    top->addWidget(hint, 1);
    top->addWidget(btn1);
    top->addWidget(btn3);

    cxtxtdt2 = named(new QLineEdit, QStringLiteral("cxtxtdt2"));
    btn8 = namedButton(QStringLiteral("查询会员"), QStringLiteral("btn8"));
    cxtxtdt1 = readOnlyBox("cxtxtdt1");
    cxclcdt6 = readOnlyBox("cxclcdt6");
    cxclcdt2 = readOnlyBox("cxclcdt2");
    cxclcdt7 = readOnlyBox("cxclcdt7");
    cxclcdt1 = readOnlyBox("cxclcdt1");
    auto *memberBox = new QGroupBox(QStringLiteral("会员信息(请先输入会员卡号查询会员信息)"));
    auto *m = new QGridLayout(memberBox);
    m->addWidget(new QLabel(QStringLiteral("卡号")), 0, 0);
    m->addWidget(cxtxtdt2, 0, 1);
    m->addWidget(btn8, 0, 2);
    m->addWidget(new QLabel(QStringLiteral("会员")), 1, 0);
    m->addWidget(cxtxtdt1, 1, 1);
    m->addWidget(new QLabel(QStringLiteral("消费次数")), 2, 0);
    m->addWidget(cxclcdt6, 2, 1);
    m->addWidget(new QLabel(QStringLiteral("电子钱包")), 3, 0);
    m->addWidget(cxclcdt2, 3, 1);
    m->addWidget(new QLabel(QStringLiteral("积分")), 4, 0);
    m->addWidget(cxclcdt7, 4, 1);
    m->addWidget(new QLabel(QStringLiteral("已兑积分")), 5, 0);
    m->addWidget(cxclcdt1, 5, 1);

    cxtxtdt3 = named(new QLineEdit, QStringLiteral("cxtxtdt3"));
    btn2 = namedButton(QStringLiteral("选择兑换赠品"), QStringLiteral("btn2"));
    // Points, pieces and cost: number boxes, full-width digits read as digits.
    cxclcdt3 = numberEdit(QStringLiteral("cxclcdt3"), nullptr, 2);
    cxclcdt4 = numberEdit(QStringLiteral("cxclcdt4"), nullptr, 0);
    cxclcdt5 = numberEdit(QStringLiteral("cxclcdt5"), nullptr, 6);  // the gift's cost, with its places
    cxclcdt3->setText(QStringLiteral("0"));
    cxclcdt4->setText(QStringLiteral("1"));
    cxclcdt5->setText(QStringLiteral("0"));
    auto *giftBox = new QGroupBox(QStringLiteral("兑换赠品"));
    auto *gl = new QGridLayout(giftBox);
    gl->addWidget(new QLabel(QStringLiteral("兑换")), 0, 0);
    gl->addWidget(cxtxtdt3, 0, 1);
    gl->addWidget(btn2, 0, 2);
    gl->addWidget(new QLabel(QStringLiteral("消耗积分")), 1, 0);
    gl->addWidget(cxclcdt3, 1, 1);
    gl->addWidget(new QLabel(QStringLiteral("兑换数量")), 2, 0);
    gl->addWidget(cxclcdt4, 2, 1);
    gl->addWidget(new QLabel(QStringLiteral("单品成本")), 3, 0);
    gl->addWidget(cxclcdt5, 3, 1);

    auto *groups = new QHBoxLayout;
    groups->addWidget(memberBox, 1);
    groups->addWidget(giftBox, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups, 1);

    connect(btn1, &QPushButton::clicked, this, &Tt_member_zp::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_member_zp::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &QDialog::close);
    connect(btn8, &QPushButton::clicked, this, &Tt_member_zp::btn8Click);
    // Enter in the card box runs the same lookup as the 查询会员 button and is consumed, so it does
    // not reach the dialog.
    cxtxtdt2->installEventFilter(new KeyPressHandler(cxtxtdt2, [this](QKeyEvent *e) {
        if (!isEnterKey(e->key()))
            return false;
        btn8Click();
        return true;
    }));
    // Enter on an empty gift box opens the gift list to pick from; with a gift name already typed
    // it moves on to the points box instead.
    cxtxtdt3->installEventFilter(new KeyPressHandler(cxtxtdt3, [this](QKeyEvent *e) {
        if (!isEnterKey(e->key()))
            return false;
        if (cxtxtdt3->text().trimmed().isEmpty())
            btn2Click();
        else
            focusForTyping(cxclcdt3);
        return true;
    }));
    // Enter in any of the three number boxes only moves focus to 确定兑换; the redemption itself runs
    // from that button.
    for (QLineEdit *box : {cxclcdt3, cxclcdt4, cxclcdt5})
        box->installEventFilter(new KeyPressHandler(box, [this](QKeyEvent *e) {
            if (!isEnterKey(e->key()))
                return false;
            btn1->setFocus();
            return true;
        }));
    resize(720, sizeHint().height());
}

void Tt_member_zp::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // m_shown makes the help box, the lookup and the first focus happen on the first show only,
    // not each time the dialog is shown again.
    if (m_shown)
        return;
    m_shown = true;
    HelpBox::show(GiftHelpBox);
    // Mode 2 takes the card from box cxtxtdt7 of the form TFrmLogin; when that box is not found
    // the card stays empty and is still looked up, which leaves the member boxes cleared when no
    // row matches.
    if (m_mode == 2) {
        QString card;
        if (auto *box = qobject_cast<QLineEdit *>(Pick::findControl(QStringLiteral("TFrmLogin"), QStringLiteral("cxtxtdt7"))))
            card = box->text();
        lookUp(card);
    } else {
        fillFromCurrent();
    }
    // The gift box gets focus last, after the member boxes are filled, so typing starts with the
    // gift.
    cxtxtdt3->setFocus();
}

void Tt_member_zp::hideEvent(QHideEvent *event)
{
    HelpBox::hide(GiftHelpBox);
    Tt_base_1::hideEvent(event);
}

void Tt_member_zp::fillFromCurrent()
{
    // Reads the current row of the shared member query; m_memberid 0 means there is no current
    // member, and every later step (redeem, reopen) uses this id.
    Dataset *m = t_dm->member;
    m_memberid = MemberForms::currentMemberId();
    // With no member the text boxes are emptied and the four figure boxes show 0, so no figures of
    // an earlier member remain on screen.
    if (m_memberid == 0) {
        for (QLineEdit *e : {cxtxtdt2, cxtxtdt1})
            e->clear();
        for (QLineEdit *e : {cxclcdt6, cxclcdt2, cxclcdt7, cxclcdt1})
            e->setText(QStringLiteral("0"));
        return;
    }
    cxtxtdt2->setText(m->asString(QStringLiteral("card")));
    cxtxtdt1->setText(m->asString(QStringLiteral("member")));
    cxclcdt6->setText(QString::number(m->asInteger(QStringLiteral("xfcs"))));
    cxclcdt7->setText(MemberNumbers::text(m->asFloat(QStringLiteral("jf"))));
    cxclcdt1->setText(MemberNumbers::text(m->asFloat(QStringLiteral("ydjf"))));
    // The wallet is always shown with two places, e.g. 12.5 as "12.50", while points use
    // MemberNumbers::text.
    cxclcdt2->setText(QString::number(m->asFloat(QStringLiteral("dzqb")), 'f', 2));
}

bool Tt_member_zp::lookUp(const QString &card)
{
    // The reopen replaces the rows of the shared member query; fillFromCurrent runs whatever
    // guarded returns, so a failed reopen shows whatever row the query then has as current.
    guarded([&] {
        MemberForms::reopen(t_dm->member, QStringLiteral("select * from t_member where card=:a order by memberid"),
                            {{QStringLiteral("a"), card.trimmed()}});
    });
    fillFromCurrent();
    // The result depends only on whether the query has a current member after the reopen.
    return m_memberid != 0;
}

void Tt_member_zp::btn8Click()
{
    const QString card = cxtxtdt2->text().trimmed();
    // An empty card is refused before any query is run, and focus returns to the card box for
    // retyping.
    if (card.isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请输入检查会员卡号"), this);
        cxtxtdt2->setFocus();
        return;
    }
    // On a miss the boxes are already cleared by lookUp; only the message and the focus are left
    // to do here.
    if (!lookUp(card)) {
        Dialogs::showMessage(QStringLiteral("请检查会员卡号输入是否正确"), this);
        cxtxtdt2->setFocus();
    }
}

void Tt_member_zp::btn2Click()
{
    // Mode 1 makes the gift list act as a picker that writes into this form; it must be set before
    // openModal because the list reads it in its constructor.
    zpdetailmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_zp_detail"), this);
}

void Tt_member_zp::btn1Click()
{
    // Empty points become 0 and empty pieces 1, written back into the boxes so the form shows the
    // figures that are redeemed.
    if (cxclcdt3->text().trimmed().isEmpty())
        cxclcdt3->setText(QStringLiteral("0"));
    if (cxclcdt4->text().trimmed().isEmpty())
        cxclcdt4->setText(QStringLiteral("1"));
    // The redemption carries the member id found by the last lookup together with the card as it
    // is now typed; parsing and checking the texts are left to MemberWallet.
    const Redemption redemption{m_memberid, cxtxtdt2->text(), cxtxtdt3->text(), cxclcdt3->text(), cxclcdt4->text()};
    ShowWait(QStringLiteral("正在处理兑换数据！请稍候..."));
    const PromotionResult r =
        MemberWallet(Sql::connection(), Session::userId()).redeem(redemption, QDateTime::currentDateTime());
    ShowWait(QString());
    // This path applies only when a member was shown and the card box is not empty; any other
    // refusal, including one on the card box with an empty card, goes to PromotionFeedback::report
    // like every other outcome.
    if (r.outcome == PromotionResult::Refused && r.focus == QLatin1String("cxtxtdt2") && m_memberid != 0
        && !cxtxtdt2->text().trimmed().isEmpty()) {
        // The card was typed over: the boxes show the card now typed, for the
        // operator to confirm before redeeming.
        const QString message = r.message;
        lookUp(cxtxtdt2->text());
        Dialogs::showMessage(message, this);
        cxtxtdt2->setFocus();
        return;
    }
    // When report returns false the form stays open with the boxes as typed, so the operator can
    // correct them and try again.
    if (!PromotionFeedback::report(this, r))
        return;
    // The gift query is reopened on the redeemed gift's trimmed name only, so afterwards
    // t_dm->zpdetail holds just that gift's rows, not the whole catalogue.
    guarded([&] {
        MemberForms::reopen(t_dm->member, QStringLiteral("select * from t_member where memberid=:a"),
                            {{QStringLiteral("a"), m_memberid}});
        MemberForms::reopen(t_dm->zpdetail, QStringLiteral("select * from t_zp_detail where zpmc=:a"),
                            {{QStringLiteral("a"), cxtxtdt3->text().trimmed()}});
    });
    close();
}

// --- the gift list ------------------------------------------------------------------------

Tt_zp_detail::Tt_zp_detail(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_zp_detail"));
    setWindowTitle(QStringLiteral("会员赠品"));
    // The mode is read once, here: 1 makes a pick deliver into the redemption form, and 1 or 2
    // reload the whole catalogue on first show.
    m_mode = zpdetailmode;
    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->addColumn(QStringLiteral("赠品名称"), QStringLiteral("zpmc"), QString(), 160);
    cxgrd1->addColumn(QStringLiteral("兑换积分比例"), QStringLiteral("xfjf"), QString(), 90);
    cxgrd1->addColumn(QStringLiteral("成本"), QStringLiteral("cb"), QStringLiteral("0.00"), 70);
    cxgrd1->addColumn(QStringLiteral("已兑数量"), QStringLiteral("ydsl"), QString(), 70);
    cxgrd1->addColumn(QStringLiteral("成本金额"), QStringLiteral("cbje"), QStringLiteral("0.00"), 80);
    // The footer shows the row count and the sums of redeemed pieces and cost amounts over the
    // listed rows.
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("zpmc"), QStringLiteral("记录:0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("ydsl"), QStringLiteral("0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("cbje"), QStringLiteral("0.00"));
    cxgrd1->setDataset(t_dm->zpdetail);

    btn5 = namedButton(QStringLiteral("新增赠品"), QStringLiteral("btn5"));
    btn7 = namedButton(QStringLiteral("修改赠品"), QStringLiteral("btn7"));
    Button1 = namedButton(QStringLiteral("选择赠品"), QStringLiteral("Button1"));
    btn1 = namedButton(QStringLiteral("删除赠品"), QStringLiteral("btn1"));
    btn2 = namedButton(QStringLiteral("会员兑换历史跟踪"), QStringLiteral("btn2"));
    btn4 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn4"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btn5, btn7, Button1, btn1, btn2})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btn4);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxgrd1, 1);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &Tt_zp_detail::Button1Click);
    connect(btn5, &QPushButton::clicked, this, &Tt_zp_detail::btn5Click);
    connect(btn7, &QPushButton::clicked, this, &Tt_zp_detail::btn7Click);
    connect(btn1, &QPushButton::clicked, this, &Tt_zp_detail::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_zp_detail::btn2Click);
    connect(btn4, &QPushButton::clicked, this, &QDialog::close);
    // A double click and Enter on the grid both act as 选择赠品, which does nothing outside mode 1.
    connect(cxgrd1, &DataGrid::doubleClicked, this, &Tt_zp_detail::Button1Click);
    cxgrd1->view()->installEventFilter(new KeyPressHandler(cxgrd1->view(), [this](QKeyEvent *e) {
        if (!isEnterKey(e->key()))
            return false;
        Button1Click();
        return true;
    }));
}

void Tt_zp_detail::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // In any other mode the grid shows the gift query as its caller left it, e.g. only the
    // redeemed gift's rows after a redemption.
    if (m_mode == 1 || m_mode == 2)
        guarded([] { MemberForms::reopen(t_dm->zpdetail, QStringLiteral("select * from t_zp_detail")); });
    cxgrd1->view()->setFocus();
}

bool Tt_zp_detail::hasRows() const
{
    Dataset *d = t_dm->zpdetail;
    // A row can be read only when the query is open, has rows and is not past its last row; each
    // action of the list checks this first.
    return d->isActive() && !d->isEmpty() && !d->eof();
}

void Tt_zp_detail::Button1Click()
{
    // Only in mode 1 is there a redemption form to fill; in other modes a pick does nothing.
    if (!hasRows() || m_mode != 1)
        return;
    Dataset *d = t_dm->zpdetail;
    const QString form = QStringLiteral("Tt_member_zp");
    const QString name = d->asString(QStringLiteral("zpmc"));
    // Points and cost are both formatted with MemberNumbers::text, while the editor shows the cost
    // with six places through figureText.
    const QString points = MemberNumbers::text(d->asFloat(QStringLiteral("xfjf")));
    const QString cost = MemberNumbers::text(d->asFloat(QStringLiteral("cb")));
    // Deliveries find their target by form and box name, so renaming these boxes in Tt_member_zp
    // breaks the pick.
    Pick::deliver({form, QStringLiteral("cxtxtdt3"), QString()}, name);
    Pick::deliver({form, QStringLiteral("cxclcdt3"), QString()}, points);
    Pick::deliver({form, QStringLiteral("cxclcdt5"), QStringLiteral("cxclcdt3")}, cost);
    // Closing returns to the redemption form, which now holds the picked gift.
    close();
}

void Tt_zp_detail::btn5Click()
{
    // The right is checked before the mode is set, so a refused operator leaves zpwhmode as it
    // was.
    if (!Rights::require(QStringLiteral("会员管理"), Rights::Wording::B, this))
        return;
    zpwhmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_zp_wh"), this);
}

void Tt_zp_detail::btn7Click()
{
    // Editing needs a current row as well as the right, since the editor loads that row in mode 2.
    if (!hasRows() || !Rights::require(QStringLiteral("会员管理"), Rights::Wording::B, this))
        return;
    zpwhmode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_zp_wh"), this);
}

void Tt_zp_detail::btn1Click()
{
    if (!hasRows() || !Rights::require(QStringLiteral("会员管理"), Rights::Wording::B, this))
        return;
    Dataset *d = t_dm->zpdetail;
    // The id is read before the question is asked; after the delete the whole catalogue is
    // reloaded, whatever filter the query had before.
    const qint64 id = d->asInteger(QStringLiteral("ID"));
    if (!Dialogs::askYesNo(this, QStringLiteral("确定删除赠品:") + d->asString(QStringLiteral("zpmc")) + QStringLiteral("吗？"),
                           QStringLiteral("小提示")))
        return;
    guarded([&] {
        GiftCatalogue(Sql::connection()).remove(id);
        MemberForms::reopen(d, QStringLiteral("select * from t_zp_detail"));
    });
}

void Tt_zp_detail::btn2Click()
{
    if (!hasRows() || !Rights::require(QStringLiteral("会员跟踪"), Rights::Wording::B, this))
        return;
    // Tracking needs a current member on the member list; without one the button does nothing and
    // shows no message.
    if (MemberForms::currentMemberId() == 0)
        return;
    // Mode 5 makes the tracking form list the redemptions of this list's current gift.
    membergzmode = 5;
    FormRegistry::openModal(QStringLiteral("Tt_member_gz"), this);
}

// --- the gift editor ------------------------------------------------------------------------

Tt_zp_wh::Tt_zp_wh(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_zp_wh"));
    setWindowTitle(QStringLiteral("赠品信息"));
    // The mode is read once, here: 2 loads the list's current gift, anything else starts a new
    // one.
    m_mode = zpwhmode;
    cxtxtdt3 = named(new QLineEdit, QStringLiteral("cxtxtdt3"));
    cxclcdt3 = numberEdit(QStringLiteral("cxclcdt3"), nullptr, 2);
    // A cost, as a price: up to six places, so that 5.1635 typed stays 5.1635.
    cxclcdt1 = numberEdit(QStringLiteral("cxclcdt1"), nullptr, 6);
    cxclcdt3->setText(QStringLiteral("0"));
    cxclcdt1->setText(QStringLiteral("0"));
    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("赠品")), 0, 0);
    g->addWidget(cxtxtdt3, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("消耗积分")), 1, 0);
    g->addWidget(cxclcdt3, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("成本")), 2, 0);
    g->addWidget(cxclcdt1, 2, 1);
    btn1 = namedButton(QStringLiteral("保存"), QStringLiteral("btn1"));
    btn3 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn3"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1);
    buttons->addWidget(btn3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(buttons);
    connect(btn1, &QPushButton::clicked, this, &Tt_zp_wh::btn1Click);
    connect(btn3, &QPushButton::clicked, this, &QDialog::close);
    resize(360, sizeHint().height());
}

void Tt_zp_wh::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Dataset *d = t_dm->zpdetail;
    // Mode 2 with no readable row falls back to an empty name, and m_id stays 0, so a save then
    // creates a new gift.
    if (m_mode == 2 && d->isActive() && !d->isEmpty() && !d->eof()) {
        m_id = d->asInteger(QStringLiteral("ID"));
        cxtxtdt3->setText(d->asString(QStringLiteral("zpmc")));
        cxclcdt3->setText(MemberNumbers::text(d->asFloat(QStringLiteral("xfjf"))));
        // The cost is shown with the six places its box accepts, so a stored 5.1635 is not rounded
        // on the way back.
        cxclcdt1->setText(figureText(d->asFloat(QStringLiteral("cb")), 6));
    } else {
        cxtxtdt3->clear();
    }
    cxtxtdt3->setFocus();
}

void Tt_zp_wh::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);
    // Enter in any line edit moves focus to the next control; key is set to 0 so the caller treats
    // the key as handled.
    if (isEnterKey(key) && qobject_cast<QLineEdit *>(focusWidget())) {
        key = 0;
        focusNextChild();
    }
}

void Tt_zp_wh::btn1Click()
{
    PromotionResult r;
    qint64 saved = 0;
    // Passing id 0 asks for a new gift; saved receives the id of the stored row. If guarded fails,
    // the form stays open.
    if (!guarded([&] {
            r = GiftCatalogue(Sql::connection())
                    .save(m_mode == 2 ? m_id : 0, cxtxtdt3->text(), cxclcdt3->text(), cxclcdt1->text(), &saved);
        }))
        return;
    // A refusal leaves the form open with its boxes as typed.
    if (!PromotionFeedback::report(this, r))
        return;
    guarded([&] {
        Dataset *d = t_dm->zpdetail;
        MemberForms::reopen(d, QStringLiteral("select * from t_zp_detail"));
        // Walks the reloaded list to the saved gift so the list's current row is that gift; with
        // no match the loop ends on the last row, e.g. row 2 of 3, and an empty list is not moved
        // at all.
        for (int row = 0; row < d->recordCount(); ++row) {
            d->moveTo(row);
            if (d->asInteger(QStringLiteral("ID")) == saved)
                break;
        }
    });
    close();
}
