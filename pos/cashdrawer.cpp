#include "pos/cashdrawer.h"

#include "app/formregistry.h"
#include "app/rights.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/receiptport.h"
#include "platform/sqlexec.h"
#include "pos/shopsettings.h"

DrawerError::DrawerError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

namespace CashDrawer {

const QByteArray MoneyBoxPulse = QByteArray::fromHex("1b70003cff");

void OpenMoneyBox(const QSqlDatabase &db)
{
    const ShopSettings settings = ShopSettings::read(db);
    if (settings.drawerOnPrinter)
        PrintRaw(settings.printerName, QString(), MoneyBoxPulse);
    if (settings.drawerOnPort)
        WriteToPort(settings.drawerPort);
}

bool PrintRaw(const QString &printerName, const QString &documentName, const QByteArray &data)
{
    QString ignored;
    return ReceiptPort::printRawTo(printerName, data, documentName, &ignored);
}

void WriteToPort(const QString &portName)
{
    QString error;
    if (!ReceiptPort::writeToPort(QStringLiteral("钱箱"), portName, MoneyBoxPulse, &error))
        throw DrawerError(QStringLiteral("[OpenMoneyBox]开钱箱出错！请检查连接，没有钱箱请将系统设置的“钱箱接口”选择成空的。")
                          + QLatin1Char('\r') + error);
}

void OpenShowingErrors(QWidget *parent)
{
    try {
        OpenMoneyBox(Sql::connection());
    } catch (const DrawerError &e) {
        Dialogs::message(parent, e.message(), Dialogs::applicationTitle(), Dialogs::Icon::Critical);
    } catch (const SqlError &e) {
        Dialogs::message(parent, FailureText::message(QStringLiteral("开钱箱失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
    }
}

void OpenOnDemand(QWidget *parent)
{
    if (CheckRight(QStringLiteral("开钱箱需密码"))) {
        FormRegistry::openModal(QStringLiteral("Tt_qx_mm"), parent);
        return;
    }
    OpenShowingErrors(parent);
}

} // namespace CashDrawer
