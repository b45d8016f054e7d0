#pragma once
#include "platform/smtpmail.h"

#include <QString>

class QWidget;

// The services that talk to the maker: the version check, the update log and
// the feedback mail. The maker's addresses and the mail account are settings
// in config.ini [MAKER]; without them the services report no connection.
struct MakerSettings
{
    QString website;     // WEBSITE, e.g. "https://example.com/" (the files are fetched from its root, over https only)
    QString supportQq;   // QQ
    QString telephone;   // TELEPHONE
    QString company;     // COMPANY
    QString support;     // SUPPORT
    QString mailFrom;    // MAILFROM
    QString mailTo;      // MAILTO
    Smtp::Settings smtp; // SMTPHOST, SMTPPORT, SMTPTLS ("SMTPS" or "STARTTLS"), SMTPUSER, SMTPPASSWORD,
                         // CAFILE (also trusted for the https site)
    int timeoutSeconds = 15;  // TIMEOUT, for every request

    static MakerSettings read();
    QString fileUrl(const QString &file) const;  // website root + file; empty without a website
};

namespace MakerServices {

extern const char *const NoConnectionMessage;  // "未连接到Internet或者无法连接到服务器"

// The most the two files may hold: a version number, and a text log.
constexpr qint64 VersionFileMaxBytes = 64;
constexpr qint64 UpdateLogMaxBytes = 1024 * 1024;

// The message of the version check for the body of the version file, or the
// no-connection message when the body is not a whole number.
QString versionMessage(const QByteArray &body, bool fetched, const QString &vernum, const QString &vertext,
                       const MakerSettings &settings);
// Fetches the version file and shows the outcome in a message box.
void CheckNewVersion(QWidget *parent, const QString &vernum, const QString &vertext);

// The update log's text, or nothing when there is no network to reach the
// site. A download failure is reported in a message box and gives nothing.
bool FetchUpdateLog(QWidget *parent, QString *text);

struct Feedback
{
    int source = -1;  // 0..3: "朋友介绍", "网络搜索", "广告宣传", "其它途径"; -1 none chosen
    QString price;
    QString company;
    QString contact;
    QString telephone;
    QString suggestions;
};
extern const char *const FeedbackRequiredMessage;
bool feedbackComplete(const Feedback &f);  // company, contact and telephone filled
QString feedbackBody(const Feedback &f);
// Sends the questionnaire; false with the reason when the mail could not be sent.
bool SendFeedbackMail(const Feedback &f, QString *error = nullptr);

} // namespace MakerServices
