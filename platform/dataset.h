#pragma once
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

// One named query with its rows in memory, as the forms share them: replace
// the statement, bind parameters by name, open (every row is read and the
// statement finished) or execute, then walk the rows and read fields by name.
// The current row can be edited or a new one appended and posted into the
// query's table. Grids bound to a dataset follow its reloaded() signal.
//
// Reading a field that is NULL gives 0 or the empty text; a field that the
// result does not have throws SqlError, as a misspelt name is a program fault.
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

    // Any row, for grids and exports.
    QVariant valueAt(int row, int column) const;
    const QVector<DatasetRow> &rows() const { return m_rows; }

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

    QString m_connection = QStringLiteral("con1");
    QString m_sql;
    QVariantMap m_params;
    QString m_table;
    bool m_active = false;
    QStringList m_fields;
    QVector<DatasetRow> m_rows;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Browse;
    DatasetRow m_editBuffer;
    QVector<bool> m_changed;
};
