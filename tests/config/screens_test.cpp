// The option screen, the band and antenna table and the date and time entry, driven in-process by
// the headless console with key scripts and read back from its text grid and snapshots.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "config/config.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "core/state.h"
#include "core/text.h"
#include "engine/predict.h"
#include "engine/ccir.h"
#include "platform/console.h"
#include "platform/key_script.h"
#include "platform/surface.h"

namespace fs = std::filesystem;

namespace {

// Spare keys at the end of every script: a screen that takes more keys than it should eats into
// them, and the test sees it instead of the console ending the run when the script is used up.
const std::string SPARE = "~~~";
// SetUp raises this once the console runs and TearDown lowers it, so the exit handler can tell a
// normal end of the process from an exit in the middle of a test.
bool in_test = false;
// A global, because the exit handler is a lambda without captures. It is constructed before the
// handler is registered, so it is destroyed only after the handler has run.
fs::path work_dir;

// Does its work once per process: the initialiser of the static runs on the first call, and later
// calls return at once. The working directory moves to a directory of this process, so the
// relative file names in the tests, SKYHOP.DEF and the snapshots among them, land there and not in
// the source tree.
void started() {
    static bool done = [] {
        work_dir = fs::temp_directory_path() / ("skyhop_config_" + std::to_string(::getpid()));
        const fs::path& dir = work_dir;
        fs::create_directories(dir);
        fs::current_path(dir);
        // Creates the empty script that the command line below names. The real keys come later,
        // from set_key_script in each run.
        std::ofstream("empty.keys").flush();
        // The 8 passed to start is the number of these strings and must change with them. The
        // fixed clock is what the tests of an empty date, an empty time and the real time compare
        // with.
        const char* args[] = {"skyhop",  "--headless",          "--keys",    "empty.keys",
                              "--clock", "06-15-2026 08:05:09", "--printer", "config_test.prn"};
        int status = 0;
        EXPECT_TRUE(platform::start(8, const_cast<char**>(args), status));
        // Leaving a screen because the script ran out ends the process with status 0, which would
        // pass for a success; fail loudly instead.
        std::atexit([] {
            // _Exit ends the process without further handlers or destructors and replaces status 0
            // with 3. Calling exit again from inside an exit handler would be undefined. The work
            // directory is left behind in this case.
            if (in_test) {
                std::fputs("the key script ran out inside a test\n", stderr);
                std::_Exit(3);
            }
            // With an error code remove_all reports a failure instead of throwing; an exception
            // leaving an exit handler would end in terminate.
            std::error_code ignored;
            fs::remove_all(work_dir, ignored);
        });
        return true;
    }();
    (void)done;
}

// Each test gets its own ProgramState and a new copy of the shipped SKYHOP.DEF, while the console,
// its clock and the working directory are shared by the whole process. A test that changes one of
// those must put it back.
struct Screens : ::testing::Test {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    void SetUp() override {
        // Has to come first: clearing the screen needs the started console, and the relative
        // target of the copy needs the changed working directory.
        started();
        in_test = true;
        platform::full_clear();
        // Overwrites whatever the test before saved, since accepting the option screen rewrites
        // this file.
        fs::copy_file(std::string(SKYHOP_SOURCE_DIR) + "/data/SKYHOP.DEF", "SKYHOP.DEF",
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(read_defaults_file("SKYHOP.DEF", *state));
    }
    // Runs also after a fatal assertion in the test body, so the flag does not stay up.
    void TearDown() override { in_test = false; }

    // Runs a screen with the keys; every key but the spare ones must be taken.
    template <typename Screen>
    void run(const std::string& keys, Screen screen) {
        std::string error;
        // A fatal failure here only returns from run; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(platform::set_key_script(keys + SPARE, error)) << error;
        screen(*state);
        // Exactly the three spare keys must remain. Two left means that the screen asked for one
        // key too many, four that it returned before taking the whole script.
        EXPECT_EQ(platform::keys_left(), SPARE.size()) << "keys taken by: " << keys;
    }
};

// Reads the live grid, whose rows and columns count from 1, so row 6 here is rows[5] of a
// snapshot. Trailing blanks are dropped so that expected texts can end at their last visible
// character.
std::string row_text(int row) {
    std::string t;
    for (int col = 1; col <= 80; ++col) t += platform::char_at(row, col);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// Reads the text file that {SNAP name} in a key script leaves in the working directory. A file
// that is not there gives an empty vector, which is why callers check the size or index with at(),
// which throws instead of reading past the end.
std::vector<std::string> snapshot_rows(const std::string& name) {
    std::ifstream in(name + ".txt");
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

// Compares whole rows, so leading blanks count.
bool has_row(const std::vector<std::string>& rows, const std::string& text) {
    for (const auto& r : rows)
        if (r == text) return true;
    return false;
}

std::string rows_of(const std::vector<std::string>& rows) {
    std::string all;
    for (const auto& r : rows) all += r + "\n";
    return all;
}

// ---- option screen --------------------------------------------------------------------------

TEST_F(Screens, OptionScreenShowsTheSettings) {
    // The snapshot is taken before x, because x accepts and leaves the screen.
    run("{SNAP options}x", run_option_screen);
    const auto rows = snapshot_rows("options");
    // Fatal, because the lines below index up to rows[11].
    ASSERT_GE(rows.size(), 12u);
    EXPECT_EQ(rows[0], "   Default Values Which Will Be Used Unless Changed");
    EXPECT_EQ(rows[2], "     1- Sunspot Number = 100");
    EXPECT_EQ(rows[3], "     2- Home Latitude/Longitude =  40.0 N /   75.0 W");
    EXPECT_EQ(rows[4], "     3- Auto Redraw of Solar Terminator Every  20 min");
    EXPECT_EQ(rows[5], "     4- Home Transmitter Power Output= 100 Watts");
    EXPECT_EQ(rows[6], "     5- Minimum Elevation Angle=  3.0 deg");
    EXPECT_EQ(rows[7], "     6- Graphics Mode VGA");
    EXPECT_EQ(rows[8], "     7- Propagatation Method MaxiMUF 3.0 using All Bounces");
    EXPECT_EQ(rows[9], "     8- View/Change Band or Antenna Data");
    EXPECT_EQ(rows[11], "   Enter (1-8) to change ... Anything else to accept");
    EXPECT_EQ(state->video_mode, 12) << "accepting sets up the graphics mode";
}

TEST_F(Screens, SunspotEntryTakesNegativeValuesAsSolarFlux) {
    // A negative entry is a solar flux and is converted; zero and above is the sunspot number
    // itself. "-0" counts as zero, not as a flux. The screen shows a whole number in three
    // columns: 46.65 appears as " 47", while -103.76 rounds to -104, needs four columns and gets a
    // leading % to mark the overflow.
    struct Case {
        const char* entry;
        float ssn;
        const char* shown;
    };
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
        // The first character is the menu choice, taken without Enter; the entry follows and ends
        // with Enter. "1" and "75" thus give the keys 175, which mean option 1 and the value 75.
        // The scripts below are read the same way.
        run(std::string("1") + c.entry + "\n{SNAP flux}x", run_option_screen);
        EXPECT_NEAR(state->sunspot_number, c.ssn, 0.005) << c.entry;
        EXPECT_EQ(snapshot_rows("flux").at(2), std::string("     1- Sunspot Number = ") + c.shown) << c.entry;
    }
}

TEST_F(Screens, HomeLongitudeIsTypedWestAndFolded) {
    struct Case {
        const char* entry;
        float east;
        const char* shown;
    };
    const Case cases[] = {
        {"80", -80, "  80.0"},        {"-10", 10, " -10.0"},   {"200", 160, "-160.0"},
        {"-180", 180, "-180.0"},      {"3600.5", -0.5f, "   0.5"},
        // Kept as typed (to a tenth before, so 72.73 was saved as 72.7 and -151.21 as -151.2).
        {"72.73", -72.73f, "  72.7"}, {"-151.21", 151.21f, "-151.2"}, {"77.25", -77.25f, "  77.3"},
    };
    // SKYHOP.DEF's second line: the latitude's print zone, then the longitude as typed.
    const std::pair<const char*, const char*> saved[] = {{"72.73", "-72.73 "}, {"-151.21", " 151.21 "}};
    for (const auto& c : cases) {
        state->map_rebuild_needed = false;
        run(std::string("2-33.5\n") + c.entry + "\n{SNAP lon}x", run_option_screen);
        EXPECT_NEAR(state->home_lon, c.east, 1e-4) << c.entry;
        EXPECT_FLOAT_EQ(state->home_lat, -33.5f);
        EXPECT_TRUE(state->map_rebuild_needed);
        EXPECT_EQ(snapshot_rows("lon").at(3),
                  std::string("     2- Home Latitude/Longitude = -33.5 N / ") + c.shown + " W")
            << c.entry;
        for (const auto& [entry, text] : saved) {
            if (std::string(entry) != c.entry) continue;
            EXPECT_NE(defaults_text(*state).find("\r\n-33.5         " + std::string(text)), std::string::npos)
                << c.entry << ": " << defaults_text(*state);
        }
    }
}

TEST_F(Screens, MethodChoiceAndItsText) {
    struct Case {
        const char* keys;
        bool maps;  // the CCIR maps were found at start
        int code;
        const char* text;
    };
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
        state->ccir = c.maps ? std::make_shared<const CcirMaps>() : nullptr;
        run(std::string("7") + c.keys + "{SNAP method}x", run_option_screen);
        EXPECT_EQ(state->method_code, c.code) << c.keys;
        EXPECT_EQ(snapshot_rows("method").at(8), std::string("     7- Propagatation Method ") + c.text);
    }
    state->ccir = nullptr;
    run("73\n\n{SNAP refused} x", run_option_screen);
    std::string refused;
    for (const std::string& row : snapshot_rows("refused")) refused += row;
    EXPECT_NE(refused.find("Use CCIR Maps (3) Propagation Method Where Its Files Are Found"), std::string::npos);
    EXPECT_NE(refused.find("skyhop-predict --get-ccir"), std::string::npos) << refused;
    EXPECT_EQ(method_text(0), "MiniMUF 3.5 using Path Endpoint Bounces") << "a code of 0 from the file";
    EXPECT_EQ(method_text(3), "MiniMUF 3.5 using All Bounces") << "3 without the maps runs MINIMUF";
}

TEST_F(Screens, GraphicsTypeIsAskedAgainUntilOneToSix) {
    // Option 6 is given 9, then 0, and both are refused; 3 is taken. The snapshot sits after the
    // refused 9, so it must show the list, the bad answer and a new prompt. The mode number is set
    // only when x accepts.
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
    // Finds the lowest row with text, which must be the repeated prompt with nothing typed behind
    // it yet.
    std::string last;
    for (const auto& r : rows)
        if (!r.empty()) last = r;
    EXPECT_EQ(last, "Enter Graphics Type ( 1- 6 )?") << "the prompt again, waiting";
}

TEST_F(Screens, RedrawIntervalOutsideTheTimerRangeIsAskedAgain) {
    // The upper end is 1440 minutes, one day, and is itself accepted. 0.005 minutes is 0.3 s,
    // which rounds to no second at all and is refused.
    run("30\n-5\n0.005\n1440.01\n1440\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->redraw_minutes, 1440);
    // Reads as option 3 with the entry 0.01, not as thirty.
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
    auto reread = std::make_unique<ProgramState>();
    EXPECT_EQ(read_defaults("SKYHOP.DEF", *reread).first_bad_line, 0) << "the saved file reads whole";
    EXPECT_FLOAT_EQ(reread->sunspot_number, state->sunspot_number);
    EXPECT_EQ(reread->band_count, 8);
}

TEST_F(Screens, PowerIsTakenAsTypedAndElevationOnlyFromZeroToSixty) {
    run("41500\n5-2.5\n60.01\n89.99\n{SNAP elevation}60\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->tx_power_w, 1500);
    // Both ends of the power's range are taken, nothing beyond (1E+38 once was, and saved).
    run("41E+38\n-0.001\n10000.01\n{SNAP power}10000\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->tx_power_w, 10000);
    EXPECT_TRUE(has_row(snapshot_rows("power"), "The Power Must be 0 .. 10000 W")) << rows_of(snapshot_rows("power"));
    run("40\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->tx_power_w, 0);
    EXPECT_FLOAT_EQ(state->min_elevation, 60);
    const auto rows = snapshot_rows("elevation");
    EXPECT_TRUE(has_row(rows, "The Angle Must be 0 .. 60 Degrees")) << rows_of(rows);
    run("50\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->min_elevation, 0);
}

TEST_F(Screens, HomeLatitudeOffTheGlobeIsAskedAgain) {
    // Option 2 asks for the latitude until it is in range and only then for the longitude. After
    // four refusals -90 is taken, and the 10 that follows is a western longitude, stored as -10.
    run("291\n-1e9\n1e20\n-90.01\n{SNAP lat}-90\n10\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->home_lat, -90);
    EXPECT_FLOAT_EQ(state->home_lon, -10);
    const auto rows = snapshot_rows("lat");
    EXPECT_TRUE(has_row(rows, "The Latitude Must be -90 .. 90 Degrees")) << rows_of(rows);
    run("290\n0\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->home_lat, 90);
}

TEST_F(Screens, EntriesThatAreNoNumberAreAskedAgain) {
    // Nothing but digits, yet refused like the malformed entries around it; the value in force
    // afterwards is the 75 typed next.
    const std::string long_line(300, '7');
    run("11e999\n-\n12abc\n" + long_line + "\n75\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->sunspot_number, 75);
    // The literal is split because a hex escape takes every hex digit that follows: "\x015" would
    // be the single character 0x15, not \x01 and then 5.
    run("1\x01"
        "5\x7f\nx",
        run_option_screen);
    EXPECT_FLOAT_EQ(state->sunspot_number, 5) << "control characters are no part of the entry";
    run("2\n\nx", run_option_screen);
    EXPECT_FLOAT_EQ(state->home_lat, 0) << "an empty entry reads as 0";
    EXPECT_FLOAT_EQ(state->home_lon, 0);
    // In the band table "abc" is asked again, the empty entry then goes back to the option screen
    // and x accepts. No band may have changed on the way.
    run("8abc\n\nx", run_option_screen);
    EXPECT_EQ(state->band_count, 8);
}

TEST_F(Screens, AcceptingRewritesTheFileAlsoWithoutChange) {
    // A short file with bare line feeds, which is not the form the program writes. The saved file
    // can then match defaults_text only if accepting really rewrote it. Binary mode keeps the
    // bytes exact on both sides.
    std::ofstream("SKYHOP.DEF", std::ios::binary) << "VGA\n 40  -75  100  20\n";
    ASSERT_TRUE(read_defaults_file("SKYHOP.DEF", *state));
    run("\n", run_option_screen);
    std::ifstream in("SKYHOP.DEF", std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), defaults_text(*state));
    // Looks for names that begin with SKYHOP.DEF but are longer; rfind with position 0 tests the
    // prefix only.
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
    // Holds the limits as they were. The timer callback and the end of the test both restore from
    // it.
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    rlimit small = unlimited;
    // Only the soft limit is lowered. A process without privileges may raise that again up to the
    // hard limit, but could not raise a lowered hard limit.
    small.rlim_cur = 64;
    // By default this signal kills the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the program can report.
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The callback refers to a local of this test, so the timer has to be off before the test
    // returns; the enable_timer(false) below sees to that.
    platform::set_timer(1, [&] { setrlimit(RLIMIT_FSIZE, &unlimited); });
    platform::enable_timer(true);
    state->sunspot_number = 42;
    // x accepts and the save fails. The wait of 2 s takes the clock past the timer's 1 s, which
    // lifts the limit, and only then is the snapshot taken. The blank at the end answers the
    // message.
    run("x{WAIT 2}{SNAP failed} ", run_option_screen);
    platform::enable_timer(false);
    // Restores the limit once more in case the timer did not run; otherwise the small limit would
    // hit the files of later tests.
    setrlimit(RLIMIT_FSIZE, &unlimited);
    platform::set_clock("06-15-2026 08:05:09");  // back to the moment the other tests expect
    std::ifstream in("SKYHOP.DEF", std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    // The five bytes from before the attempt must still be there: a failed save may neither empty
    // nor shorten the old file.
    EXPECT_EQ(kept.str(), "CGA\r\n");
    const std::string screen = rows_of(snapshot_rows("failed"));
    EXPECT_NE(screen.find("SKYHOP.DEF could not be Written: "), std::string::npos) << screen;
    EXPECT_EQ(state->video_mode, 12) << "the settings stay in force and the mode is set";
    EXPECT_FLOAT_EQ(state->sunspot_number, 42);
}

TEST_F(Screens, UnknownGraphicsTypeFromTheFileShowsAsVga) {
    std::ofstream("SKYHOP.DEF", std::ios::binary) << "Amiga\r\n 10  -20  30  5\r\n";
    load_defaults(*state);
    run("{SNAP unknown}x", run_option_screen);
    EXPECT_EQ(snapshot_rows("unknown").at(7), "     6- Graphics Mode VGA");
    EXPECT_EQ(state->video_mode, 12);
}

TEST_F(Screens, DamagedFileStillGivesTheScreenAndAValidFile) {
    std::string garbage;
    // Repeatable noise: 7, 138, 13 and so on. As 131 is odd, every 256 steps pass through all byte
    // values, control characters and zero included, and 2000 steps do so more than seven times.
    for (int i = 0; i < 2000; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
    std::string long_file = "EGA\r\n";
    for (int i = 0; i < 1000; ++i) long_file += " 1 , 2 , x , 3\r\n";
    // Four kinds of damage: an empty file, one cut off within a line, noise, and far too many
    // lines with a letter where a number belongs.
    for (const std::string& text : {std::string(), std::string("VGA\r\n 12.5  -3"), garbage, long_file}) {
        std::ofstream("SKYHOP.DEF", std::ios::binary | std::ios::trunc) << text;
        // A new state for each text, because load_defaults may keep what is already in force in a
        // state that was loaded before.
        auto fresh = std::make_unique<ProgramState>();
        load_defaults(*fresh);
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
        // Reading the saved file and formatting it again must give the same bytes, so no value is
        // lost or altered by a round of saving and loading.
        EXPECT_EQ(defaults_text(*reread), written.str()) << "the saved file reads back whole";
    }
}

TEST_F(Screens, ImpossibleModeBringsTheOptionScreenBack) {
    // The refusal belongs to the shared console, so it is taken back right after the run, before
    // any check.
    platform::refuse_mode(12, true);
    // Once x has been refused and the option screen is back, 62 picks type 2 under option 6. That
    // is EGA, whose mode 9 is not refused, so the last x succeeds.
    run("x\n{SNAP again}62\nx", run_option_screen);
    platform::refuse_mode(12, false);
    EXPECT_EQ(snapshot_rows("again").at(7), "     6- Graphics Mode VGA");
    EXPECT_EQ(state->graphics_type, "EGA");
    EXPECT_EQ(state->video_mode, 9);
    EXPECT_FALSE(state->video_error);
}

TEST_F(Screens, VerticalFlagsAreDerivedOnAcceptance) {
    // The flags are worked out anew from the polarisation texts. Slot 3 gets a flag that its text
    // does not back, and accepting must clear it.
    state->bands[2].home_pol = "Vert";
    state->bands[2].dx_pol = "vert";  // only a capital V counts
    state->bands[3].home_vertical = true;
    run("x", run_option_screen);
    EXPECT_TRUE(state->bands[2].home_vertical);
    EXPECT_FALSE(state->bands[2].dx_vertical);
    EXPECT_FALSE(state->bands[3].home_vertical);
}

// ---- band and antenna table -----------------------------------------------------------------

void five_bands(ProgramState& s) {
    // The array counts from 0 and the slots from 1, hence i - 1; the condition also keeps slots 6
    // to 10 from reading past the fifth value. Only the frequency of those slots is cleared, not
    // their antenna data. Slot 3 gets an unusual antenna so that tests can follow where it moves.
    const float freqs[] = {3.6f, 7.1f, 14.2f, 21.2f, 28.5f};
    for (int i = 1; i <= BAND_SLOTS; ++i) s.bands[i].freq_mhz = i <= 5 ? freqs[i - 1] : 0;
    s.bands[3].home_pol = "Vert";
    s.bands[3].home_gain_dbi = 5;
    s.band_count = 5;
}

// Element 0 is slot 1. Having the table as one vector lets a test compare order, gaps and values
// in a single check.
std::vector<float> frequencies(const ProgramState& s) {
    std::vector<float> f;
    for (int i = 1; i <= BAND_SLOTS; ++i) f.push_back(s.bands[i].freq_mhz);
    return f;
}

TEST_F(Screens, BandTableShowsAllTenSlots) {
    run("\n", edit_band_table);
    EXPECT_EQ(row_text(3), "                         Frequency Band Data");
    EXPECT_EQ(row_text(5), "Band Freq(MHz).. Home Ant Ht(ft) Pol  Gain(dBi) .. DX Ant Ht(ft) Pol  Gain(dBi)");
    // Heights are stored in metres and shown in feet, so 32.8 stands for 10 m.
    EXPECT_EQ(row_text(6), "  1     3.6                32.8  Hor      2.1              32.8  Hor      2.1");
    EXPECT_EQ(row_text(15), " 10     0.0                 0.0           0.0               0.0           0.0");
    EXPECT_EQ(row_text(17), "   Enter Band Number (1-10) to change ... <Enter> to Return to Option Menu ?");
}

TEST_F(Screens, FrequencyEditsCompactTheTable) {
    using F = std::vector<float>;
    struct Case {
        const char* label;
        std::string keys;
        F freqs;
        int count;
    };
    // In "3\n10\nx\n" the 3 and Enter open slot 3, 1 picks the frequency and 0 is its new value; x
    // goes back to the table and the last Enter leaves it. Values from 1 to 100 are kept, others
    // empty the slot. Sorting waits until the table is left: in "two visits" slot 1 becomes 30,
    // yet slot 2 is still 7.1 and is the one deleted.
    const Case cases[] = {
        {"slot 3 deleted", "3\n10\nx\n", F{3.6f, 7.1f, 21.2f, 28.5f, 0, 0, 0, 0, 0, 0}, 4},
        {"144 deletes", "1\n1144\nx\n", F{7.1f, 14.2f, 21.2f, 28.5f, 0, 0, 0, 0, 0, 0}, 4},
        {"100 is kept", "1\n1100\nx\n", F{7.1f, 14.2f, 21.2f, 28.5f, 100, 0, 0, 0, 0, 0}, 5},
        {"0.5 deletes", "5\n10.5\nx\n", F{3.6f, 7.1f, 14.2f, 21.2f, 0, 0, 0, 0, 0, 0}, 4},
        {"1 is kept", "5\n11\nx\n", F{1, 3.6f, 7.1f, 14.2f, 21.2f, 0, 0, 0, 0, 0}, 5},
        {"negative deletes", "2\n1-7\nx\n", F{3.6f, 14.2f, 21.2f, 28.5f, 0, 0, 0, 0, 0, 0}, 4},
        {"empty slot filled", "9\n150\nx\n", F{3.6f, 7.1f, 14.2f, 21.2f, 28.5f, 50, 0, 0, 0, 0}, 6},
        {"two visits", "1\n130\nx2\n10\nx\n", F{14.2f, 21.2f, 28.5f, 30, 0, 0, 0, 0, 0, 0}, 4},
    };
    for (const auto& c : cases) {
        five_bands(*state);
        run(c.keys, edit_band_table);
        EXPECT_EQ(frequencies(*state), c.freqs) << c.label;
        EXPECT_EQ(state->band_count, c.count) << c.label;
    }
    // The whole slot moves with its frequency; an emptied slot keeps its antenna values.
    five_bands(*state);
    run("1\n140\nx\n", edit_band_table);
    // With 3.6 replaced by 40 every other band moves up one slot, so the marked antenna of slot 3
    // is looked for in slot 2.
    EXPECT_EQ(frequencies(*state), (F{7.1f, 14.2f, 21.2f, 28.5f, 40, 0, 0, 0, 0, 0}));
    EXPECT_EQ(state->bands[2].home_pol, "Vert");
    EXPECT_FLOAT_EQ(state->bands[2].home_gain_dbi, 5);
    five_bands(*state);
    run("3\n10\nx\n", edit_band_table);
    // Four bands remain, so the emptied slot comes to stand right behind them, as slot 5, ahead of
    // the slots that were empty before.
    EXPECT_EQ(state->bands[5].home_pol, "Vert");
    EXPECT_FLOAT_EQ(state->bands[5].home_gain_dbi, 5);
}

TEST_F(Screens, AntennaEditsNeitherSortNorRecount) {
    five_bands(*state);
    std::swap(state->bands[1].freq_mhz, state->bands[2].freq_mhz);  // out of order on purpose
    // A wrong count on purpose. A recount would give 5, and a sort would bring 3.6 to slot 1, so
    // either would show in the checks below.
    state->band_count = 3;
    // Goes through choices 2 to 7 of the edit screen in one visit: both heights, both
    // polarisations, both gains. "233" is choice 2 with 33 ft, and "66.5" is choice 6 with 6.5
    // dBi.
    run("1\n233\n30\n4v\n5horizontal\n66.5\n7-1\nx\n", edit_band_table);
    const BandEntry& b = state->bands[1];
    EXPECT_FLOAT_EQ(b.freq_mhz, 7.1f);
    EXPECT_EQ(state->band_count, 3);
    // 33 times 0.3048 is 10.0584 m, within the tolerance of 10.06.
    EXPECT_NEAR(b.home_height_m, 10.06, 0.005) << "33 ft";
    EXPECT_FLOAT_EQ(b.dx_height_m, 0);
    EXPECT_EQ(b.home_pol, "Vert");
    EXPECT_EQ(b.dx_pol, "Hor");
    EXPECT_FLOAT_EQ(b.home_gain_dbi, 6.5f);
    EXPECT_FLOAT_EQ(b.dx_gain_dbi, -1);
    EXPECT_EQ(row_text(6), "  1     7.1                33.0  Vert     6.5               0.0  Hor     -1.0")
        << "heights are shown in feet again";
}

TEST_F(Screens, PolarisationAnswers) {
    struct Case {
        const char* answer;
        const char* pol;
    };
    // An answer beginning with h or H gives Hor, the others here give Vert. The state is carried
    // from case to case: x comes right after H, so its Vert must have been set by the answer and
    // is not left over.
    const Case cases[] = {{"v", "Vert"}, {"V", "Vert"},         {"vertical", "Vert"}, {"", "Vert"},
                          {"h", "Hor"},  {"horizontal", "Hor"}, {"H", "Hor"},         {"x", "Vert"}};
    for (const auto& c : cases) {
        run(std::string("2\n5") + c.answer + "\nx\n", edit_band_table);
        EXPECT_EQ(state->bands[2].dx_pol, c.pol) << c.answer;
    }
}

// A height or a gain outside its setting's rule is asked again: a gain of 3.4e38 and a height of
// -1e9 ft were once taken and saved. 328 ft is the rule's 100 m.
TEST_F(Screens, AntennaHeightsAndGainsOutsideTheirRangeAreAskedAgain) {
    run("4\n2-1e9\n329\n{SNAP height}328\n63.4e38\n-100.5\n{SNAP gain}-100\nx\n", edit_band_table);
    EXPECT_FLOAT_EQ(state->bands[4].home_height_m, 100);
    EXPECT_FLOAT_EQ(state->bands[4].home_gain_dbi, -100);
    EXPECT_TRUE(has_row(snapshot_rows("height"), "The Height Must be 0 .. 328 ft")) << rows_of(snapshot_rows("height"));
    EXPECT_TRUE(has_row(snapshot_rows("gain"), "The Gain Must be -100 .. 100 dBi")) << rows_of(snapshot_rows("gain"));
    run("4\n30\n7100\nx\n", edit_band_table);
    EXPECT_FLOAT_EQ(state->bands[4].dx_height_m, 0);
    EXPECT_FLOAT_EQ(state->bands[4].dx_gain_dbi, 100);
}

TEST_F(Screens, EditScreenLeavesOnAnyOtherKeyWithoutPrompt) {
    // The key is taken without Enter and goes back to the table; the final Enter then leaves the
    // table. Row 14 tells the two screens apart, as it holds slot 10 in the table and choice 7 on
    // the edit screen.
    for (const char* key : {"\n", "8", "9", "0", "a"}) {
        run(std::string("4\n") + key + "{SNAP table}\n", edit_band_table);
        const auto rows = snapshot_rows("table");
        ASSERT_GE(rows.size(), 17u);
        EXPECT_EQ(rows[14], " 10     0.0                 0.0           0.0               0.0           0.0")
            << "back at the table after key " << key;
    }
    run("4\n{SNAP edit}x\n", edit_band_table);
    const auto rows = snapshot_rows("edit");
    ASSERT_GE(rows.size(), 17u);
    EXPECT_EQ(rows[5], "  4    14.2                32.8  Hor      2.1              32.8  Hor      2.1");
    EXPECT_EQ(rows[8], "                1- Change Frequency");
    EXPECT_EQ(rows[14], "                7- Change DX   Antenna Gain");
    EXPECT_EQ(rows[16], "      Enter (1-7) to change ... Anything else to accept");
}

TEST_F(Screens, TableIsLeftByAnyNumberOutsideOneToTen) {
    // 10.6 has to leave as well. Cut down to 10 it would open slot 10, and that screen would go on
    // to eat the spare keys.
    for (const char* entry : {"", "0", "11", "-3", "10.6"}) {
        run(std::string(entry) + "\n", edit_band_table);
        EXPECT_EQ(state->band_count, 8) << entry;
    }
}

TEST_F(Screens, TableAndDefaultsReaderKeepTheSameFrequencies) {
    // The edges of 1 to 100 MHz: what the table keeps is saved and comes back at the next start.
    for (const char* entry : {"1", "100", "0.99", "100.01", "1.01"}) {
        // Starts every entry from the same five bands. 0.99 and 100.01 empty slot 5 and leave four
        // bands; the other entries leave five.
        five_bands(*state);
        run(std::string("5\n1") + entry + "\nx\n", edit_band_table);
        std::ofstream("SKYHOP.DEF", std::ios::binary | std::ios::trunc) << defaults_text(*state);
        auto reread = std::make_unique<ProgramState>();
        ASSERT_EQ(read_defaults("SKYHOP.DEF", *reread).first_bad_line, 0) << entry;
        ASSERT_EQ(reread->band_count, state->band_count) << entry;
        // The frequencies are compared exactly, so the text in the file must carry enough digits
        // to give the same value back.
        for (int i = 1; i <= state->band_count; ++i)
            EXPECT_EQ(reread->bands[i].freq_mhz, state->bands[i].freq_mhz) << entry << " slot " << i;
    }
}

TEST_F(Screens, UnreadableDefaultsFileKeepsTheSettingsInForce) {
    // F7 reads the file again: once it has become unreadable, what the operator set stays.
    load_defaults(*state);
    // Differs from the 100 in the shipped file and in the start values, so a reload that fell back
    // to either would be noticed.
    state->sunspot_number = 15;
    fs::remove("SKYHOP.DEF");
    // A directory of that name exists but cannot be read as a file, even by root, whom file
    // permissions would not stop.
    fs::create_directory("SKYHOP.DEF");
    load_defaults(*state);
    EXPECT_FLOAT_EQ(state->sunspot_number, 15);
    EXPECT_TRUE(state->defaults_keep_file);
    EXPECT_EQ(state->defaults_notice, "SKYHOP.DEF could not be read, so it will not be saved over");
    // save_defaults has to report failure and take exactly one key. The check sits in the lambda
    // because run drops the screen's result.
    run(" ", [](ProgramState& s) { EXPECT_FALSE(save_defaults(s)); });
    EXPECT_TRUE(fs::is_directory("SKYHOP.DEF"));
    fs::remove("SKYHOP.DEF");
    // At the first load of a run there is nothing in force: the start values stand in.
    fs::create_directory("SKYHOP.DEF");
    auto fresh = std::make_unique<ProgramState>();
    load_defaults(*fresh);
    EXPECT_FLOAT_EQ(fresh->sunspot_number, 100);
    EXPECT_EQ(fresh->band_count, 8);
    EXPECT_EQ(fresh->method_code, 1);
    // The next SetUp copies a file to this name, which a directory left here would prevent.
    fs::remove("SKYHOP.DEF");
}

TEST_F(Screens, OptionEightReachesTheTable) {
    // Option 8 opens the table, slot 5 gets frequency 0, x and Enter lead back to the option
    // screen, and the last x saves. One of the eight bands is gone.
    run("85\n10\nx\n{SNAP back}x", run_option_screen);
    EXPECT_EQ(state->band_count, 7);
    EXPECT_EQ(snapshot_rows("back").at(0), "   Default Values Which Will Be Used Unless Changed");
    std::ifstream in("SKYHOP.DEF", std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), defaults_text(*state)) << "the compacted table is saved";
}

// ---- date and time --------------------------------------------------------------------------

TEST_F(Screens, TypedDateAndTimeGiveTheDerivedValues) {
    struct Case {
        const char* keys;
        int month;
        float day, hours;
        const char *d, *h, *m;
    };
    const Case cases[] = {
        {"12-25\n14:30\n", 11, 25, 14.5f, "25", "14", "30"},
        {"1-15\n7:30\n", 0, 15, 7.5f, "15", "07", "30"},  // fields, not columns
        {"6-15\n9:45\n", 5, 15, 9.75f, "15", "09", "45"},
        {"6-5\n1:30\n", 5, 5, 1.5f, "05", "01", "30"},
        {"02-29\n00:00\n", 1, 29, 0, "29", "00", "00"},  // the year is not asked: Feb 29 is a date
        {" 12-01 \n 0:07 \n", 11, 1, 7 / 60.0f, "01", "00", "07"},
        {"03-01\n23:59\n", 2, 1, 23.9833f, "01", "23", "59"},
        {"\n21:05\n", 5, 15, 21.0833f, "15", "21", "05"},  // empty date: today
        // empty time: now at home, 75 degrees west of the clock's 08:05:09 UTC, seconds dropped
        {"02-28\n\n", 1, 28, 3.0833f, "28", "03", "05"},
    };
    for (const auto& c : cases) {
        run(c.keys, select_date_time);
        derive_date_time(*state);
        EXPECT_EQ(state->month_index, c.month) << c.keys;
        EXPECT_FLOAT_EQ(state->day_of_month, c.day) << c.keys;
        EXPECT_NEAR(state->local_time_h, c.hours, 1e-3) << c.keys;
        EXPECT_EQ(state->day_text, c.d) << c.keys;
        EXPECT_EQ(state->hour_text, c.h) << c.keys;
        EXPECT_EQ(state->minute_text, c.m) << c.keys;
    }
}

TEST_F(Screens, DateOrTimeOutOfRangeIsAskedAgain) {
    // 12.5 less one rounds to the index 12, past December, so it is refused like 13.
    run("13-01\n00-10\n12.5-25\n12-32\n12-00\n12-\n02-30\n04-31\n-6-1\n12-31\n24:00\n07:60\n23:00\n", select_date_time);
    // Nine dates are refused before 12-31 and two times before 23:00. If one were accepted, the
    // next entry would go to the wrong prompt, and the texts or the count of keys left would be
    // off.
    EXPECT_EQ(state->date_text, "12-31");
    EXPECT_EQ(state->time_text, "23:00");
    // Other forms: three-digit fields, a year, decimals, one-digit minutes, other separators.
    run("123-1\n06-15-2026\n6/15\n06-1a\n0615\n6-15\n23:59.99\n9:5\n123:45\n9.45\n:45\n23:59\n", select_date_time);
    // Typed as 6-15: an accepted date is stored with two digits in each field.
    EXPECT_EQ(state->date_text, "06-15");
    EXPECT_EQ(state->time_text, "23:59");
    derive_date_time(*state);
    EXPECT_EQ(state->hour_text + ":" + state->minute_text, "23:59");
    // Each prompt gets one entry of the wrong form and one of the right form but out of range,
    // since the two faults have different messages. The last Enter is an empty time, which ends
    // the screen.
    run("abc\n{SNAP date}02-30\n{SNAP nodate}06-01\n7:7\n{SNAP time}24:00\n{SNAP notime}\n", select_date_time);
    EXPECT_EQ(state->date_text, "06-01");
    const struct {
        const char* snap;
        const char* message;
        const char* prompt;
    } shown[] = {
        {"date", "Date as MM-DD or M-D", "Date (MM-DD) ?"},
        {"nodate", "No Such Date", "Date (MM-DD) ?"},
        {"time", "Time as HH:MM or H:MM", "Time (HH:MM) ?"},
        {"notime", "Hours 0-23, Minutes 0-59", "Time (HH:MM) ?"},
    };
    for (const auto& c : shown) {
        const auto rows = snapshot_rows(c.snap);
        ASSERT_GE(rows.size(), 6u) << c.snap;
        EXPECT_EQ(rows[4], c.message) << c.snap;
        // Only the panel's 24 columns are cleared; a long entry typed before may show beyond them.
        EXPECT_EQ(rows[5].substr(0, 14), c.prompt) << c.snap;
    }
}

TEST_F(Screens, EveryTypedTimeShowsAsTyped) {
    // The status line and the printed date line show the minutes derived back from the hours.
    for (int h = 0; h < 24; ++h) {
        // All 1440 minutes of a day are tried because many are not exact as a fraction of an hour.
        // 0:07 is 0.11666... h, and a way back that cut off 6.9999 instead of rounding it would
        // show 06.
        for (int m = 0; m < 60; ++m) {
            state->date_text = "06-15";
            state->time_text = two_digit_text(static_cast<real>(h)) + ":" + two_digit_text(static_cast<real>(m));
            derive_date_time(*state);
            ASSERT_EQ(state->hour_text + ":" + state->minute_text, state->time_text);
        }
    }
}

TEST_F(Screens, RealTimeIsTheClocksUtcAtTheHomeMeridian) {
    // The clock keeps UTC (08:05:09 on 06-15-2026 here); home time is 15 degrees to the hour from
    // it, whatever zone the computer keeps, and may fall on the day before or after.
    struct Case {
        real home_lon_east;
        const char* date;
        const char* time;
        real hours;
    };
    const Case cases[] = {
        {0, "06-15-2026", "08:05:09", 8 + 5 / 60.0f},
        {-75, "06-15-2026", "03:05:09", 3 + 5 / 60.0f},
        {150, "06-15-2026", "18:05:09", 18 + 5 / 60.0f},
        {-135, "06-14-2026", "23:05:09", 23 + 5 / 60.0f},
        {-72.75f, "06-15-2026", "03:14:09", 3 + 14 / 60.0f},  // 4 h 51 min west
    };
    for (const Case& c : cases) {
        use_real_time(*state, c.home_lon_east);
        EXPECT_EQ(state->date_text, c.date) << c.home_lon_east;
        EXPECT_EQ(state->time_text, c.time) << c.home_lon_east;
        derive_date_time(*state);
        EXPECT_NEAR(state->local_time_h, c.hours, 1e-4) << c.home_lon_east;
        // The engine's UTC of that home time is the clock's, to the minute.
        EXPECT_NEAR(utc_of_home_local_time(state->local_time_h, c.home_lon_east), 8 + 5 / 60.0f, 1.0f / 60)
            << c.home_lon_east;
    }
}

TEST_F(Screens, ATypedUtcTimeIsTakenAtTheHomeMeridian) {
    // 15:30Z (or 15:30 z) is a UTC time, and a date typed with it is the UTC date; both are stored
    // as the home's. The clock is 06-15-2026 08:05:09 UTC.
    struct Case {
        real home_lon_east;
        const char* keys;
        const char* date;  // as stored
        const char* time;
    };
    const Case cases[] = {
        {-75, "06-15\n15:30Z\n", "06-15", "10:30"},
        {-75, "06-15\n15:30 z\n", "06-15", "10:30"},
        {-75, "06-15\n02:00Z\n", "06-14", "21:00"},
        {150, "12-31\n23:00Z\n", "01-01", "09:00"},
        {150, "02-28\n20:00Z\n", "03-01", "06:00"},  // 2026 has no February 29
        {-75, "03-01\n1:00Z\n", "02-28", "20:00"},
        {-75, "02-29\n12:00Z\n", "02-29", "07:00"},  // a leap day stays one
        {-75, "\n04:00Z\n", "06-14-2026", "23:00"},   // empty date: the clock's UTC date
        {0, "06-15\n15:30\n", "06-15", "15:30"},       // no Z: home time as typed
    };
    for (const Case& c : cases) {
        state->home_lon = c.home_lon_east;
        run(c.keys, select_date_time);
        EXPECT_EQ(state->date_text, c.date) << c.keys;
        EXPECT_EQ(state->time_text, c.time) << c.keys;
    }
    // A Z alone or after a bad time is asked again, as any other bad time.
    state->home_lon = 0;
    run("06-15\nZ\n25:00Z\n9:5Z\n12:00Z\n", select_date_time);
    EXPECT_EQ(state->time_text, "12:00");
}

// Needs no fixture, as leading_number works on its arguments alone and touches neither console nor
// files.
TEST(NumberAtStart, ReadsDigitsAndOnePoint) {
    struct Case {
        const char* text;
        std::size_t start;
        float value;
    };
    // Reading begins at the given position, skips blanks and stops at the first character that
    // does not fit, so "1.2.3" gives 1.2. A minus sign is not part of the number, which is what
    // lets "12-25" be split at the dash. Without a digit, or with a start past the end, the result
    // is 0.
    const Case cases[] = {{"12-25", 0, 12}, {"12-25", 3, 25}, {"  7.5x", 0, 7.5f}, {"1.2.3", 0, 1.2f}, {"-5", 0, 0},
                          {"", 0, 0},       {"12", 3, 0},     {"ab", 0, 0},        {".", 0, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(leading_number(c.text, c.start), c.value) << c.text;
    // Sixty nines are about 1e60, beyond the 3.4e38 or so of single precision, yet the result must
    // not be infinite.
    EXPECT_TRUE(std::isfinite(leading_number(std::string(60, '9'), 0)));
}

}  // namespace
