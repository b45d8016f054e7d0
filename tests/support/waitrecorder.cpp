#include "waitrecorder.h"

#include "platform/formwait.h"

#include <QEvent>

WaitRecorder::WaitRecorder()
{
    // The wait window is made on first use; make it now so it can be watched.
    if (!FrmWait()) {
        ShowWait(QStringLiteral("x"));
        ShowWait(QString());
    }
    FrmWait()->installEventFilter(this);
}

WaitRecorder::~WaitRecorder() { FrmWait()->removeEventFilter(this); }

bool WaitRecorder::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Show)
        texts << FrmWait()->text();
    return false;
}
