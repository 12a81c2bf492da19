// The shared numeric and text helpers, with the edge cases that callers rely on.
#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "map/screen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Helpers, InverseTrigonometryGuards) {
    EXPECT_FLOAT_EQ(arc_sine(1.0000001f), HALF_PI);
    EXPECT_FLOAT_EQ(arc_sine(-0.9999995f), -HALF_PI);
    EXPECT_FLOAT_EQ(arc_cosine(0.9999995f), 0.0f);
    EXPECT_NEAR(arc_sine(0.5f), PI / 6, 1e-6);
}

TEST(Helpers, ArcTangent2TakesCosineSideFirst) {
    struct Case {
        real x, y, expected;
        const char* label;
    };
    const Case cases[] = {
        {0, 0, 0, "both zero"},
        {0.000005f, -3, -HALF_PI, "x inside the guard"},
        {-2, 0.000001f, PI, "y inside the guard, x negative"},
        {-1, -1, -3 * PI / 4, "third quadrant"},
        {1, 1, PI / 4, "first quadrant"},
        {-1, 1, 3 * PI / 4, "second quadrant"},
        {1, -1, -PI / 4, "fourth quadrant"},
    };
    for (const auto& c : cases) EXPECT_NEAR(arc_tangent2(c.x, c.y), c.expected, 1e-6) << c.label;
}

TEST(Helpers, Wraps) {
    EXPECT_FLOAT_EQ(positive_mod(-1, 24), 23);
    EXPECT_FLOAT_EQ(positive_mod(49, 24), 1);
    EXPECT_FLOAT_EQ(positive_mod(24, 24), 0);
    EXPECT_FLOAT_EQ(positive_mod(-49, 24), 23);
    EXPECT_FLOAT_EQ(lon_difference(170, -170), -20);
    EXPECT_FLOAT_EQ(lon_difference(-180, 0), -180);
    EXPECT_FLOAT_EQ(lon_difference(180, -180), 0);
}

TEST(Helpers, TextAndConversions) {
    EXPECT_EQ(two_digit_text(7), "07");
    EXPECT_EQ(two_digit_text(0), "00");
    EXPECT_EQ(two_digit_text(123), "123");
    EXPECT_EQ(two_digit_text(2.5f), "02");
    EXPECT_EQ(two_digit_text(3.5f), "04");
    // 0 (and -0) is the sunspot number 0 of a solar minimum; only a negative entry is a flux.
    EXPECT_EQ(sunspot_number_of(0), 0);
    EXPECT_FALSE(std::signbit(sunspot_number_of(-0.0f)));
    EXPECT_NEAR(sunspot_number_of_flux(0), -103.78f, 1e-4);
    EXPECT_NEAR(sunspot_number_of(-0.01f), -103.76f, 1e-4);
    EXPECT_FLOAT_EQ(sunspot_number_of(57), 57);
    EXPECT_NEAR(sunspot_number_of(-150), 104.96f, 1e-4);
    EXPECT_NEAR(sunspot_number_of(-70), 7.01f, 1e-4);
    EXPECT_NEAR(sunspot_number_of(-100), 46.65f, 1e-4);
    EXPECT_NEAR(sunspot_number_of(-200), 156.54f, 1e-4);
    EXPECT_NEAR(to_decibels(100), 20, 1e-5);
    EXPECT_FLOAT_EQ(to_decibels(0), -999);
    std::string t = "dl-1a";
    upper_case(t);
    EXPECT_EQ(t, "DL-1A");
    std::string empty;
    upper_case(empty);
    EXPECT_EQ(empty, "");
}

TEST(Helpers, MapLonStaysInsideTheFrame) {
    ProgramState s;
    s.home_lon = -75;
    s.lon_min = -180 + 400.0f / 360;
    s.lon_max = 180 - 400.0f / 360;
    EXPECT_FLOAT_EQ(map_lon(s.home_lon, s, -75), 0);
    EXPECT_FLOAT_EQ(map_lon(s.home_lon, s, 105), s.lon_max);
    EXPECT_FLOAT_EQ(map_lon(s.home_lon, s, -255 + 360), s.lon_max);
    s.home_lon = 75;
    EXPECT_FLOAT_EQ(map_lon(s.home_lon, s, -105), s.lon_min);
}

TEST(Helpers, FreshStateStartValues) {
    ProgramState s;
    EXPECT_FLOAT_EQ(s.redraw_minutes, 20);
    EXPECT_EQ(s.band_count, 0);
    EXPECT_EQ(s.video_mode, 0);
    EXPECT_FALSE(s.long_path || s.printer_on || s.trace_on || s.map_rebuild_needed);
    EXPECT_EQ(s.month_names[11], "Dec");
    EXPECT_EQ(s.menu_labels[9], "Quit");
}

}  // namespace
