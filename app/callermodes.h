#pragma once
#include <QList>
#include <QPair>
#include <QString>

// The caller modes: one integer per shared form. Whoever opens such a form
// assigns its mode just before creating it; the form reads it when shown and
// decides by it what to list and which caller's controls to fill. Values keep
// their last assignment between openings (0 until first set).

extern int goodsinfomode;
extern int goodswhmode;
extern int goodspricemode;
// 1: the strategy price list opens read only (no 新增, 修改, 删除). Set by
// the stock per warehouse (goodspricemode 3) just before it opens the list,
// and read by the list in that mode only.
extern int goodspricereadonly;
extern int goodspricewhmode;
extern int priceclmode;
extern int flwhmode;
extern int companyinfomode;
extern int companywhmode;
extern int companyfzmode;
extern int userinfomode;
extern int userwhmode;
extern int userfzmode;
extern int qcdrmode;
extern int xgmode;
extern int storeinfomode;
extern int storefbmode;
extern int salelsthmode;
extern int rcmode;
extern int rcwhmode;
extern int membermode;
extern int memberwhmode;
extern int memberdjmode;
extern int memberdjwhmode;
extern int memberzpmode;
extern int zpdetailmode;
extern int zpwhmode;
extern int memberczmode;
extern int membergzmode;
extern int memberxshzmode;
extern int memberxsdetailmode;
extern int cfkbmode;
extern int yhdetailmode;
extern int yhwhmode;
extern int yfjsdetailmode;
extern int ysjsdetailmode;
extern int yfhzmode;
extern int yshzmode;
extern int yfdetailmode;
extern int ysdetailmode;
extern int szdetailmode;
extern int companyjsdetailmode;
extern int qxjbdetailmode;
extern int kcfbmode;
extern int billdetailmode;
extern int buydetailmode;
extern int saledetailmode;
extern int salelsdetailmode;
extern int checkckdetailmode;
extern int checkrkdetailmode;
extern int storeyddetailmode;
extern int ydrkdetailmode;
extern int ydckdetailmode;
extern int buytjdetailmode;

// Every mode by name, for tests and diagnostics.
QList<QPair<QString, int *>> CallerModes();
