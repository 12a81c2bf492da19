// Range, azimuth and the long path from the home-centred great-circle offset.
#include <gtest/gtest.h>

#include <cmath>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/state.h"
#include "core/text.h"
#include "geometry/great_circle.h"

namespace {

TEST(GreatCircle, ReportValues) {
    struct Case {
        real home_lat, home_lon, lat, lon;
        bool long_path;
        real proj_x, proj_y, range_km, azimuth_deg;
        const char* label;
    };
    const real half_turn_km = PI * EARTH_RADIUS_KM;
    const Case cases[] = {
        {40, -75, 40, -75, false, 0, 0, 0, 0, "home itself"},
        {40, -75, 40.05f, -75.05f, false, 0, 0, 0, 0, "within the guard of home"},
        {0, 0, 0, 90, false, 0.5f, 0, 9997, 90, "a quarter turn east"},
        {0, 0, 45, 0, false, 0, 0.25f, 4998, 0, "an eighth turn north"},
        {0, 0, 0, 180, false, NAN, NAN, half_turn_km, NAN, "antipode: any direction"},
        {40, -75, -40, 105, true, NAN, NAN, half_turn_km, NAN, "antipode, long path"},
        {0, -170, 0, 170, false, -20.0f / 180, 0, 2221, 270, "folded across the date line"},
        {0, 0, 0, 90, true, 0.5f, 0, 2 * half_turn_km - 9997, 270, "long path turns the azimuth"},
    };
    for (const auto& c : cases) {
        ProgramState state;
        state.home_lat = c.home_lat;
        state.home_lon = c.home_lon;
        GreatCirclePath path;
        great_circle_path(state.home_lat, state.home_lon, c.lat, c.lon, c.long_path, path);
        SCOPED_TRACE(c.label);
        if (std::isnan(c.proj_x)) {
            EXPECT_NEAR(std::hypot(path.proj_x, path.proj_y), 1, 1e-6);  // a whole half turn
        } else {
            EXPECT_NEAR(path.proj_x, c.proj_x, 1e-5);
            EXPECT_NEAR(path.proj_y, c.proj_y, 1e-5);
            EXPECT_NEAR(path.azimuth_deg, c.azimuth_deg, 0.01);
        }
        EXPECT_NEAR(path.range_km, c.range_km, 0.5);
        EXPECT_NEAR(path.range_nm, path.range_km / 1.85f, 1e-3);
        EXPECT_GE(path.azimuth_deg, 0);
        EXPECT_LT(path.azimuth_deg, 360);
    }
}

TEST(GreatCircle, LongPathOfAThousandKilometres) {
    ProgramState state;
    state.home_lat = 0;
    state.home_lon = 0;
    // 1000 km due north-east-ish: take the short values, then the long ones.
    const real lat = 6.0f, lon = 6.3f;
    GreatCirclePath short_path, long_path;
    great_circle_path(state.home_lat, state.home_lon, lat, lon, false, short_path);
    great_circle_path(state.home_lat, state.home_lon, lat, lon, true, long_path);
    EXPECT_NEAR(long_path.range_km, 2 * PI * EARTH_RADIUS_KM - short_path.range_km, 0.01);
    EXPECT_NEAR(long_path.azimuth_deg, short_path.azimuth_deg + 180, 0.01);
}

TEST(GreatCircle, FollowsTheHomeLatitude) {
    ProgramState state;
    state.home_lat = 0;
    GreatCirclePath before, after;
    great_circle_path(state.home_lat, state.home_lon, 45, 0, false, before);
    state.home_lat = 45;
    great_circle_path(state.home_lat, state.home_lon, 45, 0, false, after);
    EXPECT_NEAR(before.range_km, 4998, 0.5);
    EXPECT_NEAR(after.range_km, 0, 0.5);
}

TEST(GreatCircle, AzimuthJustWestOfNorth) {
    ProgramState state;
    state.home_lat = 0;
    state.home_lon = 0;
    GreatCirclePath path;
    great_circle_path(state.home_lat, state.home_lon, 40, -0.5f, false, path);
    EXPECT_GT(path.azimuth_deg, 359);
    EXPECT_LT(path.azimuth_deg, 360);
}

}  // namespace
