/*
 * Builds the drawer pulse's sends from the settings row and runs them together through
 * ReceiptPort::sendAtOnce. The reason of each failing send is joined into one DrawerError message
 * by notOpened. OpenShowingErrors shows that message, or a SqlError, to the operator. OpenOnDemand
 * sends an operator with the password right to the form Tt_qx_mm instead.
 */
#include "pos/cashdrawer.h"

#include "app/formregistry.h"
#include "app/rights.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"
#include "pos/shopsettings.h"

DrawerError::DrawerError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

namespace CashDrawer {

const QByteArray MoneyBoxPulse = QByteArray::fromHex("1b70003cff");

QVector<ReceiptPort::Send> sends(const QSqlDatabase &db)
{
    const ShopSettings settings = ShopSettings::read(db);
    QVector<ReceiptPort::Send> out;
    if (settings.drawerOnPrinter) {
        if (settings.printerName.isEmpty())
            out << [](QString *error) {
                *error = QStringLiteral("没有设置钱箱所接的打印机（系统设置中的“默认打印机”）");
                return false;
            };
        else
            out << ReceiptPort::rawToSend(settings.printerName, MoneyBoxPulse, QString());
    }
    if (settings.drawerOnPort)
        out << ReceiptPort::toPortSend(QStringLiteral("钱箱"), settings.drawerPort, MoneyBoxPulse);
    return out;
}

QString notOpened(const QStringList &reasons)
{
    return QStringLiteral("钱箱没有打开：%1。\n请检查钱箱的连接线是否插好；不用钱箱时请取消勾选“开钱箱”。")
        .arg(reasons.join(QStringLiteral("；")));
}

void OpenMoneyBox(const QSqlDatabase &db)
{
    // Empty texts in the result are removed, so only non-empty reasons count as failures; with no
    // sends at all nothing is thrown.
    QStringList failed = ReceiptPort::sendAtOnce(sends(db));
    failed.removeAll(QString());
    if (!failed.isEmpty())
        throw DrawerError(notOpened(failed));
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
        // Returns here, so this path sends no pulse itself.
        return;
    }
    OpenShowingErrors(parent);
}

} // namespace CashDrawer
