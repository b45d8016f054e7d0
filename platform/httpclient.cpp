#include "platform/httpclient.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QUrl>
#include <curl/curl.h>

namespace Http {

static size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, int(size * count));
    return size * count;
}

Result get(const QString &url, int timeoutSeconds)
{
    Result r;
    CURL *curl = curl_easy_init();
    if (!curl) {
        r.error = QStringLiteral("curl init failed");
        return r;
    }
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    r.status = int(status);
    if (rc != CURLE_OK)
        r.error = QString::fromUtf8(curl_easy_strerror(rc));
    else if (status >= 400)
        r.error = QStringLiteral("HTTP %1").arg(status);
    r.ok = r.error.isEmpty();
    if (!r.ok)
        r.body.clear();
    return r;
}

bool networkReachable(const QString &url)
{
    const QString host = QUrl(url).host();
    const QHostAddress address(host);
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
