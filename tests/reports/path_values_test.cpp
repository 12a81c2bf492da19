// The report's own computations: the centred title banner and the great-circle trace on the map.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "reports/reports.h"

namespace {

std::string stars(int n) { return std::string(static_cast<std::size_t>(n), '*'); }

TEST(Banner, CentredInAsterisksOrCutWhenTooLong) {
    struct Case {
        std::string prefix, name, expected;
        const char* label;
    };
    const std::string long_name = "Sovereign Military Order of Malta Islands.";  // 42 characters
    const Case cases[] = {
        // " DL  Germany " is 13 characters, placed from position 18.
        {"DL", "Germany", " " + stars(16) + " DL  Germany " + stars(18) + " ", "DL Germany"},
        // L = 12 gives 18.5, rounded to the even 18; L = 14 gives 17.5, also 18.
        {"DL", "Denmark", " " + stars(16) + " DL  Denmark " + stars(18) + " ", "L 13"},
        {"G", "England", " " + stars(16) + " G  England " + stars(19) + " ", "L 12, half to even"},
        {"DL1", "Germany", " " + stars(16) + " DL1  Germany " + stars(17) + " ", "L 14, half to even"},
        // Combined text of 47 characters: no asterisks, 47 + the blank.
        {"1A", long_name, " 1A  " + long_name + " ", "47 characters"},
        // Longer: cut to 48, then the blank.
        {"1A0", long_name + "XYZ", (" 1A0  " + long_name + "XYZ").substr(0, 48) + " ", "cut to 48"},
        // The position entry has no prefix.
        {"", "Lat= 10 .. Long= 20", " " + stars(11) + "   Lat= 10 .. Long= 20 " + stars(13) + " ", "empty prefix"},
    };
    for (const auto& c : cases) {
        const std::string banner = report_banner(c.prefix, c.name);
        EXPECT_EQ(banner, c.expected) << c.label;
        EXPECT_LE(banner.size(), 49u) << c.label;
    }
    EXPECT_EQ(report_banner("DL", "Germany").size(), 49u);
}

ProgramState trace_state(real home_lat, real home_lon, real dx_lat, real dx_lon, bool long_path) {
    ProgramState state;
    state.home_lat = home_lat;
    state.home_lon = home_lon;
    state.dx_lat = dx_lat;
    state.dx_lon = dx_lon;
    state.long_path = long_path;
    return state;
}

void expect_finite_trace(const ProgramState& state, const char* label) {
    ASSERT_EQ(state.path_point_count, 101) << label;
    for (int k = 1; k <= 101; ++k) {
        EXPECT_TRUE(std::isfinite(state.path_lat[k]) && std::isfinite(state.path_lon[k])) << label << " point " << k;
        EXPECT_LE(std::fabs(state.path_lat[k]), 90.0f) << label;
        EXPECT_LE(std::fabs(state.path_lon[k]), 180.0f) << label;
    }
}

TEST(PathTrace, ShortPathOnTheHomeMeridianRunsHomeToDx) {
    ProgramState state = trace_state(40, -75, 60, -75, false);
    build_path_trace(state);
    expect_finite_trace(state, "meridian");
    EXPECT_NEAR(state.path_lat[1], 40, 0.01);
    EXPECT_NEAR(state.path_lat[101], 60, 0.01);
    for (int k = 1; k <= 101; ++k) EXPECT_NEAR(state.path_lon[k], 0, 0.01) << k;
    for (int k = 2; k <= 101; ++k) EXPECT_GE(state.path_lat[k], state.path_lat[k - 1] - 1e-4f) << k;
}

TEST(PathTrace, LongPathLeavesHomeTheOtherWayAndEndsAtDx) {
    // Home 40N 75W, DX 51.5N 0: relative longitude 75 east.
    ProgramState state = trace_state(40, -75, 51.5f, 0, true);
    build_path_trace(state);
    expect_finite_trace(state, "long");
    EXPECT_NEAR(state.path_lat[1], 40, 0.01);
    EXPECT_NEAR(state.path_lon[1], 0, 0.01);
    EXPECT_NEAR(state.path_lat[101], 51.5, 0.01);
    EXPECT_NEAR(state.path_lon[101], 75, 0.01);
    // The first step heads away from the DX station (westward on the map), and the long path
    // passes the antipode of home (t = -180 degrees, point 67.67: between points 67 and 68).
    EXPECT_LT(state.path_lon[2], 0);
    bool near_home_antipode = false;
    for (int k = 60; k <= 75; ++k) {
        if (std::fabs(state.path_lat[k] + 40) < 2 && std::fabs(std::fabs(state.path_lon[k]) - 180) < 3)
            near_home_antipode = true;
    }
    EXPECT_TRUE(near_home_antipode);

    ProgramState shorter = trace_state(40, -75, 51.5f, 0, false);
    build_path_trace(shorter);
    EXPECT_GT(shorter.path_lon[2], 0);
    EXPECT_NEAR(shorter.path_lon[101], 75, 0.01);
}

TEST(PathTrace, PointsAtAPoleAndDegenerateGeometriesStayFinite) {
    struct Case {
        real home_lat, home_lon, dx_lat, dx_lon;
        bool long_path;
        const char* label;
    };
    const Case cases[] = {
        {0, 0, 90, 0, false, "DX at the north pole"},
        {90, 0, 40, 30, false, "home at the north pole"},
        {-90, 0, 40, 30, true, "home at the south pole, long path"},
        {40, -75, -40, 105, false, "DX at home's antipode"},
        {40, -75, -40, 105, true, "DX at home's antipode, long path"},
        {40, -75, 40, -75, false, "DX at home"},
        {40, -75, 40, -75, true, "DX at home, long path"},
        {0, 0, 0, 180, false, "antipode on the equator"},
        {30, 10, 50, 10, true, "long path over the pole"},
    };
    for (const auto& c : cases) {
        ProgramState state = trace_state(c.home_lat, c.home_lon, c.dx_lat, c.dx_lon, c.long_path);
        build_path_trace(state);
        expect_finite_trace(state, c.label);
    }
    // A trace through the pole: the pole point takes its neighbour's longitude, so the stroke runs
    // straight up the meridian into the pole.
    ProgramState state = trace_state(0, 0, 90, 0, false);
    build_path_trace(state);
    EXPECT_FLOAT_EQ(state.path_lat[101], 90);
    EXPECT_FLOAT_EQ(state.path_lon[101], state.path_lon[100]);
    ProgramState polar_home = trace_state(90, 0, 40, 30, false);
    build_path_trace(polar_home);
    EXPECT_FLOAT_EQ(polar_home.path_lat[1], 90);
    EXPECT_FLOAT_EQ(polar_home.path_lon[1], polar_home.path_lon[2]);
}

}  // namespace
