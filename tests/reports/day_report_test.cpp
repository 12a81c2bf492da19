// The printed 24-hour report: the chart rows, the 25-row table and the two pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/sea_lookup.h"
#include "platform/printer.h"
#include "report_fixture.h"
#include "reports/reports.h"

namespace {

using report_test::lines_of;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string dashes(int n) { return std::string(static_cast<std::size_t>(n), '-'); }

TEST(MufChart, RowsPutTheBarOneColumnPerMegahertz) {
    report_test::start_headless();
    platform::printer_set_width(128);
    report_test::take_printed();
    struct Case {
        int hour;
        real muf;
        std::string expected;
        const char* label;
    };
    const Case cases[] = {
        // F90 12.57, F10 16.32: dashes 31 to 33, star 34, dashes 35 and 36.
        {0, 14.2f, blanks(9) + " 0 " + blanks(18) + "---*--", "MUF 14.2"},
        // One dash at column 19, the star at 20, nothing above.
        {1, 0, blanks(9) + " 1 " + blanks(6) + "-*", "MUF 0"},
        // F90 8.85: dashes from 27 (7 MHz) to 29, star 30; F10 11.49: a dash at 31.
        {2, 10, blanks(9) + " 2 " + blanks(14) + "---*-", "MUF 10"},
        // F90 88.5: dashes 107 to 119, star 120; F10 114.9 would run to column 135: cut at 128.
        {24, 100, blanks(9) + " 24 " + blanks(93) + dashes(13) + "*" + dashes(8), "MUF 100, clipped"},
    };
    for (const auto& c : cases) {
        print_chart_row(c.hour, c.muf);
        platform::printer_print_line("");
        const auto lines = lines_of(report_test::take_printed());
        ASSERT_EQ(lines.size(), 1u) << c.label;
        EXPECT_EQ(lines[0], c.expected) << c.label;
        EXPECT_LE(lines[0].size(), 128u) << c.label;
    }
}

TEST(MufChart, EachRowStartsANewLineWithoutALineEnd) {
    report_test::start_headless();
    platform::printer_set_width(128);
    report_test::take_printed();
    print_chart_row(9, 10);
    print_chart_row(10, 10);
    platform::printer_print_line("");
    const std::vector<std::string> expected = {blanks(9) + " 9 " + blanks(14) + "---*-",
                                               blanks(9) + " 10 " + blanks(13) + "---*-"};
    EXPECT_EQ(lines_of(report_test::take_printed()), expected);
}

// Home 40 N 80 W; DX at 51.5 N 0; four bands.
ProgramState day_state() {
    ProgramState state = report_test::report_state();
    state.home_lon = -80;
    report_test::set_four_bands(state);
    report_test::set_candidate(state, "G", "England", 51.5f, 0);
    select_report_entry(state, 1);
    state.elevation = 6.1f;  // as the single-time report left it
    return state;
}

TEST(DayReport, TwoPagesWithTwentyFiveHoursAndTheChart) {
    report_test::start_headless();
    report_test::take_printed();
    ProgramState state = day_state();
    print_day_report(state, ALL_SEA);  // every ground bounce at sea
    const std::string text = report_test::take_printed();
    ASSERT_EQ(std::count(text.begin(), text.end(), '\f'), 2) << text;
    ASSERT_EQ(text.back(), '\f');
    const std::string page1 = text.substr(0, text.find('\f'));
    const std::string page2 = text.substr(text.find('\f') + 1, text.size() - text.find('\f') - 2);
    const auto lines1 = lines_of(page1);
    const auto lines2 = lines_of(page2);

    const std::string h1 = "Predicting Short Path to" + report_banner("G", "England");
    ASSERT_GE(lines1.size(), 4u);
    EXPECT_EQ(lines1[0], h1);
    EXPECT_EQ(lines1[1].substr(0, 21), "Range=" + lines1[1].substr(6, 15));
    EXPECT_NE(lines1[1].find("nmAz="), std::string::npos) << lines1[1];
    EXPECT_TRUE(lines1[1].ends_with("El=  6.1 deg")) << lines1[1];
    EXPECT_EQ(lines1[2], "15 Jun  14:00 Local .. Sunspot Number =  100");
    EXPECT_EQ(lines1[3], "");

    // The 25 hour lines: GMT 0 is local 18.67 at 80 W, GMT 6 local 0.67, GMT 24 again as GMT 0;
    // each is followed by the signal table head.
    std::vector<std::string> hours;
    for (std::size_t i = 4; i < lines1.size(); ++i) {
        if (lines1[i].rfind("T=", 0) == 0) {
            hours.push_back(lines1[i]);
            ASSERT_LT(i + 1, lines1.size());
            EXPECT_EQ(lines1[i + 1], "Freq Prcv  Lref  Labs   Ltx   Lrx  ");
            EXPECT_EQ(lines1[i].size(), 61u) << lines1[i];
            EXPECT_EQ(lines1[i].substr(lines1[i].size() - 5), " Hops");
        }
    }
    ASSERT_EQ(hours.size(), 25u);
    const char* starts[] = {
        "T= 18.7 GMT=  0.0", "T= 19.7 GMT=  1.0", "T= 20.7 GMT=  2.0", "T= 21.7 GMT=  3.0", "T= 22.7 GMT=  4.0",
        "T= 23.7 GMT=  5.0", "T=  0.7 GMT=  6.0", "T=  1.7 GMT=  7.0", "T=  2.7 GMT=  8.0", "T=  3.7 GMT=  9.0",
        "T=  4.7 GMT= 10.0", "T=  5.7 GMT= 11.0", "T=  6.7 GMT= 12.0", "T=  7.7 GMT= 13.0", "T=  8.7 GMT= 14.0",
        "T=  9.7 GMT= 15.0", "T= 10.7 GMT= 16.0", "T= 11.7 GMT= 17.0", "T= 12.7 GMT= 18.0", "T= 13.7 GMT= 19.0",
        "T= 14.7 GMT= 20.0", "T= 15.7 GMT= 21.0", "T= 16.7 GMT= 22.0", "T= 17.7 GMT= 23.0", "T= 18.7 GMT=  0.0"};
    for (int h = 0; h <= 24; ++h) EXPECT_EQ(hours[static_cast<std::size_t>(h)].substr(0, 17), starts[h]) << h;
    EXPECT_EQ(hours[24], hours[0]) << "GMT 24 predicts as GMT 0";
    EXPECT_EQ(lines1.back(), "") << "each signal table ends with an empty line";

    // Page 2: the head again, two empty lines, the scale, 25 rows and the foot.
    ASSERT_EQ(lines2.size(), 3u + 2 + 2 + 25 + 6);
    EXPECT_EQ(lines2[0], h1);
    EXPECT_EQ(lines2[2], lines1[2]);
    EXPECT_EQ(lines2[3], "");
    EXPECT_EQ(lines2[4], "");
    EXPECT_EQ(lines2[5], blanks(19) + "0    5   10   15   20   25   30   35   40 MHZ");
    EXPECT_EQ(lines2[6], blanks(9) + "UTC" + blanks(7) + ":----:----:----:----:----:----:----:----:");
    for (int r = 0; r < 25; ++r) {
        const std::string& row = lines2[7 + static_cast<std::size_t>(r)];
        const std::string label = blanks(9) + " " + std::to_string(r) + " ";
        EXPECT_EQ(row.substr(0, label.size()), label) << r;
        EXPECT_EQ(std::count(row.begin(), row.end(), '*'), 1) << row;
        EXPECT_GE(row.find_first_of("-*"), 18u) << row;
    }
    const std::vector<std::string> foot(lines2.end() - 6, lines2.end());
    const std::vector<std::string> expected_foot = {
        blanks(19) + ":----:----:----:----:----:----:----:----:",
        blanks(19) + "0    5   10   15   20   25   30   35   40 MHZ",
        "",
        blanks(24) + "* = MAXIMUM USABLE FREQUENCY",
        "",
        blanks(14) + "FREQUENCY DATA SHOWING MUF AND RANGE FROM F(90%) TO F(10%)",
    };
    EXPECT_EQ(foot, expected_foot);
}

}  // namespace
