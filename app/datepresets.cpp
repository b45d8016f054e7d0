/*
 * Names the date presets of the report combo and turns a chosen index into a whole-day date-time
 * range counted from the given today. Month and year cases work from the first day of the current
 * month or year, so month lengths and leap years come from QDate.
 */
#include "app/datepresets.h"

QStringList DatePresetNames()
{
    return {QStringLiteral("指定时间段"), QStringLiteral("昨天"), QStringLiteral("前天"), QStringLiteral("7天"),
            QStringLiteral("30天"),       QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("前月"),
            QStringLiteral("本年"),       QStringLiteral("去年"), QStringLiteral("前年")};
}

// With today 2024-03-15, case 6 gives 2024-02-01 to 2024-02-29, and case 7 starts at 2024-01-01
// and adds 31−1 days to end on 2024-01-31.
DateTimeRange ApplyDatePreset(int index, const QDate &today, const QDate &currentStart, const QDate &currentEnd)
{
    QDate start = currentStart;
    QDate end = currentEnd;
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate yearStart(today.year(), 1, 1);
    switch (index) {
    case 1: start = end = today.addDays(-1); break;
    case 2: start = end = today.addDays(-2); break;
    // Seven days including today, hence -6; the 30-day case likewise uses -29.
    case 3: start = today.addDays(-6); end = today; break;
    case 4: start = today.addDays(-29); end = today; break;
    case 5: start = monthStart; end = today; break;
    case 6: start = monthStart.addMonths(-1); end = monthStart.addDays(-1); break;
    case 7:
        start = monthStart.addMonths(-2);
        end = start.addDays(start.daysInMonth() - 1);
        break;
    case 8: start = yearStart; end = today; break;
    case 9: start = yearStart.addYears(-1); end = yearStart.addDays(-1); break;
    case 10:
        start = yearStart.addYears(-2);
        end = start.addDays(start.daysInYear() - 1);
        break;
    default: break;
    }
    return {QDateTime(start, QTime(0, 0, 0)), QDateTime(end, QTime(23, 59, 59))};
}
