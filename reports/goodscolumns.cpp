/*
 * Adds the grid columns and search fields that the goods reports share, so each report lists and
 * searches goods the same way.
 */
#include "reports/goodscolumns.h"

#include "platform/datagrid.h"

void addGoodsColumns(DataGrid *grid, int nameWidth, const QString &companyField)
{
    GridColumn code{QStringLiteral("代号"), QStringLiteral("goodsid")};
    // Equal codes in the column are merged in the grid's display.
    code.mergeEqual = true;
    grid->addColumn(code);
    grid->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), nameWidth);
    grid->addColumn(QStringLiteral("规格"), QStringLiteral("spec"));
    grid->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 50);
    grid->addColumn(QStringLiteral("厂家/产地"), companyField);
}

void addRemarkColumn(DataGrid *grid, const QString &caption)
{
    GridColumn remark{caption, QStringLiteral("bz")};
    // The remark is shown as a memo column, 120 wide, under the caller's caption.
    remark.memo = true;
    remark.width = 120;
    grid->addColumn(remark);
}

QList<SearchField> goodsSearchFields()
{
    // Only the 代号 entry has true as its third SearchField value.
    return {{QStringLiteral("按[拼音码]"), QStringLiteral("pym"), false},
            {QStringLiteral("按[代号]"), QStringLiteral("goodsid"), true},
            {QStringLiteral("按[商品名称]"), QStringLiteral("goods"), false},
            {QStringLiteral("按[条码]"), QStringLiteral("tm"), false},
            {QStringLiteral("按[自编码]"), QStringLiteral("zbtm"), false}};
}
