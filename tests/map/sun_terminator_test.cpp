// The sun of each redraw, the terminator pieces, the day fill and the status line.
#include <cmath>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "geometry/geometry.h"
#include "map_test_support.h"
#include "platform/screen.h"

namespace {

using maptest::MapTest;

ProgramState at(int month_index, real day, real clock_h, real home_lon = 0) {
    ProgramState s;
    s.month_index = static_cast<int16>(month_index);
    s.day_of_month = day;
    s.local_time_h = clock_h;
    s.home_lon = home_lon;
    return s;
}

TEST(SunPosition, DeclinationAndNoonAtTheSolsticesAndEquinox) {
    struct Case {
        const char* label;
        int month_index;
        real day;
        real decl_deg, noon_h;
    };
    const Case cases[] = {
        {"March 21", 2, 21, 0.19f, 12.13f},
        {"June 21, daylight saving", 5, 21, 23.43f, 13.00f},
        {"December 22", 11, 22, -23.43f, 12.01f},
    };
    for (const auto& c : cases) {
        const SunPosition sun = sun_position(at(c.month_index, c.day, 12), 0);
        EXPECT_NEAR(sun.declination * DEG_PER_RAD, c.decl_deg, 0.01) << c.label;
        EXPECT_NEAR(sun.noon_clock_h, c.noon_h, 0.005) << c.label;
    }
    EXPECT_NEAR(sun_position(at(2, 21, 12), 0).year_angle, 1.579f, 0.0005);
}

TEST(SunPosition, DaylightSavingFromAprilToOctober) {
    // The equation of time stays within 0.3 hours, so noon after 12.5 means the saving hour.
    for (int m = 0; m < 12; ++m) {
        const bool saving = m >= 3 && m <= 9;
        EXPECT_EQ(sun_position(at(m, 15, 12), 0).noon_clock_h > 12.5f, saving) << "month " << m + 1;
    }
}

TEST(SunPosition, SunStandsOverHomeAtNoonAndTheSeedFollows) {
    // March 21 at 12.13 h: the subsolar point is on the home meridian, so the seed is at map x 0.
    for (real home : {0.0f, -75.0f, 140.0f}) {
        const ProgramState s = at(2, 21, 12.127f, home);
        const SunPosition sun = sun_position(s, s.home_lon);
        EXPECT_NEAR(sun.subsolar_lon * DEG_PER_RAD, home, 0.1) << home;
        real x = 99, lat = 99;
        day_fill_seed(s.home_lon, sun, x, lat);
        EXPECT_NEAR(x, 0, 0.1) << home;
        EXPECT_NEAR(lat, -0.19f, 0.01) << home;
    }
    // June: the seed is the subsolar point mirrored in the equator.
    const ProgramState june = at(5, 21, 13.0f);
    real x = 0, lat = 0;
    day_fill_seed(june.home_lon, sun_position(june, june.home_lon), x, lat);
    EXPECT_NEAR(lat, -23.43f, 0.01);
}

TEST(SunPosition, SeedIsKeptInsideTheFrameBox) {
    // January 1 at 0:00: the sun is 181.2 degrees east of home, folded to -178.8, clamped to -178.
    const ProgramState s = at(0, 1, 0);
    const SunPosition sun = sun_position(s, s.home_lon);
    EXPECT_NEAR(sun.subsolar_lon * DEG_PER_RAD, 181.2f, 0.05);
    real x = 0, lat = 0;
    day_fill_seed(s.home_lon, sun, x, lat);
    EXPECT_FLOAT_EQ(x, -178);
}

struct Piece {
    std::vector<real> xs, ys;
};
std::vector<Piece> pieces_of(const ProgramState& s) {
    std::vector<Piece> pieces;
    trace_terminator(s.home_lon, sun_position(s, s.home_lon), [&](const real* xs, const real* ys, int n) {
        pieces.push_back({std::vector<real>(xs + 1, xs + n + 1), std::vector<real>(ys + 1, ys + n + 1)});
    });
    return pieces;
}

TEST(Terminator, PiecesEndOutsideTheEdgesWithNoStrokeAcrossTheMap) {
    struct Case {
        const char* label;
        ProgramState s;
    };
    const Case cases[] = {
        {"June noon", at(5, 21, 13)},
        {"December evening, home 75 W", at(11, 22, 18.5f, -75)},
        {"March equinox, close to both poles", at(2, 21, 6)},
        {"September at midnight, home 150 E", at(8, 23, 0, 150)},
    };
    for (const auto& c : cases) {
        const auto pieces = pieces_of(c.s);
        ASSERT_GE(pieces.size(), 2u) << c.label;
        ASSERT_LE(pieces.size(), 6u) << c.label;
        std::size_t points = 0;
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            const Piece& piece = pieces[p];
            points += piece.xs.size();
            for (std::size_t i = 1; i < piece.xs.size(); ++i) {
                // Inside a piece only the closing step to +-185 may be long, and it is the one
                // that draw_polyline's guard would keep or drop by itself.
                const bool edge_step = std::fabs(piece.xs[i]) == 185 || std::fabs(piece.xs[i - 1]) == 185;
                if (!edge_step) {
                    EXPECT_LE(std::fabs(piece.xs[i] - piece.xs[i - 1]), 60) << c.label;
                }
            }
            if (p + 1 < pieces.size()) {
                EXPECT_EQ(std::fabs(piece.xs.back()), 185) << c.label << " piece " << p;
            }
            if (p > 0) {
                EXPECT_EQ(std::fabs(piece.xs.front()), 185) << c.label << " piece " << p;
                // The next piece starts outside an edge at the latitude where the last one ended.
                EXPECT_EQ(piece.ys.front(), pieces[p - 1].ys.back()) << c.label << " piece " << p;
            }
        }
        // 363 points; at each break the point that crossed stays in the closed piece as its edge
        // point and starts the next piece after that piece's own edge point.
        EXPECT_EQ(points, 363u + 2 * (pieces.size() - 1)) << c.label;
    }
    // At the equinox a crossing near a pole is closed along the top or bottom edge.
    bool polar_close = false;
    const auto equinox = pieces_of(at(2, 21, 6));
    for (std::size_t p = 0; p + 1 < equinox.size(); ++p) polar_close |= std::fabs(equinox[p].ys.back()) > 80;
    EXPECT_TRUE(polar_close);
}

TEST(SunPosition, AtOneUtcMomentTheSunStandsOverOnePlaceWhereverHomeIs) {
    // The program's time is the home meridian's mean time (UTC + longitude / 15); the model's
    // clock keeps daylight saving from April to October. At one UTC moment the subsolar point must
    // not depend on the home longitude, in the months with daylight saving and in those without.
    for (int month_index : {0, 2, 3, 5, 9, 10, 11}) {
        const real utc_h = 15.5f;
        real first_deg = 0;
        for (real home : {0.0f, -75.0f, -72.7f, 82.5f, 150.0f, -150.0f}) {
            const real local = positive_mod(utc_h + home / 15, 24);
            const SunPosition sun = sun_position_at_mean_time(at(month_index, 15, local, home), home);
            const real deg = positive_mod(sun.subsolar_lon * DEG_PER_RAD, 360);
            if (home == 0) first_deg = deg;
            EXPECT_NEAR(std::remainder(deg - first_deg, 360.0f), 0, 0.01) << month_index << " " << home;
        }
        // At UTC 12 plus the equation of time the sun stands over Greenwich.
        const SunPosition noon = sun_position_at_mean_time(at(month_index, 15, 12, 0), 0);
        EXPECT_NEAR(noon.subsolar_lon * DEG_PER_RAD, 0, 4.5) << month_index;
    }
}

class SunScreen : public MapTest {};

TEST_F(SunScreen, DayPatternFillsTheSunlitSideOnly) {
    enter_mode("VGA");
    state.month_index = 5;
    state.day_of_month = 21;
    state.local_time_h = 12;  // about solar noon at home in June (mean time; 13:00 on the model's clock)
    draw_sun_terminator(state, state, state, state);
    for (real y : {0.0f, 20.0f, -30.0f}) {
        const int c = colour_at(1, y);
        EXPECT_TRUE(c == 4 || c == 12) << y << ": " << c;
    }
    EXPECT_EQ(colour_at(175, 0), 0);  // midnight, 180 degrees away
    EXPECT_EQ(colour_at(-175, -20), 0);
    const int midnight_sun = colour_at(100, 80);  // lit all day at 80 N
    EXPECT_TRUE(midnight_sun == 4 || midnight_sun == 12) << midnight_sun;
    EXPECT_EQ(colour_at(0, -80), 0);        // polar night
    EXPECT_EQ(colour_at(-179.5f, 10), 14);  // the frame box in the coastline colour
}

TEST_F(SunScreen, TwoColourModesDrawLineAndBoxButNoFill) {
    enter_mode("CGA");
    state.month_index = 5;
    state.day_of_month = 21;
    state.local_time_h = 12;
    draw_sun_terminator(state, state, state, state);
    EXPECT_EQ(colour_at(1, 0), 0);
    EXPECT_EQ(colour_at(-179.5f, 10), 7);
    // The terminator crosses the equator 90 degrees either side of the sun.
    EXPECT_TRUE(near_colour(90, 0, 7));
    EXPECT_TRUE(near_colour(-90, 0, 7));
}

TEST_F(SunScreen, StatusLineWithTheUtcOfTheMoment) {
    // The home time 09:07 at each home longitude (east positive); its UTC follows at column 71,
    // to the nearest minute.
    struct Case {
        real home_lon_east;
        const char* utc;
    };
    const Case cases[] = {{0, "09:07 UTC"},   {-75, "14:07 UTC"},    {150, "23:07 UTC"},
                          {165, "22:07 UTC"}, {-72.7f, "13:58 UTC"}, {-180, "21:07 UTC"}};
    for (const Case& c : cases) {
        enter_mode("VGA");
        state.home_lon = c.home_lon_east;
        state.month_index = 6;
        state.day_of_month = 5;
        state.local_time_h = 9 + 7 / 60.0f;
        state.day_text = "05";
        state.hour_text = "09";
        state.minute_text = "07";
        state.sunspot_number = 120;
        platform::locate(3, 1);
        platform::print(std::string(79, 'X'));  // a report's leftovers on row 3
        draw_sun_terminator(state, state, state, state);
        std::string row;
        for (int col = 1; col <= 80; ++col) row += platform::char_at(3, col);
        const std::string want = std::string(25, ' ') + "05 Jul  09:07 Local .. Sunspot Number =  120";
        EXPECT_EQ(row.substr(0, want.size()), want) << c.home_lon_east;
        EXPECT_EQ(row.substr(want.size()), std::string(" ") + c.utc + " ") << c.home_lon_east;
        EXPECT_EQ(platform::colour_at(3, 26), 14);
    }
}

}  // namespace
