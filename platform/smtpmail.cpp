/*
 * Builds one mail as bytes and sends it with libcurl. compose writes the headers and the base64
 * UTF-8 body. send points curl at an Upload holding those bytes, and curl pulls them through
 * readUpload until they are used up. Curl's handle and recipient list are freed before the result
 * is returned.
 */
#include "platform/smtpmail.h"

#include <QDateTime>
#include <QLocale>
#include <curl/curl.h>

namespace Smtp {

// Non-ASCII subjects survive as an encoded word: "Hi" becomes "=?UTF-8?B?SGk=?=".
static QByteArray encodedWord(const QString &text)
{
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray compose(const Message &m)
{
    QByteArray out;
    // The C locale keeps day and month names English on any machine; " t" appends the time zone.
    const QString date = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
                         + QDateTime::currentDateTime().toString(QStringLiteral(" t"));
    out += "Date: " + date.toUtf8() + "\r\n";
    out += "From: <" + m.from.toUtf8() + ">\r\n";
    out += "To: <" + m.to.toUtf8() + ">\r\n";
    out += "Subject: " + encodedWord(m.subject) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: " + m.contentType.toUtf8() + "; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray body = m.body.toUtf8().toBase64();
    // Base64 lines are cut at 76 characters: a 200-character body gives lines of 76, 76 and 48.
    for (int i = 0; i < body.size(); i += 76)
        out += body.mid(i, 76) + "\r\n";
    return out;
}

namespace {
struct Upload
{
    QByteArray data;
    int offset = 0;
};

// Curl calls this repeatedly. Each call copies at most size*count bytes from the offset reached,
// and returning 0 after the last byte ends the upload.
size_t readUpload(char *buffer, size_t size, size_t count, void *source)
{
    auto *u = static_cast<Upload *>(source);
    const size_t n = qMin(size * count, size_t(u->data.size() - u->offset));
    memcpy(buffer, u->data.constData() + u->offset, n);
    u->offset += int(n);
    return n;
}
} // namespace

bool send(const Settings &s, const Message &m, QString *error)
{
    CURL *curl = curl_easy_init();
    if (!curl) {
        if (error)
            *error = QStringLiteral("curl init failed");
        return false;
    }
    const QByteArray url = QStringLiteral("%1://%2:%3").arg(s.implicitTls ? "smtps" : "smtp", s.host).arg(s.port).toUtf8();
    const QByteArray user = s.user.toUtf8(), password = s.password.toUtf8();
    const QByteArray from = "<" + m.from.toUtf8() + ">", to = "<" + m.to.toUtf8() + ">";
    const QByteArray caFile = s.caFile.toLocal8Bit();
    // READDATA points at this local, so it must live until curl_easy_perform returns.
    Upload upload{compose(m), 0};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // CURLUSESSL_ALL makes the send fail rather than go unencrypted.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    struct curl_slist *recipients = curl_slist_append(nullptr, to.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(s.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(s.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    const CURLcode rc = curl_easy_perform(curl);
    // Curl reads the recipient list during perform, so it is freed only afterwards.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK && error)
        *error = QString::fromUtf8(curl_easy_strerror(rc));
    return rc == CURLE_OK;
}

} // namespace Smtp
