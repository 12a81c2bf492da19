// The whole program, headless: start-up with and without the map cache, the menu keys, the
// position entry and the timed redraw, read back from text-grid snapshots and the printer file.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> DATA = {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"};

fs::path shipped_workdir(const std::string& name) {
    const fs::path dir = scenario::make_workdir(name);
    scenario::copy_shipped(dir, DATA);
    return dir;
}

// Credits key, then accept the option screen.
const std::string START = "x{SNAP options}x";

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

TEST(Scenario, StartupRebuildsTheCacheAndEnterThenStartsThePrefixLookup) {
    const fs::path dir = shipped_workdir("startup-cache");
    scenario::Run first = scenario::run_skyhop(dir, START + "{SNAP menu}\n{SNAP enter}");
    ASSERT_EQ(first.status, 0) << first.stderr_text;
    EXPECT_TRUE(first.exists("SKYHOP1.SCR"));
    EXPECT_TRUE(first.exists("SKYHOP2.SCR"));
    EXPECT_TRUE(contains(first.snapshot("options"), "   Default Values Which Will Be Used Unless Changed"));
    EXPECT_EQ(first.row("menu", 30), " F1Pfx F2Ctry F3Lat/Lon F4Dat/Tim F5R Time F6Sh/LngPth F7ChPar F8TgPrt F9Quit");
    // After a rebuild the last action is the prefix lookup, so Enter starts it.
    EXPECT_TRUE(contains(first.row("enter", 5) + first.row("enter", 6), "Enter DX Prefix?")) << first.snapshot("enter");

    // With the cache present Enter does nothing but bring the menu bar back.
    scenario::Run second = scenario::run_skyhop(dir, START + "\n{SNAP enter}");
    ASSERT_EQ(second.status, 0) << second.stderr_text;
    EXPECT_FALSE(contains(second.snapshot("enter"), "Enter DX Prefix"));
    EXPECT_EQ(second.row("enter", 30), first.row("menu", 30));
}

TEST(Scenario, MissingDefaultsFileIsAskedForAgainAfterAKey) {
    const fs::path dir = shipped_workdir("missing-def");
    fs::remove(dir / "SKYHOP.DEF");
    scenario::Run run = scenario::run_skyhop(dir, "x{SNAP first}y{SNAP again}");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    for (const char* snap : {"first", "again"}) {
        const std::string grid = run.snapshot(snap);
        EXPECT_TRUE(contains(grid, "File SKYHOP.DEF not Found on Current Drive")) << snap << "\n" << grid;
        EXPECT_TRUE(contains(grid, "Insert Disk with This File in Current Drive")) << snap;
    }
    EXPECT_FALSE(run.exists("SKYHOP.DEF")) << "the file check never creates the file";
}

TEST(Scenario, PositionEntryRoundsAndWrapsTheLongitude) {
    struct Case {
        const char* typed_lon;
        const char* shown;
    };
    // Typed west positive; held east positive to a tenth of a degree within one turn.
    const Case cases[] = {
        {"12.35", "Lat=  10 .. Long=  12.4"},
        {"200", "Lat=  10 .. Long= -160"},
        {"-190", "Lat=  10 .. Long=  170"},
        {"400", "Lat=  10 .. Long=  40"},
    };
    const fs::path dir = shipped_workdir("position-entry");
    std::string keys = START;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        keys += std::string("{F3}10\n") + cases[i].typed_lon + "\n{SNAP pos" + std::to_string(i) + "}";
    scenario::Run run = scenario::run_skyhop(dir, keys);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string banner = run.row("pos" + std::to_string(i), 1);
        EXPECT_TRUE(contains(banner, cases[i].shown)) << cases[i].typed_lon << ": " << banner;
        EXPECT_TRUE(contains(banner, "Predicting Short Path to")) << banner;
    }
}

TEST(Scenario, FunctionKeyTogglesAndRepeats) {
    const fs::path dir = shipped_workdir("toggles");
    // F6 before any report only toggles; F3 then reports the long path; F6 again the short one.
    // F8 turns printing on, Enter repeats F8 and turns it off again, so the report prints nothing.
    scenario::Run run = scenario::run_skyhop(
        dir, START + "{F6}{F3}20\n30\n{SNAP long}{F6}{SNAP short}{F8}\n{F3}20\n30\n{SNAP noprint}");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_TRUE(contains(run.row("long", 1), "Predicting Long  Path to")) << run.row("long", 1);
    EXPECT_TRUE(contains(run.row("short", 1), "Predicting Short Path to")) << run.row("short", 1);
    EXPECT_TRUE(contains(run.row("short", 1), "Lat=  20 .. Long=  30")) << "F6 reports the entered position again";
    EXPECT_EQ(run.printer(), "");

    // F8 on: a report is followed by the printed 24-hour report. F10 on as well: the engine trace.
    const fs::path dir2 = shipped_workdir("toggles-print");
    scenario::Run printed = scenario::run_skyhop(dir2, START + "{F8}{F3}20\n30\n{SNAP printed}");
    ASSERT_EQ(printed.status, 0) << printed.stderr_text;
    EXPECT_NE(printed.printer(), "");
    EXPECT_TRUE(contains(printed.snapshot("printed"), "SKYHOP.PRN")) << "the panel says where the report went";
}

TEST(Scenario, TimedRedrawRunsEveryIntervalUnlessDateAndTimeWereSet) {
    const fs::path dir = shipped_workdir("timed-redraw");
    scenario::Run run = scenario::run_skyhop(dir, START + "{SNAP before}{WAIT 1200}{SNAP after}", scenario::CLOCK);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_TRUE(contains(run.row("before", 3), "14:00")) << run.row("before", 3);
    EXPECT_TRUE(contains(run.row("after", 3), "14:20")) << run.row("after", 3);

    // F4 stops the timer: the typed time stays on the status line.
    scenario::Run stopped =
        scenario::run_skyhop(dir, START + "{F4}06-15\n09:30\n{SNAP set}{WAIT 1200}{SNAP later}", scenario::CLOCK);
    ASSERT_EQ(stopped.status, 0) << stopped.stderr_text;
    EXPECT_TRUE(contains(stopped.row("set", 3), "09:30")) << stopped.row("set", 3);
    EXPECT_EQ(stopped.row("later", 3), stopped.row("set", 3));

    // F5 goes back to the clock and the timer runs again.
    scenario::Run resumed =
        scenario::run_skyhop(dir, START + "{F4}06-15\n09:30\n{F5}{WAIT 1200}{SNAP back}", scenario::CLOCK);
    ASSERT_EQ(resumed.status, 0) << resumed.stderr_text;
    EXPECT_TRUE(contains(resumed.row("back", 3), "14:20")) << resumed.row("back", 3);
}

TEST(Scenario, QuitEndsAtOnce) {
    const fs::path dir = shipped_workdir("quit");
    scenario::Run run = scenario::run_skyhop(dir, START + "{F9}{F3}never\n");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
