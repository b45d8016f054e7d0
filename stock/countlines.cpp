/*
 * Adds one goods line to the scratch table named at construction, copying the goods' fields from
 * t_goods_info along with the given store and quantity and the workstation parameters. Checks run
 * before the insert. Each refusal returns a message and the name of the box to focus.
 */
#include "stock/countlines.h"

#include "common/numbers.h"
#include "database/workstationlines.h"
#include "platform/sqlexec.h"

CountLines::CountLines(const QSqlDatabase &db, const QString &table) : m_db(db), m_table(table)
{
}

QString CountLines::quantityText(const QString &typed, Blank blank)
{
    // Under Blank::Zero, an empty box counts as "0"; every other rule is handed to
    // ScratchLines::quantityText.
    if (blank == Blank::Zero)
        return typed.isEmpty() ? QStringLiteral("0") : typed;
    return ScratchLines::quantityText(typed);
}

ScratchLineResult CountLines::add(const QString &goodsIdText, const QString &quantityTyped, Blank blank,
                                  const QString &store, const QString &caption)
{
    ScratchLineResult r;
    if (goodsIdText.trimmed().isEmpty()) {
        r.message = QStringLiteral("请重新选择商品信息！");
        r.focus = QStringLiteral("cxtxtdt4");
        return r;
    }
    const QString taken = quantityText(quantityTyped, blank);
    // A zero quantity passes only under Blank::Zero.
    const QString refusal = LineFigures::quantityRefusal(
        taken, caption, blank == Blank::Zero ? LineFigures::Zero::Allowed : LineFigures::Zero::Refused);
    if (!refusal.isEmpty()) {
        r.message = refusal;
        r.focus = QStringLiteral("cxclcdt1");
        return r;
    }
    // Text that is not a number converts to 0. The insert then copies only what t_goods_info holds
    // for that id.
    const qint64 goodsid = goodsIdText.trimmed().toLongLong();
    const double quantity = LineFigures::value(taken);
    // The table name comes from the document-form table, never from input.
    const int n = Sql::exec(m_db,
                            QStringLiteral("insert into %1 (goodsid, goods, spec, unit, company, color, store, total, bz, "
                                           "workstation) select goodsid, goods, spec, unit, company, color, :s, :t, '', "
                                           ":workstation from t_goods_info where goodsid=:g")
                                .arg(m_table),
                            WorkstationLines::params({{QStringLiteral(":g"), goodsid},
                                                      {QStringLiteral(":s"), store},
                                                      {QStringLiteral(":t"), RoundTo6(quantity)}}))
                      .numRowsAffected();
    // No row is added when no goods has the id, and that case is reported as the goods to check.
    if (n <= 0) {
        r.message = QStringLiteral("请检查商品信息后重新录入！");
        r.focus = QStringLiteral("cxtxtdt4");
        return r;
    }
    r.added = true;
    return r;
}
