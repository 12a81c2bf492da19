// The great-circle trace as the operator sees it: every pixel a report adds in the trace colour
// must lie on the great circle between the stations, and the whole circle must be drawn (but for
// the cut at the map edge). Snapshots of the VGA screen before and after one report are compared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"

namespace {

constexpr int TRACE_COLOUR = 13;
// The VGA map viewport in pixels (columns 200..600, rows 79..459) under the window x -180..180,
// y -90..90: the mode table's view_left/right and max_y - view_top/bottom.
constexpr double VIEW_LEFT = 200, VIEW_RIGHT = 600, VIEW_TOP = 79, VIEW_BOTTOM = 459;
constexpr double DEG = 3.14159265358979323846 / 180.0;

struct Point {
    double px, py;
    double map_x;  // longitude relative to the home meridian, -180..180
    double lat;
};

// The great circle from home to DX (east-positive degrees) in pixels, sampled finely: the short
// arc, or the long one leaving home away from the DX station.
std::vector<Point> great_circle_pixels(double home_lat, double home_lon, double dx_lat, double dx_lon, bool long_path) {
    auto unit = [](double lat, double lon) {
        return std::vector<double>{std::cos(lat * DEG) * std::cos(lon * DEG), std::cos(lat * DEG) * std::sin(lon * DEG),
                                   std::sin(lat * DEG)};
    };
    const auto h = unit(home_lat, home_lon);
    const auto d = unit(dx_lat, dx_lon);
    const double dot = h[0] * d[0] + h[1] * d[1] + h[2] * d[2];
    const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, dot)));
    std::vector<double> u{d[0] - dot * h[0], d[1] - dot * h[1], d[2] - dot * h[2]};
    const double norm = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& c : u) c /= norm;
    const double span = long_path ? -(2 * 3.14159265358979323846 - angle) : angle;
    std::vector<Point> points;
    constexpr int SAMPLES = 20000;
    for (int k = 0; k <= SAMPLES; ++k) {
        const double s = span * k / SAMPLES;
        const double p[3] = {h[0] * std::cos(s) + u[0] * std::sin(s), h[1] * std::cos(s) + u[1] * std::sin(s),
                             h[2] * std::cos(s) + u[2] * std::sin(s)};
        const double lat = std::asin(std::fmax(-1.0, std::fmin(1.0, p[2]))) / DEG;
        const double lon = std::atan2(p[1], p[0]) / DEG;
        const double x = std::fmod(lon - home_lon + 540.0, 360.0) - 180.0;
        points.push_back({VIEW_LEFT + (x + 180) * (VIEW_RIGHT - VIEW_LEFT) / 360,
                          VIEW_TOP + (90 - lat) * (VIEW_BOTTOM - VIEW_TOP) / 180, x, lat});
    }
    return points;
}

struct TraceCase {
    const char* label;
    double home_lat, home_lon;  // east positive
    double dx_lat, dx_lon;      // east positive
    bool long_path;
};

std::string defaults_with_home(double lat, double lon_east) {
    std::string text = scenario::read_file(std::string(SKYHOP_SOURCE_DIR) + "/data/SKYHOP.DEF");
    const auto first = text.find('\n');
    const auto second = text.find('\n', first + 1);
    // Line 2: home latitude, home longitude (east positive), sunspot number, redraw minutes.
    const std::string line = " " + std::to_string(lat) + " " + std::to_string(lon_east) + " 100 20 \r";
    return text.substr(0, first + 1) + line + text.substr(second);
}

TEST(ScenarioTrace, EveryTracePixelTheReportAddsLiesOnTheGreatCircle) {
    const TraceCase cases[] = {
        {"40N 75W to South Africa", 40, -75, -30, 25, false},
        {"40N 75W to Hawaii", 40, -75, 21.3, -157.8, false},
        {"40N 75W to London", 40, -75, 51.5, 0, false},
        {"40N 75W to London, long path", 40, -75, 51.5, 0, true},
        {"40N 75W to the Falklands", 40, -75, -51.7, -57.9, false},
        {"40N 75W to 10N 70W", 40, -75, 10, -70, false},
        {"London to the Falklands", 51.5, 0, -51.7, -57.9, false},
        {"London to the Falklands, long path", 51.5, 0, -51.7, -57.9, true},
        {"Tokyo to California", 35.7, 139.7, 37, -122, false},
        {"Tokyo to California, long path", 35.7, 139.7, 37, -122, true},
    };
    for (const TraceCase& c : cases) {
        const auto dir = scenario::make_workdir("trace");
        scenario::copy_shipped(dir, {"SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"});
        scenario::write_file(dir / "SKYHOP.DEF", defaults_with_home(c.home_lat, c.home_lon));
        // Lat and lon are typed west positive.
        const std::string position = std::to_string(c.dx_lat) + "\n" + std::to_string(-c.dx_lon) + "\n";
        const std::string keys =
            std::string("xx{SNAP before}") + (c.long_path ? "{F6}" : "") + "{F3}" + position + "{SNAP after}";
        const scenario::Run run = scenario::run_skyhop(dir, keys);
        ASSERT_EQ(run.status, 0) << c.label << ": " << run.stderr_text;
        const scenario::Image before = scenario::read_palette_png((dir / "before.png").string());
        const scenario::Image after = scenario::read_palette_png((dir / "after.png").string());
        ASSERT_EQ(after.width, 640) << c.label;
        ASSERT_EQ(before.width, after.width) << c.label;
        ASSERT_EQ(before.height, after.height) << c.label;

        const std::vector<Point> circle = great_circle_pixels(c.home_lat, c.home_lon, c.dx_lat, c.dx_lon, c.long_path);
        std::vector<std::pair<int, int>> added;
        for (int y = 0; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x)
                if (after.at(x, y) == TRACE_COLOUR && before.at(x, y) != TRACE_COLOUR) added.emplace_back(x, y);
        ASSERT_GT(added.size(), 20u) << c.label;

        // Each added pixel within two pixels of the circle: the 101-point trace is drawn as chords,
        // which stay within a pixel of the arc at this scale.
        int strays = 0;
        for (const auto& [x, y] : added) {
            double nearest = 1e9;
            for (const Point& p : circle) nearest = std::fmin(nearest, std::hypot(p.px - x, p.py - y));
            if (nearest > 2.0 && ++strays <= 3)
                ADD_FAILURE() << c.label << ": trace pixel (" << x << ", " << y << ") is " << nearest
                              << " px off the great circle";
        }
        EXPECT_EQ(strays, 0) << c.label;

        // And the circle drawn whole, from home to the DX station, except where the trace is cut
        // at the map's left and right edges and under the marks at its two ends (9 x 9 pixels,
        // drawn over it), whose centres are white.
        const Point& home = circle.front();
        const Point& dx = circle.back();
        EXPECT_EQ(after.at(static_cast<int>(std::lround(home.px)), static_cast<int>(std::lround(home.py))), 15)
            << c.label;
        EXPECT_EQ(after.at(static_cast<int>(std::lround(dx.px)), static_cast<int>(std::lround(dx.py))), 15) << c.label;
        const auto under_mark = [&](const Point& p) {
            return std::fmax(std::fabs(p.px - home.px), std::fabs(p.py - home.py)) <= 5.5 ||
                   std::fmax(std::fabs(p.px - dx.px), std::fabs(p.py - dx.py)) <= 5.5;
        };
        int gaps = 0;
        for (std::size_t k = 0; k < circle.size(); k += 50) {
            const Point& p = circle[k];
            if (std::fabs(p.map_x) > 170 || under_mark(p)) continue;
            bool near = false;
            for (const auto& [x, y] : added)
                if (std::hypot(p.px - x, p.py - y) <= 2.0) {
                    near = true;
                    break;
                }
            if (!near && ++gaps <= 3)
                ADD_FAILURE() << c.label << ": no trace near the great circle at " << p.map_x << ", " << p.lat
                              << " (sample " << k << ")";
        }
        EXPECT_EQ(gaps, 0) << c.label;
    }
}

TEST(ScenarioTrace, AfterAnyNumberOfReportsTheMapIsAFreshMapWithTheLastTrace) {
    // Old traces were drawn over in black, which cut lines through land, sea and grid (the line to
    // Germany stayed over the Atlantic after a report to the Falklands). Reports to Germany, the
    // Falklands, its long path and back, then Japan: the screen must be the one a first report to
    // Japan makes, trace and marks included.
    const std::string last = "{F3}35.7\n-139.7\n";
    const std::string many = "{F3}51\n-10\n{F3}-51.7\n57.9\n{F6}{F6}" + last;
    scenario::Image images[2];
    const std::string scripts[2] = {"xx" + many + "{SNAP map}", "xx" + last + "{SNAP map}"};
    for (int i = 0; i < 2; ++i) {
        const auto dir = scenario::make_workdir("trace-restore-" + std::to_string(i));
        scenario::copy_shipped(dir, {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"});
        const scenario::Run run = scenario::run_skyhop(dir, scripts[i]);
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        images[i] = scenario::read_palette_png((dir / "map.png").string());
        ASSERT_EQ(images[i].width, 640);
    }
    int differ = 0;
    for (int y = static_cast<int>(VIEW_TOP); y <= static_cast<int>(VIEW_BOTTOM); ++y)
        for (int x = static_cast<int>(VIEW_LEFT); x <= static_cast<int>(VIEW_RIGHT); ++x)
            if (images[0].at(x, y) != images[1].at(x, y) && ++differ <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << images[0].at(x, y) << ", fresh "
                              << images[1].at(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(images[0].index, images[1].index);  // the text rows and the panel too
}

}  // namespace
