// The coverage overlay as the operator sees it on VGA: F11 paints the area prediction under the
// map's lines and F12 steps it through the MUF and the bands, each place in the colour of what a
// report to that place predicts; F11 again gives back the map exactly, and the menu bar and the
// meaning of every other key stay as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/coverage.h"
#include "harness.h"

namespace {

// The legend's colours: the MUF steps, then closed, weak, fair and strong.
constexpr int MUF_COLOURS[MUF_STEP_COUNT] = {0, 8, 5, 9, 3, 11, 2, 10, 4, 12, 15};
constexpr int SIGNAL_COLOURS[4] = {8, 4, 2, 10};
constexpr int SEA = 1;
// The VGA viewport (columns 200..600, rows 79..459) under the window x -180..180, y -90..90.
constexpr double VIEW_LEFT = 200, VIEW_RIGHT = 600, VIEW_TOP = 79, VIEW_BOTTOM = 459;
constexpr double HOME_LON = -75;  // the shipped SKYHOP.DEF: 40 N 75 W

// A place on the map: the pixel nearest it, and the one-degree cell that pixel falls in.
struct Place {
    const char* label;
    double lat, lon_east;
    int px = 0, py = 0;
    int cell_lat = 0, cell_lon = 0;
};

Place locate(Place p) {
    const double x = std::fmod(p.lon_east - HOME_LON + 540.0, 360.0) - 180.0;
    p.px = static_cast<int>(std::lround(VIEW_LEFT + (x + 180) * (VIEW_RIGHT - VIEW_LEFT) / 360));
    p.py = static_cast<int>(std::lround(VIEW_TOP + (90 - p.lat) * (VIEW_BOTTOM - VIEW_TOP) / 180));
    const double pixel_x = -180 + (p.px - VIEW_LEFT) * 360 / (VIEW_RIGHT - VIEW_LEFT);
    p.cell_lat = static_cast<int>(std::lround(90 - (p.py - VIEW_TOP) * 180 / (VIEW_BOTTOM - VIEW_TOP)));
    p.cell_lon = static_cast<int>(std::lround(std::fmod(HOME_LON + pixel_x + 540.0, 360.0) - 180.0));
    return p;
}

struct Prediction {
    double muf = 0, luf = 0;
    std::vector<double> prcv;  // per band
};

// skyhop-predict's single-path prediction from home to the cell's centre at the map's moment.
Prediction predict_to(const std::filesystem::path& dir, int lat, int lon_east) {
    const std::string command = "cd '" + dir.string() + "' && '" + std::string(SKYHOP_BINARY_DIR) +
                                "/skyhop-predict' --defaults SKYHOP.DEF --sea-mask SEA-MAP.DAT --dx " +
                                std::to_string(lat) + "," + std::to_string(lon_east) +
                                " --date 06-15 --local 14:00 --format csv";
    Prediction p;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return p;
    std::string out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    std::istringstream lines(out);
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
    std::vector<double> values;
    std::istringstream fields(row);
    for (std::string f; std::getline(fields, f, ',');) values.push_back(std::strtod(f.c_str(), nullptr));
    if (values.size() < 8) return p;
    p.muf = values[4];
    p.luf = values[5];
    // Each band: f, ltx, lrx, lref, labs, prcv, open.
    for (std::size_t at = 8; at + 6 < values.size(); at += 7) p.prcv.push_back(values[at + 5]);
    return p;
}

TEST(ScenarioOverlay, EachPlaceTakesTheColourOfItsPredictionOnTheMufMapAndABandMap) {
    const auto dir = scenario::make_workdir("overlay");
    scenario::copy_shipped(dir, {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"});
    // Band 4 of the shipped table is 14.2 MHz.
    const scenario::Run run = scenario::run_skyhop(
        dir, "xx{SNAP plain}{F11}{SNAP muf}{F12}{F12}{F12}{F12}{SNAP band}{WAIT 1300}{SNAP timed}");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const scenario::Image plain = scenario::read_palette_png((dir / "plain.png").string());
    const scenario::Image muf = scenario::read_palette_png((dir / "muf.png").string());
    const scenario::Image band = scenario::read_palette_png((dir / "band.png").string());
    const scenario::Image timed = scenario::read_palette_png((dir / "timed.png").string());
    ASSERT_EQ(plain.width, 640);
    ASSERT_EQ(muf.width, 640);
    ASSERT_EQ(band.width, 640);

    constexpr int BAND = 4;
    constexpr double BAND_MHZ = 14.2;
    const Place places[] = {
        locate({"daylight sea near home (35 N 60 W)", 35, -60}),
        locate({"the night side: Indian Ocean (10 S 75 E)", -10, 75}),
        locate({"South Atlantic (25 S 20 W)", -25, -20}),
    };
    int day_colour = -1, night_colour = -1;
    for (const Place& p : places) {
        ASSERT_EQ(plain.at(p.px, p.py), SEA) << p.label << ": not a sea pixel of the plain map";
        const Prediction predicted = predict_to(dir, p.cell_lat, p.cell_lon);
        ASSERT_GE(predicted.prcv.size(), static_cast<std::size_t>(BAND)) << p.label;
        const int step = muf_step(static_cast<real>(predicted.muf));
        EXPECT_EQ(muf.at(p.px, p.py), MUF_COLOURS[step]) << p.label << ": MUF " << predicted.muf;
        const SignalClass signal =
            signal_class(static_cast<real>(BAND_MHZ), static_cast<real>(predicted.prcv[BAND - 1]),
                         static_cast<real>(predicted.muf), static_cast<real>(predicted.luf));
        EXPECT_EQ(band.at(p.px, p.py), SIGNAL_COLOURS[static_cast<int>(signal)])
            << p.label << ": prcv " << predicted.prcv[BAND - 1];
        // The timed redraw paints the overlay again (for its own, later moment).
        EXPECT_NE(timed.at(p.px, p.py), SEA) << p.label;
        if (day_colour < 0) {
            day_colour = band.at(p.px, p.py);
        } else if (night_colour < 0) {
            night_colour = band.at(p.px, p.py);
        }
    }
    EXPECT_NE(day_colour, night_colour) << "14.2 MHz open by day near home, closed on the night side";

    // The lines stay on top: every pixel the overlay did not take is the plain map's.
    int lines_kept = 0;
    for (int y = 79; y <= 459; ++y) {
        for (int x = 200; x <= 600; ++x) {
            const int before = plain.at(x, y);
            if (before == 0 || before == 1 || before == 4 || before == 12) continue;
            EXPECT_EQ(muf.at(x, y), before) << "(" << x << ", " << y << ")";
            ++lines_kept;
        }
    }
    EXPECT_GT(lines_kept, 1000);

    // The menu bar and the status line are those of the plain map; the legend names the subject.
    const int bar = static_cast<int>(run.snapshot_rows("plain").size());
    EXPECT_EQ(run.row("muf", bar), run.row("plain", bar));
    EXPECT_EQ(run.row("muf", 3), run.row("plain", 3));
    EXPECT_EQ(run.row("muf", 5), "Coverage: MUF, MHz");
    EXPECT_EQ(run.row("muf", 6), "<3.5 below 3.5 Black");
    EXPECT_EQ(run.row("band", 5), "Coverage: 14.2 MHz 20m");
    EXPECT_EQ(run.row("band", 9), "fair   10-30    Green");
    EXPECT_EQ(run.row("band", 11), "Above MUF: at most fair");  // the overlay has no mode: the power's rule
}

TEST(ScenarioOverlay, F12StepsThroughTheMufAndEveryBandAndBackToTheMuf) {
    const auto dir = scenario::make_workdir("overlay-subjects");
    scenario::copy_shipped(dir, {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"});
    // F12 while the overlay is off shows it with its subject, the MUF; then the eight bands.
    std::string keys = "xx{F12}{SNAP s0}";
    for (int n = 1; n <= 9; ++n) keys += "{F12}{SNAP s" + std::to_string(n) + "}";
    const scenario::Run run = scenario::run_skyhop(dir, keys);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const char* subjects[] = {"Coverage: MUF, MHz",      "Coverage: 3.6 MHz 80m",  "Coverage: 7.1 MHz 40m",
                              "Coverage: 10.12 MHz 30m", "Coverage: 14.2 MHz 20m", "Coverage: 18.1 MHz 17m",
                              "Coverage: 21.2 MHz 15m",  "Coverage: 24.9 MHz 12m", "Coverage: 28.5 MHz 10m",
                              "Coverage: MUF, MHz"};
    for (int n = 0; n <= 9; ++n) EXPECT_EQ(run.row("s" + std::to_string(n), 5), subjects[n]) << "after " << n << " F12";
}

TEST(ScenarioOverlay, F11TwiceGivesBackTheMapAndOtherKeysKeepTheirMeaning) {
    const auto dir = scenario::make_workdir("overlay-twice");
    scenario::copy_shipped(dir, {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"});
    const std::string report = "xx{SNAP start}{F11}{F11}{SNAP start2}{F3}51.5\n0\n";
    const scenario::Run run = scenario::run_skyhop(
        dir, report + "{SNAP report}{F11}{SNAP on}{F11}{SNAP report2}{F11}{F12}{F11}{ENTER}{SNAP again}");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    for (const auto& [a, b] : {std::pair{"start", "start2"}, std::pair{"report", "report2"}}) {
        EXPECT_EQ(run.snapshot(a), run.snapshot(b)) << a;
        EXPECT_EQ(scenario::read_file(dir / (std::string(a) + ".png")),
                  scenario::read_file(dir / (std::string(b) + ".png")))
            << a;
    }
    // With the overlay on, the report keeps rows 1 to 3 and its trace; the legend has the panel.
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(run.row("on", row), run.row("report", row)) << row;
    EXPECT_EQ(run.row("on", 5), "Coverage: MUF, MHz");
    const scenario::Image on = scenario::read_palette_png((dir / "on.png").string());
    const scenario::Image reported = scenario::read_palette_png((dir / "report.png").string());
    int trace_pixels = 0;
    for (int y = 79; y <= 459; ++y)
        for (int x = 200; x <= 600; ++x)
            if (reported.at(x, y) == 13) {
                ++trace_pixels;
                EXPECT_EQ(on.at(x, y), 13) << "trace pixel (" << x << ", " << y << ")";
            }
    EXPECT_GT(trace_pixels, 20);
    // Enter after the overlay keys repeats F3, the last action of F1 to F10.
    EXPECT_EQ(run.row("again", 5), "Enter DX Lat(+N/-S)");
}

TEST(ScenarioOverlay, TheTwoColourModesSayTheOverlayNeedsColours) {
    const auto dir = scenario::make_workdir("overlay-cga");
    scenario::copy_shipped(dir, {"SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"});
    std::string defaults = scenario::read_file(std::string(SKYHOP_SOURCE_DIR) + "/data/SKYHOP.DEF");
    defaults.replace(0, 3, "CGA");
    scenario::write_file(dir / "SKYHOP.DEF", defaults);
    const scenario::Run run = scenario::run_skyhop(dir, "xx{SNAP plain}{F11}{SNAP on}{F11}{SNAP off}");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_EQ(run.row("on", 5), "Overlay needs VGA or EGA");
    EXPECT_EQ(scenario::read_file(dir / "plain.png"), scenario::read_file(dir / "off.png"));
    const scenario::Image plain = scenario::read_palette_png((dir / "plain.png").string());
    const scenario::Image on = scenario::read_palette_png((dir / "on.png").string());
    ASSERT_EQ(plain.width, on.width);
    // The map itself is untouched; only the panel's text differs.
    for (int y = 24; y <= 189; ++y)
        for (int x = 200; x < plain.width; ++x) ASSERT_EQ(on.at(x, y), plain.at(x, y)) << "(" << x << ", " << y << ")";
}

}  // namespace
