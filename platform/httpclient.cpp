/*
 * Runs a blocking GET through libcurl's easy interface, collecting the body in memory up to a byte
 * limit, and turns curl's outcome, the response status and the size check into one Result whose
 * error is empty only on success. The https check comes before curl is set up, so a refused
 * address never starts a transfer.
 */
#include "platform/httpclient.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QUrl>
#include <curl/curl.h>

namespace Http {

namespace {

struct Body
{
    QByteArray data;
    qint64 limit = 0;
    bool tooLarge = false;
};

// Curl may call this several times per response; each call checks the running total. Example:
// limit 1024 with 1000 bytes held and 100 more arriving gives 1100 > 1024, so the whole body is
// refused.
size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    auto *body = static_cast<Body *>(target);
    const qint64 n = qint64(size * count);
    if (body->data.size() + n > body->limit) {
        body->tooLarge = true;
        return 0;  // curl stops the transfer
    }
    body->data.append(data, int(n));
    return size * count;
}

} // namespace

Result get(const QString &url, int timeoutSeconds, const QString &caFile, qint64 maxBytes)
{
    Result r;
    if (QUrl(url).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        r.error = QStringLiteral("只能通过https连接：%1").arg(url);
        return r;
    }
    CURL *curl = curl_easy_init();
    if (!curl) {
        r.error = QStringLiteral("curl init failed");
        return r;
    }
    Body body;
    body.limit = maxBytes;
    const QByteArray u = url.toUtf8();
    const QByteArray ca = caFile.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects stay on https: curl refuses a Location of any other scheme.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // This refuses a body whose announced size is already above the limit; appendBody catches a
    // body that arrives without one.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(curl);
    // The status stays 0 when no response arrived, such as after a failed connect.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    r.status = int(status);
    // The size check comes first: a refused write makes curl return a write error, which would
    // otherwise be reported as curl's own message.
    if (body.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        r.error = QStringLiteral("内容超过%1字节，已拒绝").arg(maxBytes);
    else if (rc == CURLE_UNSUPPORTED_PROTOCOL)
        r.error = QStringLiteral("服务器转向了非https地址，已拒绝");
    else if (rc != CURLE_OK)
        r.error = QString::fromUtf8(curl_easy_strerror(rc));
    else if (status >= 400)
        r.error = QStringLiteral("HTTP %1").arg(status);
    r.ok = r.error.isEmpty();
    if (r.ok)
        r.body = body.data;
    return r;
}

bool networkReachable(const QString &url)
{
    const QString host = QUrl(url).host();
    const QHostAddress address(host);
    // Only "localhost" and literal loopback addresses count as loopback; any other name is not
    // resolved and counts as a host elsewhere.
    const bool loopbackHost = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                              || (!address.isNull() && address.isLoopback());
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning))
            continue;
        if (bool(flags & QNetworkInterface::IsLoopBack) == loopbackHost)
            return true;
    }
    return false;
}

} // namespace Http
