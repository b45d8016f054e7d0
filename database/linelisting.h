#pragma once
#include <QString>
#include <QStringList>

// The document-line listings ("select <fields> from t_detail where ...") read
// by their keys (Dataset::openKeyed): the line's ID in the listing's order
// with the columns the footer adds up, from t_bill_detail itself when the
// conditions and sums name only the line's own columns (no name joins), else
// through the view; the rows of a page by ID through the view. The members'
// retail lines ("... from t_member_detail where ...") are read the same way,
// always through their view.
namespace LineListing {

// The key statement reads ID, the group field when given, then the summed
// fields. False when `listing` is not such a listing (another source, or a
// group, order or limit after the conditions).
// With an order field (one of the listing's fields), the key statement reads
// that field's value last, for the keys to be ordered by it in memory
// (Dataset::openKeyed); false when the listing has no such field. A name
// the view takes from a joined record (the goods' texts, the partner's and
// the handler's names), over the line's own columns otherwise, is read as
// the record's key and the line's own text, with `lookup` the statement of
// the records' values (Dataset::OrderStatements): a million lines are not
// joined one by one for their order. With `own`, the key statement reads the
// record's key alone and `own` reads the line's own text by key, for the
// lines whose record has no value: the key statement then needs no visit to
// each line's row.
bool keyed(const QString &listing, const QStringList &sumFields, const QString &groupField, QString *keys,
           QString *rows, const QString &orderField = QString(), QString *lookup = nullptr,
           QString *own = nullptr);

// True when every name the condition text uses (outside quotes and
// parameters) is a column t_bill_detail holds as the view shows it.
bool onLineColumns(const QString &condition);

} // namespace LineListing
