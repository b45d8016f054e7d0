/*
 * Turns a lamp and an amount into device bytes and hands them to CustomerDisplay. The failureTold
 * flag is shared by open, show and reset, so a run of failures raises a single warning. A
 * successful open or show clears the flag, and reset clears it when the screen closes.
 */
#include "pos/counterdisplay.h"

#include "common/gbktext.h"
#include "platform/customerdisplay.h"
#include "platform/dialogs.h"
#include "pos/shopsettings.h"

#include <QRegularExpression>

namespace CounterDisplay {

namespace {

// A failure has been told and the display has not shown since: each show
// tries the display again, but the cashier is told once, not on every line.
bool failureTold = false;

void tell(const QString &error, QWidget *parent)
{
    if (failureTold)
        return;
    failureTold = true;
    Dialogs::message(parent, error, QStringLiteral("顾客显示屏"), Dialogs::Icon::Warning);
}

} // namespace

QByteArray lampCommand(int digit)
{
    // Only a digit from 0 to 9 gives a digit character; Total (2) gives ESC "s" "2".
    return QByteArray("\x1bs") + char('0' + digit);
}

QByteArray amountCommand(const QString &amountText)
{
    // The text is converted by Gbk::deviceBytes and ends with a carriage return.
    return QByteArray("\x1bQA") + Gbk::deviceBytes(amountText) + '\r';
}

int portNumber(const QString &portText)
{
    // Anchored and case-sensitive, so "COM7", "com1" or " COM1" give 0.
    static const QRegularExpression com(QStringLiteral("^COM([1-6])$"));
    const QRegularExpressionMatch m = com.match(portText);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int rate(const QString &rateText)
{
    if (rateText == QLatin1String("2400"))
        return 2400;
    if (rateText == QLatin1String("9600"))
        return 9600;
    return 0;
}

bool open(const QString &portText, const QString &rateText, QWidget *parent)
{
    const int port = portNumber(portText);
    const int speed = rate(rateText);
    if (port == 0 || speed == 0)
        return false;
    // Cleared before trying, so a failure on a newly chosen port is told even when an earlier
    // failure already was.
    failureTold = false;
    QString error;
    if (CustomerDisplay::open(port, speed, &error))
        return true;
    tell(error, parent);
    return false;
}

void start(const ShopSettings &settings, QWidget *parent)
{
    if (settings.displayEnabled)
        open(settings.displayPort, settings.displayRate, parent);
}

void show(Lamp lamp, const QString &amountText, QWidget *parent)
{
    QString error;
    // The lamp and the amount go out in a single send, so one cannot be sent without the other.
    if (CustomerDisplay::send(lampCommand(lamp) + amountCommand(amountText), &error))
        failureTold = false;
    else
        tell(error, parent);
}

void reset()
{
    failureTold = false;
    CustomerDisplay::reset();
}

} // namespace CounterDisplay
