/*
 * Tests the maker services against local servers: the version check, the update log download, the
 * feedback text and the feedback mail. Two HTTP servers are started once, one with TLS and one
 * plain. Each slot writes a [MAKER] section into a fresh TestProgramFolder's config.ini to choose
 * the site, the timeout and the certificate file. Results are read from Dialogs::Script, which
 * records message boxes, from return values and out-parameters, or from the text a local SMTP
 * server received.
 */
#include "app/makerservices.h"
#include "loopbackservers.h"
#include "platform/dialogs.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

using namespace MakerServices;

class TestMakerServices : public QObject
{
    Q_OBJECT
    LoopbackHttpServer http{true};
    LoopbackHttpServer plain;  // the same files over plain http

    // CAFILE always names the certificate of the TLS server, even when WEBSITE points at the plain
    // one. With the defaults, the timeout is written as 3.
    QString config(const QString &site, int timeout = 3) const
    {
        return QStringLiteral("[MAKER]\nWEBSITE=%1\nQQ=800012345\nTIMEOUT=%2\nCAFILE=%3\n")
            .arg(site)
            .arg(timeout)
            .arg(http.certificateFile());
    }

private slots:
    // Both servers start once and are shared by every slot, so each slot writes, redirects or
    // removes the files it relies on.
    void initTestCase()
    {
        QVERIFY(http.start());
        QVERIFY(plain.start());
    }

    // body is the content of mrvupdate.txt. A plain digit string is read by its first three
    // digits: "271" is shown as 2.7.1, and "1000" as 1.0.0, and both count as newer than the
    // current "270". Bodies with dots, empty bodies or a trailing line break give
    // NoConnectionMessage. "LATEST" is a marker replaced in the test body.
    void versionCheck_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QString newer = QStringLiteral("您使用的当前版本是【 Ver 2.7.0】;\r\r官方最新版本:【Ver %1】，\r\r请联系客服(QQ:800012345)升级");
        QTest::newRow("271 is newer") << QByteArray("271") << newer.arg("2.7.1");
        QTest::newRow("1000 is newer, first three digits") << QByteArray("1000") << newer.arg("1.0.0");
        QTest::newRow("270 is current") << QByteArray("270") << QString("LATEST");
        QTest::newRow("2.7.1") << QByteArray("2.7.1") << QString(NoConnectionMessage);
        QTest::newRow("empty") << QByteArray("") << QString(NoConnectionMessage);
        QTest::newRow("line break") << QByteArray("271\r\n") << QString(NoConnectionMessage);
        QTest::newRow("line feed") << QByteArray("271\n") << QString(NoConnectionMessage);
    }
    void versionCheck()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        TestProgramFolder folder;
        folder.writeConfig(config(http.url()));
        http.writeFile("mrvupdate.txt", body);
        // The marker is replaced here because the expected text contains the server URL, which is
        // only known at run time.
        if (expected == "LATEST")
            expected = QStringLiteral("官方网站:%1\r\r当前版本【 Ver 2.7.0】，您使用的是最新版，无需更新升级\r\r"
                                      "感谢您对【DravikMerovan系列】软件的关注,请随时关注新版本的动态").arg(http.url());
        Dialogs::Script script;
        // The arguments are no parent, the current version digits "270" and the display form " Ver
        // 2.7.0" that appears in both messages.
        CheckNewVersion(nullptr, "270", " Ver 2.7.0");
        // Each check shows exactly one message box, whatever the outcome.
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(script.lastText(), expected);
        QCOMPARE(script.lastCaption(), QString("Merovan进销存"));
    }

    void versionCheckFailures()
    {
        TestProgramFolder folder;
        Dialogs::Script script;
        // No settings, a missing file (404), a server that never answers.
        CheckNewVersion(nullptr, "270", " Ver 2.7.0");
        QCOMPARE(script.lastText(), QString(NoConnectionMessage));

        // With settings present but the file removed, the server answers 404, and that also ends
        // as NoConnectionMessage.
        folder.writeConfig(config(http.url()));
        http.removeFile("mrvupdate.txt");
        CheckNewVersion(nullptr, "270", " Ver 2.7.0");
        QCOMPARE(script.lastText(), QString(NoConnectionMessage));

        QTcpServer silent;  // accepts connections (in the kernel) and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // Here TIMEOUT is 1, so against a server that never answers, the check must give up in
        // well under 5 seconds.
        folder.writeConfig(config(QStringLiteral("https://127.0.0.1:%1/").arg(silent.serverPort()), 1));
        QElapsedTimer t;
        t.start();
        CheckNewVersion(nullptr, "270", " Ver 2.7.0");
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(script.lastText(), QString(NoConnectionMessage));
        // Three checks showed three boxes: each failure shows one message and no more.
        QCOMPARE(script.shown.size(), 3);
    }

    // When the file exists, FetchUpdateLog fills text with the decoded UTF-8, CRLF included,
    // returns true and shows nothing. After a 404 it returns false and shows one box that starts
    // with the download-failure prefix.
    void updateLog()
    {
        TestProgramFolder folder;
        folder.writeConfig(config(http.url()));
        http.writeFile("mrvlog.txt", QString("2.7.0 修正了零售找零\r\n2.6.9 新增会员积分").toUtf8());
        Dialogs::Script script;
        QString text;
        QVERIFY(FetchUpdateLog(nullptr, &text));
        QCOMPARE(text, QString("2.7.0 修正了零售找零\r\n2.6.9 新增会员积分"));
        QVERIFY(script.shown.isEmpty());

        http.removeFile("mrvlog.txt");
        QVERIFY(!FetchUpdateLog(nullptr, &text));
        QCOMPARE(script.shown.size(), 1);  // the download error is shown, not swallowed
        QVERIFY2(script.lastText().startsWith("下载更新日志失败："), qPrintable(script.lastText()));
    }

    // Only https: a plain http site, a redirect to http and a body above the
    // limit are refused, for the version check and the update log alike.
    void refusedDownloads_data()
    {
        // kind chooses the setup below. error is the reason expected right after the failure
        // prefix in the update-log message.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain http site") << "plain" << "只能通过https连接";
        QTest::newRow("redirect to http") << "redirect" << "服务器转向了非https地址，已拒绝";
        QTest::newRow("body above the limit") << "large" << "内容超过";
    }
    void refusedDownloads()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        TestProgramFolder folder;
        const QByteArray log = QString("2.7.0 修正了零售找零").toUtf8();
        // Both servers get the same files, so a refusal can only come from the scheme, the
        // redirect or the size, not from a missing file.
        for (LoopbackHttpServer *server : {&http, &plain}) {
            server->writeFile("mrvupdate.txt", "271");
            server->writeFile("mrvlog.txt", log);
        }
        if (kind == "plain") {
            folder.writeConfig(config(plain.url()));
        } else if (kind == "redirect") {
            folder.writeConfig(config(http.url()));
            http.redirect("mrvupdate.txt", plain.url() + "mrvupdate.txt");
            http.redirect("mrvlog.txt", plain.url() + "mrvlog.txt");
        } else {
            folder.writeConfig(config(http.url()));
            // The version file is VersionFileMaxBytes zeros plus "271", which is three bytes over
            // the limit. The log is UpdateLogMaxBytes + 1 bytes.
            http.writeFile("mrvupdate.txt", QByteArray(int(VersionFileMaxBytes), '0') + "271");
            http.writeFile("mrvlog.txt", QByteArray(int(UpdateLogMaxBytes) + 1, 'x'));
        }
        Dialogs::Script script;
        CheckNewVersion(nullptr, "270", " Ver 2.7.0");
        // The version check reports any refusal only as the single NoConnectionMessage box.
        QCOMPARE(script.texts(), QStringList{QString(NoConnectionMessage)});
        // text is set beforehand so the test can show that a failed fetch leaves it unchanged.
        QString text = "旧";
        QVERIFY(!FetchUpdateLog(nullptr, &text));
        QCOMPARE(text, QString("旧"));
        QCOMPARE(script.shown.size(), 2);
        QVERIFY2(script.lastText().startsWith("下载更新日志失败：" + error), qPrintable(script.lastText()));
        // The https server is shared, so its files are removed before the next row.
        http.removeFile("mrvupdate.txt");
        http.removeFile("mrvlog.txt");
    }

    // A redirect that stays on https is followed; a body of exactly the limit is read.
    void httpsRedirectAndLimitAccepted()
    {
        TestProgramFolder folder;
        folder.writeConfig(config(http.url()));
        http.writeFile("new/mrvupdate.txt", "271");
        // This redirect stays on the same https server, and following it yields the version 2.7.1
        // message.
        http.redirect("mrvupdate.txt", http.url() + "new/mrvupdate.txt");
        Dialogs::Script script;
        CheckNewVersion(nullptr, "270", " Ver 2.7.0");
        QVERIFY2(script.lastText().contains("【Ver 2.7.1】"), qPrintable(script.lastText()));
        http.removeFile("mrvupdate.txt");
        // A log of exactly UpdateLogMaxBytes is read in full. One byte more is refused in
        // refusedDownloads.
        http.writeFile("mrvlog.txt", QByteArray(int(UpdateLogMaxBytes), 'x'));
        QString text;
        QVERIFY(FetchUpdateLog(nullptr, &text));
        QCOMPARE(text.size(), int(UpdateLogMaxBytes));
    }

    // source picks the answer for item 1, and -1 leaves item 1 out. price is trimmed and followed
    // by the per-set unit, so " 198 " becomes "198元/套", while a blank price leaves item 2 out.
    // Items are joined with eight spaces and '|'.
    void feedbackBody_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("start");
        QTest::newRow("source and price") << 1 << " 198 "
            << "1、您是通过什么方式获知该产品信息的：网络搜索        |2、您能承受的心里价位是多少？198元/套        |5、";
        QTest::newRow("neither") << -1 << "" << "5、您的联系方式？贵公司名称：(";
        QTest::newRow("blank price left out") << 3 << "   "
            << "1、您是通过什么方式获知该产品信息的：其它途径        |5、";
    }
    void feedbackBody()
    {
        QFETCH(int, source);
        QFETCH(QString, price);
        QFETCH(QString, start);
        // The fields are source, price, company, contact, phone and suggestion. The company's
        // spaces are trimmed in the output, while the CRLF in the suggestion is kept.
        Feedback f{source, price, " 好又多 ", "张三", "123", "多\r\n谢"};
        const QString body = MakerServices::feedbackBody(f);
        QVERIFY2(body.startsWith(start), qPrintable(body));
        QVERIFY(body.endsWith("5、您的联系方式？贵公司名称：(好又多)    联系人：(张三)    联系电话：(123)建议和要求：多\r\n谢"));
    }

    void feedbackRequiresContact()
    {
        // A contact of only spaces counts as missing, so the form is incomplete.
        QVERIFY(!feedbackComplete(Feedback{-1, "", "公司", " ", "1", ""}));
        QVERIFY(feedbackComplete(Feedback{-1, "", "公司", "人", "1", ""}));
    }

    void feedbackMailOverTlsWithLogin()
    {
        LoopbackSmtpServer smtp("shop@example.com", "s3cret");
        QVERIFY(smtp.start());
        TestProgramFolder folder;
        // STARTTLS with login. CAFILE names the loopback server's certificate, which the TLS
        // handshake checks.
        folder.writeConfig(QStringLiteral("[MAKER]\nSMTPHOST=127.0.0.1\nSMTPPORT=%1\nSMTPTLS=STARTTLS\nSMTPUSER=shop@example.com\n"
                                          "SMTPPASSWORD=s3cret\nCAFILE=%2\nMAILFROM=shop@example.com\nMAILTO=support@example.com\nTIMEOUT=5\n")
                               .arg(smtp.port()).arg(smtp.certificateFile()));
        QString error;
        QVERIFY2(SendFeedbackMail(Feedback{0, "198", "好又多", "张三", "13800000000", "<b>快</b>"}, &error), qPrintable(error));
        const QByteArray got = smtp.received();
        // The server records the commands it got in its own compact form, such as "AUTHUSER" and
        // "RCPTTO", so they are checked as substrings.
        QVERIFY(got.contains("AUTHUSER shop@example.com"));
        QVERIFY(got.contains("RCPTTO support@example.com"));
        QVERIFY(got.contains("Content-Type: text/html; charset=UTF-8"));
        // The UTF-8 subject is sent as a base64 encoded-word.
        QVERIFY(got.contains("Subject: =?UTF-8?B?" + QString("信息反馈").toUtf8().toBase64() + "?="));
        // The body starts after the blank line that ends the headers and runs to the server's
        // "\n.END" marker. The CRLF line breaks are stripped before base64 decoding.
        const int start = got.indexOf("\r\n\r\n") + 4;
        const QByteArray body = QByteArray::fromBase64(got.mid(start, got.indexOf("\n.END") - start).replace("\r\n", ""));
        // The HTML body escapes the suggestion, so "<b>" arrives as "&lt;b&gt;".
        QVERIFY2(QString::fromUtf8(body).contains("贵公司名称：(好又多)    联系人：(张三)    联系电话：(13800000000)建议和要求：&lt;b&gt;快&lt;/b&gt;"),
                 body.constData());
        QVERIFY2(QString::fromUtf8(body).startsWith("1、您是通过什么方式获知该产品信息的：朋友介绍        |"
                                                    "2、您能承受的心里价位是多少？198元/套        |5、您的联系方式？"),
                 body.constData());
        QVERIFY(got.contains("MAILFROM shop@example.com"));
        QVERIFY(got.contains("From: <shop@example.com>"));
        QVERIFY(got.contains("To: <support@example.com>"));

        // A wrong password is refused and reported as a failure.
        folder.writeConfig(QStringLiteral("[MAKER]\nSMTPHOST=127.0.0.1\nSMTPPORT=%1\nSMTPUSER=shop@example.com\nSMTPPASSWORD=bad\n"
                                          "CAFILE=%2\nMAILFROM=a@b.c\nMAILTO=support@example.com\nTIMEOUT=5\n")
                               .arg(smtp.port()).arg(smtp.certificateFile()));
        // This uses the same server and user with the wrong password. The call returns false, and
        // error receives the reason.
        QVERIFY(!SendFeedbackMail(Feedback{0, "", "好又多", "张三", "1", ""}, &error));
    }

    void feedbackMailOverImplicitTls()
    {
        // The third argument starts a server that expects TLS from the first byte, which matches
        // SMTPTLS=SMTPS.
        LoopbackSmtpServer smtp("shop@example.com", "s3cret", true);
        QVERIFY(smtp.start());
        TestProgramFolder folder;
        folder.writeConfig(QStringLiteral("[MAKER]\nSMTPHOST=127.0.0.1\nSMTPPORT=%1\nSMTPTLS=SMTPS\nSMTPUSER=shop@example.com\n"
                                          "SMTPPASSWORD=s3cret\nCAFILE=%2\nMAILFROM=shop@example.com\nMAILTO=support@example.com\nTIMEOUT=5\n")
                               .arg(smtp.port()).arg(smtp.certificateFile()));
        QString error;
        QVERIFY2(SendFeedbackMail(Feedback{2, "", "好又多", "张三", "1", ""}, &error), qPrintable(error));
        QVERIFY(smtp.received().contains("AUTHUSER shop@example.com"));
        QVERIFY(smtp.received().contains("MAILFROM shop@example.com"));
    }

    void feedbackMailRefusesPlainText()
    {
        // Without a trusted certificate the TLS handshake fails: the mail is never sent in the clear.
        LoopbackSmtpServer smtp("u", "p");
        QVERIFY(smtp.start());
        TestProgramFolder folder;
        // This section has no CAFILE and no SMTPTLS, so the server's certificate is not in the
        // trusted set.
        folder.writeConfig(QStringLiteral("[MAKER]\nSMTPHOST=127.0.0.1\nSMTPPORT=%1\nSMTPUSER=u\nSMTPPASSWORD=p\nMAILFROM=a@b.c\nMAILTO=d@e.f\nTIMEOUT=5\n")
                               .arg(smtp.port()));
        QVERIFY(!SendFeedbackMail(Feedback{0, "", "c", "p", "t", ""}));
        // The server recorded nothing, so no command or mail text reached it.
        QVERIFY(smtp.received().isEmpty());
    }
};

QTEST_MAIN(TestMakerServices)
#include "tst_makerservices.moc"
