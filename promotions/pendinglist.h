#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

class Dataset;

// The pending lines of a promotion page: the special prices waiting for
// approval (t_goods_cx) and the components of the bundle being made
// (t_goods_kb). They live in their tables so that they survive closing the
// window. Every statement that lists, adds, deletes or empties them goes
// through here, so what one workstation is entering is handled in one place.
class PendingList
{
public:
    static PendingList specialPrices();  // t_goods_cx
    static PendingList bundle();         // t_goods_kb

    QString table() const { return m_table; }

    // The statement that lists the lines, in the order they were added.
    QString listStatement() const;
    // Reopens a dataset (the page's shared query) on the lines.
    void reopen(Dataset *dataset) const;
    bool isEmpty(const QSqlDatabase &db) const;

    // Appends one line; column names come from the program, values are bound.
    void append(const QSqlDatabase &db, const QVariantMap &columns) const;
    // Deletes one line by its key.
    void remove(const QSqlDatabase &db, qint64 id) const;
    // Empties the list.
    void clear(const QSqlDatabase &db) const;

private:
    explicit PendingList(const QString &table) : m_table(table) {}
    QString m_table;
};
