// The single-time report: the top rows of the map screen, range and azimuth on the screen and on
// the printer, the printer block when only the trace is on, and the engine's trace blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/sea_lookup.h"
#include "report_fixture.h"
#include "reports/reports.h"

namespace {

using report_test::grid_text;
using report_test::lines_of;

struct Printed {
    std::vector<std::string> lines;
    std::string text;
};

Printed report(ProgramState& state) {
    report_test::start_headless();
    report_test::take_printed();
    EXPECT_TRUE(select_report_entry(state, 1));
    show_path_report(state, ALL_SEA);  // every ground bounce at sea
    Printed p;
    p.text = report_test::take_printed();
    p.lines = lines_of(p.text);
    return p;
}

TEST(PathReport, TopRowsShowBannerPredictionAndGeometry) {
    ProgramState state = report_test::report_state();
    report_test::set_four_bands(state);
    report_test::set_candidate(state, "DL", "Germany", 51, -10);
    const Printed printed = report(state);
    EXPECT_EQ(printed.text, "") << "both toggles off: nothing printed";

    EXPECT_EQ(grid_text(1, 1, 25), "Predicting Short Path to");
    std::string banner = report_banner("DL", "Germany");
    banner.pop_back();  // the grid text is read without trailing blanks
    EXPECT_EQ(grid_text(1, 26), banner);
    const std::string row2 = grid_text(2, 26);
    EXPECT_EQ(row2.substr(0, 5), "Fmuf=");
    EXPECT_EQ(row2.size(), 43u) << row2;
    EXPECT_TRUE(row2.ends_with(" Hops")) << row2;
    EXPECT_EQ(grid_text(2, 1, 24).substr(0, 6), "Range=");
    EXPECT_EQ(grid_text(3, 1, 24).substr(0, 3), "Az=");
    EXPECT_EQ(grid_text(5, 1, 24), "Signal Predictions (dB)");
    EXPECT_EQ(state.report_selection, 1);
    EXPECT_FLOAT_EQ(state.dx_lon, -10);
    EXPECT_TRUE(state.path_drawn);
    EXPECT_EQ(state.path_point_count, 101);

    // The long path of the same station: the path word follows, the trace is redrawn.
    state.long_path = true;
    report(state);
    EXPECT_EQ(grid_text(1, 1, 25), "Predicting Long  Path to");
}

TEST(PathReport, RangeAndAzimuthOnScreenAndPrinter) {
    struct Case {
        real home_lat, home_lon, dx_lat, dx_lon;
        bool long_path;
        std::string range, az;
        const char* label;
    };
    const Case cases[] = {
        {0, 0, 0, 90, false, "Range= 9997km, 5404nm", "Az=  90", "a quarter turn east"},
        {0, 0, 45, 0, false, "Range= 4998km, 2702nm", "Az=   0", "due north: azimuth 0 stays 0"},
        {40, -75, -40, 105, false, "Range=19993km,10807nm", "", "antipode, short"},
        {40, -75, -40, 105, true, "Range=19993km,10807nm", "", "antipode, long"},
        // 1000 km due north: the long path is 2 pi Re - 1000 km and points south.
        {0, 0, 9.00315f, 0, false, "Range= 1000km,  541nm", "Az=   0", "1000 km"},
        {0, 0, 9.00315f, 0, true, "Range=38986km,21074nm", "Az= 180", "1000 km, long"},
        // A bearing of -0.28 degrees becomes 359.72 and prints as 360.
        {0, 0, 10, -0.05f, false, "Range= 1111km,  600nm", "Az= 360", "just west of north"},
    };
    for (const auto& c : cases) {
        ProgramState state = report_test::report_state();
        state.home_lat = c.home_lat;
        state.home_lon = c.home_lon;
        state.long_path = c.long_path;
        state.trace_on = true;  // the single-time block carries range and azimuth to the printer
        report_test::set_candidate(state, "", "position", c.dx_lat, c.dx_lon);
        const Printed printed = report(state);
        EXPECT_EQ(grid_text(2, 1, 24), c.range) << c.label;
        if (!c.az.empty()) {
            EXPECT_EQ(grid_text(3, 1, 24).substr(0, 7), c.az) << c.label;
        }
        // No bands: the trace has only its five hop lines and the empty one per hop; the block
        // follows with range and azimuth on one line, no blank between "nm" and "Az=".
        ASSERT_GE(printed.lines.size(), 4u) << c.label;
        const std::string& line = printed.lines[printed.lines.size() - 4];
        EXPECT_EQ(line.substr(0, 21), c.range) << c.label;
        EXPECT_EQ(line.substr(21, 3), "Az=") << c.label;
        if (!c.az.empty()) {
            EXPECT_EQ(line.substr(21, 7), c.az) << c.label;
        }
    }
}

TEST(PathReport, TraceOnlyPrintsTheEngineBlocksThenTheSingleTimeBlock) {
    // Home 40 N 75 W to Moscow, about 7800 km: three hops with the 3-degree minimum elevation.
    ProgramState state = report_test::report_state();
    report_test::set_four_bands(state);
    report_test::set_candidate(state, "UA", "European Russia", 55.75f, 37.6f);
    state.trace_on = true;
    const Printed printed = report(state);
    ASSERT_EQ(state.hops, 3);
    ASSERT_EQ(printed.lines.size(), 3u * 10 + 5) << printed.text;
    for (int hop = 0; hop < 3; ++hop) {
        const auto at = [&](int i) {
            return printed.lines[static_cast<std::size_t>(hop) * 10 + static_cast<std::size_t>(i)];
        };
        EXPECT_EQ(at(0).substr(0, 10), "KHOP =   " + std::to_string(hop + 1)) << at(0);
        EXPECT_EQ(at(0).substr(10, 6), " GMT= ");
        // 275 + ssn / 2, then 0.0 for the MAXIMUF height: MINIMUF and no MAXIMUF run yet.
        EXPECT_EQ(at(1).substr(0, 43), "           HT.F2=         325.0         0.0");
        EXPECT_EQ(at(2).substr(0, 20), "           E.SCREEN=");
        EXPECT_EQ(at(3).substr(0, 11), "     C.LAT=");
        EXPECT_EQ(at(4).substr(0, 11), "     R.LAT=");
        for (int b = 0; b < 4; ++b) EXPECT_EQ(at(5 + b).substr(0, 8), "     F= ") << at(5 + b);
        EXPECT_EQ(at(5).substr(8, 5), "  7.1");
        EXPECT_EQ(at(8).substr(8, 5), " 28.5");
        EXPECT_EQ(at(9), "");
        EXPECT_LE(at(4).size(), 86u);
    }
    const std::vector<std::string> block(printed.lines.begin() + 30, printed.lines.end());
    EXPECT_EQ(block[0], "Predicting Short Path to" + report_banner("UA", "European Russia"));
    EXPECT_EQ(block[1].substr(0, 6), "Range=");
    EXPECT_EQ(block[2], "15 Jun  14:00 Local .. Sunspot Number =  100");
    EXPECT_EQ(block[3].substr(0, 17), "T= 14.0 GMT= 19.0");
    EXPECT_TRUE(block[3].ends_with(" 3 Hops")) << block[3];
    EXPECT_EQ(block[4], "\f") << "the form feed ends the block, with no line end";
    EXPECT_EQ(grid_text(24, 1, 24), "Printed to SKYHOP.PRN");
}

TEST(PathReport, PrinterOnPrintsTheDayReportWithTheTraceBeforeEachHour) {
    ProgramState state = report_test::report_state();
    report_test::set_four_bands(state);
    report_test::set_candidate(state, "UA", "European Russia", 55.75f, 37.6f);
    state.printer_on = true;
    state.trace_on = true;
    const Printed printed = report(state);
    // The single-time block is not printed: the report starts with the engine's trace of the
    // single-time prediction, then the day report's head.
    ASSERT_GT(printed.lines.size(), 31u);
    EXPECT_EQ(printed.lines[0].substr(0, 10), "KHOP =   1");
    EXPECT_EQ(printed.lines[30], "Predicting Short Path to" + report_banner("UA", "European Russia"));
    int hour_lines = 0;
    for (std::size_t i = 0; i < printed.lines.size(); ++i) {
        if (printed.lines[i].rfind("T=", 0) != 0) continue;
        ++hour_lines;
        // Each hour's three trace blocks come right before its line.
        ASSERT_GE(i, 10u);
        EXPECT_EQ(printed.lines[i - 10].substr(0, 10), "KHOP =   3") << i;
        EXPECT_EQ(printed.lines[i - 1], "");
    }
    EXPECT_EQ(hour_lines, 25);
    EXPECT_EQ(grid_text(24, 1, 24), "Printed to SKYHOP.PRN");
}

}  // namespace

namespace {

TEST(PathReport, DegenerateStationsStillReport) {
    struct Case {
        real home_lat, home_lon, dx_lat, dx_lon;
        bool long_path;
        const char* label;
    };
    const Case cases[] = {
        {40, -75, 40, -75, false, "DX at home"},
        {40, -75, 40, -75, true, "DX at home, long path"},
        {40, -75, -40, 105, false, "DX at the antipode"},
        {40, -75, 90, 0, false, "DX at the north pole"},
        {90, 0, 51.5f, 0, true, "home at the north pole, long path"},
        {-90, 0, -90, 0, false, "both at the south pole"},
    };
    for (const auto& c : cases) {
        ProgramState state = report_test::report_state();
        report_test::set_four_bands(state);
        state.home_lat = c.home_lat;
        state.home_lon = c.home_lon;
        state.long_path = c.long_path;
        state.printer_on = true;
        report_test::set_candidate(state, "", "position", c.dx_lat, c.dx_lon);
        const Printed printed = report(state);
        for (int row = 1; row <= 3; ++row) {
            const std::string text = grid_text(row);
            EXPECT_EQ(text.find("nan"), std::string::npos) << c.label << ": " << text;
            EXPECT_EQ(text.find("inf"), std::string::npos) << c.label << ": " << text;
        }
        EXPECT_EQ(printed.text.find("nan"), std::string::npos) << c.label;
        EXPECT_EQ(printed.text.find("inf"), std::string::npos) << c.label;
        EXPECT_EQ(std::count(printed.text.begin(), printed.text.end(), '\f'), 2) << c.label;
        for (int k = 1; k <= 101; ++k) {
            ASSERT_TRUE(std::isfinite(state.path_lat[k]) && std::isfinite(state.path_lon[k])) << c.label << " " << k;
        }
    }
}

}  // namespace

namespace {

TEST(PathReport, TraceChangesNothingButThePrinter) {
    ProgramState plain = report_test::report_state();
    report_test::set_four_bands(plain);
    report_test::set_candidate(plain, "UA", "European Russia", 55.75f, 37.6f);
    ProgramState traced = plain;
    traced.trace_on = true;
    EXPECT_EQ(report(plain).text, "");
    const std::vector<std::string> rows = {grid_text(1), grid_text(2), grid_text(3)};
    EXPECT_NE(report(traced).text, "");
    EXPECT_EQ(rows, (std::vector<std::string>{grid_text(1), grid_text(2), grid_text(3)}));
    for (int b = 1; b <= 4; ++b) EXPECT_FLOAT_EQ(plain.band_results[b].prcv, traced.band_results[b].prcv) << b;
    EXPECT_FLOAT_EQ(plain.muf, traced.muf);
    EXPECT_FLOAT_EQ(plain.luf, traced.luf);
}

}  // namespace
