// The option screen driven in-process by the headless console with key scripts: each setting's
// entry, its refusals and the text it shows, and the file written on acceptance.
#include "screens_fixture.h"

namespace {

using namespace config_screens;

TEST_F(Screens, OptionScreenShowsTheSettings) {
    // A script is a row of key presses. {SNAP name} keeps the screen as it stands at that point
    // for snapshot_rows, and x, not being 1 to 8, accepts the settings and ends the screen.
    run("{SNAP options}x", run_option_screen);
    // The whole screen, all 25 rows of its text mode.
    const std::string expected = R"(
   Default Values Which Will Be Used Unless Changed

     1- Sunspot Number = 100
     2- Home Latitude/Longitude =  40.0 N /   75.0 W
     3- Auto Redraw of Solar Terminator Every  20 min
     4- Home Transmitter Power Output= 100 Watts
     5- Minimum Elevation Angle=  3.0 deg
     6- Graphics Mode VGA
     7- Propagatation Method MaxiMUF 3.0 using All Bounces
     8- View/Change Band or Antenna Data

   Enter (1-8) to change ... Anything else to accept













)";
    // substr(1) drops the line break that follows the opening of the raw string.
    EXPECT_EQ(rows_of(snapshot_rows("options")), expected.substr(1));
    EXPECT_EQ(state->video_mode, 12) << "accepting sets up the graphics mode";
}

// A negative entry is a solar flux and is converted, while zero or more is taken as the sunspot
// number itself.
TEST_F(Screens, SunspotEntryTakesNegativeValuesAsSolarFlux) {
    struct Case {
        const char* entry;
        float ssn;
        const char* shown;
    };
    // The number is shown in three columns. -103.76 rounds to -104, which needs four, so a percent
    // sign marks the overflow as PRINT USING does in BASIC. Entry -0 stays 0 and is not the flux
    // of 0, which would come to -103.78.
    const Case cases[] = {
        {"-70", 7.01f, "  7"},
        {"-100", 46.65f, " 47"},
        {"-150", 104.96f, "105"},
        {"-200", 156.54f, "157"},
        {"75", 75, " 75"},
        // A sunspot number of 0 is a real value at solar minimum; only a negative entry is a flux.
        {"0", 0, "  0"},
        {"", 0, "  0"},
        {"-0", 0, "  0"},
        {"-0.01", -103.76f, "%-104"},
    };
    for (const auto& c : cases) {
        // The leading 1 picks the menu item; what follows up to the line break is the entry.
        run(std::string("1") + c.entry + "\n{SNAP flux}x", run_option_screen);
        EXPECT_NEAR(state->sunspot_number, c.ssn, 0.005) << c.entry;
        // Rows count from 0 and the title and a blank row come first, so menu item n stands in row
        // n + 1.
        EXPECT_EQ(snapshot_rows("flux").at(2), std::string("     1- Sunspot Number = ") + c.shown) << c.entry;
    }
}

// Typed and shown with west positive, stored with east positive, and folded into -180 to 180.
TEST_F(Screens, HomeLongitudeIsTypedWestAndFolded) {
    struct Case {
        const char* entry;
        float east;
        const char* shown;
    };
    // 200 west is -200 east, and adding 360 gives 160, shown as -160.0 west. 3600.5 loses ten full
    // turns and leaves 0.5 west. The screen rounds to a tenth, but the state keeps the digits
    // typed.
    const Case cases[] = {
        {"80", -80, "  80.0"},
        {"-10", 10, " -10.0"},
        {"200", 160, "-160.0"},
        {"-180", 180, "-180.0"},
        {"3600.5", -0.5f, "   0.5"},
        // Kept as typed (to a tenth before, so 72.73 was saved as 72.7 and -151.21 as -151.2).
        {"72.73", -72.73f, "  72.7"},
        {"-151.21", 151.21f, "-151.2"},
        {"77.25", -77.25f, "  77.3"},
    };
    // SKYHOP.DEF's second line: the latitude's print zone, then the longitude as typed.
    const std::pair<const char*, const char*> saved[] = {{"72.73", "-72.73 "}, {"-151.21", " 151.21 "}};
    for (const auto& c : cases) {
        // Cleared in each round, so that the check below proves this entry set it and not an
        // earlier one.
        state->map_rebuild_needed = false;
        // Item 2 asks twice: the latitude first, then the longitude.
        run(std::string("2-33.5\n") + c.entry + "\n{SNAP lon}x", run_option_screen);
        EXPECT_NEAR(state->home_lon, c.east, 1e-4) << c.entry;
        EXPECT_FLOAT_EQ(state->home_lat, -33.5f);
        EXPECT_TRUE(state->map_rebuild_needed);
        EXPECT_EQ(snapshot_rows("lon").at(3),
                  std::string("     2- Home Latitude/Longitude = -33.5 N / ") + c.shown + " W")
            << c.entry;
        for (const auto& [entry, text] : saved) {
            if (std::string(entry) != c.entry) continue;
            // -33.5 and nine blanks fill the 14 columns of the first zone. The CR LF in front ties
            // the match to the start of a line.
            EXPECT_NE(defaults_text(*state).find("\r\n-33.5         " + std::string(text)), std::string::npos)
                << c.entry << ": " << defaults_text(*state);
        }
    }
}

TEST_F(Screens, MethodChoiceAndItsText) {
    struct Case {
        const char* keys;
        bool maps;  // the CCIR maps were found at start
        // The size of the code names the method, 1 MaxiMUF, 2 MiniMUF and 3 CCIR maps. A positive
        // code uses all bounces, a negative one the path endpoints.
        int code;
        const char* text;
    };
    // The order matters, since the state carries over from case to case: the refused 3 expects the
    // -1 that the case before it left behind.
    const Case cases[] = {
        {"2\ne\n", false, -2, "MiniMUF 3.5 using Path Endpoint Bounces"},
        {"1\nA\n", false, 1, "MaxiMUF 3.0 using All Bounces"},
        {"1\nE\n", false, -1, "MaxiMUF 3.0 using Path Endpoint Bounces"},
        // Without the maps 3 is refused with the message (a key goes on): the method stays.
        {"3\n\n ", false, -1, "MaxiMUF 3.0 using Path Endpoint Bounces"},
        {"3\n\n", true, 3, "CCIR Maps using All Bounces"},
        {"3\nE\n", true, -3, "CCIR Maps using Path Endpoint Bounces"},
        {"\nends\n", false, 1, "MaxiMUF 3.0 using All Bounces"},  // empty number means 1; only E or e picks the ends
        {"0\n\n", false, 1, "MaxiMUF 3.0 using All Bounces"},
    };
    for (const auto& c : cases) {
        // Default-constructed maps are enough here, as the choice and its text depend only on the
        // pointer being set.
        state->ccir = c.maps ? std::make_shared<const CcirMaps>() : nullptr;
        run(std::string("7") + c.keys + "{SNAP method}x", run_option_screen);
        EXPECT_EQ(state->method_code, c.code) << c.keys;
        EXPECT_EQ(snapshot_rows("method").at(8), std::string("     7- Propagatation Method ") + c.text);
    }
    state->ccir = nullptr;
    // The snapshot is taken while the message waits for a key; the blank after it is that key, and
    // x then accepts the screen.
    run("73\n\n{SNAP refused} x", run_option_screen);
    std::string refused;
    // Rows are joined without a separator, so the search does not depend on which row holds the
    // phrase.
    for (const std::string& row : snapshot_rows("refused")) refused += row;
    EXPECT_NE(refused.find("Use CCIR Maps (3) Propagation Method Where Its Files Are Found"), std::string::npos);
    EXPECT_NE(refused.find("skyhop-predict --get-ccir"), std::string::npos) << refused;
    EXPECT_EQ(method_text(0), "MiniMUF 3.5 using Path Endpoint Bounces") << "a code of 0 from the file";
    EXPECT_EQ(method_text(3), "MiniMUF 3.5 using All Bounces") << "3 without the maps runs MINIMUF";
}

TEST_F(Screens, GraphicsTypeIsAskedAgainUntilOneToSix) {
    // 6 opens the list, 9 and 0 are refused and 3 is taken. The snapshot falls between the two
    // refusals, so it shows the 9 with a new prompt below it.
    run("69\n{SNAP types}0\n3\nx", run_option_screen);
    EXPECT_EQ(state->graphics_type, "EGA-MONOCHROME");
    EXPECT_TRUE(state->map_rebuild_needed);
    EXPECT_EQ(state->video_mode, 10);
    const auto rows = snapshot_rows("types");
    EXPECT_TRUE(has_row(rows, "Graphics Types")) << rows_of(rows);
    EXPECT_TRUE(has_row(rows, " 1            CGA")) << rows_of(rows);
    EXPECT_TRUE(has_row(rows, " 3            EGA-Monochrome")) << rows_of(rows);
    EXPECT_TRUE(has_row(rows, " 6            HERC")) << rows_of(rows);
    EXPECT_TRUE(has_row(rows, "Enter Graphics Type ( 1- 6 )? 9")) << rows_of(rows);
    std::string last;
    // Rows below the text are empty, so the last row with text is where the screen is waiting.
    for (const auto& r : rows)
        if (!r.empty()) last = r;
    EXPECT_EQ(last, "Enter Graphics Type ( 1- 6 )?") << "the prompt again, waiting";
}

TEST_F(Screens, RedrawIntervalOutsideTheTimerRangeIsAskedAgain) {
    // The first 3 is the menu item, so the first entry is 0, not 30. It is refused like -5, 0.005
    // and 1440.01, and 1440 is the largest value taken.
    run("30\n-5\n0.005\n1440.01\n1440\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->redraw_minutes, 1440);
    // 0.01 minutes are 0.6 s, which rounds to 1 s. The refused 0.005 would be 0.3 s and round to
    // none.
    run("30.01\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->redraw_minutes, 0.01f) << "0.6 s rounds to a whole second";
}

TEST_F(Screens, SunspotEntryOutsideTheModelsRangeIsAskedAgain) {
    // -1e20 as a flux gives an infinite sunspot number, -1e12 one of 4e30 (shown as "%9999..."),
    // and 1000 is beyond the models: each would have reached SKYHOP.DEF.
    run("1-1e20\n-1e12\n1000\n300.01\n-400\n{SNAP overflow}300\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->sunspot_number, 300);
    const auto rows = snapshot_rows("overflow");
    EXPECT_TRUE(has_row(rows, "The Sunspot Number Must Come to -103.78 .. 300")) << rows_of(rows);
    // Read into a separate state, so the check is on the file that accepting wrote and not on what
    // is still in memory.
    auto reread = std::make_unique<ProgramState>();
    EXPECT_EQ(read_defaults("SKYHOP.DEF", *reread).first_bad_line, 0) << "the saved file reads whole";
    EXPECT_FLOAT_EQ(reread->sunspot_number, state->sunspot_number);
    EXPECT_EQ(reread->band_count, 8);
}

TEST_F(Screens, PowerIsTakenAsTypedAndElevationOnlyFromZeroToSixty) {
    // Item 4 gets 1500. Item 5 then refuses -2.5, 60.01 and 89.99 before it takes 60.
    run("41500\n5-2.5\n60.01\n89.99\n{SNAP elevation}60\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->tx_power_w, 1500);
    // Both ends of the power's range are taken, nothing beyond (1E+38 once was, and saved).
    run("41E+38\n-0.001\n10000.01\n{SNAP power}10000\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->tx_power_w, 10000);
    EXPECT_TRUE(has_row(snapshot_rows("power"), "The Power Must be 0 .. 10000 W")) << rows_of(snapshot_rows("power"));
    run("40\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->tx_power_w, 0);
    // Still the 60 from the first script: the runs in between changed only the power.
    EXPECT_FLOAT_EQ(state->min_elevation, 60);
    const auto rows = snapshot_rows("elevation");
    EXPECT_TRUE(has_row(rows, "The Angle Must be 0 .. 60 Degrees")) << rows_of(rows);
    run("50\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->min_elevation, 0);
}

TEST_F(Screens, HomeLatitudeOffTheGlobeIsAskedAgain) {
    // Item 2 with 91, then three more refusals. The longitude is asked only once a latitude is
    // taken, so the 10 after -90 is the longitude.
    run("291\n-1e9\n1e20\n-90.01\n{SNAP lat}-90\n10\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->home_lat, -90);
    EXPECT_FLOAT_EQ(state->home_lon, -10);
    const auto rows = snapshot_rows("lat");
    EXPECT_TRUE(has_row(rows, "The Latitude Must be -90 .. 90 Degrees")) << rows_of(rows);
    run("290\n0\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->home_lat, 90);
}

TEST_F(Screens, EntriesThatAreNoNumberAreAskedAgain) {
    // 300 sevens make about 7.8e299, which a double can hold but a float cannot.
    const std::string long_line(300, '7');
    run("11e999\n-\n12abc\n" + long_line + "\n75\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->sunspot_number, 75);
    // The literal is split because a \x escape takes every hex digit that follows: \x015 would be
    // a single character and the 5 would be lost.
    run("1\x01"
        "5\x7f\nx",
        run_option_screen);
    EXPECT_FLOAT_EQ(state->sunspot_number, 5) << "control characters are no part of the entry";
    run("2\n\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->home_lat, 0) << "an empty entry reads as 0";
    EXPECT_FLOAT_EQ(state->home_lon, 0);
    run("8abc\n\nx", run_option_screen);
    EXPECT_EQ(state->band_count, 8);
}

TEST_F(Screens, AcceptingRewritesTheFileAlsoWithoutChange) {
    // Only the first two lines of the layout, with bare LF ends. The rest comes from the start
    // values, and accepting writes the full text.
    std::ofstream("SKYHOP.DEF", std::ios::binary) << "VGA\n 40  -75  100  20\n";
    ASSERT_TRUE(read_defaults_file("SKYHOP.DEF", *state));
    run("\n", run_option_screen);
    std::ifstream in("SKYHOP.DEF", std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), defaults_text(*state));
    // rfind with position 0 tests whether the name starts with SKYHOP.DEF, which catches any name
    // that only adds to it.
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_FALSE(entry.path().filename().string().rfind("SKYHOP.DEF", 0) == 0 &&
                     entry.path().filename() != "SKYHOP.DEF")
            << "temporary file left: " << entry.path();
}

TEST_F(Screens, FailedSaveIsReportedAndKeepsTheOldFile) {
    // A file size limit below the file's length makes the write fail, even for root (the
    // temporary names are unique, so none can be blocked in advance). The timer, run as the key
    // wait under the failure message starts, lifts the limit before the snapshot is written.
    std::ofstream("SKYHOP.DEF", std::ios::binary) << "CGA\r\n";
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    rlimit small = unlimited;
    // Only the soft limit is lowered. The hard limit stays as it was, so a process without root
    // rights may raise the soft one again.
    small.rlim_cur = 64;
    // By default this signal ends the process. When it is ignored, the write returns an error that
    // the program can report.
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The callback holds a reference to a local variable, so the timer must be off before this
    // function returns.
    platform::set_timer(1, [&] { setrlimit(RLIMIT_FSIZE, &unlimited); });
    platform::enable_timer(true);
    state->sunspot_number = 42;
    // x accepts and the save fails. The wait gives the timer time to fire while the message is up,
    // and the final blank is the key that leaves it.
    run("x{WAIT 2}{SNAP failed} ", run_option_screen);
    platform::enable_timer(false);
    // Lifted again in case the timer never fired: the limit holds for the whole process and would
    // break later tests.
    setrlimit(RLIMIT_FSIZE, &unlimited);
    platform::set_clock("06-15-2026 08:05:09");  // back to the moment the other tests expect
    std::ifstream in("SKYHOP.DEF", std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "CGA\r\n");
    const std::string screen = rows_of(snapshot_rows("failed"));
    EXPECT_NE(screen.find("SKYHOP.DEF could not be Written: "), std::string::npos) << screen;
    EXPECT_EQ(state->video_mode, 12) << "the settings stay in force and the mode is set";
    EXPECT_FLOAT_EQ(state->sunspot_number, 42);
}

TEST_F(Screens, UnknownGraphicsTypeFromTheFileShowsAsVga) {
    std::ofstream("SKYHOP.DEF", std::ios::binary) << "Amiga\r\n 10  -20  30  5\r\n";
    // Reads SKYHOP.DEF from the current folder, where the line above has just put it.
    load_defaults(*state);
    run("{SNAP unknown}x", run_option_screen);
    EXPECT_EQ(snapshot_rows("unknown").at(7), "     6- Graphics Mode VGA");
    EXPECT_EQ(state->video_mode, 12);
}

TEST_F(Screens, DamagedFileStillGivesTheScreenAndAValidFile) {
    std::string garbage;
    // 131 is odd, so every 256 bytes in a row contain each value once, control characters and NUL
    // among them.
    for (int i = 0; i < 2000; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
    std::string long_file = "EGA\r\n";
    for (int i = 0; i < 1000; ++i) long_file += " 1 , 2 , x , 3\r\n";
    for (const std::string& text : {std::string(), std::string("VGA\r\n 12.5  -3"), garbage, long_file}) {
        std::ofstream("SKYHOP.DEF", std::ios::binary | std::ios::trunc) << text;
        auto fresh = std::make_unique<ProgramState>();
        load_defaults(*fresh);
        // The freshly loaded state has to be in place before run, so that the screen shows and
        // saves what this text gave.
        state = std::move(fresh);
        run("{SNAP damaged}x", run_option_screen);
        const auto rows = snapshot_rows("damaged");
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], "   Default Values Which Will Be Used Unless Changed");
        std::ifstream in("SKYHOP.DEF", std::ios::binary);
        std::stringstream written;
        written << in.rdbuf();
        auto reread = std::make_unique<ProgramState>();
        ASSERT_TRUE(read_defaults_file("SKYHOP.DEF", *reread));
        EXPECT_EQ(defaults_text(*reread), written.str()) << "the saved file reads back whole";
    }
}

TEST_F(Screens, ImpossibleModeBringsTheOptionScreenBack) {
    platform::refuse_mode(12, true);
    // x accepts, but mode 12 is refused and the option screen returns. There 6 and 2 choose EGA,
    // whose mode 9 is available, and the second x goes through.
    run("x\n{SNAP again}62\nx", run_option_screen);
    // The refusal belongs to the platform and not to this test's state, so it is taken back for
    // the tests that follow.
    platform::refuse_mode(12, false);
    EXPECT_EQ(snapshot_rows("again").at(7), "     6- Graphics Mode VGA");
    EXPECT_EQ(state->graphics_type, "EGA");
    EXPECT_EQ(state->video_mode, 9);
    EXPECT_FALSE(state->video_error);
}

TEST_F(Screens, VerticalFlagsAreDerivedOnAcceptance) {
    state->bands[2].home_pol = "Vert";
    state->bands[2].dx_pol = "vert";  // only a capital V counts
    // A flag left set from before: accepting has to clear it, not just set the flags of vertical
    // antennas.
    state->bands[3].home_vertical = true;
    run("x", run_option_screen);
    EXPECT_TRUE(state->bands[2].home_vertical);
    EXPECT_FALSE(state->bands[2].dx_vertical);
    EXPECT_FALSE(state->bands[3].home_vertical);
}

}  // namespace
