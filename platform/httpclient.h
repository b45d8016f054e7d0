#pragma once
#include <QByteArray>
#include <QString>

// A blocking HTTPS GET with time-outs, for the small text files the maker's
// site serves. An HTTP error status counts as a failure. Only https is
// spoken: a plain http address, and a redirect to any other scheme, are
// refused; a body above maxBytes is refused, not cut.
namespace Http {

constexpr qint64 DefaultMaxBytes = 1024 * 1024;

struct Result
{
    bool ok = false;
    int status = 0;
    QByteArray body;
    QString error;  // empty when ok
};

// caFile: certificates to trust instead of the system's (empty: the system's).
Result get(const QString &url, int timeoutSeconds, const QString &caFile = QString(),
           qint64 maxBytes = DefaultMaxBytes);

// Whether this computer has a network on which the host of url can be reached:
// a loopback host needs the loopback interface, any other host an interface
// that is up, running and not loopback.
bool networkReachable(const QString &url);

} // namespace Http
