#pragma once
#include "app/f_reportbase.h"

// The reports over the lines of one kind of stock document: stocktaking gains
// and losses, overflow, transfers between warehouses, other stock-in, other
// stock-out and purchase price adjustments. Each kind has a summary
// (one row per goods with summed quantity and amount over a range) and a
// detail (the lines, with the class tree and the search); a double-click on a
// summary row opens the detail for that goods over the summary's pickers.
// The kinds differ only by the values of one table row.
struct MovementReportKind
{
    const char *summaryForm;    // "Tt_check_ck_hz"
    const char *detailForm;     // "Tt_check_ck_detail"
    const char *summaryTitle;   // also its template
    const char *detailTitle;    // also its template
    const char *detailRight;    // checked by the drill-down
    int *detailMode;            // 1 menu, 2 drill-down; other values list nothing
    const char *kinds;          // "(ywlx='盘点盈亏')"
    const char *configKey;      // [CHAXUN] key of the detail's search field
    // Detail captions of the warehouse, quantity, cost, amount and colour columns.
    const char *storeCaption, *quantityCaption, *costCaption, *amountCaption, *colourCaption;
    bool writeFirstField;       // the detail writes the first field back when none is remembered
    EmptyKeyRule queryRule;     // an empty 代号 key in "查询"
    EmptyKeyRule treeRule;      // ... and in a tree click
    Rights::Wording wording = Rights::Wording::A;  // of the drill-down's refusal
    // Template files when they differ from the titles.
    const char *summaryTemplate = nullptr;
    const char *detailTemplate = nullptr;
    // The detail also shows the partner, the document number and its date.
    bool documentColumns = false;
    const char *searchCaption = nullptr;  // the label before the search field; null: "查询方式:"
};

// The six kinds: 盘点盈亏, 库存报溢, 移库调拨, 其它方式入库, 其它方式出库, 购进调价.
const QList<MovementReportKind> &MovementReportKinds();

class Tt_movement_hz : public Tt_reportbase
{
    Q_OBJECT
public:
    Tt_movement_hz(const MovementReportKind &kind, QWidget *parent = nullptr);

private:
    const MovementReportKind &m_kind;
};

class Tt_movement_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    Tt_movement_detail(const MovementReportKind &kind, QWidget *parent = nullptr);
    void FirstQuery() override;

private:
    const MovementReportKind &m_kind;
};
