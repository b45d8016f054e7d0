#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>

// Another workstation writes now: a connection of its own on the database
// file that does not wait for a lock (busy timeout 0), BEGIN IMMEDIATE, the
// statement, COMMIT. Empty when it wrote; otherwise what SQLite said.
inline QString otherConnectionWrites(const QString &path, const QString &statement)
{
    const QString name = QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            for (const QString &sql : {QStringLiteral("BEGIN IMMEDIATE"), statement, QStringLiteral("COMMIT")})
                if (!q.exec(sql)) {
                    error = sql + QStringLiteral(": ") + q.lastError().text();
                    break;
                }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}
