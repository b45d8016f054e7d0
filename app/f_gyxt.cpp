/*
 * Builds the about box and two dialogs it opens. Each time the about box is shown by code it
 * re-reads MakerSettings and fills its labels. Two of the labels act as links through the event
 * filter and open the maker's website. Its buttons run the version check of MakerServices and open
 * UpdateLogDialog or FeedbackDialog modally. FeedbackDialog collects its answers into a
 * MakerServices::Feedback, refuses an incomplete one, sends it behind a wait cursor and clears the
 * answers once it is sent.
 */
#include "app/f_gyxt.h"
#include "app/formkit.h"

#include "app/fmain.h"
#include "app/formregistry.h"
#include "platform/dialogs.h"
#include "platform/shelllaunch.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

REGISTER_FORM(Tt_gyxt, [](QWidget *parent) -> QDialog * { return new Tt_gyxt(parent); })

namespace {

// Creates an empty named label; FormShow fills in its text.
QLabel *label(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

} // namespace

// ---------------------------------------------------------------- about box

Tt_gyxt::Tt_gyxt(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_gyxt"));
    resize(520, 360);
    auto *layout = new QVBoxLayout(this);

    cxlbl1 = label(QStringLiteral("cxlbl1"), this);
    // The bold italic font marks cxlbl1 as clickable, in the same way as cxlbl6.
    QFont linkFont = cxlbl1->font();
    linkFont.setBold(true);
    linkFont.setItalic(true);
    cxlbl1->setFont(linkFont);
    lbl2 = label(QStringLiteral("lbl2"), this);
    cxlbl3 = label(QStringLiteral("cxlbl3"), this);
    cxlbl4 = label(QStringLiteral("cxlbl4"), this);
    cxlbl5 = label(QStringLiteral("cxlbl5"), this);
    cxlbl6 = label(QStringLiteral("cxlbl6"), this);
    lbl3 = label(QStringLiteral("lbl3"), this);
    // The pointing cursor and this form's event filter turn both labels into links; see
    // eventFilter.
    for (QLabel *link : {cxlbl1, cxlbl6}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }

    layout->addWidget(cxlbl1);
    layout->addWidget(lbl2);
    layout->addWidget(cxlbl3);
    layout->addWidget(cxlbl4);
    auto *site = new QHBoxLayout;
    site->addWidget(cxlbl5);
    site->addWidget(cxlbl6, 1);
    layout->addLayout(site);
    layout->addWidget(lbl3);
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    btnCheckVersion = namedButton(QStringLiteral("版本检测"), QStringLiteral("btnCheckVersion"), this);
    btnUpdateLog = namedButton(QStringLiteral("更新日志"), QStringLiteral("btnUpdateLog"), this);
    btnFeedback = namedButton(QStringLiteral("信息反馈"), QStringLiteral("btnFeedback"), this);
    RzBitBtn1 = namedButton(QStringLiteral("确定"), QStringLiteral("RzBitBtn1"), this);
    buttons->addWidget(btnCheckVersion);
    buttons->addWidget(btnUpdateLog);
    buttons->addWidget(btnFeedback);
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn1);
    layout->addLayout(buttons);

    connect(RzBitBtn1, &QPushButton::clicked, this, &Tt_gyxt::RzBitBtn1Click);
    connect(btnCheckVersion, &QPushButton::clicked, this, &Tt_gyxt::btnCheckVersionClick);
    connect(btnUpdateLog, &QPushButton::clicked, this, &Tt_gyxt::btnUpdateLogClick);
    connect(btnFeedback, &QPushButton::clicked, this, &Tt_gyxt::btnFeedbackClick);
}

QString Tt_gyxt::captionFor(const QString &vernum)
{
    // Each of the first three characters becomes one part of the version, so "123" gives
    // "Ver1.2.3". A shorter value leaves parts empty: "1" gives "Ver1..".
    return QStringLiteral("关于《Merovan进销存财务一体化管理系统》Ver") + vernum.mid(0, 1) + QLatin1Char('.')
           + vernum.mid(1, 1) + QLatin1Char('.') + vernum.mid(2, 1);
}

QString Tt_gyxt::fieldOfUse()
{
    // Eleven spaces indent the continuation lines under the heading, and \n\n double-spaces the
    // text.
    const QString indent(11, QLatin1Char(' '));
    return QStringLiteral("【适用范围】 \n\n") + indent
           + QStringLiteral("适合化工、五金水电、汽配、食品、电子、电脑、 图书、仓储、化装品等销售领域的零售或\n\n")
           + indent + QStringLiteral("批发使用的夫妻店、个体工商户或公司");
}

void Tt_gyxt::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tt_gyxt::FormShow()
{
    // The settings are read again on every show, so changes made since the last show appear.
    m_maker = MakerSettings::read();
    setWindowTitle(captionFor(vernum));
    cxlbl1->setText(QStringLiteral("软件名称:Merovan进销存管理系统"));
    lbl2->setText(m_maker.company);
    cxlbl3->setText(QStringLiteral("联系电话：") + m_maker.telephone);
    cxlbl4->setText(QStringLiteral("技术支持:") + m_maker.support);
    cxlbl5->setText(QStringLiteral("官方网站:   "));
    cxlbl6->setText(m_maker.website);
    lbl3->setText(fieldOfUse());
    // Focus goes to 确定 each time the box is shown.
    RzBitBtn1->setFocus();
}

bool Tt_gyxt::eventFilter(QObject *watched, QEvent *event)
{
    // Hovering turns either link blue and leaving turns it black again. A mouse release opens the
    // site and is consumed, so the label does not process it.
    if (watched == cxlbl1 || watched == cxlbl6) {
        auto *link = static_cast<QLabel *>(watched);
        switch (event->type()) {
        case QEvent::Enter:
            link->setStyleSheet(QStringLiteral("color: blue;"));
            break;
        case QEvent::Leave:
            link->setStyleSheet(QStringLiteral("color: black;"));
            break;
        case QEvent::MouseButtonRelease:
            OpenMakerSite();
            return true;
        default:
            break;
        }
    }
    // Every other event and object goes on to the base filter.
    return Tt_base_1::eventFilter(watched, event);
}

void Tt_gyxt::RzBitBtn1Click()
{
    close();
}

void Tt_gyxt::OpenMakerSite()
{
    // Reads the settings again instead of using m_maker. A blank website means a click does
    // nothing.
    const QString site = MakerSettings::read().website.trimmed();
    if (!site.isEmpty())
        ShellLaunch::openUrl(QUrl(site));
}

void Tt_gyxt::btnCheckVersionClick()
{
    MakerServices::CheckNewVersion(this, vernum, vertext);
}

void Tt_gyxt::btnUpdateLogClick()
{
    // Built on the stack and run modally; the dialog is destroyed when the handler returns.
    UpdateLogDialog dialog(this);
    dialog.exec();
}

void Tt_gyxt::btnFeedbackClick()
{
    FeedbackDialog dialog(this);
    dialog.exec();
}

// ---------------------------------------------------------------- update log

UpdateLogDialog::UpdateLogDialog(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("UpdateLogDialog"));
    setWindowTitle(QStringLiteral("更新日志"));
    resize(560, 420);
    auto *layout = new QVBoxLayout(this);
    mmo1 = new QPlainTextEdit(this);
    mmo1->setObjectName(QStringLiteral("mmo1"));
    mmo1->setReadOnly(true);
    mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(mmo1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btn1 = namedButton(QStringLiteral("下载更新日志"), QStringLiteral("btn1"), this);
    buttons->addWidget(btn1);
    layout->addLayout(buttons);
    connect(btn1, &QPushButton::clicked, this, &UpdateLogDialog::ShowUpdateLog);
}

void UpdateLogDialog::ShowUpdateLog()
{
    QString text;
    // The text box changes only when the fetch succeeds; otherwise the earlier text stays.
    if (MakerServices::FetchUpdateLog(this, &text))
        mmo1->setPlainText(text);
}

// ---------------------------------------------------------------- questionnaire

FeedbackDialog::FeedbackDialog(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("FeedbackDialog"));
    setWindowTitle(QStringLiteral("信息反馈"));
    resize(600, 460);
    auto *layout = new QVBoxLayout(this);

    auto *sourceGroup = new QGroupBox(QStringLiteral("1、您是通过什么方式获知该产品信息的"), this);
    auto *sourceLayout = new QHBoxLayout(sourceGroup);
    // The buttons get ids 0 to 3 in the order of names; checkedId() returns -1 while none is
    // checked.
    sources = new QButtonGroup(this);
    const char *const names[] = {"朋友介绍", "网络搜索", "广告宣传", "其它途径"};
    for (int i = 0; i < 4; ++i) {
        rb[i] = new QRadioButton(QString::fromUtf8(names[i]), sourceGroup);
        rb[i]->setObjectName(QStringLiteral("rb%1").arg(i + 1));
        sources->addButton(rb[i], i);
        sourceLayout->addWidget(rb[i]);
    }
    layout->addWidget(sourceGroup);

    auto *priceGroup = new QGroupBox(QStringLiteral("2、您能承受的心里价位是多少？"), this);
    auto *priceLayout = new QHBoxLayout(priceGroup);
    // The price starts at 198, and clearAnswers leaves it as it is.
    edtPrice = new QLineEdit(QStringLiteral("198"), priceGroup);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    priceLayout->addWidget(edtPrice);
    priceLayout->addWidget(new QLabel(QStringLiteral("元/套"), priceGroup));
    priceLayout->addStretch(1);
    layout->addWidget(priceGroup);

    auto *contactGroup = new QGroupBox(QStringLiteral("5、您的联系方式"), this);
    auto *contactLayout = new QFormLayout(contactGroup);
    auto line = [contactGroup](const QString &name) {
        auto *e = new QLineEdit(contactGroup);
        e->setObjectName(name);
        return e;
    };
    edtCompany = line(QStringLiteral("edtCompany"));
    edtContact = line(QStringLiteral("edtContact"));
    edtPhone = line(QStringLiteral("edtPhone"));
    contactLayout->addRow(QStringLiteral("公司名称："), edtCompany);
    contactLayout->addRow(QStringLiteral("联系人："), edtContact);
    contactLayout->addRow(QStringLiteral("联系电话："), edtPhone);
    layout->addWidget(contactGroup);

    auto *suggestionGroup = new QGroupBox(QStringLiteral("建议和要求"), this);
    auto *suggestionLayout = new QVBoxLayout(suggestionGroup);
    mmoSuggestions = new QPlainTextEdit(suggestionGroup);
    mmoSuggestions->setObjectName(QStringLiteral("mmoSuggestions"));
    suggestionLayout->addWidget(mmoSuggestions);
    layout->addWidget(suggestionGroup, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSend = namedButton(QStringLiteral("发送邮件给软件供应商"), QStringLiteral("btnSend"), this);
    buttons->addWidget(btnSend);
    layout->addLayout(buttons);
    connect(btnSend, &QPushButton::clicked, this, &FeedbackDialog::SendFeedbackMail);
}

void FeedbackDialog::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (!event->spontaneous())
        edtCompany->setFocus();
}

// source is -1 when no radio button is checked.
MakerServices::Feedback FeedbackDialog::feedback() const
{
    MakerServices::Feedback f;
    f.source = sources->checkedId();
    f.price = edtPrice->text();
    f.company = edtCompany->text();
    f.contact = edtContact->text();
    f.telephone = edtPhone->text();
    f.suggestions = mmoSuggestions->toPlainText();
    return f;
}

void FeedbackDialog::clearAnswers()
{
    // An exclusive group never lets the checked button go by itself.
    sources->setExclusive(false);
    for (QRadioButton *b : rb)
        b->setChecked(false);
    sources->setExclusive(true);
    edtCompany->clear();
    edtContact->clear();
    edtPhone->clear();
    mmoSuggestions->clear();
}

void FeedbackDialog::SendFeedbackMail()
{
    const MakerServices::Feedback f = feedback();
    // An incomplete answer shows the required-fields message and puts focus back on the company
    // box.
    if (!MakerServices::feedbackComplete(f)) {
        Dialogs::message(this, QString::fromUtf8(MakerServices::FeedbackRequiredMessage), QStringLiteral("温馨提示"),
                         Dialogs::Icon::None, Dialogs::Buttons::Ok);
        edtCompany->setFocus();
        return;
    }
    // The send runs synchronously, so the wait cursor covers the whole call.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool sent = MakerServices::SendFeedbackMail(f);
    QApplication::restoreOverrideCursor();
    if (sent) {
        Dialogs::showMessage(QStringLiteral("信息反馈成功"), this);
        // Only a sent questionnaire is cleared. After a failure the answers stay so they can be
        // sent again.
        clearAnswers();
    } else {
        Dialogs::showMessage(QStringLiteral("信息反馈失败"), this);
    }
}
