#pragma once
// A small shop with posted documents for the report tests: warehouses 仓库A
// and 仓库B, goods classes 饮料 > 汽水, 果汁 and 食品, five goods with stock in
// 仓库A, the supplier 供应商甲, the customers 客户乙 and 客户丙, the handlers
// 张三 and 李四. Documents are posted as the document forms post them.

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include "../documents/postingfixture.h"
#include "documents/posting.h"
#include "promotions/bundleposting.h"

inline void loadReportShop()
{
    const QStringList rows = {
        "insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0), ('仓库B', '全部', 0)",
        "insert into t_goods_class (class, parentname, IsBase, bz) values ('饮料', '全部', 0, ''), "
        "('汽水', '饮料', 0, ''), ('果汁', '饮料', 0, ''), ('食品', '全部', 0, '')",
        "insert into t_goods_info (goodsid, goods, class, pym, tm, zbtm, spec, unit, color, company) values "
        "(1, '可乐', '汽水', 'kl', '6901', 'Z01', '330ml', '罐', '', '甲厂'), "
        "(2, '橙汁', '果汁', 'cz', '6902', 'Z02', '1L', '瓶', '', '乙厂'), "
        "(3, '面包', '食品', 'mb', '6903', 'Z03', '', '个', '', '丙厂'), "
        "(4, '雪碧', '汽水', 'xb', '6904', 'Z04', '', '罐', '', '甲厂'), "
        "(5, '口香糖', '食品', 'kxt', '6905', 'Z05', '', '片', '', '丁厂')",
        "insert into t_stock (goodsid, total, amount, price) values (1, 100, 2000, 20), (2, 100, 400, 4), "
        "(3, 100, 750, 7.5), (4, 100, 300, 3), (5, 100, 5, 0.05)",
        "insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 1, 100, 2000, 20), "
        "('仓库A', 2, 100, 400, 4), ('仓库A', 3, 100, 750, 7.5), ('仓库A', 4, 100, 300, 3), ('仓库A', 5, 100, 5, 0.05)",
        "insert into t_company_info (companyid, companyinfo, khmc) values (2, '供应商甲', '供货商'), "
        "(3, '客户乙', '销售商'), (4, '客户丙', '销售商')",
        "insert into t_user_info (userid, name, userbh) values (2, '张三', 'zs'), (3, '李四', 'ls')",
    };
    for (const QString &sql : rows)
        Sql::exec(sql).finish();
}

// Posts one document of the business type ywlx dated `daysBack` days before
// today; lines are "goodsid|store|price|quantity". The document number, or 0
// with the refusal in *error.
inline int postDocument(const QString &ywlx, const QString &partner, const QString &handler, int daysBack,
                        const QStringList &lines, QString *error = nullptr, const QString &inWarehouse = QString(),
                        const QString &priceStrategy = QString())
{
    const PostingKind *kind = postingKind(ywlx);
    if (!kind) {
        if (error)
            *error = "no kind " + ywlx;
        return 0;
    }
    for (const QString &line : lines)
        addScratchLine(kind->scratch, line);
    PostingHeader h;
    h.warehouse = QStringLiteral("仓库A");
    h.inWarehouse = inWarehouse;
    h.priceStrategy = priceStrategy;
    h.partner = partner;
    h.handler = handler;
    h.businessDate = QDate::currentDate().addDays(-daysBack);
    h.operatorId = 1;
    const PostingResult r = PostDocument(*kind, h);
    if (!r.posted() && error)
        *error = ywlx + ": " + r.message + " " + r.error;
    return r.posted() ? r.bseqid : 0;
}

// What a bundle made on the promotion page and a split of it left: the bundle
// goods and the two document numbers (0 when a step was refused).
struct BundleTrail
{
    int goods = 0;
    int bundle = 0;
    int split = 0;
};

// Bundles `made` goods named `name` into 仓库A at `at`, each of the components
// "goodsid|quantity in one bundle goods" taken from 仓库A; an hour later
// `apart` of them are split back into 仓库A. Both by 张三, through the
// promotion page's postings. A refusal leaves its reason in *error.
inline BundleTrail bundleAndSplit(const QString &name, const QStringList &components, const QString &made,
                                  const QString &apart, const QDateTime &at, QString *error)
{
    BundleTrail t;
    const BundlePosting posting(Sql::connection());
    const auto failed = [error](const QString &step, const PromotionResult &r) {
        if (error)
            *error = step + ": " + r.message + " " + r.error;
        return !r.done();
    };
    for (const QString &c : components) {
        const QStringList f = c.split(QLatin1Char('|'));
        if (failed("component", posting.addComponent(f.value(0), "仓库A", f.value(1), QString())))
            return t;
    }
    BundleRequest b;
    b.name = name;
    b.quantityText = made;
    b.priceText = "30";
    b.warehouse = "仓库A";
    b.handler = "张三";
    b.operatorId = 1;
    b.at = at;
    const PromotionResult bundled = posting.approve(b);
    if (failed("bundle", bundled))
        return t;
    t.goods = bundled.goodsid;
    t.bundle = bundled.bseqid;
    SplitRequest s;
    s.bundleGoods = QString::number(t.goods);
    s.bundleNumber = QString::number(t.bundle);
    s.quantityText = apart;
    s.warehouse = "仓库A";
    s.handler = "张三";
    s.operatorId = 1;
    s.at = at.addSecs(3600);
    const PromotionResult split = posting.split(s);
    if (!failed("split", split))
        t.split = split.bseqid;
    return t;
}
