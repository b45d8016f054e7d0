#include "database/schema.h"

#include "platform/sqlexec.h"

// The named queries every part of the program reads like tables. Rules kept
// throughout:
// - a plain column name comes from the view's base table; a joined table adds
//   only columns the base table lacks;
// - partner, goods, handler and member joins are LEFT JOINs where the base row
//   may lack its partner (stocktaking lines carry partner 1, retail lines no
//   handler), so that no line disappears from a list;
// - a column two joined tables share is passed on under a dotted name, quoted
//   as an identifier ("t_stock.total"); statements must quote it the same way.

namespace {

struct ViewDef
{
    const char *name;
    const char *select;
};

// A document line's goods texts: the goods record's while it exists, else
// the ones the line kept when the goods was deleted.
#define GOODS_NAMES                                                                                                  \
    "coalesce(g.goods, d.goods) as goods, coalesce(g.spec, d.spec) as spec, coalesce(g.unit, d.unit) as unit, "    \
    "coalesce(g.company, d.company) as company, coalesce(g.color, d.color) as color"
#define GOODS_CODES                                                                                                  \
    "coalesce(g.class, d.class) as class, coalesce(g.pym, d.pym) as pym, coalesce(g.tm, d.tm) as tm, "             \
    "coalesce(g.zbtm, d.zbtm) as zbtm"

const ViewDef DataViews[] = {
    // Posted document lines with goods, partner and the handler (by jbrid).
    {"t_detail",
     "select d.bseqid, d.ywlx, d.fsrq, d.goodsid, " GOODS_NAMES ", " GOODS_CODES ", d.price, d.total, d.amount, d.store, d.companyid, "
     "c.companyinfo, d.jbrid, u.name, d.userid, "
     "d.cxyid, d.ml, d.mll, d.jjtc, d.bz, d.ID, d.czrq, d.tjyf, d.cb, d.memberid, d.jf, d.jfbs, d.kb, d.cf, d.cx, "
     "d.pdqtotal, d.byqtotal "
     "from t_bill_detail d "
     "left join t_goods_info g on g.goodsid = d.goodsid "
     "left join t_company_info c on c.companyid = d.companyid "
     "left join t_user_info u on u.userid = d.jbrid"},

    // Document lines for the summaries; name is the posting operator (by userid).
    {"t_detail_detail",
     "select d.goodsid, " GOODS_NAMES ", d.price, d.total, d.amount, d.ml, d.cb, "
     "d.jjtc, d.companyid, c.companyinfo, c.khmc, d.userid, u.name, d.fsrq, d.ywlx, d.bseqid, d.store, d.bz, "
     GOODS_CODES ", d.mll, d.jbrid, d.cxyid, d.ID "
     "from t_bill_detail d "
     "left join t_goods_info g on g.goodsid = d.goodsid "
     "left join t_company_info c on c.companyid = d.companyid "
     "left join t_user_info u on u.userid = d.userid"},

    // Document headers; name is the posting operator (by userid).
    {"t_header",
     "select h.bseqid, h.ywlx, h.fsrq, c.companyinfo, h.amount, h.store, h.xjje, h.ylje, h.czje, h.zdzk, h.zkje, "
     "h.mlje, h.ssje, h.zlje, h.yhje, h.kdsl, h.card, h.userid, u.name, h.qxjb, h.qxfsrq, h.bz, h.companyid, "
     "h.yjs, h.wjs, h.jbrid, h.czrq, h.jfamount, h.qkje "
     "from t_bill_header h "
     "left join t_company_info c on c.companyid = h.companyid "
     "left join t_user_info u on u.userid = h.userid"},

    // Stock over all warehouses with the goods record.
    {"t_stock_detail",
     "select s.goodsid, g.goods, g.spec, g.unit, g.company, g.color, g.class, g.pym, g.tm, g.zbtm, s.total, "
     "s.price, s.amount, g.kcsx, g.kcxx, g.bz "
     "from t_stock s join t_goods_info g on g.goodsid = s.goodsid"},

    // Stock per warehouse with the goods record.
    {"t_store_detail",
     "select s.store, s.goodsid, g.goods, g.spec, g.unit, g.company, g.color, g.class, g.pym, g.tm, g.zbtm, "
     "s.total, s.price, s.amount, g.hg, g.hgamount, g.hgprice, g.bz, g.ty, g.kb, g.zp "
     "from t_store s join t_goods_info g on g.goodsid = s.goodsid"},

    // Purchase-sale-stock totals; total and amount are the current stock.
    {"t_jxc_detail",
     "select j.goodsid, g.goods, g.spec, g.unit, g.company as \"t_goods_info.company\", g.color, g.class, g.pym, "
     "g.tm, g.zbtm, coalesce(s.total, 0) as total, coalesce(s.amount, 0) as amount, "
     "j.totalqc, j.totalcg, j.totaltj, j.totalls, j.totalxs, j.totalby, j.totalyd, j.totalyk, j.totalkb, "
     "j.totalcf, j.amountqc, j.amountcg, j.amounttj, j.amountls, j.amountxs, j.amountby, j.amountyk, "
     "j.amountyd, j.amountkb, j.amountcf, j.lsml, j.lsmll, j.ml, j.mll "
     "from t_jxc j join t_goods_info g on g.goodsid = j.goodsid "
     "left join t_stock s on s.goodsid = j.goodsid"},

    {"t_goods_price_detail",
     "select p.goodsid, g.goods, g.spec, g.unit, g.company, g.color, g.pym, g.tm, g.zbtm, p.jgcl, p.jgclid, "
     "p.price, p.bz "
     "from t_goods_price p join t_goods_info g on g.goodsid = p.goodsid"},

    {"t_price_cl_detail", "select jgcl, jgclid, bz from t_price_cl"},
    {"t_user_info_detail", "select name, userid from t_user_info"},
    {"t_company_info_detail", "select companyinfo, companyid from t_company_info"},

    // Settlement journal; the handler's name under both names the lists bind.
    {"t_js_detail_detail",
     "select j.bseqid, j.jsbseqid, j.ywlx, j.jslx, j.fsrq, j.companyid, j.companyinfo, c.pym, j.amount, j.yhje, "
     "j.jsamount, j.yjs, j.wjs, j.bz, t_jbr.name as \"t_jbr.name\", t_jbr.name as jbrname, j.jbrid, j.userid, "
     "j.czrq, j.ID "
     "from t_js_detail j "
     "left join t_company_info c on c.companyid = j.companyid "
     "left join t_user_info t_jbr on t_jbr.userid = j.jbrid"},

    // One row per posted document of a partner with its current settlement figures.
    {"t_js_detail_hz",
     "select h.companyid, c.companyinfo, h.fsrq, h.ywlx, h.amount, h.yjs, h.wjs, h.yhje, h.bseqid "
     "from t_bill_header h join t_company_info c on c.companyid = h.companyid"},

    {"t_sz_detail_detail",
     "select s.jsbseqid, s.fsrq, s.szxm, s.companyid, c.companyinfo, c.pym, s.amount, s.yhje, s.sr, s.srzh, "
     "s.zc, s.zczh, t_jbr.name as \"t_jbr.name\", s.bz, s.szlb, s.bseqid, s.jsfs, s.jbrid, s.userid, s.kprq, s.ID "
     "from t_sz_detail s "
     "left join t_company_info c on c.companyid = s.companyid "
     "left join t_user_info t_jbr on t_jbr.userid = s.jbrid"},

    // Lines per handler: userid is the line's handler.
    {"t_jbr_detail",
     "select d.jbrid as userid, u.name, d.fsrq, d.ywlx, d.total, d.amount, d.ml, d.bseqid, d.goodsid "
     "from t_bill_detail d left join t_user_info u on u.userid = d.jbrid"},

    // Lines per promoter: userid is the line's promoter.
    {"t_cxy_detail",
     "select d.cxyid as userid, u.name, d.fsrq, d.ywlx, d.total, d.amount, d.jjtc, d.ml, d.bseqid, d.goodsid "
     "from t_bill_detail d left join t_user_info u on u.userid = d.cxyid"},

    // Retail lines of members, linked by the line's member key (a header's
    // card text goes stale when a card number is changed).
    {"t_member_detail",
     "select d.bseqid, d.ywlx, d.fsrq, m.card, m.member, m.memberid, m.sj, m.pym, coalesce(g.class, d.class) as class, "
     "d.goodsid, " GOODS_NAMES ", d.total, d.price, d.amount, d.ml, d.mll, d.jjtc, d.bz, d.cb, d.ID "
     "from t_bill_detail d join t_member m on m.memberid = d.memberid "
     "left join t_goods_info g on g.goodsid = d.goodsid "
     "where d.ywlx in ('零售出库', '零售退回')"},

    {"t_member_hz",
     "select m.card, m.member, m.memberid, d.fsrq, d.total, d.amount, d.ml, d.cb, d.jjtc "
     "from t_bill_detail d join t_member m on m.memberid = d.memberid "
     "where d.ywlx in ('零售出库', '零售退回')"},

    {"t_member_gz_detail",
     "select z.bseqid, z.fsrq, z.card, m.member, z.memberid, m.pym, m.sj, m.dh, m.sfz, z.cznr, z.amount, z.xfjf, "
     "z.xfqb, z.dhzp, z.total, z.xcard, u.name, z.bz, z.userid, z.ID "
     "from t_member_gz z "
     "left join t_member m on m.memberid = z.memberid "
     "left join t_user_info u on u.userid = z.userid"},

    {"t_goods_cf_detail",
     "select f.goodsid, g.goods, g.pym, g.tm, g.zbtm, f.total as \"t_goods_cf.total\", s.total as \"t_stock.total\", "
     "f.store, u.name, f.czrq, f.price, f.amount, f.bz, f.bseqid, g.spec, g.unit, g.company, g.color, f.jbrid, f.ID "
     "from t_goods_cf f "
     "left join t_goods_info g on g.goodsid = f.goodsid "
     "left join t_stock s on s.goodsid = f.goodsid "
     "left join t_user_info u on u.userid = f.jbrid"},

    // kb is the goods record's bundle mark.
    {"t_goods_kb_detail_detail",
     "select k.bseqid, k.goodsid, g.goods, g.spec, g.unit, g.company, g.color, g.pym, g.tm, g.zbtm, "
     "k.total as \"t_goods_kb_detail.total\", s.total as \"t_stock.total\", k.store, u.name, k.czrq, k.price, "
     "k.amount, g.kb, k.bz, k.jbrid, k.ID "
     "from t_goods_kb_detail k "
     "left join t_goods_info g on g.goodsid = k.goodsid "
     "left join t_stock s on s.goodsid = k.goodsid "
     "left join t_user_info u on u.userid = k.jbrid"},

    // ID lets a cancellation update the base record.
    {"t_goods_cx_detail_detail",
     "select x.goodsid, g.goods, g.spec, g.unit, g.company, g.color, g.pym, g.tm, g.zbtm, x.price, x.qstime, "
     "x.zztime, x.total, x.xtotal, x.yx, u.name, x.czrq, x.bz, x.ID, x.jbrid "
     "from t_goods_cx_detail x "
     "left join t_goods_info g on g.goodsid = x.goodsid "
     "left join t_user_info u on u.userid = x.jbrid"},

    {"t_log_detail",
     "select l.czrq, l.czzy, u.name, l.userid, l.ID "
     "from t_log l left join t_user_info u on u.userid = l.userid"},

    {"t_rc_cx", "select ID, txtime, bz, mr from t_rc"},
};

// Key views: the next key is max + 1 over the view. Each lists the largest
// key of every table that stores that kind of key, so a key still carried by
// stock, documents, open items or rights is never handed out again. Each arm
// is one max() over an indexed column, so the read stays an index look-up.
struct KeyView
{
    const char *name;
    const char *column;     // the view's column
    const char *sources;    // "table.column" arms
};

const KeyView KeyViews[] = {
    {"t_js_bseqid", "jsbseqid", "t_js_detail.jsbseqid t_sz_detail.jsbseqid"},
    {"t_goods_id", "goodsid",
     "t_goods_info.goodsid t_stock.goodsid t_store.goodsid t_jxc.goodsid t_packno.goodsid t_packthno.goodsid "
     "t_bill_detail.goodsid t_goods_price.goodsid t_goods_dr.goodsid t_buy_rk.goodsid t_buy_th.goodsid "
     "t_buy_dd.goodsid t_buy_tj.goodsid t_sale_dd.goodsid t_sale_ck.goodsid t_sale_th.goodsid t_yd_rk.goodsid "
     "t_yd_ck.goodsid t_store_yd.goodsid t_check_ck.goodsid t_check_rk.goodsid t_sale.goodsid "
     "t_sale_gdqd.goodsid t_sale_ls_th.goodsid t_goods_cx.goodsid t_goods_cx_detail.goodsid t_goods_kb.goodsid "
     "t_goods_kb_detail.goodsid t_goods_cf.goodsid t_tmdy.goodsid"},
    {"t_company_id", "companyid",
     "t_company_info.companyid t_company_fz.companyid t_bill_header.companyid t_bill_detail.companyid "
     "t_js_detail.companyid t_sz_detail.companyid t_yfjs_detail.companyid t_ysjs_detail.companyid"},
    {"t_user_id", "userid",
     "t_user_info.userid t_user_qx.userid t_user_fz.userid t_bill_header.userid t_bill_header.jbrid "
     "t_bill_detail.userid t_bill_detail.jbrid t_bill_detail.cxyid t_js_detail.userid t_js_detail.jbrid "
     "t_sz_detail.userid t_sz_detail.jbrid t_qxjb.userid t_log.userid t_member_gz.userid "
     "t_goods_cx_detail.jbrid t_goods_kb_detail.jbrid t_goods_cf.jbrid"},
    {"t_price_cl_id", "jgclid", "t_price_cl.jgclid t_goods_price.jgclid"},
};

QString keyViewSelect(const KeyView &v)
{
    QStringList arms;
    const QStringList sources = QString::fromLatin1(v.sources).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &s : sources) {
        const QString table = s.section(QLatin1Char('.'), 0, 0);
        const QString column = s.section(QLatin1Char('.'), 1, 1);
        arms << QStringLiteral("select max(%1) as %2 from %3").arg(column, QLatin1String(v.column), table);
    }
    return arms.join(QStringLiteral(" union all "));
}

// name -> select, in creation order.
QList<QPair<QString, QString>> allViews()
{
    QList<QPair<QString, QString>> views;
    for (const ViewDef &v : DataViews)
        views.append({QString::fromLatin1(v.name), QString::fromUtf8(v.select)});

    // Document numbers come from the posted headers only: the lines of a
    // posting are written before its header and must not raise the number, so
    // that header and lines share one number.
    views.append({QStringLiteral("t_bseqid"), QStringLiteral("select bseqid from t_bill_header")});
    for (const KeyView &v : KeyViews)
        views.append({QString::fromLatin1(v.name), keyViewSelect(v)});
    // Members: every card for the duplicate check, and the largest member key
    // that retail lines or deleted cards still carry, so that a key is never
    // drawn twice. Those maxima are scalar subqueries so that a card condition
    // pushed into the arm does not turn it into a scan of all lines.
    views.append({QStringLiteral("t_member_id"),
                  QStringLiteral("select memberid, card from t_member "
                                 "union all select (select max(memberid) from t_bill_detail), null "
                                 "union all select (select max(memberid) from t_member_sc), null")});
    return views;
}

} // namespace

namespace Schema {

QStringList viewNames()
{
    QStringList names;
    for (const auto &v : allViews())
        names << v.first;
    return names;
}

QString createViewStatement(const QString &view)
{
    for (const auto &v : allViews())
        if (v.first.compare(view, Qt::CaseInsensitive) == 0)
            return QStringLiteral("create view %1 as %2").arg(v.first, v.second);
    return QString();
}

QStringList keyViewSources(const QString &view)
{
    QStringList result;
    for (const KeyView &v : KeyViews)
        if (view.compare(QLatin1String(v.name), Qt::CaseInsensitive) == 0)
            result = QString::fromLatin1(v.sources).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (view.compare(QLatin1String("t_bseqid"), Qt::CaseInsensitive) == 0)
        result << QStringLiteral("t_bill_header.bseqid");
    if (view.compare(QLatin1String("t_member_id"), Qt::CaseInsensitive) == 0)
        result << QStringLiteral("t_member.memberid") << QStringLiteral("t_bill_detail.memberid")
               << QStringLiteral("t_member_sc.memberid");
    return result;
}

void createViews(const QSqlDatabase &db)
{
    const auto views = allViews();
    for (const auto &v : views)
        Sql::exec(db, QStringLiteral("drop view if exists %1").arg(v.first)).finish();
    for (const auto &v : views)
        Sql::exec(db, QStringLiteral("create view %1 as %2").arg(v.first, v.second)).finish();
}

} // namespace Schema
