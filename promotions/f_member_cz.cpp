/*
 * A dialog for one wallet or points operation on the current card of the shared `t_dm->member`
 * dataset; `memberczmode` chooses which of the five operations it is. `FormShow` fills the
 * read-only member boxes and shows only the inputs that operation uses. Confirming with the button
 * or F2 packs the inputs into a WalletRequest, runs it through MemberWallet and reports the
 * result. On success the member list is reopened on a single card and the dialog closes.
 */
#include "promotions/f_member_cz.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "platform/dataset.h"
#include "platform/sqlexec.h"
#include "promotions/memberforms.h"
#include "promotions/promotionfeedback.h"
#include "promotions/memberrecords.h"
#include "promotions/memberwallet.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

REGISTER_FORM(Tt_member_cz, [](QWidget *parent) -> QDialog * { return new Tt_member_cz(parent); })

Tt_member_cz::Tt_member_cz(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_member_cz"));
    setWindowTitle(QStringLiteral("会员充值"));
    // `memberczmode` is read once here; `Tt_member::walletClick` sets it just before opening the
    // form.
    m_mode = memberczmode;

    auto readOnly = [](const char *name) {
        auto *e = named(new QLineEdit, QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    cxtxtdt1 = readOnly("cxtxtdt1");
    cxtxtdt2 = readOnly("cxtxtdt2");
    cxtxtdt3 = readOnly("cxtxtdt3");
    cxtxtdt4 = readOnly("cxtxtdt4");
    cxtxtdt5 = readOnly("cxtxtdt5");
    auto *info = new QGridLayout;
    const QStringList captions{QStringLiteral("会员"), QStringLiteral("卡号"), QStringLiteral("消费次数"),
                               QStringLiteral("积分"), QStringLiteral("电子钱包")};
    const QList<QLineEdit *> boxes{cxtxtdt1, cxtxtdt2, cxtxtdt3, cxtxtdt4, cxtxtdt5};
    for (int i = 0; i < boxes.size(); ++i) {
        // The five boxes are laid out two per row: i/2 gives the row and (i%2)*2 the label column.
        // For example, i=3 (积分) goes to row 1 with its label in column 2 and its box in column 3,
        // and i=4 starts row 2.
        info->addWidget(new QLabel(captions.at(i)), i / 2, (i % 2) * 2);
        info->addWidget(boxes.at(i), i / 2, (i % 2) * 2 + 1);
    }

    lbl6 = named(new QLabel(QStringLiteral("会员现金充值")), QStringLiteral("lbl6"));
    QFont big = lbl6->font();
    big.setPointSize(14);
    big.setBold(true);
    lbl6->setFont(big);
    lbl8 = named(new QLabel(QStringLiteral("充值")), QStringLiteral("lbl8"));
    cxclcdt2 = numberEdit(QStringLiteral("cxclcdt2"), nullptr, 2);
    cxclcdt2->setText(QStringLiteral("0"));
    lbl9 = named(new QLabel(QStringLiteral("转换充值")), QStringLiteral("lbl9"));
    cxclcdt1 = numberEdit(QStringLiteral("cxclcdt1"), nullptr, 2);
    cxclcdt1->setText(QStringLiteral("0"));
    lbl10 = named(new QLabel(QStringLiteral("元")), QStringLiteral("lbl10"));
    cxtxtdt6 = named(new QLineEdit, QStringLiteral("cxtxtdt6"));
    auto *input = new QHBoxLayout;
    input->addWidget(lbl8);
    input->addWidget(cxclcdt2);
    input->addWidget(cxtxtdt6, 1);
    input->addWidget(lbl9);
    input->addWidget(cxclcdt1);
    input->addWidget(lbl10);
    input->addStretch(1);

    btn1 = namedButton(QStringLiteral("确定(F2)"), QStringLiteral("btn1"));
    btn2 = namedButton(QStringLiteral("取消(Esc)"), QStringLiteral("btn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl6);
    layout->addLayout(info);
    layout->addLayout(input);
    layout->addLayout(buttons);

    connect(btn1, &QPushButton::clicked, this, &Tt_member_cz::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &QDialog::close);
    resize(480, sizeHint().height());
}

void Tt_member_cz::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_member_cz::FormShow()
{
    Dataset *m = t_dm->member;
    // A zero id means there is no current member; the info boxes stay empty and `btn1Click` does
    // nothing.
    m_memberid = MemberForms::currentMemberId();
    if (m_memberid != 0) {
        cxtxtdt1->setText(m->asString(QStringLiteral("member")));
        cxtxtdt2->setText(m->asString(QStringLiteral("card")));
        cxtxtdt3->setText(QString::number(m->asInteger(QStringLiteral("xfcs"))));
        cxtxtdt4->setText(MemberNumbers::text(m->asFloat(QStringLiteral("jf"))));
        cxtxtdt5->setText(MemberNumbers::text(m->asFloat(QStringLiteral("dzqb"))));
    }
    const bool transfer = m_mode == int(WalletOperation::Transfer);
    const bool conversion = m_mode == int(WalletOperation::Conversion);
    // `qBound` keeps the value passed to `operationWord` within 1 to 5, so mode 7 would show the
    // word for 5; `btn1Click` still refuses such a mode.
    lbl6->setText(MemberWallet::operationWord(WalletOperation(qBound(1, m_mode, 5))));
    // Caption of the input box: 1 gives 充值, 3 gives 现金, 5 gives 卡号, and other modes, such as 2 and
    // 4, give 积分.
    switch (m_mode) {
    case 1:
        lbl8->setText(QStringLiteral("充值"));
        break;
    case 3:
        lbl8->setText(QStringLiteral("现金"));
        break;
    case 5:
        lbl8->setText(QStringLiteral("卡号"));
        break;
    default:
        lbl8->setText(QStringLiteral("积分"));
    }
    setWindowTitle(lbl6->text());
    // A transfer hides the amount box and shows the target-card box. A conversion narrows the
    // amount box to 90 and shows the money box with its labels.
    cxclcdt2->setVisible(!transfer);
    cxclcdt2->setMaximumWidth(conversion ? 90 : 240);
    for (QWidget *w : std::initializer_list<QWidget *>{lbl9, cxclcdt1, lbl10})
        w->setVisible(conversion);
    cxtxtdt6->setVisible(transfer);
    // Focus goes to the box the user types into first: the target card for a transfer, otherwise
    // the amount.
    focusForTyping(transfer ? cxtxtdt6 : cxclcdt2);
}

void Tt_member_cz::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);
    // F2 confirms after the base handler has run; setting `key` to 0 marks the key as handled.
    if (key == Qt::Key_F2) {
        key = 0;
        btn1Click();
    }
}

void Tt_member_cz::btn1Click()
{
    // Without a member, or with a mode outside 1 to 5, nothing is sent.
    if (m_memberid == 0 || m_mode < 1 || m_mode > 5)
        return;
    // Both number boxes and the target card are passed as raw text, whatever the mode;
    // MemberWallet reads what its operation needs.
    WalletRequest request{WalletOperation(m_mode), m_memberid, cxclcdt2->text(), cxclcdt1->text(), cxtxtdt6->text()};
    qint64 shown = 0;
    const PromotionResult r =
        MemberWallet(Sql::connection(), Session::userId()).run(request, QDateTime::currentDateTime(), &shown);
    // A failed or refused result stops here, and the dialog stays open with the input kept.
    if (!PromotionFeedback::report(this, r))
        return;
    // The member list shows the card operated on, or the receiving card.
    guarded([&] {
        MemberForms::reopen(t_dm->member, QStringLiteral("select * from t_member where memberid=:a"),
                            {{QStringLiteral("a"), shown}});
    });
    // The dialog closes only after a successful run, when the member list has been reopened on the
    // card to show.
    close();
}
