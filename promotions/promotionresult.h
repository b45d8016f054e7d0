#pragma once
#include <QString>

#include <exception>

#include "platform/failuretext.h"

// What a promotion rule tells its page: nothing was to be done, an input was
// refused (message, and the objectName of the control to focus), the write
// failed and was rolled back (message naming the operation and the reason,
// as FailureText words them), or it was done.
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
    // The failure as the operator reads it (FailureText); error keeps the
    // exception's own text.
    static PromotionResult failed(const QString &failure, const std::exception &e)
    {
        PromotionResult r;
        r.outcome = Failed;
        r.message = FailureText::message(failure, e);
        r.error = QString::fromUtf8(e.what());
        return r;
    }
};
