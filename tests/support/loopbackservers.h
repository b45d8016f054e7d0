#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Servers on 127.0.0.1 that a test starts and stops itself.

// python3 -m http.server on a folder of the test's.
class LoopbackHttpServer
{
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    bool start();
    int port() const { return m_port; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    void writeFile(const QString &name, const QByteArray &content) const;
    void removeFile(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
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

// The first line "PORT n" (or "... port n ...") that a started server prints.
int waitForPort(QProcess &process, int timeoutMs = 15000);
