#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <QVector>

class Dataset;

// The pending lines of a promotion page: the special prices waiting for
// approval (t_goods_cx) and the components of the bundle being made
// (t_goods_kb). They live in their tables so that they survive closing the
// window, and like every scratch line they belong to the workstation that
// entered them (database/workstationlines.h): a workstation lists, deletes,
// voids and approves only its own. Every statement on them goes through here.
class PendingList
{
public:
    static PendingList specialPrices();  // t_goods_cx
    static PendingList bundle();         // t_goods_kb

    QString table() const { return m_table; }

    // The statement that lists this workstation's lines, in the order they
    // were added; it needs params().
    QString listStatement() const;
    static QVariantMap params();
    // Reopens a dataset (the page's shared query) on the lines.
    void reopen(Dataset *dataset) const;
    bool isEmpty(const QSqlDatabase &db) const;

    // Appends one line; column names come from the program, values are bound.
    void append(const QSqlDatabase &db, const QVariantMap &columns) const;
    // Deletes one line by its key.
    void remove(const QSqlDatabase &db, qint64 id) const;
    // Empties the list.
    void clear(const QSqlDatabase &db) const;
    // An approval's end: deletes exactly the lines it read and posted; throws
    // SqlError when one is gone, so that its transaction rolls back.
    void removePosted(const QSqlDatabase &db, const QVector<qint64> &ids) const;

private:
    explicit PendingList(const QString &table) : m_table(table) {}
    QString m_table;
};
