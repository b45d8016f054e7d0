#include "app/application.h"

#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

MerovanApplication::MerovanApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool MerovanApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showError(error);
    } catch (...) {
        Dialogs::message(activeWindow(), QStringLiteral("未知错误"), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
    }
    return false;
}

void MerovanApplication::showError(const std::exception &error)
{
    Dialogs::message(activeWindow(), FailureText::message(QString(), error), Dialogs::applicationTitle(),
                     Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
}
