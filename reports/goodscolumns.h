#pragma once
#include <QList>
#include <QString>

#include "app/reportsearch.h"

class DataGrid;

// Pieces the goods reports share.

// 代号 (equal codes merged), 商品名称 (nameWidth wide), 规格, 单位 and 厂家/产地
// (companyField: "company", or a qualified name where a join makes it ambiguous).
void addGoodsColumns(DataGrid *grid, int nameWidth = 120, const QString &companyField = QStringLiteral("company"));

// The memo column of bz, 120 wide, under the given caption.
void addRemarkColumn(DataGrid *grid, const QString &caption = QStringLiteral("备注"));

// The search over the goods: 拼音码, 代号, 商品名称, 条码, 自编码.
QList<SearchField> goodsSearchFields();
