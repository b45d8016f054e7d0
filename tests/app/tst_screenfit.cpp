// Every window on a 1024 x 768 counter screen.
//
// Qt's offscreen platform has one screen of 800 x 600 device pixels and no
// way to choose another size. Scaled by 0.78125 (QT_SCALE_FACTOR, set in
// main() below before the application starts) that screen is 1024 x 768
// logical pixels: the size every widget, layout, QScreen and window state
// works in, fonts included. So the forms are sized, maximised and laid out by
// the program's own code exactly as on a real 1024 x 768 screen. The offscreen
// window frame (2 device pixels) is 2.56 logical pixels, which rounding may
// put one pixel outside the screen: the checks allow that pixel.

#include "app/appsetup.h"
#include "app/callermodes.h"
#include "app/f_login.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/messagebox.h"
#include "platform/printtemplates.h"
#include "platform/templatedesigner.h"
#include "platform/windowsize.h"
#include "app/f_reportbase.h"
#include "testdatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QSize CounterScreen(1024, 768);

// Forms whose layout depends on the caller mode they are opened in.
struct Variant
{
    QString form;
    const char *mode;
    int value;
};
const QList<Variant> Variants = {
    {"Tt_goods_wh", "goodswhmode", 1}, {"Tt_goods_wh", "goodswhmode", 2}, {"Tt_goods_wh", "goodswhmode", 4},
    {"Tt_goods_wh", "goodswhmode", 6}, {"Tt_goods_info", "goodsinfomode", 1}, {"Tt_flwh", "flwhmode", 2},
    {"Tt_flwh", "flwhmode", 6},        {"Tt_store_fb", "storefbmode", 5},    {"Tt_buy_detail", "buydetailmode", 8},
};

void setMode(const char *mode, int value)
{
    const QHash<QString, int *> modes = {{"goodswhmode", &goodswhmode},   {"goodsinfomode", &goodsinfomode},
                                         {"flwhmode", &flwhmode},         {"storefbmode", &storefbmode},
                                         {"buydetailmode", &buydetailmode}};
    *modes.value(QString::fromLatin1(mode)) = value;
}

Tt_main::LoginOutcome loggedIn(Tt_main *)
{
    return Tt_main::LoginOutcome::LoggedIn;
}

// The windows that are not registered forms: the main window, the log-in,
// the template designer and the print preview.
std::unique_ptr<QWidget> createWindow(const QString &name, Dataset *data)
{
    if (name == "Tt_main") {
        auto *main = new Tt_main;
        main->loginRunner = &loggedIn;
        return std::unique_ptr<QWidget>(main);
    }
    if (name == "Tt_login")
        return std::make_unique<Tt_login>();
    const QDomDocument tpl = PrintTemplates::generate("测试", data->fieldNames(), {});
    if (name == "TemplateDesigner")
        return std::make_unique<TemplateDesigner>(PrintTemplates::templatePath("测试"), tpl, data, "测试");
    if (name == "ReportPreviewDialog")
        return std::make_unique<ReportPreviewDialog>(tpl, data, "测试");
    return std::unique_ptr<QWidget>(FormRegistry::create(name, nullptr));
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AppSetup::configure(*qApp);
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), CounterScreen);
        FormRegistry::setModalRunner([](QDialog *) {});
    }
    void cleanupTestCase() { FormRegistry::setModalRunner(nullptr); }
    void init() { Session::start(1, QStringLiteral("系统管理员"), QString(), QString()); }
    void cleanup()
    {
        Session::clear();
        for (const Variant &v : Variants)
            setMode(v.mode, 0);
    }

    // Each window lies on the screen; one too large for it opens maximised
    // and can still be laid out there; every visible button and box lies
    // inside the window; a window not maximised shows every grid column;
    // opening and closing it untouched remembers nothing.
    void everyWindowFits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("value");
        QStringList names = FormRegistry::names();
        names.sort();
        QVERIFY(names.size() > 40);
        for (const QString &n : names)
            QTest::newRow(qPrintable(n)) << n << QString() << 0;
        for (const Variant &v : Variants)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(v.form, v.mode).arg(v.value)))
                << v.form << QString::fromLatin1(v.mode) << v.value;
        for (const char *n : {"Tt_main", "Tt_login", "TemplateDesigner", "ReportPreviewDialog"})
            QTest::newRow(n) << n << QString() << 0;
    }
    void everyWindowFits()
    {
        QFETCH(QString, name);
        QFETCH(QString, mode);
        QFETCH(int, value);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Dialogs::Script script;
        if (!mode.isEmpty())
            setMode(mode.toLatin1().constData(), value);
        Dataset data;
        data.open(QStringLiteral("select * from t_goods_info"));

        std::unique_ptr<QWidget> window = createWindow(name, &data);
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();

        const QRect screen = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        QVERIFY2(screen.adjusted(-1, -1, 1, 1).contains(frame),
                 qPrintable(QStringLiteral("frame %1 on %2").arg(rectText(frame), rectText(screen))));
        const QSize least = window->minimumSizeHint();
        QVERIFY2(least.width() <= screen.width() - 2 * WindowSize::FrameSide
                     && least.height() <= screen.height() - WindowSize::FrameTitle - WindowSize::FrameSide,
                 qPrintable(QStringLiteral("least size %1x%2").arg(least.width()).arg(least.height())));

        const QRect inside = window->rect();
        const QList<QWidget *> controls = window->findChildren<QWidget *>();
        for (QWidget *w : controls) {
            if (!w->isVisibleTo(window.get()) || !(qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)))
                continue;
            // Controls inside a scrolled area are reached by scrolling.
            bool scrolled = false;
            for (QWidget *p = w->parentWidget(); p && p != window.get(); p = p->parentWidget())
                scrolled = scrolled || p->objectName() == QLatin1String("qt_scrollarea_viewport");
            if (scrolled)
                continue;
            const QRect r(w->mapTo(window.get(), QPoint(0, 0)), w->size());
            QVERIFY2(inside.contains(r), qPrintable(QStringLiteral("%1 \"%2\" at %3 outside %4")
                                                        .arg(w->objectName(), w->property("text").toString(),
                                                             rectText(r), rectText(inside))));
        }
        if (!window->isMaximized()) {
            for (DataGrid *grid : window->findChildren<DataGrid *>()) {
                if (!grid->isVisibleTo(window.get()))
                    continue;
                QVERIFY2(grid->view()->horizontalScrollBar()->maximum() == 0,
                         qPrintable(grid->objectName() + " hides columns at the right"));
            }
        }
        const QSize shown = window->size();
        const bool maximised = window->isMaximized();
        window->close();
        const QString kept = WindowSize::remembered(QString::fromLatin1(window->metaObject()->className()));
        QVERIFY2(kept.isEmpty(), qPrintable(QStringLiteral("%1 remembered without the operator changing the size "
                                                           "(%2x%3%4)")
                                                .arg(kept)
                                                .arg(shown.width())
                                                .arg(shown.height())
                                                .arg(maximised ? " maximised" : "")));
    }

    // The operator's size comes back at the next opening, and so does a
    // maximised form; a remembered size larger than the screen opens
    // maximised.
    void formRemembersItsSize()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Dialogs::Script script;
        flwhmode = 2;
        QSize chosen;
        {
            std::unique_ptr<QDialog> form(FormRegistry::create("Tt_flwh", nullptr));
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            // As the window manager resizes it for the operator's drag.
            chosen = form->size() + QSize(37, 23);
            form->windowHandle()->resize(chosen);
            QTRY_COMPARE(form->size(), chosen);
            form->close();
        }
        QCOMPARE(WindowSize::remembered("Tt_flwh"), QStringLiteral("%1,%2").arg(chosen.width()).arg(chosen.height()));
        {
            std::unique_ptr<QDialog> form(FormRegistry::create("Tt_flwh", nullptr));
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QCOMPARE(form->size(), chosen);
            QVERIFY(!form->isMaximized());
            form->showMaximized();
            QTRY_VERIFY(form->isMaximized());
            form->close();
        }
        QCOMPARE(WindowSize::remembered("Tt_flwh"), QStringLiteral("MAX"));
        {
            std::unique_ptr<QDialog> form(FormRegistry::create("Tt_flwh", nullptr));
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QVERIFY(form->isMaximized());
            form->close();
        }
        QVERIFY(Config::ini().writeString("FORMSIZE", "Tt_flwh", "1600,1000"));
        {
            std::unique_ptr<QDialog> form(FormRegistry::create("Tt_flwh", nullptr));
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QVERIFY(form->isMaximized());
            QVERIFY(form->screen()->availableGeometry().adjusted(-1, -1, 1, 1).contains(form->frameGeometry()));
        }
        flwhmode = 0;
    }

    // Report windows show their own title, not the program's name.
    void reportWindowsShowTheirTitle_data()
    {
        QTest::addColumn<QString>("name");
        QStringList names = FormRegistry::names();
        names.sort();
        for (const QString &n : names)
            QTest::newRow(qPrintable(n)) << n;
    }
    void reportWindowsShowTheirTitle()
    {
        QFETCH(QString, name);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Dialogs::Script script;
        std::unique_ptr<QDialog> form(FormRegistry::create(name, nullptr));
        auto *report = qobject_cast<Tt_reportbase *>(form.get());
        if (!report)
            QSKIP("not a report window");
        form->show();
        QVERIFY(!report->cxlbl5->text().isEmpty());
        QCOMPARE(form->windowTitle(), report->cxlbl5->text());
    }

    // Every window carries its own title, never only the program's name
    // (which a window without a title would show). Editors titled by the
    // mode they are opened in ("新增", "修改") are opened in one.
    void everyWindowCarriesItsOwnTitle_data() { reportWindowsShowTheirTitle_data(); }
    void everyWindowCarriesItsOwnTitle()
    {
        QFETCH(QString, name);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Dialogs::Script script;
        const QHash<QString, int *> openedInAMode = {{"Tt_company_fz", &companyfzmode}, {"Tt_company_wh", &companywhmode},
                                                     {"Tt_user_fz", &userfzmode},       {"Tt_user_wh", &userwhmode},
                                                     {"Tt_goods_wh", &goodswhmode},     {"Tt_flwh", &flwhmode}};
        int *mode = openedInAMode.value(name);
        const int modeWas = mode ? *mode : 0;
        if (mode)
            *mode = name == "Tt_flwh" ? 2 : 1;
        std::unique_ptr<QDialog> form(FormRegistry::create(name, nullptr));
        form->show();  // an editor reads its mode when it shows
        if (mode)
            *mode = modeWas;
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QString title = form->windowHandle()->title();
        QVERIFY2(!title.trimmed().isEmpty() && title != Dialogs::applicationTitle(), qPrintable(title));
    }

    // A message box is as wide as its title bar needs for the caption, also
    // when its text is one character; a caption wider than the screen is
    // shortened with "…" and the box stays on the screen.
    void messageBoxShowsItsWholeCaption_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("whole");
        QTest::newRow("program's name") << "好" << Dialogs::applicationTitle() << true;
        QTest::newRow("long caption") << "确定删除吗？" << "您没有[会员消费明细]权限，请联系系统管理员赋予权限" << true;
        QTest::newRow("long text") << QString(300, QChar(0x5E93)) << "保存" << true;
        QTest::newRow("caption wider than the screen") << "是" << QString(120, QChar(0x5E93)) << false;
    }
    void messageBoxShowsItsWholeCaption()
    {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(bool, whole);
        std::unique_ptr<QMessageBox> box(
            Dialogs::createMessageBox(nullptr, text, caption, Dialogs::Icon::Warning, Dialogs::Buttons::YesNo));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QApplication::processEvents();
        const QString shown = box->windowTitle();
        if (whole) {
            QCOMPARE(shown, caption);
        } else {
            QVERIFY2(shown.endsWith(QChar(0x2026)) && caption.startsWith(shown.chopped(1)), qPrintable(shown));
        }
        QFont titleFont = box->font();
        titleFont.setBold(true);
        // The caption in a title bar's bold face, the window's icon and a close button.
        const int needed = QFontMetrics(titleFont).horizontalAdvance(shown) + 2 * 24;
        QVERIFY2(box->width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(box->width()).arg(needed)));
        const QRect screen = box->screen()->availableGeometry();
        QVERIFY2(screen.adjusted(-1, -1, 1, 1).contains(box->frameGeometry()),
                 qPrintable(rectText(box->frameGeometry())));
    }
};

int main(int argc, char **argv)
{
    // See the top of this file: the offscreen screen as 1024 x 768.
    qputenv("QT_SCALE_FACTOR", "0.78125");
    QApplication app(argc, argv);
    TestScreenFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenfit.moc"
