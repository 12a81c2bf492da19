// The whole program on damaged or odd settings and typed entries: a hand-edited SKYHOP.DEF gone
// wrong keeps what reads and is kept as SKYHOP.DEF.bad, a directory of that name is never saved
// over, and the F3 and F4 entries take only positions and moments that exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "config/config.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;

// SKYHOP.DEF is in the list so that each test starts from the whole shipped file; the tests of
// damage then overwrite or remove that copy.
const std::vector<std::string> DATA = {"SKYHOP.DEF", "SKYHOP.ATL", "PREFIX.ATL", "WORLD.ALL", "SEA-MAP.DAT"};
const int NOTICE_ROW = 24;  // the free row next to the bottom of the 25-row option screen

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The shipped file with method 2 in place of its method 1, so a method that reads from the file
// is told apart from the start value 1.
std::string shipped_defaults() {
    std::string file = scenario::read_file(fs::path(SKYHOP_SOURCE_DIR) / "data" / "SKYHOP.DEF");
    // Searching from the end finds the last "1 " that closes a line, which is the method. One
    // character replaces one, so byte offsets stay those of the shipped file.
    const std::size_t method = file.rfind("1 \r\n");
    if (method != std::string::npos) file[method] = '2';
    return file;
}

// The shipped file with line `line` (1-based) replaced.
std::string with_line(int line, const std::string& text) {
    const std::string file = shipped_defaults();
    std::size_t start = 0;
    for (int i = 1; i < line; ++i) start = file.find("\r\n", start) + 2;
    const std::size_t end = file.find("\r\n", start);
    // The old line's CRLF is kept from the file, so the text is passed without a line ending.
    return file.substr(0, start) + text + file.substr(end);
}

TEST(ScenarioSettings, DamagedDefaultsKeepWhatReadsAndAreKeptAsBad) {
    struct Case {
        const char* label;
        std::string text;
        // The 1-based line the notice must name, followed by the settings expected once the
        // program has saved the file again.
        int bad_line;
        float ssn, power, elevation;
        int bands, method;
        float lat = 40;  // a latitude outside -90..90 is held to the nearer pole
    };
    // A field that does not read takes its start value (power 100, elevation 3) while its
    // neighbours still count. In "1OO for 100" the 5 after the bad power is kept as the elevation,
    // and in "nan" the 250 before the bad elevation is kept as the power. A number that reads but
    // is out of range is held to the limit instead: latitude 91 gives 90, sunspot number 1000
    // gives 300. Both kinds report the line as bad.
    const Case cases[] = {
        {"1OO for 100", with_line(23, " 1OO ,         5            ,              2 "), 23, 100, 100, 5, 8, 2},
        {"stray comma", with_line(2, " 40   ,,        -75            57           20 "), 2, 57, 100, 3, 8, 2},
        {"stray quote", with_line(7, " 10.12 ,       10 ,         \"Hor,           2.1 "), 7, 100, 100, 3, 8, 2},
        {"NUL", with_line(2, std::string(" 40  -75  5") + '\0' + "  20 "), 2, 100, 100, 3, 8, 2},
        {"nan", with_line(23, " 250 ,         nan          ,              2 "), 23, 100, 250, 3, 8, 2},
        {"1e39", with_line(9, " 14.2 ,        10 ,         Hor,           1e39 "), 9, 100, 100, 3, 8, 2},
        // Cut inside line 8: three band records read; line 23 takes its start values.
        {"cut file", shipped_defaults().substr(0, 300), 8, 100, 100, 3, 3, 1},
        {"latitude 91", with_line(2, " 91           -75            57           20 "), 2, 57, 100, 3, 8, 2, 90},
        {"sunspot number 1000", with_line(2, " 40           -75            1000         20 "), 2, 300, 100, 3, 8, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // c must be a reference into cases: its distance from the start is the case's index, which
        // gives each case a directory of its own.
        const auto dir = scenario::make_workdir(std::string("bad-def-") + std::to_string(&c - cases));
        scenario::copy_shipped(dir, DATA);
        scenario::write_file(dir / "SKYHOP.DEF", c.text);
        // A copy from an earlier run is already there, so the check of SKYHOP.DEF.bad below also
        // shows that it is replaced.
        scenario::write_file(dir / "SKYHOP.DEF.bad", "an older copy");
        // The x after the first snapshot accepts the settings, and accepting them is what saves
        // SKYHOP.DEF.
        const scenario::Run run = scenario::run_skyhop(dir, "x{SNAP options}x{SNAP menu}");
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        EXPECT_EQ(run.row("options", NOTICE_ROW),
                  "SKYHOP.DEF line " + std::to_string(c.bad_line) + " was bad: kept as SKYHOP.DEF.bad")
            << run.snapshot("options");
        EXPECT_EQ(run.row("options", 12), "   Enter (1-8) to change ... Anything else to accept");
        EXPECT_EQ(scenario::read_file(dir / "SKYHOP.DEF.bad"), c.text) << "the damaged file, whole";
        EXPECT_EQ(run.row("menu", 30).substr(0, 6), " F1Pfx");

        auto saved = std::make_unique<ProgramState>();
        // The saved file goes back through the program's own reader, so the values checked are
        // those the next start would use, not just those on screen.
        const DefaultsRead read = read_defaults((dir / "SKYHOP.DEF").string(), *saved);
        EXPECT_EQ(read.first_bad_line, 0) << "saved whole:\n" << read.bytes;
        EXPECT_FLOAT_EQ(saved->sunspot_number, c.ssn);
        EXPECT_FLOAT_EQ(saved->tx_power_w, c.power);
        EXPECT_FLOAT_EQ(saved->min_elevation, c.elevation);
        EXPECT_EQ(saved->band_count, c.bands);
        EXPECT_EQ(saved->method_code, c.method);
        EXPECT_FLOAT_EQ(saved->home_lat, c.lat);
        // Bands are indexed from 1, so bands[8] is the eighth, 28.5 MHz. With three bands read the
        // slot must stay 0.
        EXPECT_FLOAT_EQ(saved->bands[8].freq_mhz, c.bands == 8 ? 28.5f : 0);
    }
}

TEST(ScenarioSettings, WholeDefaultsFileGivesNoNoticeAndNoCopy) {
    const auto dir = scenario::make_workdir("whole-def");
    scenario::copy_shipped(dir, DATA);
    const scenario::Run run = scenario::run_skyhop(dir, "x{SNAP options}x{F7}{SNAP again}x");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_EQ(run.row("options", NOTICE_ROW), "");
    EXPECT_FALSE(run.exists("SKYHOP.DEF.bad"));
    // Byte for byte: accepting unchanged settings must keep the layout of the shipped file as well
    // as its values.
    EXPECT_EQ(scenario::read_file(dir / "SKYHOP.DEF"),
              scenario::read_file(fs::path(SKYHOP_SOURCE_DIR) / "data" / "SKYHOP.DEF"));
    EXPECT_EQ(run.row("again", NOTICE_ROW), "");
}

// The first x saves a whole file over the damaged one, so when F7 brings the option screen back
// its notice row must be empty.
TEST(ScenarioSettings, NoticeGoesOnceTheFileIsSavedWhole) {
    const auto dir = scenario::make_workdir("notice-once");
    scenario::copy_shipped(dir, DATA);
    scenario::write_file(dir / "SKYHOP.DEF", with_line(23, " 1OO , 5 , 2"));
    const scenario::Run run = scenario::run_skyhop(dir, "x{SNAP options}x{F7}{SNAP again}x");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_TRUE(contains(run.row("options", NOTICE_ROW), "line 23 was bad")) << run.snapshot("options");
    EXPECT_EQ(run.row("again", NOTICE_ROW), "") << run.snapshot("again");
    // The start value that stood in for "1OO" is still in force after the save.
    EXPECT_EQ(run.row("again", 6), "     4- Home Transmitter Power Output= 100 Watts");
}

TEST(ScenarioSettings, DirectoryNamedSkyhopDefGivesStartValuesAndIsNotReplaced) {
    const auto dir = scenario::make_workdir("def-directory");
    scenario::copy_shipped(dir, DATA);
    // The copied file has to go first, since a directory cannot be created under a name that a
    // file holds.
    fs::remove(dir / "SKYHOP.DEF");
    fs::create_directory(dir / "SKYHOP.DEF");
    // In "115" the first 1 picks item 1, the sunspot number, and 15 is its new value. The x then
    // tries to save, and the space leaves the refusal message for the menu.
    const scenario::Run run = scenario::run_skyhop(dir, "x{SNAP options}115\nx{SNAP refused} {SNAP menu}");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const std::string options = run.snapshot("options");
    EXPECT_EQ(run.row("options", 3), "     1- Sunspot Number = 100") << options;
    EXPECT_EQ(run.row("options", 4), "     2- Home Latitude/Longitude =  40.0 N /   75.0 W");
    EXPECT_EQ(run.row("options", 6), "     4- Home Transmitter Power Output= 100 Watts");
    EXPECT_EQ(run.row("options", 7), "     5- Minimum Elevation Angle=  3.0 deg");
    EXPECT_EQ(run.row("options", 8), "     6- Graphics Mode VGA");
    EXPECT_EQ(run.row("options", NOTICE_ROW), "SKYHOP.DEF could not be read, so it will not be saved over");
    const std::string refused = run.snapshot("refused");
    EXPECT_TRUE(contains(refused, "The Settings Stay in Force for This Run; the Old File is Kept")) << refused;
    EXPECT_EQ(run.row("menu", 30).substr(0, 6), " F1Pfx");
    EXPECT_TRUE(contains(run.row("menu", 3), "Sunspot Number =   15")) << "the settings typed stay in force";
    EXPECT_TRUE(fs::is_directory(dir / "SKYHOP.DEF"));
    // Nothing may be written inside the directory either, nor may it be renamed to SKYHOP.DEF.bad.
    EXPECT_TRUE(fs::is_empty(dir / "SKYHOP.DEF"));
    EXPECT_FALSE(run.exists("SKYHOP.DEF.bad"));
}

TEST(ScenarioSettings, DxLatitudeOffTheGlobeIsAskedAgain) {
    const auto dir = scenario::make_workdir("dx-latitude");
    scenario::copy_shipped(dir, DATA);
    // 91, -1e9 and 1e20 are each refused and the latitude is asked for again; -90 is taken, as the
    // limits themselves are allowed, and 20 answers the longitude.
    const scenario::Run run =
        scenario::run_skyhop(dir, "x{SNAP options}x{F3}91\n-1e9\n{SNAP again}1e20\n-90\n20\n{SNAP pos}");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_EQ(run.row("again", 5), "Latitude -90 to 90") << run.snapshot("again");
    EXPECT_EQ(run.row("again", 6), "Enter DX Lat(+N/-S)");
    EXPECT_TRUE(contains(run.row("pos", 1), "Lat= -90 .. Long=  20")) << run.row("pos", 1);
}

TEST(ScenarioSettings, TypedDateAndTimeAreReadByTheirFields) {
    struct Case {
        const char* keys;
        const char* shown;
    };
    // Month comes before day, and one-digit fields are accepted. In the last case 02-30 and
    // 23:59.99 are refused, so each is followed by the entry that answers the repeated question;
    // 02-29 is taken, as no year is typed.
    const Case cases[] = {
        {"6-15\n9:45\n", "15 Jun  09:45 Local"},
        {"12-1\n1:30\n", "01 Dec  01:30 Local"},
        {"02-30\n02-29\n23:59.99\n23:59\n", "29 Feb  23:59 Local"},
    };
    const auto dir = scenario::make_workdir("typed-date");
    scenario::copy_shipped(dir, DATA);
    // All cases share one run, each with its own snapshot: at0, at1, at2. Every case needs a
    // different moment, or one that was ignored would pass on the reading left by the case before.
    std::string keys = "x{SNAP options}x";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        keys += std::string("{F4}") + cases[i].keys + "{SNAP at" + std::to_string(i) + "}";
    const scenario::Run run = scenario::run_skyhop(dir, keys);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string status = run.row("at" + std::to_string(i), 3);
        EXPECT_TRUE(contains(status, cases[i].shown)) << cases[i].keys << ": " << status;
    }
}

}  // namespace
