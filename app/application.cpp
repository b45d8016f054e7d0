#include "app/application.h"

#include "platform/dialogs.h"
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
    const auto *sqlError = dynamic_cast<const SqlError *>(&error);
    const QString text = sqlError ? sqlError->message() : QString::fromLocal8Bit(error.what());
    Dialogs::message(activeWindow(), text, Dialogs::applicationTitle(), Dialogs::Icon::Critical,
                     Dialogs::Buttons::Ok);
}
