/*
 * Qt Test cases for the about box Tt_gyxt and its update-log and feedback dialogs. Each case
 * builds a TestProgramFolder whose config [MAKER] section supplies the texts and endpoints.
 * Dialogs::Script and ShellLaunch::Script capture the messages and URLs the code shows or opens.
 * Local loopback HTTP and SMTP servers serve the update log and receive the feedback mail, with
 * their certificate file passed as CAFILE.
 */
#include "app/f_gyxt.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "loopbackservers.h"
#include "platform/dialogs.h"
#include "platform/shelllaunch.h"
#include "testenv.h"

#include <QButtonGroup>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class TestAboutBox : public QObject
{
    Q_OBJECT

    static QString maker(const QString &site)
    {
        // Builds the [MAKER] section around the site each case passes; the other keys feed the
        // labels checked in captionAndLabels.
        return QStringLiteral("[MAKER]\nWEBSITE=%1\nCOMPANY=某某软件有限公司\nTELEPHONE=010-12345678\n"
                              "SUPPORT=QQ 800012345\nQQ=800012345\nTIMEOUT=3\n")
            .arg(site);
    }

    static void fill(FeedbackDialog &d)
    {
        // Fills every field the send button requires and checks the second source button, so a
        // case starts from a complete questionnaire.
        d.rb[1]->setChecked(true);
        d.edtCompany->setText("好又多");
        d.edtContact->setText("张三");
        d.edtPhone->setText("13800000000");
        d.mmoSuggestions->setPlainText("快一点");
    }

private slots:
    void initTestCase()
    {
        // Sets the version globals once for every case; the expected caption is built from them.
        vernum = "270";
        vertext = " Ver 2.7.0";
    }

    void captionAndLabels()
    {
        TestProgramFolder folder;
        folder.writeConfig(maker("https://shop.example.com/"));
        Tt_gyxt box;
        box.show();
        QCOMPARE(box.windowTitle(), QString("关于《Merovan进销存财务一体化管理系统》Ver2.7.0"));
        // captionFor builds the caption from a version number text, while the box's own caption
        // comes from vernum.
        QCOMPARE(Tt_gyxt::captionFor("271"), QString("关于《Merovan进销存财务一体化管理系统》Ver2.7.1"));
        QCOMPARE(box.cxlbl1->text(), QString("软件名称:Merovan进销存管理系统"));
        QVERIFY(box.cxlbl1->font().bold() && box.cxlbl1->font().italic());
        QCOMPARE(box.lbl2->text(), QString("某某软件有限公司"));
        QCOMPARE(box.cxlbl3->text(), QString("联系电话：010-12345678"));
        QCOMPARE(box.cxlbl4->text(), QString("技术支持:QQ 800012345"));
        // The website caption keeps its trailing spaces, and the URL itself sits in cxlbl6.
        QCOMPARE(box.cxlbl5->text(), QString("官方网站:   "));
        QCOMPARE(box.cxlbl6->text(), QString("https://shop.example.com/"));
        const QString indent(11, ' ');
        QCOMPARE(box.lbl3->text(),
                 "【适用范围】 \n\n" + indent
                     + "适合化工、五金水电、汽配、食品、电子、电脑、 图书、仓储、化装品等销售领域的零售或\n\n" + indent
                     + "批发使用的夫妻店、个体工商户或公司");
        QCOMPARE(box.RzBitBtn1->text(), QString("确定"));
        // The OK button holds the focus after show.
        QCOMPARE(box.focusWidget(), box.RzBitBtn1);
        QCOMPARE(box.btnCheckVersion->text(), QString("版本检测"));
        QCOMPARE(box.btnUpdateLog->text(), QString("更新日志"));
        QCOMPARE(box.btnFeedback->text(), QString("信息反馈"));
        QVERIFY(FormRegistry::contains("Tt_gyxt"));
    }

    void links()
    {
        TestProgramFolder folder;
        folder.writeConfig(maker("https://shop.example.com/"));
        Tt_gyxt box;
        box.FormShow();
        ShellLaunch::Script launches;
        // Both the name label and the site label act as links: hovering turns them blue, leaving
        // turns them back black, and a click opens the configured site, so two launches are
        // expected.
        for (QLabel *link : {box.cxlbl1, box.cxlbl6}) {
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(link, &enter);
            QCOMPARE(link->styleSheet(), QString("color: blue;"));
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(link, &leave);
            QCOMPARE(link->styleSheet(), QString("color: black;"));
            QTest::mouseClick(link, Qt::LeftButton);
        }
        QCOMPARE(launches.urls, (QList<QUrl>{QUrl("https://shop.example.com/"), QUrl("https://shop.example.com/")}));
    }

    void versionCheckWithoutServer()
    {
        TestProgramFolder folder;
        // Port 1 on loopback refuses the connection, so the check must end in the not-connected
        // message.
        folder.writeConfig(maker("http://127.0.0.1:1/"));
        Tt_gyxt box;
        Dialogs::Script script;
        box.btnCheckVersion->click();
        QCOMPARE(script.texts(), QStringList{"未连接到Internet或者无法连接到服务器"});
    }

    void updateLog()
    {
        LoopbackHttpServer http(true);
        QVERIFY(http.start());
        // The log is served with CRLF line ends, and the memo is expected to show plain newlines.
        http.writeFile("mrvlog.txt", QString("2.7.0 修正了零售找零\r\n2.6.9 新增会员积分").toUtf8());
        TestProgramFolder folder;
        UpdateLogDialog dialog;
        QCOMPARE(dialog.btn1->text(), QString("下载更新日志"));
        QVERIFY(dialog.mmo1->isReadOnly());
        Dialogs::Script script;
        // Without a site there is nothing to reach: nothing happens.
        dialog.mmo1->setPlainText("旧");
        dialog.btn1->click();
        QCOMPARE(dialog.mmo1->toPlainText(), QString("旧"));
        QVERIFY(script.shown.isEmpty());

        // Now the site points at the server and its certificate is trusted through CAFILE, so the
        // second click replaces the memo text without any message.
        folder.writeConfig(maker(http.url()) + "CAFILE=" + http.certificateFile() + "\n");
        dialog.btn1->click();
        QCOMPARE(dialog.mmo1->toPlainText(), QString("2.7.0 修正了零售找零\n2.6.9 新增会员积分"));
        QVERIFY(script.shown.isEmpty());
    }

    void questionnaireRequiresContact()
    {
        TestProgramFolder folder;
        FeedbackDialog d;
        d.show();
        // On show, the focus starts at the company field, the price holds its default and no
        // source is checked.
        QCOMPARE(d.focusWidget(), d.edtCompany);
        QCOMPARE(d.edtPrice->text(), QString("198"));
        QCOMPARE(d.sources->checkedId(), -1);
        QCOMPARE(d.btnSend->text(), QString("发送邮件给软件供应商"));

        fill(d);
        // A contact of only spaces counts as empty: the send is refused with an Ok-only prompt,
        // and the focus moves from the phone field back to the company field.
        d.edtContact->setText("   ");
        d.edtPhone->setFocus();
        Dialogs::Script script;
        d.btnSend->click();
        QCOMPARE(script.texts(), QStringList{"请输入公司名称、联系人及联系电话,以便于我们及时给您反馈信息"});
        QCOMPARE(script.lastCaption(), QString("温馨提示"));
        QCOMPARE(script.shown.last().buttons, Dialogs::Buttons::Ok);
        QCOMPARE(d.focusWidget(), d.edtCompany);
    }

    void questionnaireFailureKeepsFields()
    {
        // No mail server configured: the mail cannot be sent.
        TestProgramFolder folder;
        FeedbackDialog d;
        fill(d);
        Dialogs::Script script;
        d.btnSend->click();
        // The failure leaves every entered field as it was, including the checked source.
        QCOMPARE(script.texts(), QStringList{"信息反馈失败"});
        QCOMPARE(d.edtCompany->text(), QString("好又多"));
        QCOMPARE(d.sources->checkedId(), 1);
        QCOMPARE(d.mmoSuggestions->toPlainText(), QString("快一点"));
    }

    void questionnaireSent()
    {
        LoopbackSmtpServer smtp("shop@example.com", "s3cret");
        QVERIFY(smtp.start());
        TestProgramFolder folder;
        // The config gives host, port, STARTTLS, login and both addresses; the server's
        // certificate file lets the TLS handshake succeed.
        folder.writeConfig(QString("[MAKER]\nSMTPHOST=127.0.0.1\nSMTPPORT=%1\nSMTPTLS=STARTTLS\nSMTPUSER=shop@example.com\n"
                                   "SMTPPASSWORD=s3cret\nCAFILE=%2\nMAILFROM=shop@example.com\nMAILTO=support@example.com\n"
                                   "TIMEOUT=5\n")
                               .arg(smtp.port())
                               .arg(smtp.certificateFile()));
        FeedbackDialog d;
        fill(d);
        d.edtPrice->setText("300");
        Dialogs::Script script;
        d.btnSend->click();
        QCOMPARE(script.texts(), QStringList{"信息反馈成功"});
        // The server's transcript must show the MAILTO address as recipient.
        QVERIFY(smtp.received().contains("RCPTTO support@example.com"));
        // Everything but the price is cleared.
        QCOMPARE(d.sources->checkedId(), -1);
        for (QRadioButton *b : d.rb)
            QVERIFY(!b->isChecked());
        QVERIFY(d.edtCompany->text().isEmpty());
        QVERIFY(d.edtContact->text().isEmpty());
        QVERIFY(d.edtPhone->text().isEmpty());
        QVERIFY(d.mmoSuggestions->toPlainText().isEmpty());
        QCOMPARE(d.edtPrice->text(), QString("300"));
        // The group is still exclusive.
        d.rb[0]->setChecked(true);
        d.rb[2]->setChecked(true);
        // Checking rb[2] unchecks rb[0], so clearing the form left the buttons in their exclusive
        // group.
        QVERIFY(!d.rb[0]->isChecked());
    }
};

// QTEST_MAIN creates the application object the widgets need; the moc include is required because
// the test class is declared in this .cpp file.
QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
