#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Servers on 127.0.0.1 that a test starts and stops itself.

// A web server on a folder of the test's: python3 -m http.server, or with
// tls an HTTPS server (scripts/https_server.py) with a self-signed
// certificate made for the test (trust certificateFile()).
class LoopbackHttpServer
{
public:
    explicit LoopbackHttpServer(bool tls = false);
    ~LoopbackHttpServer();
    bool start();
    int port() const { return m_port; }
    QString url() const
    {
        return QStringLiteral("%1://127.0.0.1:%2/").arg(QLatin1String(m_tls ? "https" : "http")).arg(m_port);
    }
    QString certificateFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    void writeFile(const QString &name, const QByteArray &content) const;
    void removeFile(const QString &name) const;
    // GET /name answers 302 with this Location (TLS server only).
    void redirect(const QString &name, const QString &location) const;

private:
    QTemporaryDir m_dir;  // the certificate and key; the files served are in www/
    QProcess m_process;
    bool m_tls = false;
    int m_port = 0;
};

// A loopback SMTP server with STARTTLS (or, implicitTls, TLS from the first
// byte) and AUTH LOGIN (aiosmtpd), with a self-signed certificate made for the test.
class LoopbackSmtpServer
{
public:
    LoopbackSmtpServer(const QString &user, const QString &password, bool implicitTls = false);
    ~LoopbackSmtpServer();
    bool start();
    int port() const { return m_port; }
    QString certificateFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    // Everything the server accepted so far: envelope lines and raw messages.
    QByteArray received() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_user, m_password;
    bool m_implicitTls = false;
    int m_port = 0;
};

// A self-signed certificate for 127.0.0.1 and its key, written to the two files.
bool makeCertificate(const QString &certFile, const QString &keyFile);

// The first line "PORT n" (or "... port n ...") that a started server prints.
int waitForPort(QProcess &process, int timeoutMs = 15000);
