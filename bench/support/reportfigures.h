#pragma once
// Figures of the report forms on the benchmark database: "查询" of one month
// (March 2024) and of the whole of 2024 on the shown form (statement, rows
// into memory, grid, footer sums and the repaint), with the rows each
// produced, against the targets of 200 ms and 1 s, and the statement's plan.
#include <QString>

class Tt_reportbase;

namespace ReportFigures {

// Only forms whose name starts with this are measured (empty: every form).
void setOnly(const QString &prefix);
bool wanted(const QString &what);

// Shows the form, measures a month and the year, prints the plan, closes it.
void measureForm(const QString &what, Tt_reportbase &form, int monthRuns = 5, int yearRuns = 3);

// The plan's lines; a full scan of the line or log tables is called out.
void checkPlan(const QString &what, const QString &sql);

} // namespace ReportFigures
