/*
 * Reads the maker's settings from the [MAKER] section of the configuration, then uses them to
 * fetch a version file and an update log over HTTP and to send a feedback questionnaire as HTML
 * mail. Each service calls MakerSettings::read afresh, so changed settings apply at the next call.
 * fileUrl joins the website root and a file name, and an empty result stops the network services
 * before any request.
 */
#include "app/makerservices.h"

#include "platform/config.h"
#include "platform/dialogs.h"
#include "common/gbktext.h"
#include "platform/httpclient.h"

#include <QApplication>
#include <QRegularExpression>

MakerSettings MakerSettings::read()
{
    const IniFile ini = Config::ini();
    const QString s = QStringLiteral("MAKER");
    MakerSettings m;
    m.website = ini.readString(s, QStringLiteral("WEBSITE"));
    m.supportQq = ini.readString(s, QStringLiteral("QQ"));
    m.telephone = ini.readString(s, QStringLiteral("TELEPHONE"));
    m.company = ini.readString(s, QStringLiteral("COMPANY"));
    m.support = ini.readString(s, QStringLiteral("SUPPORT"));
    m.mailFrom = ini.readString(s, QStringLiteral("MAILFROM"));
    m.mailTo = ini.readString(s, QStringLiteral("MAILTO"));
    // TIMEOUT defaults to 15 and is raised to at least 1, so a zero or negative entry still gives
    // a bounded request.
    m.timeoutSeconds = qMax(1, ini.readInteger(s, QStringLiteral("TIMEOUT"), 15));
    m.smtp.host = ini.readString(s, QStringLiteral("SMTPHOST"));
    // Only SMTPS, in any letter case, selects implicit TLS; any other value, including an empty
    // one, counts as not implicit TLS.
    m.smtp.implicitTls = ini.readString(s, QStringLiteral("SMTPTLS")).compare(QLatin1String("SMTPS"), Qt::CaseInsensitive) == 0;
    // The default port follows that choice: 465 with SMTPS, otherwise 587. An explicit SMTPPORT
    // overrides both.
    m.smtp.port = ini.readInteger(s, QStringLiteral("SMTPPORT"), m.smtp.implicitTls ? 465 : 587);
    m.smtp.user = ini.readString(s, QStringLiteral("SMTPUSER"));
    m.smtp.password = ini.readString(s, QStringLiteral("SMTPPASSWORD"));
    m.smtp.caFile = ini.readString(s, QStringLiteral("CAFILE"));
    // The mail uses the same timeout as the web requests.
    m.smtp.timeoutSeconds = m.timeoutSeconds;
    return m;
}

QString MakerSettings::fileUrl(const QString &file) const
{
    if (website.trimmed().isEmpty())
        return QString();
    QString root = website.trimmed();
    // A website entry without a trailing slash gets one, so "site" plus "mrvlog.txt" becomes
    // "site/mrvlog.txt" and never "sitemrvlog.txt".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + file;
}

namespace MakerServices {

const char *const NoConnectionMessage = "未连接到Internet或者无法连接到服务器";
const char *const FeedbackRequiredMessage = "请输入公司名称、联系人及联系电话,以便于我们及时给您反馈信息";

QString versionMessage(const QByteArray &body, bool fetched, const QString &vernum, const QString &vertext,
                       const MakerSettings &settings)
{
    // The body must be a whole number and nothing else (no blanks, no line break;
    // "$" would also match before a final line feed).
    static const QRegularExpression wholeNumber(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    const QString text = QString::fromLatin1(body);
    bool ok = false;
    // Checking ok as well as the pattern catches a number too large for int, such as eleven
    // digits, which would otherwise read as 0.
    const int newest = text.toInt(&ok);
    if (!fetched || !wholeNumber.match(text).hasMatch() || !ok)
        return QString::fromUtf8(NoConnectionMessage);
    const QString cr = QStringLiteral("\r");
    // A vernum that does not convert reads as 0, so any positive published number counts as newer.
    if (vernum.toInt() < newest) {
        // The published number is shown as its first three characters, one per part: a body of
        // "215" against vernum "214" reads "Ver 2.1.5".
        return QStringLiteral("您使用的当前版本是【") + vertext + QStringLiteral("】;") + cr + cr
               + QStringLiteral("官方最新版本:【Ver ") + text.mid(0, 1) + QLatin1Char('.') + text.mid(1, 1)
               + QLatin1Char('.') + text.mid(2, 1) + QStringLiteral("】，") + cr + cr
               + QStringLiteral("请联系客服(QQ:") + settings.supportQq + QStringLiteral(")升级");
    }
    return QStringLiteral("官方网站:") + settings.website + cr + cr + QStringLiteral("当前版本【") + vertext
           + QStringLiteral("】，您使用的是最新版，无需更新升级") + cr + cr
           + QStringLiteral("感谢您对【DravikMerovan系列】软件的关注,请随时关注新版本的动态");
}

void CheckNewVersion(QWidget *parent, const QString &vernum, const QString &vertext)
{
    const MakerSettings settings = MakerSettings::read();
    // Without a website no request is made, and the message is built from a default-constructed
    // result.
    const QString url = settings.fileUrl(QStringLiteral("mrvupdate.txt"));
    Http::Result r;
    if (!url.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = Http::get(url, settings.timeoutSeconds, settings.smtp.caFile, VersionFileMaxBytes);
        // The cursor is restored before the message box opens, so the box never shows under a wait
        // cursor.
        QApplication::restoreOverrideCursor();
    }
    Dialogs::showMessage(versionMessage(r.body, r.ok, vernum, vertext, settings), parent);
}

bool FetchUpdateLog(QWidget *parent, QString *text)
{
    const MakerSettings settings = MakerSettings::read();
    const QString url = settings.fileUrl(QStringLiteral("mrvlog.txt"));
    // An unreachable network returns false without any message, unlike a failed download below.
    if (url.isEmpty() || !Http::networkReachable(url))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Http::Result r = Http::get(url, settings.timeoutSeconds, settings.smtp.caFile, UpdateLogMaxBytes);
    QApplication::restoreOverrideCursor();
    if (!r.ok) {
        Dialogs::message(parent, QStringLiteral("下载更新日志失败：") + r.error, Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
        return false;
    }
    // The log is a text file of the maker's; GBK like the program's other text files,
    // unless it is valid UTF-8.
    QString decoded = QString::fromUtf8(r.body);
    // A body that does not decode cleanly as UTF-8 leaves replacement characters, and is then
    // decoded again as GBK.
    if (decoded.contains(QChar::ReplacementCharacter))
        decoded = Gbk::decode(r.body);
    *text = decoded;
    return true;
}

bool feedbackComplete(const Feedback &f)
{
    return !f.company.trimmed().isEmpty() && !f.contact.trimmed().isEmpty() && !f.telephone.trimmed().isEmpty();
}

QString feedbackBody(const Feedback &f)
{
    static const char *const sources[] = {"朋友介绍", "网络搜索", "广告宣传", "其它途径"};
    QString body;
    // A source outside 0..3, such as the default -1, leaves the first question out of the body.
    if (f.source >= 0 && f.source < 4)
        body += QStringLiteral("1、您是通过什么方式获知该产品信息的：") + QString::fromUtf8(sources[f.source])
                + QStringLiteral("        |");
    // The price question is added only when a price was typed. The contact line after it is always
    // added, even when feedbackComplete would reject it.
    if (!f.price.trimmed().isEmpty())
        body += QStringLiteral("2、您能承受的心里价位是多少？") + f.price.trimmed() + QStringLiteral("元/套        |");
    body += QStringLiteral("5、您的联系方式？贵公司名称：(") + f.company.trimmed() + QStringLiteral(")    联系人：(")
            + f.contact.trimmed() + QStringLiteral(")    联系电话：(") + f.telephone.trimmed() + QStringLiteral(")");
    body += QStringLiteral("建议和要求：") + f.suggestions;
    return body;
}

bool SendFeedbackMail(const Feedback &f, QString *error)
{
    const MakerSettings settings = MakerSettings::read();
    // Sending without a mail server or a recipient fails at once, before anything is contacted.
    // The reason is written only when the caller passed somewhere to put it.
    if (settings.smtp.host.isEmpty() || settings.mailTo.isEmpty()) {
        if (error)
            *error = QStringLiteral("no mail server configured");
        return false;
    }
    Smtp::Message m;
    m.subject = QStringLiteral("信息反馈");
    m.contentType = QStringLiteral("text/html");
    m.from = settings.mailFrom;
    m.to = settings.mailTo;
    // The mail is HTML: what the operator typed must not become markup.
    m.body = feedbackBody(f).toHtmlEscaped();
    return Smtp::send(settings.smtp, m, error);
}

} // namespace MakerServices
