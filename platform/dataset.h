#pragma once
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>

#include "platform/valueorder.h"

// One named query with its rows in memory, as the forms share them: replace
// the statement, bind parameters by name, open (every row is read and the
// statement finished) or execute, then walk the rows and read fields by name.
// The current row can be edited or a new one appended and posted into the
// query's table. Grids bound to a dataset follow its reloaded() signal.
//
// Reading a field that is NULL gives 0 or the empty text; a field that the
// result does not have throws SqlError, as a misspelt name is a program fault.
//
// A long listing can be opened by its keys instead (openKeyed): the query
// reads only the key of every row, in the listing's order, and adds up the
// columns the footer shows; a row is read with its page (PageRows rows, one
// short statement by key) when it is first asked for, and kept. No statement
// stays open between two reads, so the other workstations' postings are
// never held up. The rows are those of the query's moment: a row whose key
// is gone meanwhile reads as NULL in every field; the sums stay those of the
// query. rows() and everything that needs every row read the rest first
// (fetchAll).
using DatasetRow = QVector<QVariant>;

class Dataset : public QObject
{
    Q_OBJECT
public:
    explicit Dataset(const QString &name = QString(), QObject *parent = nullptr);

    QString name() const { return objectName(); }
    // The database connection by name; "con1" unless set.
    void setConnectionName(const QString &connection) { m_connection = connection; }
    QString connectionName() const { return m_connection; }

    // Statement and parameters. Setting the statement closes the dataset and
    // clears the parameters.
    void close();
    void setSql(const QString &statement);
    QString sql() const { return m_sql; }
    // "a" or ":a"; QDate/QDateTime are bound in the stored text form.
    void setParam(const QString &name, const QVariant &value);
    QVariantMap params() const { return m_params; }

    // Runs the statement as a select and keeps every row. Throws SqlError.
    void open();
    // In place of open(): rows the program made from the statement's result
    // (a summary added up as the result was read), shown as its rows.
    void load(const QStringList &fields, QVector<DatasetRow> rows);
    // In place of open(): the statement set is the key statement, run with
    // the parameters: its first column is the row's key, every further column
    // is added up as it is read (keyedSum). `rows` reads the rows of the keys
    // in the JSON array bound as :keys, with the key as its last column
    // ("select ..., ID from v where ID in (select value from json_each(:keys))");
    // the fields are its other columns. Keys must be unique. Throws SqlError.
    // With a group field, the key statement's second column is each row's
    // value of that field, and the columns after it are added up per group
    // as well (keyedGroups): a grid grouped by it needs no row for its groups.
    //
    // `ordering`, when given, is how the listing reads its keys to order them
    // by one of its fields (OrderStatements; empty keys: not by that field).
    // `orderField` and `order`, when a field is given, say that the key
    // statement set reads that field's value last (with `orderLookup`, the
    // reference and the row's own value, or the reference alone with
    // `orderOwn`): the keys are put in that order in memory
    // (ValueOrder::RowOrder), equal values by rising key.
    struct OrderStatements
    {
        OrderStatements(const QString &keyStatement = QString(), const QString &lookupStatement = QString(),
                        const QString &ownStatement = QString())
            : keys(keyStatement), lookup(lookupStatement), own(ownStatement)
        {
        }
        // The key statement with the field's value as its last column; or,
        // with a lookup, with a reference (a joined record's key) and the
        // row's own value as its last two (with `own`, the reference alone).
        QString keys;
        // Empty, or "select reference, value from ...": the field's value is
        // the lookup's for the row's reference, the row's own where the
        // lookup has none or NULL.
        QString lookup;
        // Empty, or, with a lookup, "select key, value from ... where key in
        // (select value from json_each(:keys))": the rows' own values, read
        // by key for the rows whose reference the lookup has no value for,
        // after the key statement (which then need not read the own value of
        // every row). A key gone meanwhile counts as NULL.
        QString own;
    };
    using KeyOrdering = std::function<OrderStatements(const QString &field)>;
    void openKeyed(const QString &rows, const QString &groupField = QString(), const KeyOrdering &ordering = {},
                   const QString &orderField = QString(), Qt::SortOrder order = Qt::AscendingOrder,
                   const QString &orderLookup = QString(), const QString &orderOwn = QString());
    // Opened by keys with an ordering.
    bool ordersKeys() const;
    // Puts the listing's keys in the order of the field. The first time for
    // a field, its keys are read again with the field's values through the
    // statement the ordering gives, with the same parameters: the rows are
    // those of this moment, the sums added up again. The other direction of
    // the field the keys are in already turns their order over in memory,
    // the rows read so far kept. The dataset reloads. False (nothing
    // changes) when the ordering has no statement for that field. Throws
    // SqlError; the rows shown then stay as they were.
    bool orderKeys(const QString &field, Qt::SortOrder order);
    // Whether the rows are in the order of that field and direction because
    // the keys were put in it.
    bool keysOrderedBy(const QString &field, Qt::SortOrder order) const;
    static constexpr int PageRows = 256;
    // Every row in memory (always, unless opened by keys).
    bool isComplete() const;
    // Reads every row not read yet. Throws SqlError; the thread's
    // Sql::RowProgress hears the rows read and may stop it.
    void fetchAll();
    // The rows at these places, in that order, for work that reads each row
    // once (an export): a row in memory is used as it is, the others are read
    // by key in one statement and not kept, so the pages read stay as they
    // were. A key gone meanwhile reads as NULL in every field; a place out of
    // range as an empty row. Throws SqlError.
    QVector<DatasetRow> rowsAt(const QVector<int> &places) const;
    // A column of the key statement added up: its sum over the rows (NULL
    // when no row had a value) and the rows that had one. False when the
    // dataset was not opened by keys or did not add that field up.
    bool keyedSum(const QString &field, QVariant *sum, qint64 *count = nullptr) const;
    // The groups of a listing opened by keys with that group field (null
    // otherwise): each group's value as first met, each row's group, and per
    // group the sums of the added-up columns (NULLs left out) and the rows
    // with a value, at group * sumFields.size() + column.
    struct KeyedGroups
    {
        QString field;
        QVector<QVariant> values;
        QVector<int> ofRow;
        QStringList sumFields;
        QVector<long double> sums;
        QVector<qint64> counts;
    };
    const KeyedGroups *keyedGroups(const QString &field) const;
    // Runs any other statement; returns the rows affected. Throws SqlError.
    int execSql();
    // setSql + params + open / execSql in one call.
    void open(const QString &statement, const QVariantMap &params = {});
    int execSql(const QString &statement, const QVariantMap &params = {});

    bool isActive() const { return m_active; }
    int recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // Cursor: -1 when there are no rows.
    int recNo() const { return m_current; }
    void first();
    void last();
    void next();   // past the last row sets eof()
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void moveTo(int row);

    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &field) const;  // -1 when absent, case-insensitive
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }

    // Current row. value() is the raw value (NULL stays invalid).
    QVariant value(const QString &field) const;
    QString asString(const QString &field) const;
    double asFloat(const QString &field) const;
    qint64 asInteger(const QString &field) const;
    bool asBool(const QString &field) const;

    // Any row, for grids and exports. A row of a listing opened by keys is
    // read with its page first (throws SqlError when that fails).
    QVariant valueAt(int row, int column) const;
    // Every row; a listing opened by keys reads the rest first (throws SqlError).
    const QVector<DatasetRow> &rows() const;

    // Writing through the dataset into its table. The table is the one named
    // by "select ... from <table>" unless set; fields of the result that the
    // table lacks are not written. The row to change is found by the table's
    // primary key (the hidden ID) when the result holds it, else by all its
    // values; a row that is no longer there throws. After a post the row holds
    // what the table stored (its new ID, the defaults).
    void setTable(const QString &table) { m_table = table; }
    QString table() const;
    void append();              // a new empty current row, written on post()
    void edit();                // the current row, written on post()
    void setValue(const QString &field, const QVariant &value);
    void post();                // throws SqlError; the row keeps its place
    void cancel();
    bool isEditing() const { return m_state != State::Browse; }
    void deleteCurrent();       // deletes the row from the table (a new row not
                                // yet posted is only dropped), throws SqlError

signals:
    void reloaded();            // new rows or a new layout
    void currentChanged(int row);
    void rowChanged(int row);   // one row posted

private:
    enum class State { Browse, Insert, Edit };
    int requireField(const QString &field) const;
    void setCurrent(int row);
    QStringList tableColumns() const;
    QString whereForRow(const DatasetRow &row, QVariantMap *binds) const;
    qint64 rowidOf(const DatasetRow &row) const;   // throws when the row is gone
    void reread(qint64 rowid, DatasetRow *row) const;
    void fetchRow(int row) const;
    void fetchPages(int first, int end) const;
    // Reads the rows of the keys through the row statement, each into its
    // place (key, place) in `into`; a key gone meanwhile gives a row of NULLs.
    void readByKey(QVector<QPair<qint64, int>> wanted, QVector<DatasetRow> *into) const;
    void rowsFetched() const;

    // The listing opened by keys, while some rows are not read yet (the sums
    // stay after that).
    struct Keyed
    {
        QString rows;
        QVector<qint64> keys;
        QVector<bool> pageRead;
        int pagesLeft = 0;
        QStringList sumFields;
        QVector<long double> sums;
        QVector<qint64> counts;
        KeyedGroups groups;
        KeyOrdering ordering;
        QString orderField;
        Qt::SortOrder order = Qt::AscendingOrder;
        // The order field's values, kept for the other direction.
        std::unique_ptr<ValueOrder::RowOrder> rowOrder;
    };
    // With an order field, the key statement's last column (with a lookup,
    // its last two, or one with `orderOwn`) gives the value the keys are
    // ordered by, not added up.
    std::unique_ptr<Keyed> readKeys(const QString &keyStatement, const QString &rows, const QString &groupField,
                                    QStringList *fields, const QString &orderField = QString(),
                                    Qt::SortOrder order = Qt::AscendingOrder,
                                    const QString &orderLookup = QString(),
                                    const QString &orderOwn = QString()) const;
    // Puts the rows, keys and groups in the order arranged by the keyed
    // listing's RowOrder; `before` gives each new place's old place.
    void reorder(Keyed &keyed, const QVector<int> &before, QVector<DatasetRow> *rows) const;
    void show(const QStringList &fields, QVector<DatasetRow> rows, std::unique_ptr<Keyed> keyed);

    QString m_connection = QStringLiteral("con1");
    QString m_sql;
    QVariantMap m_params;
    QString m_table;
    bool m_active = false;
    QStringList m_fields;
    mutable QVector<DatasetRow> m_rows;
    mutable std::unique_ptr<Keyed> m_keyed;
    // The keys the last key statement read: room made for as many the next
    // time (a million keys are not gathered by growing their arrays).
    mutable int m_keysRead = 0;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Browse;
    DatasetRow m_editBuffer;
    QVector<bool> m_changed;
};
