#pragma once
// A small shop for the finance tests: two accounts, two partners, two
// employees; 张三 (userid 2) is the logged-in operator.
//
//   accounts 现金 (opening 500, balance 500), 工行 (opening 1000, sr 200,
//            zc 50, balance 1150)
//   partners 供应商甲 (2), 客户乙 (3); employees 张三 (2), 李四 (3)

#include "operatorrights.h"
#include "platform/sqlexec.h"
#include "rowstext.h"

#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>

inline void loadFinanceFixture()
{
    const QStringList rows = {
        "insert into t_yh_detail (yhname, qcje, amount, bz) values ('现金', 500, 500, '')",
        "insert into t_yh_detail (yhname, qcje, sr, zc, amount, bz) values ('工行', 1000, 200, 50, 1150, '基本户')",
        "insert into t_company_info (companyid, companyinfo, khmc, pym) values (2, '供应商甲', '供货商', 'gysj'), "
        "(3, '客户乙', '销售商', 'khy')",
        "insert into t_user_info (userid, name, userbh) values (2, '张三', 'zs'), (3, '李四', 'ls')",
    };
    for (const QString &sql : rows)
        Sql::exec(sql).finish();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the money tables and the partners hold, for "nothing changed".
inline QString moneyTables()
{
    return rowsText("select * from t_js_detail") + "#" + rowsText("select * from t_sz_detail") + "#"
           + rowsText("select * from t_yh_detail") + "#" + rowsText("select * from t_company_info") + "#"
           + rowsText("select * from t_kh_class");
}
