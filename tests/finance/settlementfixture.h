#pragma once
// Open items made the way the shop makes them: documents posted through the
// real postings over the posting tests' small shop (supplier 供应商甲 = 2,
// customer 客户乙 = 3, employee 张三, account 工行 with 1000).

#include "../documents/postingfixture.h"
#include "documents/posting.h"
#include "rowstext.h"

#include <QDate>
#include <QtTest>

// Posts one document of the kind with scratch lines "goodsid|store|price|qty"
// and header "key=value;..." (wh, partner, settled, discount, account,
// remark); the handler is 张三. Returns the document number, 0 on failure.
inline int postDocument(const QString &ywlx, const QStringList &lines, const QString &headerText,
                        const QDate &date = QDate(2020, 1, 15))
{
    const PostingKind *k = postingKind(ywlx);
    if (!k)
        return 0;
    for (const QString &l : lines)
        addScratchLine(k->scratch, l);
    PostingHeader h;
    h.handler = QStringLiteral("张三");
    h.operatorId = 1;
    h.businessDate = date;
    for (const QString &pair : headerText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("wh")) h.warehouse = value;
        else if (key == QLatin1String("partner")) h.partner = value;
        else if (key == QLatin1String("settled")) h.settled = value;
        else if (key == QLatin1String("discount")) h.discount = value;
        else if (key == QLatin1String("account")) h.account = value;
        else if (key == QLatin1String("remark")) h.remark = value;
        else qFatal("unknown header key %s", qPrintable(key));
    }
    const PostingResult r = PostDocument(*k, h);
    if (!r.posted())
        qWarning("posting %s failed: %s", qPrintable(ywlx), qPrintable(r.message));
    return r.posted() ? r.bseqid : 0;
}

// One document of every kind that leaves an open item, each line of the
// table: kind, lines, header.
struct FixtureDocument
{
    const char *ywlx;
    const char *line;
    const char *header;
};

inline const QVector<FixtureDocument> &fixtureDocuments()
{
    static const QVector<FixtureDocument> docs = {
        {"购进入库", "1|仓库A|8355.15|1", "wh=仓库A;partner=供应商甲;settled=6149.14"},
        {"购进入库", "2|仓库A|5|20", "wh=仓库A;partner=供应商甲"},
        {"购进退货", "1|仓库A|100|3", "wh=仓库A;partner=供应商甲;settled=100"},
        {"异动入库", "2||4|5", "wh=仓库A;partner=供应商甲"},
        {"异动出库", "2|仓库A|4|2", "wh=仓库A;partner=供应商甲"},
        {"购进调价", "1|仓库A|2.5|10", "partner=供应商甲"},
        {"购进调价", "1|仓库A|-10|3", "partner=供应商甲;settled=20;discount=5"},
        {"销售出库", "1|仓库A|50|10", "wh=仓库A;partner=客户乙;settled=100"},
        {"销售退回", "1|仓库A|40|2", "wh=仓库A;partner=客户乙"},
    };
    return docs;
}

inline bool postFixtureDocuments()
{
    for (const FixtureDocument &d : fixtureDocuments())
        if (!postDocument(QString::fromUtf8(d.ywlx), {QString::fromUtf8(d.line)}, QString::fromUtf8(d.header)))
            return false;
    return true;
}

// Everything a settlement may write, as text: equal texts mean equal books.
inline QString settlementBooks()
{
    return selectsText(Sql::connection(),
                       {"select * from t_yfjs_detail", "select * from t_ysjs_detail", "select * from t_bill_header",
                        "select * from t_company_info", "select * from t_js_detail", "select * from t_sz_detail",
                        "select * from t_yh_detail"});
}
