/*
 * Builds the SQL of each data initialisation operation and runs it inside one Sql::Transaction
 * opened by run. run picks the statements by Operation, the helpers turn table names into delete
 * statements that execAll runs in order, and appendLog writes the operation's row into t_log
 * before the commit. texts and logText give the operator messages and the log wording for each
 * Operation; logText formats its date range with dateTimeText. The system initialisation clears
 * t_log itself and writes its own log row inside runSystem, so its case commits and returns before
 * run's common log step.
 */
#include "app/datainit.h"

#include "common/datetext.h"
#include "database/schema.h"
#include "database/zerostockrows.h"
#include "common/sharedroutines.h"
#include "platform/sqlexec.h"

#include <QStringList>
#include <QVariantMap>

namespace DataInit {

namespace {

// Root node kept in the tree tables t_bmfl, t_goods_class, t_kh_class and t_store_info; it is
// bound as :a so those deletes spare the root row.
const QString Root = QStringLiteral("全部");

// A statement with its named bindings, so that plain and filtered deletes can be collected in one
// list and run in order by execAll.
struct Statement
{
    QString sql;
    QVariantMap params;
};

// Reads the SQL as UTF-8 and pairs it with its bindings, which are empty by default.
Statement s(const char *sql, const QVariantMap &params = {})
{
    return {QString::fromUtf8(sql), params};
}

// Gives one unconditional delete per table, in the order given. The names are pasted into the SQL
// text, not bound, so only fixed table names belong here.
QList<Statement> plainDeletes(std::initializer_list<const char *> tables)
{
    QList<Statement> list;
    for (const char *t : tables)
        list << Statement{QStringLiteral("delete from ") + QString::fromLatin1(t), {}};
    return list;
}

// Runs the statements in list order. If Sql::exec throws, the remaining statements are skipped and
// run never reaches its commit.
void execAll(const QSqlDatabase &db, const QList<Statement> &statements)
{
    for (const Statement &st : statements)
        Sql::exec(db, st.sql, st.params);
}

// Writes one log row: czrq is DateText::now(), userid is the operator, and czzy is the text.
void appendLog(const QSqlDatabase &db, int operatorId, const QString &text)
{
    Sql::exec(db, QStringLiteral("insert into t_log (czrq, userid, czzy) values (:a, :b, :c)"),
              {{QStringLiteral("a"), DateText::now()},
               {QStringLiteral("b"), operatorId},
               {QStringLiteral("c"), text}});
}

// The tables emptied by the system initialisation before the log is cleared
// and its own row written, and after it; the trees keep their root "全部".
void runSystem(const QSqlDatabase &db, int operatorId)
{
    // One binding shared by the four tree deletes below; every row except the root goes.
    const QVariantMap root{{QStringLiteral("a"), Root}};
    QList<Statement> before;
    before << plainDeletes({"t_bill_detail", "t_bill_header"});
    before << s("delete from t_bmfl where bmmc<>:a", root);
    before << plainDeletes({"t_buy_dd", "t_buy_tj", "t_buy_rk", "t_buy_th", "t_check_rk", "t_check_ck",
                            "t_company_fz", "t_company_info"});
    before << s("delete from t_goods_class where class<>:a", root);
    before << plainDeletes({"t_goods_cf", "t_goods_cx", "t_goods_cx_detail", "t_goods_kb", "t_goods_kb_detail",
                            "t_goods_info", "t_goods_price"});
    // The settings row of t_jbsz stays, and only its JZBSEQID counter goes back to 0.
    before << s("update t_jbsz set JZBSEQID=0");
    before << plainDeletes({"t_jbkq", "t_js_detail", "t_jxc"});
    before << s("delete from t_kh_class where khmc<>:a", root);
    before << plainDeletes({"t_member", "t_member_gz", "t_packno", "t_packthno", "t_qjkq", "t_qxjb", "t_rc",
                            "t_sale", "t_sale_ck", "t_sale_dd", "t_sale_gdqd", "t_sale_ls_th", "t_sale_th",
                            "t_stock", "t_store"});
    before << s("delete from t_store_info where store<>:a", root);
    // t_log is emptied in this first batch, before the log row is written, so the new row
    // survives.
    before << plainDeletes({"t_store_yd", "t_sz_detail", "t_tmdy", "t_user_fz", "t_log"});
    execAll(db, before);
    // The log row of this operation is the only one left afterwards.
    appendLog(db, operatorId, logText(Operation::System));
    // None of these tables is t_log, so emptying them after the log row leaves that row in place.
    execAll(db, plainDeletes({"t_yd_rk", "t_yd_ck", "t_ydyy", "t_yfjs_detail", "t_ygkq", "t_yh_detail",
                              "t_ysjs_detail", "t_zp_detail"}));
    // As in a new database, partner key 1 is the partner of the documents
    // that name none.
    Schema::reserveTemporaryPartner(db);
}

// The built-in administrator and the operator running it stay, so that
// somebody can still log in; the rights and contact rows of the removed users
// go with them.
void runUsers(const QSqlDatabase &db, int operatorId)
{
    // Keys of the two users that stay. If operatorId equals the administrator id, both conditions
    // name the same row and only that one user is left.
    const QVariantMap keep{{QStringLiteral("a"), Schema::AdministratorUserId}, {QStringLiteral("b"), operatorId}};
    Sql::exec(db, QStringLiteral("delete from t_user_info where userid<>:a and userid<>:b"), keep);
    // For each dependent table, deletes every row whose userid has no t_user_info row. This also
    // removes orphans left by earlier deletes, not only the rows of the users removed just now.
    for (const char *table : {"t_user_qx", "t_user_fz"})
        Sql::exec(db, QStringLiteral("delete from %1 where not exists "
                                     "(select 1 from t_user_info u where u.userid=%1.userid)")
                          .arg(QLatin1String(table)));
}

// Builds the ranged delete of t_bill_detail: fsrq between :a and :b, limited to the ywlx values of
// that operation. Other operations get an empty string; run only calls this for the four range
// operations.
QString rangeStatement(Operation op)
{
    const QString head = QStringLiteral("delete from t_bill_detail where (fsrq between :a and :b) and ");
    switch (op) {
    case Operation::PurchaseLines:
        return head + QStringLiteral("(ywlx='购进入库' or ywlx='购进退货')");
    case Operation::SaleLines:
        return head + QStringLiteral("(ywlx='销售出库' or ywlx='销售退回')");
    case Operation::StocktakeLines:
        return head + QStringLiteral("(ywlx='盘点盈亏')");
    case Operation::SurplusLines:
        return head + QStringLiteral("(ywlx='库存报溢')");
    default:
        return QString();
    }
}

} // namespace

// Gives the four operator messages. plain builds the question from the name, takes the wait text
// as written, and uses the generic success and failure texts. stock builds all four texts from the
// one name, so "[库存状况]清零" gives "[库存状况]清零成功！". System has its own, stronger question.
Texts texts(Operation op)
{
    auto plain = [](const char *name, const char *wait) {
        return Texts{QStringLiteral("确定进行") + QString::fromUtf8(name) + QStringLiteral("操作吗(请慎重操作)?"),
                     QString::fromUtf8(wait), QStringLiteral("数据初始化成功！"), QStringLiteral("数据初始化失败！")};
    };
    auto stock = [](const char *name) {
        const QString n = QString::fromUtf8(name);
        return Texts{QStringLiteral("确定进行") + n + QStringLiteral("操作吗(请慎重操作)?"),
                     QStringLiteral("正在处理") + n + QStringLiteral("，请稍候..."), n + QStringLiteral("成功！"),
                     n + QStringLiteral("失败！")};
    };
    switch (op) {
    case Operation::System:
        return Texts{QStringLiteral("确定进行系统数据初始化操作吗(请慎重操作,系统数据将全部清空！！！)?"),
                     QStringLiteral("正在数据初始化，请稍候..."), QStringLiteral("数据初始化成功！"),
                     QStringLiteral("数据初始化失败！")};
    case Operation::Goods:
        return plain("商品信息初始化", "正在处理商品信息初始化，请稍候...");
    case Operation::Partners:
        return plain("客户信息初始化", "正在处理客户信息初始化，请稍候...");
    case Operation::Users:
        return plain("用户信息初始化", "正在处理用户信息初始化，请稍候...");
    case Operation::Members:
        return plain("会员信息初始化", "正在会员信息初始化，请稍候...");
    case Operation::PurchaseLines:
        return plain("采购记录初始化", "正在采购记录初始化，请稍候...");
    case Operation::SaleLines:
        return plain("销售记录初始化", "正在销售记录初始化，请稍候...");
    case Operation::StocktakeLines:
        return plain("盈亏数据初始化", "正在盈亏记录初始化，请稍候...");
    case Operation::SurplusLines:
        return plain("报溢记录初始化", "正在报溢记录初始化，请稍候...");
    case Operation::StockClear:
        return stock("[库存状况]清零");
    case Operation::StockZeroClear:
        return stock("[库存状况]0库存清零");
    case Operation::StoreClear:
        return stock("[库存分布]清零");
    case Operation::StoreZeroClear:
        return stock("[库存分布]0库存清零");
    }
    // Reached only with a value outside the enumerators; every field is empty then.
    return Texts{};
}

// The same four operations that rangeStatement handles and for which logText adds the range.
bool isDateRange(Operation op)
{
    return op == Operation::PurchaseLines || op == Operation::SaleLines || op == Operation::StocktakeLines
           || op == Operation::SurplusLines;
}

// The formats come from CurrentLocaleFormats on each call. Only an exact midnight drops the time,
// so 00:00:00.500 still shows it.
QString dateTimeText(const QDateTime &moment)
{
    const LocaleFormats f = CurrentLocaleFormats();
    QString text = moment.date().toString(f.shortDate);
    if (moment.time() != QTime(0, 0, 0))
        text += QLatin1Char(' ') + moment.time().toString(f.longTime);
    return text;
}

// from and to are read only by the four range operations. The other operations never format them,
// so their default empty QDateTime values do no harm. For example, a purchase range gives
// "[采购记录初始化],起止:" followed by the start, "-终止", and the end.
QString logText(Operation op, const QDateTime &from, const QDateTime &to)
{
    auto range = [&](const char *name) {
        return QString::fromUtf8(name) + QStringLiteral(",起止:") + dateTimeText(from) + QStringLiteral("-终止")
               + dateTimeText(to);
    };
    switch (op) {
    case Operation::System:
        return QStringLiteral("[系统数据初始化]");
    case Operation::Goods:
        return QStringLiteral("[商品信息初始化]");
    case Operation::Partners:
        return QStringLiteral("[客户信息初始化]");
    case Operation::Users:
        return QStringLiteral("[用户信息初始化]");
    case Operation::Members:
        return QStringLiteral("[会员信息初始化]");
    case Operation::PurchaseLines:
        return range("[采购记录初始化]");
    case Operation::SaleLines:
        return range("[销售记录初始化]");
    case Operation::StocktakeLines:
        return range("[盈亏记录初始化]");
    case Operation::SurplusLines:
        return range("[报溢记录初始化]");
    case Operation::StockClear:
        return QStringLiteral("[库存状况]清零");
    case Operation::StockZeroClear:
        return QStringLiteral("[库存状况]0库存清零");
    case Operation::StoreClear:
        return QStringLiteral("[库存分布]清零");
    case Operation::StoreZeroClear:
        return QStringLiteral("[库存分布]0库存清零");
    }
    return QString();
}

// Opens one transaction for the whole operation. Every case except System leaves the switch,
// appends the log row and commits. System commits inside its own case because runSystem empties
// t_log and writes the row itself. If any statement throws, commit is never reached.
void run(const QSqlDatabase &db, Operation op, int operatorId, const QDateTime &from, const QDateTime &to)
{
    Sql::Transaction transaction(db);
    switch (op) {
    case Operation::System:
        runSystem(db, operatorId);
        transaction.commit();
        return;
    case Operation::Goods:
        execAll(db, plainDeletes({"t_goods_info"}));
        break;
    case Operation::Partners:
        execAll(db, plainDeletes({"t_company_fz", "t_company_info"}));
        // Back when no remaining business names partner 1 for a real partner.
        Schema::reserveTemporaryPartner(db);
        break;
    case Operation::Users:
        runUsers(db, operatorId);
        break;
    case Operation::Members:
        // A member's activity means nothing without the member.
        execAll(db, plainDeletes({"t_member", "t_member_gz"}));
        break;
    case Operation::PurchaseLines:
    case Operation::SaleLines:
    case Operation::StocktakeLines:
    case Operation::SurplusLines:
        // Both bounds are included by between. If from is after to, no row matches and only the
        // log row is written.
        Sql::exec(db, rangeStatement(op),
                  {{QStringLiteral("a"), DateText::stored(from)}, {QStringLiteral("b"), DateText::stored(to)}});
        break;
    case Operation::StockClear:
        execAll(db, plainDeletes({"t_stock"}));
        break;
    case Operation::StockZeroClear:
        // A goods' row at 0 units goes unless its warehouse rows still hold
        // a value (units above 0 in one, below in another): the tables stay
        // together.
        execAll(db, {s("delete from t_stock where total=0 and round(coalesce((select sum(w.amount) from t_store w "
                       "where w.goodsid=t_stock.goodsid), 0), 2)=0")});
        break;
    case Operation::StoreClear:
        execAll(db, plainDeletes({"t_store"}));
        break;
    case Operation::StoreZeroClear:
        // A row at 0 units that still holds a value takes it off the goods'
        // row, so that the warehouse rows keep adding up to it.
        ZeroStockRows::deleteWarehouseRows(db);
        break;
    }
    // Written in the same transaction after the operation's statements, so a failure in them
    // leaves no log row either.
    appendLog(db, operatorId, logText(op, from, to));
    transaction.commit();
}

} // namespace DataInit
