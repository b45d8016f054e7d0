#pragma once
#include <QByteArray>
#include <QString>

// A blocking HTTP GET with time-outs, for the small text files the maker's
// site serves. An HTTP error status counts as a failure.
namespace Http {

struct Result
{
    bool ok = false;
    int status = 0;
    QByteArray body;
    QString error;  // empty when ok
};

Result get(const QString &url, int timeoutSeconds);

// Whether this computer has a network on which the host of url can be reached:
// a loopback host needs the loopback interface, any other host an interface
// that is up, running and not loopback.
bool networkReachable(const QString &url);

} // namespace Http
