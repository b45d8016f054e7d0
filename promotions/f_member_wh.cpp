/*
 * Builds and runs the member card editor, a two-tab dialog: the first tab holds the card's fields
 * and its read-only balances, the second captures or loads a photo. The mode is read from
 * memberwhmode at construction. On first show, FormShow either empties the boxes for a new card
 * (any mode but 2) or fills them from the current row of t_dm->member and loads the stored photo.
 * btn2Click hands the MemberCard built by boxes() to MemberRecords::save together with m_showed,
 * the snapshot taken right after filling. m_photo holds only a picture taken or chosen in this
 * session, and the level is filled in by the Tt_member_dj picker that btn1Click opens.
 */
#include "promotions/f_member_wh.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "masterdata/goodsphoto.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "platform/videocap.h"
#include "promotions/memberforms.h"
#include "promotions/promotionfeedback.h"
#include "promotions/memberrecords.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Lets FormRegistry create this dialog from its class name, the same way btn1Click opens
// Tt_member_dj by name.
REGISTER_FORM(Tt_member_wh, [](QWidget *parent) -> QDialog * { return new Tt_member_wh(parent); })

QDate Tt_member_wh::noBirthDate()
{
    // 1900-01-01 serves as the "no date" value. It is also the date box's minimum, so the special
    // value text shows it as a blank, and boxes() turns it back into a null QDate.
    return QDate(1900, 1, 1);
}

Tt_member_wh::Tt_member_wh(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_member_wh"));
    setWindowTitle(QStringLiteral("会员信息"));
    // The mode is copied once, so callers must set memberwhmode before creating the form. Changing
    // the global later does not affect an instance that is already open.
    m_mode = memberwhmode;

    pgc1 = named(new QTabWidget, QStringLiteral("pgc1"));
    auto *page1 = new QWidget;
    auto *page2 = new QWidget;
    pgc1->addTab(page1, QStringLiteral("基本信息"));
    pgc1->addTab(page2, QStringLiteral("会员照片"));

    auto box = [](const char *name) { return named(new QLineEdit, QString::fromLatin1(name)); };
    cxtxtdt1 = box("cxtxtdt1");
    cxtxtdt2 = box("cxtxtdt2");
    cxtxtdt3 = box("cxtxtdt3");
    cxtxtdt4 = box("cxtxtdt4");
    acceptDigitsOnly(cxtxtdt4);
    cxtxtdt5 = box("cxtxtdt5");
    cxtxtdt6 = box("cxtxtdt6");
    cxtxtdt7 = box("cxtxtdt7");
    // Sits beside the level box and opens the level picker. NoFocus keeps Tab and Enter navigation
    // from stopping on it.
    btn1 = namedButton(QStringLiteral("..."), QStringLiteral("btn1"));
    btn1->setToolTip(QStringLiteral("模糊查询"));
    btn1->setFocusPolicy(Qt::NoFocus);
    cxtxtdt8 = box("cxtxtdt8");
    cxtxtdt9 = box("cxtxtdt9");
    cxdtdt1 = named(new QDateEdit, QStringLiteral("cxdtdt1"));
    cxdtdt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    cxdtdt1->setCalendarPopup(true);
    cxdtdt1->setMinimumDate(noBirthDate());
    // Qt shows the special value text whenever the date equals the minimum, so noBirthDate()
    // appears as an empty box rather than as 1900-01-01.
    cxdtdt1->setSpecialValueText(QStringLiteral(" "));
    cxtxtdt10 = box("cxtxtdt10");
    cxchckbx1 = named(new QCheckBox(QStringLiteral("停用")), QStringLiteral("cxchckbx1"));

    auto *basic = new QGroupBox(QStringLiteral("基础项目"));
    auto *g = new QGridLayout(basic);
    auto required = [](const QString &caption) {
        auto *l = new QLabel(caption + QStringLiteral(" *"));
        l->setToolTip(QStringLiteral("必填项"));
        return l;
    };
    g->addWidget(required(QStringLiteral("会员")), 0, 0);
    g->addWidget(cxtxtdt1, 0, 1);
    g->addWidget(required(QStringLiteral("卡号")), 0, 2);
    g->addWidget(cxtxtdt2, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("性别")), 1, 0);
    g->addWidget(cxtxtdt3, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("年龄")), 1, 2);
    g->addWidget(cxtxtdt4, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("身份证")), 2, 0);
    g->addWidget(cxtxtdt5, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("地址")), 2, 2);
    g->addWidget(cxtxtdt6, 2, 3);
    g->addWidget(required(QStringLiteral("等级")), 3, 0);
    auto *level = new QHBoxLayout;
    level->addWidget(cxtxtdt7, 1);
    level->addWidget(btn1);
    g->addLayout(level, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("手机")), 3, 2);
    g->addWidget(cxtxtdt8, 3, 3);
    g->addWidget(new QLabel(QStringLiteral("电话")), 4, 0);
    g->addWidget(cxtxtdt9, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("出生日期")), 4, 2);
    g->addWidget(cxdtdt1, 4, 3);
    g->addWidget(new QLabel(QStringLiteral("备注")), 5, 0);
    g->addWidget(cxtxtdt10, 5, 1, 1, 3);
    g->addWidget(cxchckbx1, 6, 1);

    auto counter = [](const char *name) {
        auto *e = named(new QLineEdit, QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    cxclcdt1 = counter("cxclcdt1");
    cxclcdt2 = counter("cxclcdt2");
    cxclcdt3 = counter("cxclcdt3");
    cxclcdt4 = counter("cxclcdt4");
    cxclcdt5 = counter("cxclcdt5");
    cxclcdt6 = counter("cxclcdt6");
    cxtxtdt11 = counter("cxtxtdt11");
    auto *counters = new QGroupBox(QStringLiteral("积分与充值卡"));
    auto *c = new QGridLayout(counters);
    const QStringList captions{QStringLiteral("消费次数"), QStringLiteral("积分"),   QStringLiteral("已兑积分"),
                               QStringLiteral("电子钱包"), QStringLiteral("充值次数"), QStringLiteral("等级折扣"),
                               QStringLiteral("代号")};
    // Captions and boxes are paired by index, so both lists must keep the same order and length.
    const QList<QLineEdit *> boxes{cxclcdt1, cxclcdt2, cxclcdt3, cxclcdt4, cxclcdt5, cxclcdt6, cxtxtdt11};
    for (int i = 0; i < boxes.size(); ++i) {
        // Four pairs per row, with the label in an even column and its box in the next one. For
        // example, i=5 (等级折扣) lands in row 1, columns 2 and 3, and i=6 (代号) lands in row 1,
        // columns 4 and 5.
        c->addWidget(new QLabel(captions.at(i)), i / 4, (i % 4) * 2);
        c->addWidget(boxes.at(i), i / 4, (i % 4) * 2 + 1);
    }
    auto *p1 = new QVBoxLayout(page1);
    p1->addWidget(basic);
    p1->addWidget(counters);
    p1->addStretch(1);

    auto *preview = new QGroupBox(QStringLiteral("视频预览"));
    auto *photoBox = new QGroupBox(QStringLiteral("照片预览"));
    VideoCap1 = named(new TVideoCap, QStringLiteral("VideoCap1"));
    VideoCap1->setPreviewScaleToWindow(true);
    VideoCap1->setPreviewScaleProportional(true);
    VideoCap1->setMinimumSize(240, 180);
    (new QVBoxLayout(preview))->addWidget(VideoCap1, 1);
    Image1 = named(new QLabel, QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(240, 180);
    (new QVBoxLayout(photoBox))->addWidget(Image1, 1);
    rzbtbtn1 = namedButton(QStringLiteral("准备拍照"), QStringLiteral("rzbtbtn1"));
    rzbtbtn2 = namedButton(QStringLiteral("拍照"), QStringLiteral("rzbtbtn2"));
    rzbtbtn3 = namedButton(QStringLiteral("视频格式"), QStringLiteral("rzbtbtn3"));
    btn4 = namedButton(QStringLiteral("选择图片"), QStringLiteral("btn4"));
    rzbtbtn4 = namedButton(QStringLiteral("视频调整"), QStringLiteral("rzbtbtn4"));
    btn5 = namedButton(QStringLiteral("清除图片"), QStringLiteral("btn5"));
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(preview, 1);
    pictures->addWidget(photoBox, 1);
    auto *photoButtons = new QHBoxLayout;
    for (QPushButton *b : {rzbtbtn1, rzbtbtn2, rzbtbtn3, btn4, rzbtbtn4, btn5})
        photoButtons->addWidget(b);
    auto *p2 = new QVBoxLayout(page2);
    p2->addLayout(pictures, 1);
    p2->addLayout(photoButtons);

    btn2 = namedButton(QStringLiteral("保存"), QStringLiteral("btn2"));
    btn3 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn3"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn2);
    buttons->addWidget(btn3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgc1, 1);
    layout->addLayout(buttons);

    connect(btn1, &QPushButton::clicked, this, &Tt_member_wh::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_member_wh::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &QDialog::close);
    connect(rzbtbtn1, &QPushButton::clicked, this, &Tt_member_wh::rzbtbtn1Click);
    connect(rzbtbtn2, &QPushButton::clicked, this, &Tt_member_wh::rzbtbtn2Click);
    // The format and source dialogs go through runCapture, so a capture error shows a message
    // instead of escaping the click handler.
    connect(rzbtbtn3, &QPushButton::clicked, this, [this] { runCapture([this] { VideoCap1->ShowFormatDialog(); }); });
    connect(rzbtbtn4, &QPushButton::clicked, this, [this] { runCapture([this] { VideoCap1->ShowSourceDialog(); }); });
    connect(btn4, &QPushButton::clicked, this, &Tt_member_wh::btn4Click);
    connect(btn5, &QPushButton::clicked, this, &Tt_member_wh::btn5Click);
    // The level comes only from its picker: typing is refused, Backspace and Delete clear it.
    pickerOnly(cxtxtdt7);
    // Delete resets the box to the sentinel, which shows as blank, and returning true keeps the
    // key from reaching the date edit. Every other key returns false and goes on as usual.
    cxdtdt1->installEventFilter(new KeyPressHandler(cxdtdt1, [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Delete)
            return false;
        cxdtdt1->setDate(noBirthDate());
        return true;
    }));
}

void Tt_member_wh::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // FormShow runs only on the first show. Without this flag, showing the dialog again after a
    // hide would reload the boxes and drop any unsaved typing.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_member_wh::FormShow()
{
    // Clears the preview first, so a new card, or a card without a stored photo, never shows an
    // earlier picture.
    setPhoto(QImage());
    // Any mode other than 2 is treated as entering a new card.
    if (m_mode != 2) {
        clearForNext();
        // cxclcdt6 is left out here because clearForNext has just set it to "0".
        for (QLineEdit *e : {cxclcdt1, cxclcdt2, cxclcdt3, cxclcdt4, cxclcdt5, cxtxtdt11})
            e->clear();
        cxtxtdt1->setFocus();
        return;
    }
    Dataset *m = t_dm->member;
    m_memberid = MemberForms::currentMemberId();
    // With no current member, the boxes stay as the constructor left them and m_showed stays
    // default-constructed.
    if (m_memberid == 0)
        return;
    cxtxtdt7->setText(m->asString(QStringLiteral("hydj")));
    cxclcdt6->setText(MemberNumbers::text(m->asFloat(QStringLiteral("djzk"))));
    cxtxtdt11->setText(QString::number(m_memberid));
    cxtxtdt2->setText(m->asString(QStringLiteral("card")));
    cxtxtdt1->setText(m->asString(QStringLiteral("member")));
    cxtxtdt3->setText(m->asString(QStringLiteral("sex")));
    cxtxtdt4->setText(QString::number(m->asInteger(QStringLiteral("age"))));
    const QDateTime born = DateText::parse(m->asString(QStringLiteral("csrq")));
    // An empty or unparsable csrq falls back to the sentinel, so the box shows blank instead of an
    // invalid date.
    cxdtdt1->setDate(born.isValid() ? born.date() : noBirthDate());
    cxtxtdt5->setText(m->asString(QStringLiteral("sfz")));
    cxtxtdt8->setText(m->asString(QStringLiteral("sj")));
    cxtxtdt9->setText(m->asString(QStringLiteral("dh")));
    cxtxtdt6->setText(m->asString(QStringLiteral("address")));
    cxtxtdt10->setText(m->asString(QStringLiteral("bz")));
    cxclcdt1->setText(QString::number(m->asInteger(QStringLiteral("xfcs"))));
    cxclcdt5->setText(QString::number(m->asInteger(QStringLiteral("czcs"))));
    cxclcdt2->setText(MemberNumbers::text(m->asFloat(QStringLiteral("jf"))));
    cxclcdt3->setText(MemberNumbers::text(m->asFloat(QStringLiteral("ydjf"))));
    cxclcdt4->setText(MemberNumbers::text(m->asFloat(QStringLiteral("dzqb"))));
    cxchckbx1->setChecked(m->asBool(QStringLiteral("ty")));
    // The stored photo is fetched only to display it. setPhoto below draws it, and it does not go
    // back through save.
    guarded([this] { m_photo = MemberRecords(Sql::connection()).photo(m_memberid); });
    setPhoto(m_photo);
    m_photo = QImage();  // the stored photo stays unless a new one is taken
    m_showed = boxes();  // the save writes only what differs from this
    cxtxtdt1->setFocus();
}

MemberCard Tt_member_wh::boxes() const
{
    // Age and discount are passed on as raw text (ageText, djzkText), so turning them into numbers
    // is left to MemberRecords. photo is m_photo, which is null unless a new picture was taken or
    // chosen.
    MemberCard card;
    card.member = cxtxtdt1->text();
    card.card = cxtxtdt2->text();
    card.sex = cxtxtdt3->text();
    card.ageText = cxtxtdt4->text();
    card.sfz = cxtxtdt5->text();
    card.address = cxtxtdt6->text();
    card.hydj = cxtxtdt7->text();
    card.djzkText = cxclcdt6->text();
    card.sj = cxtxtdt8->text();
    card.dh = cxtxtdt9->text();
    // The sentinel date becomes a null QDate, which is how "no birth date" is handed to the save.
    card.csrq = cxdtdt1->date() == noBirthDate() ? QDate() : cxdtdt1->date();
    card.bz = cxtxtdt10->text();
    card.ty = cxchckbx1->isChecked();
    card.photo = m_photo;
    return card;
}

void Tt_member_wh::clearForNext()
{
    // Only the editable text boxes are emptied here. The counters, the 停用 box and the photo are
    // left as they are.
    for (QLineEdit *e : {cxtxtdt7, cxtxtdt1, cxtxtdt2, cxtxtdt3, cxtxtdt4, cxtxtdt5, cxtxtdt8, cxtxtdt9, cxtxtdt6,
                         cxtxtdt10})
        e->clear();
    // Age and discount restart at "0" rather than empty.
    cxtxtdt4->setText(QStringLiteral("0"));
    cxclcdt6->setText(QStringLiteral("0"));
    // No birth date until one is given: today's would become a birthday reminder.
    cxdtdt1->setDate(noBirthDate());
}

void Tt_member_wh::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base handler runs first. The rest of this method deals only with Enter, and sets key to
    // 0 in every case it handles.
    Tt_base_1::FormKeyDown(key, shift);
    if (!isEnterKey(key))
        return;
    QWidget *focus = focusWidget();
    // An empty card number keeps focus on its box and shows a prompt instead of moving on.
    if (focus == cxtxtdt2 && cxtxtdt2->text().trimmed().isEmpty()) {
        key = 0;
        Dialogs::showMessage(QStringLiteral("请输入会员卡号"), this);
        cxtxtdt2->setFocus();
        return;
    }
    // Enter on an empty level opens the picker. Once a level is filled in, Enter jumps to the
    // mobile box.
    if (focus == cxtxtdt7) {
        key = 0;
        if (cxtxtdt7->text().trimmed().isEmpty())
            btn1Click();
        else
            focusForTyping(cxtxtdt8);
        return;
    }
    // Enter in the remarks box moves focus to the save button.
    if (focus == cxtxtdt10) {
        key = 0;
        btn2->setFocus();
        return;
    }
    // Enter acts like Tab for any other line edit, for a date edit or the inner editor whose
    // parent is a QDateEdit, and for the 停用 box.
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QDateEdit *>(focus) || focus == cxchckbx1
        || (focus && qobject_cast<QDateEdit *>(focus->parentWidget()))) {
        key = 0;
        focusNextChild();
    }
}

void Tt_member_wh::btn1Click()
{
    // Tt_member_dj reads memberdjmode when it is constructed, so the value must be set before the
    // form is opened.
    memberdjmode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_member_dj"), this);
}

void Tt_member_wh::btn2Click()
{
    const MemberCard card = boxes();
    PromotionResult r;
    qint64 saved = 0;
    // A new card passes id 0 and an edit passes m_memberid. If guarded reports failure, nothing
    // else happens and the boxes keep their input.
    if (!guarded([&] { r = MemberRecords(Sql::connection()).save(card, m_mode == 2 ? m_memberid : 0,
                                                                 QDate::currentDate(), &saved, &m_showed); }))
        return;
    // A refused save switches back to the first tab, so the boxes involved are visible when the
    // message appears.
    if (r.outcome == PromotionResult::Refused)
        pgc1->setCurrentIndex(0);
    // When report returns false the form stays as it is, so the user can correct the input and
    // save again.
    if (!PromotionFeedback::report(this, r))
        return;
    Dataset *m = t_dm->member;
    if (m_mode == 2) {
        // The list keeps its rows; the edited one shows what was saved.
        guarded([&] {
            // The list is reopened with its own SQL and parameters, then the previous row is
            // restored, clamped to the new count. For example, row 7 with 5 rows left moves to row
            // 4. An empty list skips the move.
            const int row = m->recNo();
            const QString sql = m->sql();
            const QVariantMap params = m->params();
            MemberForms::reopen(m, sql, params);
            if (!m->isEmpty())
                m->moveTo(qBound(0, row, m->recordCount() - 1));
        });
        // An edit closes the dialog after saving. A new card keeps the form open for the next
        // card.
        close();
        return;
    }
    // After a new card, the member list is reloaded with the whole of t_member.
    guarded([&] { MemberForms::reopen(m, QStringLiteral("select * from t_member")); });
    // The name is read before clearForNext empties the boxes, so the success message can still use
    // it.
    const QString name = card.member.trimmed();
    clearForNext();
    Dialogs::showMessage(QStringLiteral("会员") + name + QStringLiteral("新增成功"), this);
    cxtxtdt1->setFocus();
}

void Tt_member_wh::setPhoto(const QImage &picture)
{
    // The picture is scaled once to the label's current size, keeping its aspect ratio. Resizing
    // the label later does not rescale it.
    if (picture.isNull())
        Image1->clear();
    else
        Image1->setPixmap(QPixmap::fromImage(picture).scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Tt_member_wh::runCapture(const std::function<void()> &work)
{
    // Only VideoCapException is caught and shown as a critical message. Any other exception
    // propagates.
    try {
        work();
    } catch (const VideoCapException &e) {
        Dialogs::message(this, QString::fromUtf8(e.what()), Dialogs::applicationTitle(), Dialogs::Icon::Critical);
    }
}

void Tt_member_wh::rzbtbtn1Click()
{
    runCapture([this] {
        // Selects driver 0 and opens it before turning preview on.
        VideoCap1->setDriverIndex(0);
        VideoCap1->setDriverOpen(true);
        VideoCap1->setVideoPreview(true);
    });
}

void Tt_member_wh::rzbtbtn2Click()
{
    QString error;
    const QImage picture = GoodsPhoto::takePhoto(VideoCap1, &error);
    // On failure takePhoto returns a null image and fills error. A successful shot becomes
    // m_photo, which the next save writes.
    if (picture.isNull()) {
        Dialogs::message(this, error, Dialogs::applicationTitle(), Dialogs::Icon::Warning);
        return;
    }
    m_photo = picture;
    setPhoto(picture);
}

void Tt_member_wh::btn4Click()
{
    // Only .jpg files are offered. Cancelling returns an empty path, and the method then does
    // nothing.
    const QString path = Dialogs::openFile(this, QStringLiteral("选择图片"), QString(),
                                           QStringLiteral("JPEG Image File (*.jpg)|*.jpg"));
    if (path.isEmpty())
        return;
    QString error;
    const QImage picture = GoodsPhoto::loadPictureFile(path, &error);
    if (picture.isNull()) {
        Dialogs::message(this, error, Dialogs::applicationTitle(), Dialogs::Icon::Warning);
        return;
    }
    m_photo = picture;
    setPhoto(picture);
}

void Tt_member_wh::btn5Click()
{
    // Drops any picture taken or chosen in this session, so a later save writes none.
    m_photo = QImage();
    setPhoto(QImage());
    // A card being edited loses its stored photo at once.
    if (m_mode == 2 && m_memberid != 0)
        guarded([this] { MemberRecords(Sql::connection()).clearPhoto(m_memberid); });
}
