#pragma once
// Figures of the report forms on the benchmark database: "查询" of one month
// (March 2024) and of the whole of 2024 on the shown form (statement, rows
// into memory, grid, footer sums and the repaint), with the rows each
// produced, against the targets of 200 ms and 1 s, and the statement's plan.
#include <QDate>
#include <QString>

class Tt_reportbase;

namespace ReportFigures {

// The measured month and year.
const QDate YearStart(2024, 1, 1);
const QDate YearEnd(2024, 12, 31);
const QDate MonthStart(2024, 3, 1);
const QDate MonthEnd(2024, 3, 31);

// "查询" of the range on the shown form; the rows it holds.
int runRange(Tt_reportbase &form, const QDate &start, const QDate &end);

// Only forms whose name starts with this are measured (empty: every form).
void setOnly(const QString &prefix);
bool wanted(const QString &what);

// Shows the form, measures a month and the year, prints the plan, closes it.
void measureForm(const QString &what, Tt_reportbase &form, int monthRuns = 5, int yearRuns = 3);

// The plan's lines; a full scan of the line or log tables is called out.
void checkPlan(const QString &what, const QString &sql);

} // namespace ReportFigures
