/*
 * Defines one global int per shared form, each starting at 0, and lists them all by name with
 * their addresses. A caller writes a mode, then creates the form, which reads that same variable.
 * CallerModes is the only place that enumerates them, so code that walks every mode depends on its
 * list matching the definitions here.
 */
#include "app/callermodes.h"

// Namespace-scope ints with external linkage are zero-initialised before any code runs, so every
// form's source that includes the header reads and writes the same variable.
int goodsinfomode = 0;
int goodswhmode = 0;
int goodspricemode = 0;
// A flag rather than a mode, but defined and listed alongside the modes, so whatever walks
// CallerModes sees it as well.
int goodspricereadonly = 0;
int goodspricewhmode = 0;
int priceclmode = 0;
int flwhmode = 0;
int companyinfomode = 0;
int companywhmode = 0;
int companyfzmode = 0;
int userinfomode = 0;
int userwhmode = 0;
int userfzmode = 0;
int qcdrmode = 0;
int xgmode = 0;
int storeinfomode = 0;
int storefbmode = 0;
int salelsthmode = 0;
int rcmode = 0;
int rcwhmode = 0;
int membermode = 0;
int memberwhmode = 0;
int memberdjmode = 0;
int memberdjwhmode = 0;
int memberzpmode = 0;
int zpdetailmode = 0;
int zpwhmode = 0;
int memberczmode = 0;
int membergzmode = 0;
int memberxshzmode = 0;
int memberxsdetailmode = 0;
int cfkbmode = 0;
int yhdetailmode = 0;
int yhwhmode = 0;
int yfjsdetailmode = 0;
int ysjsdetailmode = 0;
int yfhzmode = 0;
int yshzmode = 0;
int yfdetailmode = 0;
int ysdetailmode = 0;
int szdetailmode = 0;
int companyjsdetailmode = 0;
int qxjbdetailmode = 0;
int kcfbmode = 0;
int billdetailmode = 0;
int buydetailmode = 0;
int saledetailmode = 0;
int salelsdetailmode = 0;
int checkckdetailmode = 0;
int checkrkdetailmode = 0;
int storeyddetailmode = 0;
int ydrkdetailmode = 0;
int ydckdetailmode = 0;
int buytjdetailmode = 0;

// Builds a new list on each call. The pointers address the globals above, so writing through one
// changes what the next opened form reads.
QList<QPair<QString, int *>> CallerModes()
{
    // One entry per global defined above, in the same order, each named by its own identifier; a
    // new mode needs a line here too, or anything iterating this list will not see it.
    return {
        {QStringLiteral("goodsinfomode"), &goodsinfomode},
        {QStringLiteral("goodswhmode"), &goodswhmode},
        {QStringLiteral("goodspricemode"), &goodspricemode},
        {QStringLiteral("goodspricereadonly"), &goodspricereadonly},
        {QStringLiteral("goodspricewhmode"), &goodspricewhmode},
        {QStringLiteral("priceclmode"), &priceclmode},
        {QStringLiteral("flwhmode"), &flwhmode},
        {QStringLiteral("companyinfomode"), &companyinfomode},
        {QStringLiteral("companywhmode"), &companywhmode},
        {QStringLiteral("companyfzmode"), &companyfzmode},
        {QStringLiteral("userinfomode"), &userinfomode},
        {QStringLiteral("userwhmode"), &userwhmode},
        {QStringLiteral("userfzmode"), &userfzmode},
        {QStringLiteral("qcdrmode"), &qcdrmode},
        {QStringLiteral("xgmode"), &xgmode},
        {QStringLiteral("storeinfomode"), &storeinfomode},
        {QStringLiteral("storefbmode"), &storefbmode},
        {QStringLiteral("salelsthmode"), &salelsthmode},
        {QStringLiteral("rcmode"), &rcmode},
        {QStringLiteral("rcwhmode"), &rcwhmode},
        {QStringLiteral("membermode"), &membermode},
        {QStringLiteral("memberwhmode"), &memberwhmode},
        {QStringLiteral("memberdjmode"), &memberdjmode},
        {QStringLiteral("memberdjwhmode"), &memberdjwhmode},
        {QStringLiteral("memberzpmode"), &memberzpmode},
        {QStringLiteral("zpdetailmode"), &zpdetailmode},
        {QStringLiteral("zpwhmode"), &zpwhmode},
        {QStringLiteral("memberczmode"), &memberczmode},
        {QStringLiteral("membergzmode"), &membergzmode},
        {QStringLiteral("memberxshzmode"), &memberxshzmode},
        {QStringLiteral("memberxsdetailmode"), &memberxsdetailmode},
        {QStringLiteral("cfkbmode"), &cfkbmode},
        {QStringLiteral("yhdetailmode"), &yhdetailmode},
        {QStringLiteral("yhwhmode"), &yhwhmode},
        {QStringLiteral("yfjsdetailmode"), &yfjsdetailmode},
        {QStringLiteral("ysjsdetailmode"), &ysjsdetailmode},
        {QStringLiteral("yfhzmode"), &yfhzmode},
        {QStringLiteral("yshzmode"), &yshzmode},
        {QStringLiteral("yfdetailmode"), &yfdetailmode},
        {QStringLiteral("ysdetailmode"), &ysdetailmode},
        {QStringLiteral("szdetailmode"), &szdetailmode},
        {QStringLiteral("companyjsdetailmode"), &companyjsdetailmode},
        {QStringLiteral("qxjbdetailmode"), &qxjbdetailmode},
        {QStringLiteral("kcfbmode"), &kcfbmode},
        {QStringLiteral("billdetailmode"), &billdetailmode},
        {QStringLiteral("buydetailmode"), &buydetailmode},
        {QStringLiteral("saledetailmode"), &saledetailmode},
        {QStringLiteral("salelsdetailmode"), &salelsdetailmode},
        {QStringLiteral("checkckdetailmode"), &checkckdetailmode},
        {QStringLiteral("checkrkdetailmode"), &checkrkdetailmode},
        {QStringLiteral("storeyddetailmode"), &storeyddetailmode},
        {QStringLiteral("ydrkdetailmode"), &ydrkdetailmode},
        {QStringLiteral("ydckdetailmode"), &ydckdetailmode},
        {QStringLiteral("buytjdetailmode"), &buytjdetailmode},
    };
}
