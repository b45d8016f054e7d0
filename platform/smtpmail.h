#pragma once
#include <QString>

// Sends one mail over SMTP with LOGIN authentication, always encrypted:
// STARTTLS on a plain port, or TLS from the first byte (smtps). Nothing of the
// account is logged.
namespace Smtp {

struct Settings
{
    QString host;
    int port = 587;
    bool implicitTls = false;  // smtps (usually port 465) instead of STARTTLS
    QString user;
    QString password;
    QString caFile;            // extra trusted certificate (a private server); empty: the system's
    int timeoutSeconds = 30;
};

struct Message
{
    QString from;
    QString to;
    QString subject;
    QString contentType = QStringLiteral("text/plain");
    QString body;
};

// The mail as it is sent: headers and a base64 UTF-8 body.
QByteArray compose(const Message &message);

bool send(const Settings &settings, const Message &message, QString *error = nullptr);

} // namespace Smtp
