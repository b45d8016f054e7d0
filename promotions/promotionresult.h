#pragma once
#include <QString>

// What a promotion rule tells its page: nothing was to be done, an input was
// refused (message, and the objectName of the control to focus), the write
// failed and was rolled back (message naming the operation, and the database's
// reason), or it was done.
struct PromotionResult
{
    enum Outcome { Nothing, Refused, Failed, Done };
    Outcome outcome = Nothing;
    QString message;
    QString focus;
    QString error;
    int bseqid = 0;   // postings: the document number
    int goodsid = 0;  // bundles: the bundle goods

    bool done() const { return outcome == Done; }

    static PromotionResult refused(const QString &message, const QString &focus)
    {
        PromotionResult r;
        r.outcome = Refused;
        r.message = message;
        r.focus = focus;
        return r;
    }
    static PromotionResult failed(const QString &message, const QString &error)
    {
        PromotionResult r;
        r.outcome = Failed;
        r.message = message;
        r.error = error;
        return r;
    }
};
