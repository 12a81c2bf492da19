// SUNSPOT.TBL's text to a table: good lines, a file cut short, garbage; the month lookup inside,
// outside and between the table's months; the year of a month asked without one; and the shipped
// table itself.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/sunspot_table.h"

namespace {

// Two tests read this text and rely on its exact content: four data lines, with August 2025 and
// October to December 2025 left out. It mixes LF and CRLF ends, a tab and a double space between
// fields, and a number without decimals, so tidying the whitespace would drop cases.
const std::string GOOD =
    "# Source: a test\r\n"
    "\n"
    "2025 06 124.7 observed\n"
    "   # an indented comment\n"
    "2025 07 121 predicted\r\n"
    "2025 09\t115.0  predicted\n"
    "2026 01 0.0 observed";  // no line end after the last line

TEST(SunspotTable, GoodLinesReadWithCommentsBlanksAndEitherLineEnd) {
    SunspotTable table;
    std::string why;
    ASSERT_TRUE(parse_sunspot_table(GOOD, table, why)) << why;
    // An ASSERT leaves the test here, because indexing months below with fewer than four entries
    // would be undefined behaviour.
    ASSERT_EQ(table.months.size(), 4U);
    EXPECT_EQ(table.months[0].year, 2025);
    EXPECT_EQ(table.months[0].month, 6);
    EXPECT_FLOAT_EQ(table.months[0].r12, 124.7f);
    EXPECT_EQ(table.months[1].kind, SunspotKind::predicted);
    // Index 3 is January 2026, the line that ends without a line break; its 0.0 is a real value,
    // not a missing one.
    EXPECT_FLOAT_EQ(table.months[3].r12, 0.0f);
    // The same table still holds four months here, so the empty check after this call also shows
    // that a successful parse replaces the old content instead of adding to it.
    EXPECT_TRUE(parse_sunspot_table("# only comments\n\n", table, why));
    EXPECT_TRUE(table.empty());
}

TEST(SunspotTable, ACutOrMangledLineRefusesTheWholeTable) {
    const struct {
        std::string text;
        std::string why;
    } cases[] = {
        {"2025 06 124.7 observed\n2025 07 12",
         "line 2: expected \"YYYY MM R12 observed|predicted\", got \"2025 07 12\""},
        {"2025 06 124.7 observed\n2025 07 121.0 predic", "line 2: expected"},
        {"2025 06 124.7 observed\n2025 07", "line 2: expected"},
        {"2025 6 124.7 observed", "line 1: expected"},
        {"25 06 124.7 observed", "line 1: expected"},
        {"2025 06 -4 observed", "line 1: expected"},
        {"2025 06 1e2 observed", "line 1: expected"},
        {"2025 06 nan observed", "line 1: expected"},
        {"2025 06 12.3.4 observed", "line 1: expected"},
        {"2025 06 . observed", "line 1: expected"},
        {"2025 06 124.7 Observed", "line 1: expected"},
        {"2025 06 124.7 observed extra", "line 1: expected"},
        {"2025,06,124.7,observed", "line 1: expected"},
        {"\x89PNG\r\n\x1a\n", "line 1: expected \"YYYY MM R12 observed|predicted\", got \"?PNG\""},
        {"2025 13 1.0 observed", "line 1: month 13 outside 1..12"},
        {"2025 00 1.0 observed", "line 1: month 0 outside 1..12"},
        {"1600 01 1.0 observed", "line 1: year 1600 outside 1700..9999"},
        {"2025 01 300.1 observed", "line 1: sunspot number 300.1 outside 0..300"},
        {"2025 02 1 observed\n2025 02 2 observed", "line 2: 2025 02 does not follow the month before it"},
        {"2025 03 1 observed\n2025 02 2 observed", "line 2: 2025 02 does not follow the month before it"},
    };
    for (const auto& c : cases) {
        SunspotTable table;
        // A month put in beforehand makes the last check mean something: a parse that failed
        // without touching the table would leave this entry behind.
        table.months.push_back({2000, 1, 50, SunspotKind::observed});
        std::string why;
        EXPECT_FALSE(parse_sunspot_table(c.text, table, why)) << c.text;
        EXPECT_EQ(why.substr(0, c.why.size()), c.why) << c.text;
        EXPECT_TRUE(table.empty()) << c.text << ": a refused table is left empty";
    }
}

TEST(SunspotTable, TheMonthInsideOutsideAndBetween) {
    SunspotTable table;
    std::string why;
    ASSERT_TRUE(parse_sunspot_table(GOOD, table, why)) << why;
    const struct {
        int year, month;
        bool found;
        // Read only when found is true; the rows with false carry a 0 that is never compared.
        real r12;
        SunspotKind kind;
    } cases[] = {
        {2025, 6, true, 124.7f, SunspotKind::observed},   // the first month
        {2025, 7, true, 121.0f, SunspotKind::predicted},  // a prediction
        {2026, 1, true, 0.0f, SunspotKind::observed},     // the last month, across the year's end
        {2025, 8, false, 0, {}},                          // a month the table leaves out
        {2025, 5, false, 0, {}},                          // before it
        {2026, 2, false, 0, {}},                          // after it
        {1025, 6, false, 0, {}},                          // the right month of another year
        {2025, 0, false, 0, {}},
        {2025, 13, false, 0, {}},
    };
    for (const auto& c : cases) {
        // -1 lies outside the 0..300 the parser accepts, so it cannot be mistaken for a table
        // value, not even for January 2026's 0.0.
        real r12 = -1;
        SunspotKind kind = SunspotKind::observed;
        EXPECT_EQ(sunspot_for_month(table, c.year, c.month, r12, kind), c.found) << c.year << "-" << c.month;
        if (!c.found) {
            EXPECT_EQ(r12, -1) << "untouched outside the table";
            continue;
        }
        EXPECT_FLOAT_EQ(r12, c.r12) << c.year << "-" << c.month;
        EXPECT_EQ(kind, c.kind) << c.year << "-" << c.month;
    }
    // The choice: the table's month, else the fallback with its source.
    const SsnChoice in = sunspot_choice(table, 2025, 7, 100);
    // The fallback passed in is 100 and the table holds 121 for July 2025, so the number as well
    // as the source tells which one was taken.
    EXPECT_EQ(in.source, SsnSource::table);
    EXPECT_FLOAT_EQ(in.ssn, 121.0f);
    EXPECT_EQ(in.kind, SunspotKind::predicted);
    // August 2025 lies between two months of the table, yet neither neighbour is used or
    // interpolated: the fallback 42 comes back.
    const SsnChoice out = sunspot_choice(table, 2025, 8, 42);
    EXPECT_EQ(out.source, SsnSource::settings);
    EXPECT_FLOAT_EQ(out.ssn, 42);
    EXPECT_EQ(sunspot_choice(SunspotTable{}, 2025, 7, 42).source, SsnSource::settings);
}

// The day counts in the labels run to the 15th of the month asked: from 2 January 2027, 15 July
// 2026 is 171 days back and 15 July 2027 is 194 ahead, so 2026 wins. An equal distance goes to the
// later year.
TEST(SunspotTable, AMonthWithoutAYearIsItsOccurrenceNearestToday) {
    const struct {
        // Here year, month_now and day_now together are today's date; month alone is the one asked
        // about.
        int month, year, month_now, day_now, expected;
        const char* label;
    } cases[] = {
        {1, 2027, 1, 2, 2027, "this month"},
        {12, 2027, 1, 2, 2026, "last month, across the year's end"},
        {2, 2026, 12, 20, 2027, "next month, across the year's end"},
        {7, 2027, 1, 2, 2026, "July 2026 is 171 days back, July 2027 194 ahead"},
        {6, 2027, 1, 2, 2027, "June 2027 is 164 days ahead, June 2026 201 back"},
        {12, 2026, 6, 15, 2025, "December 2025 is 182 days back, December 2026 183 ahead"},
        {12, 2026, 6, 16, 2026, "a day later December 2026 is the nearer, 182 days against 183"},
        {9, 2024, 3, 16, 2024, "183 days each way across a leap day: the later"},
        {3, 2024, 2, 29, 2024, "a leap day"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearest_year_of_month(c.month, c.year, c.month_now, c.day_now), c.expected) << c.label;
}

// The shipped file reads whole, from the first smoothed month of SILSO's series, every value in
// range (the parse holds them), and each month of the cycles 24 and 25 there but the one no source gives.
TEST(SunspotTable, TheShippedTableReads) {
    // Binary mode hands the parser the file's own line ends on every platform. A file that cannot
    // be opened gives an empty text, which cannot get past the two ASSERTs below.
    std::ifstream file(std::string(SKYHOP_SOURCE_DIR) + "/data/SUNSPOT.TBL", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    SunspotTable table;
    std::string why;
    ASSERT_TRUE(parse_sunspot_table(text.str(), table, why)) << why;
    // Must come before front(), which is undefined on an empty vector.
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.months.front().year, 1749);
    EXPECT_EQ(table.months.front().month, 7);
    // 19 years of 12 months make 228 lookups; May 2025 is the one that must not be found, so
    // filling that gap in the data file means changing the condition below too.
    for (int year = 2008; year <= 2026; ++year)
        for (int month = 1; month <= 12; ++month) {
            real r12 = 0;
            SunspotKind kind = SunspotKind::observed;
            EXPECT_EQ(sunspot_for_month(table, year, month, r12, kind), !(year == 2025 && month == 5))
                << year << "-" << month;
        }
    // The credit is searched for in the raw text, since the parser skips comment lines; rewording
    // it in the data file breaks this check.
    EXPECT_NE(text.str().find("Source: WDC-SILSO, Royal Observatory of Belgium, Brussels"), std::string::npos);
}

}  // namespace
