// A whole report session headless: a position by F3, the screen's report rows and signal panel,
// then F8 and the same position again, and the whole printer file against its expected text.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(Scenario, PathReportOnScreenAndPrinted24HourReport) {
    const auto dir = scenario::make_workdir("report-london");
    // The screen rows and the printed report below are those of MINIMUF (method 2).
    scenario::copy_shipped(dir, {"SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"});
    scenario::copy_shipped_defaults(dir, 2);
    const scenario::Run run =
        scenario::run_skyhop(dir, "xx{F3}51.5\n0\n{SNAP screen}{F8}{F3}51.5\n0\n{SNAP printed}", scenario::CLOCK);
    ASSERT_EQ(run.status, 0) << run.stderr_text;

    // The whole screen: the banner's three rows, the signal panel, and the menu bar back on row 30.
    const std::string expected_screen = R"(
Predicting Short Path to  **********   Lat=  51.5 .. Long=  0 ***********
Range= 5688km, 3075nm    Fmuf=24.9 Fluf=16.1 F-Ecof=10.5 MHz  2 Hops
Az=  50 El=  6.1 deg     15 Jun  14:00 Local .. Sunspot Number =  100 19:00 UTC

Signal Predictions (dB)

Freq  Lref  Labs Prcv
       Ltx   Lrx
28.5   2.1   7.4   23
      -1.3  -1.3
24.9   1.8   9.5   21
      -0.3  -0.3
21.2   1.5  12.8   17
       0.9   0.9
18.1   1.3  17.0   12
       2.1   2.1
14.2   1.0  26.2    1
       4.1   4.1











 F1Pfx F2Ctry F3Lat/Lon F4Dat/Tim F5R Time F6Sh/LngPth F7ChPar F8TgPrt F9Quit
)";
    EXPECT_EQ(run.snapshot("screen"), expected_screen.substr(1));
    EXPECT_EQ(run.printer().find('\f') != std::string::npos, true);

    // The printed report: the 25-row table with its per-hour signal tables, then page 2 with the
    // MUF chart.
    EXPECT_EQ(run.printer(), scenario::read_file(std::string(SKYHOP_SOURCE_DIR) + "/tests/fixtures/report-london.prn"));
    EXPECT_EQ(run.row("printed", 29), "Printed to SKYHOP.PRN");
}

}  // namespace
