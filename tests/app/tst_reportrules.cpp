/*
 * Tests the report helpers: the names and date ranges of the date presets, the search condition
 * built from a field list and the search box, and how a report statement is put together from its
 * parts. Preset indices follow the order of the name list, so the data rows depend on that order.
 * The search tests feed one field list to BuildSearchCondition and check its SQL fragment, its
 * bound value and whether the box text is rewritten. The last test joins tree, fixed and search
 * conditions through ComposeStatement.
 */
#include <QtTest>

#include "app/datepresets.h"
#include "app/reportsearch.h"

// Without this, EmptyKeyRule could not be a column type of QTest::addColumn or be read back with
// QFETCH.
Q_DECLARE_METATYPE(EmptyKeyRule)

class TestReportRules : public QObject
{
    Q_OBJECT

private slots:
    void presetNames();
    void datePresets_data();
    void datePresets();
    void searchCondition_data();
    void searchCondition();
    void noFieldChosenRunsNothing();
    void formWithoutSearchHasNoCondition();
    void composeStatement();
};

void TestReportRules::presetNames()
{
    // The position of each name is the index ApplyDatePreset takes, so the data rows below use 6
    // for 上月, 7 for 前月 and so on.
    QCOMPARE(DatePresetNames(), (QStringList{"指定时间段", "昨天", "前天", "7天", "30天", "本月", "上月", "前月", "本年",
                                             "去年", "前年"}));
}

void TestReportRules::datePresets_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");

    // The chosen days are month ends and a year start, where month arithmetic has to clamp and
    // wrap. For example, one month back from 31 March has no 31st, so the range runs from 1
    // February to the last day of February: the 29th in 2024 and the 28th in 2023.
    const QDate mar31leap(2024, 3, 31), mar31(2023, 3, 31), jan1(2025, 1, 1);
    QTest::newRow("上月 on 31 March, leap year") << 6 << mar31leap << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("上月 on 31 March") << 6 << mar31 << QDate(2023, 2, 1) << QDate(2023, 2, 28);
    QTest::newRow("前月 on 31 March") << 7 << mar31 << QDate(2023, 1, 1) << QDate(2023, 1, 31);
    QTest::newRow("本月 on 31 March") << 5 << mar31 << QDate(2023, 3, 1) << mar31;
    // On 1 January the previous month wraps into December of the year before, and two months back
    // gives November.
    QTest::newRow("上月 on 1 January") << 6 << jan1 << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    QTest::newRow("前月 on 1 January") << 7 << jan1 << QDate(2024, 11, 1) << QDate(2024, 11, 30);
    QTest::newRow("前月 ending in February, leap") << 7 << QDate(2024, 4, 15) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("昨天 on 1 January") << 1 << jan1 << QDate(2024, 12, 31) << QDate(2024, 12, 31);
    QTest::newRow("前天 on 1 March, leap") << 2 << QDate(2024, 3, 1) << QDate(2024, 2, 28) << QDate(2024, 2, 28);
    // Seven days count today: 7 May minus six days is 1 May.
    QTest::newRow("7天 on the 7th") << 3 << QDate(2024, 5, 7) << QDate(2024, 5, 1) << QDate(2024, 5, 7);
    // Thirty days back from 1 March 2024 gives 1 February, because the 29 days of February plus
    // today make 30.
    QTest::newRow("30天 over February, leap") << 4 << QDate(2024, 3, 1) << QDate(2024, 2, 1) << QDate(2024, 3, 1);
    // The current year ends at today, not at 31 December, so on 1 January start and end are the
    // same day.
    QTest::newRow("本年 on 1 January") << 8 << jan1 << jan1 << jan1;
    QTest::newRow("去年 in 2026") << 9 << QDate(2026, 6, 15) << QDate(2025, 1, 1) << QDate(2025, 12, 31);
    QTest::newRow("前年 in 2026 (a leap year)") << 10 << QDate(2026, 6, 15) << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    QTest::newRow("前年 in 2027") << 10 << QDate(2027, 1, 1) << QDate(2025, 1, 1) << QDate(2025, 12, 31);
    // No preset: the dates stay as they were picked.
    QTest::newRow("指定时间段") << 0 << mar31 << QDate(2020, 5, 6) << QDate(2020, 7, 8);
    // An index with no preset, either -1 or 11 (one past the eleven names), behaves like index 0
    // and keeps the picked dates.
    QTest::newRow("no item chosen") << -1 << mar31 << QDate(2020, 5, 6) << QDate(2020, 7, 8);
    QTest::newRow("past the list") << 11 << mar31 << QDate(2020, 5, 6) << QDate(2020, 7, 8);
}

void TestReportRules::datePresets()
{
    QFETCH(int, index);
    QFETCH(QDate, today);
    QFETCH(QDate, start);
    QFETCH(QDate, end);

    // The picked dates are always 6 May to 8 July 2020, which is why every no-preset row expects
    // exactly those dates.
    const DateTimeRange r = ApplyDatePreset(index, today, QDate(2020, 5, 6), QDate(2020, 7, 8));
    QCOMPARE(r.start, QDateTime(start, QTime(0, 0, 0)));
    QCOMPARE(r.end, QDateTime(end, QTime(23, 59, 59)));
    // The end has to be 23:59:59 exactly, with no milliseconds left over.
    QCOMPARE(r.end.time().msec(), 0);
}

void TestReportRules::searchCondition_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<EmptyKeyRule>("rule");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("value");
    // field indexes the list built in searchCondition, runs says whether the query may go ahead,
    // sql and value are the fragment and what is bound to :c.
    QTest::addColumn<QString>("boxText");  // null: the box is left alone

    const auto none = EmptyKeyRule::NoCondition;
    // Fuzzy text search trims the box, wraps it in % and adds an escape clause with a backslash.
    QTest::newRow("text, fuzzy") << 0 << false << " abc " << none << true << "pym like :c escape '\\'" << QVariant("%abc%") << QString();
    QTest::newRow("text, exact") << 2 << true << " 可乐 " << none << true << "goods=:c" << QVariant("可乐") << QString();
    // An empty box narrows nothing: "like '%%'" would drop the NULL codes.
    QTest::newRow("text, fuzzy, empty") << 3 << false << "" << none << true << "" << QVariant() << QString();
    // Blank text counts as empty once trimmed.
    QTest::newRow("text, exact, empty") << 3 << true << "  " << none << true << "" << QVariant() << QString();
    // The key-zero rule only applies to a key field, and field 0 is not one.
    QTest::newRow("text, empty, key 0 rule") << 0 << true << "" << EmptyKeyRule::KeyZero << true << "" << QVariant() << QString();
    // On the key field the trimmed text is bound as the int 12, and even a fuzzy search uses like
    // without % or an escape clause.
    QTest::newRow("key, fuzzy") << 1 << false << " 12 " << none << true << "goodsid like :c" << QVariant(12) << QString();
    QTest::newRow("key, exact") << 1 << true << "12" << none << true << "goodsid=:c" << QVariant(12) << QString();
    QTest::newRow("empty key, no condition, fuzzy") << 1 << false << "" << none << true << "" << QVariant() << QString();
    QTest::newRow("empty key, no condition, exact") << 1 << true << " " << none << true << "" << QVariant() << QString();
    QTest::newRow("empty key, key 0") << 1 << false << "" << EmptyKeyRule::KeyZero << true << "goodsid like :c"
                                      << QVariant(0) << QString();
    // ZeroIntoBox binds 0 like KeyZero and also writes "0" back into the box.
    QTest::newRow("empty key, 0 into the box") << 1 << true << "" << EmptyKeyRule::ZeroIntoBox << true << "goodsid=:c"
                                               << QVariant(0) << "0";
    QTest::newRow("key not a number") << 1 << false << "12a" << none << false << "" << QVariant() << QString();
    // 2147483648 is one past the largest 32-bit int, so it is rejected just like text that is not
    // a number.
    QTest::newRow("key past 32 bits") << 1 << true << "2147483648" << none << false << "" << QVariant() << QString();
}

void TestReportRules::searchCondition()
{
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(EmptyKeyRule, rule);
    QFETCH(bool, runs);
    QFETCH(QString, sql);
    QFETCH(QVariant, value);
    QFETCH(QString, boxText);

    // The third member marks a key field; only goodsid has it.
    const QList<SearchField> fields{{"按[拼音码]", "pym", false},
                                    {"按[代号]", "goodsid", true},
                                    {"按[商品名称]", "goods", false},
                                    {"按[条码]", "tm", false}};
    const SearchCondition c = BuildSearchCondition(fields, {field, exact, text}, rule);
    QCOMPARE(c.runs, runs);
    // An error is set exactly when the search cannot run.
    QCOMPARE(c.error.isEmpty(), runs);
    QCOMPARE(c.sql, sql);
    QCOMPARE(c.params.value(":c"), value);
    if (value.isValid())
        QCOMPARE(c.params.value(":c").type(), value.type());
    QCOMPARE(c.boxChanged, !boxText.isNull());
    QCOMPARE(c.boxText, boxText);
}

void TestReportRules::noFieldChosenRunsNothing()
{
    // When no field is chosen, nothing runs, but there is no error to show either.
    const SearchCondition c = BuildSearchCondition({{"按[条码]", "tm", false}}, {-1, false, "x"}, EmptyKeyRule::NoCondition);
    QVERIFY(!c.runs);
    QVERIFY(c.error.isEmpty());
}

void TestReportRules::formWithoutSearchHasNoCondition()
{
    // With no search fields, the search runs with no condition, whatever the index or text.
    const SearchCondition c = BuildSearchCondition({}, {0, false, "x"}, EmptyKeyRule::NoCondition);
    QVERIFY(c.runs);
    QVERIFY(c.sql.isEmpty());
    // Forms without a date range search with :a.
    const SearchCondition a =
        BuildSearchCondition({{"按[名称]", "goods", false}}, {0, true, "x"}, EmptyKeyRule::NoCondition, ":a");
    // The fifth argument names the placeholder, which is :c when left out.
    QCOMPARE(a.sql, QStringLiteral("goods=:a"));
    QCOMPARE(a.params.value(":a").toString(), QStringLiteral("x"));
}

void TestReportRules::composeStatement()
{
    // A statement is the select, its fixed conditions and a tail that goes after the where clause.
    const ReportStatement s{"select * from t_detail",
                            {"(fsrq between :a and :b)", "(ywlx='销售出库' or ywlx='销售退回')"},
                            QString()};
    SearchCondition search;
    search.sql = "pym like :c";
    // Conditions are joined with " and " after a single " where ".
    QCOMPARE(ComposeStatement(s, {}, {}),
             QStringLiteral("select * from t_detail where (fsrq between :a and :b) and (ywlx='销售出库' or ywlx='销售退回')"));
    // The subtree condition comes first and ORs one :treeN placeholder per value in parentheses;
    // the search fragment comes last.
    QCOMPARE(ComposeStatement(s, MakeSubtreeCondition({"A", "B"}, "class"), search),
             QStringLiteral("select * from t_detail where (class=:tree0 or class=:tree1) and (fsrq between :a and :b) and "
                            "(ywlx='销售出库' or ywlx='销售退回') and pym like :c"));
    // The tail is appended after the where clause, so group by follows the conditions.
    const ReportStatement grouped{"select fsrq,sum(total) as xssl from t_detail_detail", {"(fsrq between :a and :b)"},
                                  " group by fsrq"};
    QCOMPARE(ComposeStatement(grouped, {}, {}),
             QStringLiteral("select fsrq,sum(total) as xssl from t_detail_detail where (fsrq between :a and :b) group by fsrq"));
    // With no conditions at all, the statement gets no where clause.
    QCOMPARE(ComposeStatement({"select * from t_x", {}, QString()}, {}, {}), QStringLiteral("select * from t_x"));
}

QTEST_MAIN(TestReportRules)
#include "tst_reportrules.moc"
