#pragma once
#include <QDate>
#include <QDateTime>
#include <QStringList>

// The date-range presets of the report forms, in the order of their combo:
// "指定时间段", "昨天", "前天", "7天", "30天", "本月", "上月", "前月", "本年",
// "去年", "前年".
QStringList DatePresetNames();

struct DateTimeRange
{
    QDateTime start;
    QDateTime end;
};

// The range a preset gives on the day `today`. Index 0 ("指定时间段") and any
// index outside the list keep the current dates. In every case the start is
// set to 00:00:00 and the end to 23:59:59, so a range covers whole days.
DateTimeRange ApplyDatePreset(int index, const QDate &today, const QDate &currentStart, const QDate &currentEnd);
