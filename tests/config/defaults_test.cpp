// SKYHOP.DEF: the exact layout written, the reader's tolerance of damaged files, and load-save-load
// round trips over the shipped file and small fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "config/config.h"
#include "core/state.h"

namespace fs = std::filesystem;

namespace {

// One folder per test process, removed when the process ends.
struct TempDir {
    // The process id in the name keeps test programs that run at the same time out of each other's
    // files.
    fs::path path = fs::temp_directory_path() / ("skyhop_defaults_" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() {
        // The error_code overload reports a failed removal through its argument. An exception
        // leaving this destructor would end the process, as destructors are noexcept by default.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// Writes the bytes to a file of that name and returns its full path. A repeated name overwrites
// the earlier file, so a test that reuses one must be done reading it before the next call.
std::string temp_file(const std::string& name, const std::string& content) {
    // Made on the first call and destroyed at normal exit, so the returned paths stay usable for
    // the whole run.
    static const TempDir temp;
    const fs::path& dir = temp.path;
    const fs::path p = dir / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is handed out. Binary mode keeps CR LF, NUL and 0x1A bytes as given.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
}

// Splits only at the pair CR LF; a lone CR or LF stays inside its line. Text after the last pair
// is not returned but fails the check at the end. Empty text passes with no lines, as start and
// size are both 0.
std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The bound is i + 1 < size() because size() - 1 would wrap to a huge number for empty text.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\r' && text[i + 1] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 2;
        }
    }
    EXPECT_EQ(start, text.size()) << "the text ends with CR LF";
    return lines;
}

// A hand-edited file: loose spacing, a lone LF, blanks where the program writes zone padding.
std::string band_lines(const std::string& f, const std::string& rest) {
    // A band record is two lines, the home antenna first and the DX antenna second, each led by
    // the frequency. Both get the same items here, so a test that needs them to differ writes its
    // record by hand.
    return f + " , " + rest + "\r\n" + f + " , " + rest + "\r\n";
}

// Builds a complete file of 23 lines: graphics type, four numbers, ten records of two lines, then
// power, lowest elevation and method. Each string in records counts as one record, so it must
// bring both of its lines or everything after it shifts.
std::string fixture(const std::vector<std::string>& records, const std::string& last = " 100 , 3 , 2") {
    std::string text = "EGA\n 40.5  -80  120.5   15\r\n";
    for (const auto& r : records) text += r;
    // Records with frequency 0 fill the table up to ten, which puts the last line at 2 + 10 * 2 +
    // 1 = 23.
    for (std::size_t i = records.size(); i < 10; ++i) text += band_lines("0", "0 , , 0");
    return text + last + "\r\n";
}

// Read in binary so that the text can be compared byte for byte with what defaults_text writes. A
// file that does not open gives an empty string, which that comparison then reports.
std::string shipped_text() {
    std::ifstream in(std::string(SKYHOP_SOURCE_DIR) + "/data/SKYHOP.DEF", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads the text into a fresh state. A true result says that the file was opened, not that each
// item was good, so tests with damaged records can use this as well. The check is an EXPECT
// because ASSERT macros need a function that returns void.
std::unique_ptr<ProgramState> load(const std::string& text) {
    auto s = std::make_unique<ProgramState>();
    EXPECT_TRUE(read_defaults_file(temp_file("fixture.def", text), *s));
    return s;
}

TEST(DefaultsFile, ReadsEveryItemOfTheLayout) {
    auto s = load(fixture({band_lines("14.2", "10 , Hor , 2.1"), band_lines("7.1", "12.5 , Vert , -1")}));
    EXPECT_EQ(s->graphics_type, "EGA");
    EXPECT_FLOAT_EQ(s->home_lat, 40.5f);
    EXPECT_FLOAT_EQ(s->home_lon, -80) << "80 degrees west is -80 in the file";
    EXPECT_FLOAT_EQ(s->sunspot_number, 120.5f);
    EXPECT_FLOAT_EQ(s->redraw_minutes, 15);
    ASSERT_EQ(s->band_count, 2);
    // Slots count from 1: the first record of the file lands in bands[1].
    EXPECT_FLOAT_EQ(s->bands[1].freq_mhz, 14.2f);
    EXPECT_FLOAT_EQ(s->bands[1].home_height_m, 10);
    EXPECT_EQ(s->bands[1].home_pol, "Hor");
    EXPECT_FLOAT_EQ(s->bands[1].dx_gain_dbi, 2.1f);
    EXPECT_EQ(s->bands[2].dx_pol, "Vert");
    EXPECT_FLOAT_EQ(s->bands[2].dx_gain_dbi, -1);
    // The wavelength is not in the file; the reader derives it from the frequency, 300 / 14.2 =
    // 21.127 m.
    EXPECT_NEAR(s->bands[1].wavelength_m, 300 / 14.2, 1e-4);
    EXPECT_FLOAT_EQ(s->tx_power_w, 100);
    EXPECT_FLOAT_EQ(s->min_elevation, 3);
    EXPECT_EQ(s->method_code, 2);
}

TEST(DefaultsFile, BandRecordsOutsideOneToHundredMegahertzAreSkipped) {
    // Records 1 and 3 used, 2 empty: they load as slots 1 and 2. The band table keeps 1 to 100 MHz,
    // and so does the reader: 1 and 100 are kept, 0.99 and 100.5 skipped.
    auto s = load(
        fixture({band_lines("3.6", "10 , Hor , 0"), band_lines("0", "5 , Vert , 0"), band_lines("28.5", "10 , Hor , 0"),
                 band_lines("1", "10 , Hor , 0"), band_lines("0.99", "10 , Hor , 0"), band_lines("100", "10 , Hor , 0"),
                 band_lines("100.5", "10 , Hor , 0"), band_lines("1.01", "10 , Hor , 0")}));
    // Kept in file order: 3.6, 28.5, 1, 100 and 1.01. The skipped records leave no gaps, so a slot
    // number need not match the record's place in the file.
    ASSERT_EQ(s->band_count, 5);
    EXPECT_FLOAT_EQ(s->bands[1].freq_mhz, 3.6f);
    EXPECT_FLOAT_EQ(s->bands[2].freq_mhz, 28.5f);
    EXPECT_FLOAT_EQ(s->bands[3].freq_mhz, 1);
    EXPECT_FLOAT_EQ(s->bands[4].freq_mhz, 100);
    EXPECT_FLOAT_EQ(s->bands[5].freq_mhz, 1.01f);
    EXPECT_FLOAT_EQ(s->bands[6].freq_mhz, 0) << "slots above band_count keep what they held";
}

TEST(DefaultsFile, RepeatedFrequencyOfTheDxLineIsIgnored) {
    auto s = load(fixture({"21.2 , 10 , Hor , 1\r\n 99 , 20 , Vert , 3\r\n"}));
    ASSERT_EQ(s->band_count, 1);
    EXPECT_FLOAT_EQ(s->bands[1].freq_mhz, 21.2f);
    EXPECT_FLOAT_EQ(s->bands[1].dx_height_m, 20);
    EXPECT_EQ(s->bands[1].dx_pol, "Vert");
}

TEST(DefaultsFile, WritesTheExactLayout) {
    auto s = std::make_unique<ProgramState>();
    s->graphics_type = "VGA";
    s->home_lat = 40;
    s->home_lon = -75;
    s->sunspot_number = 100;
    s->redraw_minutes = 20;
    // Clears the slot first, so that fields not set below hold their defaults.
    s->bands[1] = BandEntry{};
    s->bands[1].freq_mhz = 14.2f;
    s->bands[1].home_height_m = 10;
    s->bands[1].dx_height_m = 10;
    s->bands[1].home_pol = "Hor";
    s->bands[1].dx_pol = "Vert";
    s->bands[1].home_gain_dbi = 2.1f;
    s->bands[1].dx_gain_dbi = -0.5f;
    s->band_count = 1;
    s->tx_power_w = 100;
    s->min_elevation = 3;
    s->method_code = -2;
    const auto lines = crlf_lines(defaults_text(*s));
    // 1 graphics line, 1 line of numbers, 10 * 2 band lines and 1 last line.
    ASSERT_EQ(lines.size(), 23u);
    // Print zones every 14 columns; numbers carry a sign position and a trailing blank.
    EXPECT_EQ(lines[0], "VGA");
    // Pads an item to the 14 columns of a print zone. The item must not be longer than that: the
    // unsigned subtraction would wrap and append would throw.
    auto zone = [](std::string item) { return item.append(14 - item.size(), ' '); };
    // This line has no commas; the padding alone separates its items. The last item of a line is
    // not padded.
    EXPECT_EQ(lines[1], zone(" 40 ") + zone("-75 ") + zone(" 100 ") + " 20 ");
    EXPECT_EQ(lines[2], zone(" 14.2 ,") + zone(" 10 ,") + zone("Hor,") + " 2.1 ");
    // The DX line repeats the frequency. In -0.5 the minus sign takes the column that a positive
    // number leaves blank.
    EXPECT_EQ(lines[3], zone(" 14.2 ,") + zone(" 10 ,") + zone("Vert,") + "-0.5 ");
    EXPECT_EQ(lines[4], zone(" 0 ,") + zone(" 0 ,") + zone(",") + " 0 ") << "an empty slot";
    // Index 21 is the DX line of the tenth record: 2 + 9 * 2 + 1.
    EXPECT_EQ(lines[21], lines[4]);
    // The comma after the power follows it directly, but the one after the elevation stands at the
    // start of a zone of its own, since the 3 is padded first.
    EXPECT_EQ(lines[22], zone(" 100 ,") + zone(" 3 ") + zone(",") + "-2 ");
}

TEST(DefaultsFile, LoadSaveLoadKeepsTheState) {
    // The shipped bands, a table whose empty second record closes up on loading, and a table
    // without bands. The values 3.048, -2.15 and 0.25 check that fractions survive.
    const std::string cases[] = {
        shipped_text(),
        fixture({band_lines("3.6", "10 , Hor , 0"), band_lines("0", "5 , Vert , 0"),
                 band_lines("28.5", "3.048 , Vert , -2.15")}),
        fixture({}, " 1500 , 0.25 , -1"),
    };
    for (const auto& text : cases) {
        auto first = load(text);
        const std::string written = defaults_text(*first);
        auto second = load(written);
        // Saving the reloaded state has to give the same bytes, so repeated saves do not drift.
        EXPECT_EQ(defaults_text(*second), written);
        EXPECT_EQ(second->band_count, first->band_count);
        // Runs over the whole table, not just up to band_count, so the unused slots must agree
        // too. The comparison is exact: the digits written have to read back as the same float.
        for (int i = 1; i <= BAND_SLOTS; ++i) {
            EXPECT_EQ(second->bands[i].freq_mhz, first->bands[i].freq_mhz) << i;
            EXPECT_EQ(second->bands[i].home_height_m, first->bands[i].home_height_m) << i;
            EXPECT_EQ(second->bands[i].dx_pol, first->bands[i].dx_pol) << i;
            EXPECT_EQ(second->bands[i].home_gain_dbi, first->bands[i].home_gain_dbi) << i;
        }
        EXPECT_EQ(second->method_code, first->method_code);
        EXPECT_EQ(second->tx_power_w, first->tx_power_w);
        EXPECT_EQ(second->home_lon, first->home_lon);
    }
}

TEST(DefaultsFile, ShippedFileHoldsTheExampleSettings) {
    auto s = load(shipped_text());
    // The shipped text is read a second time here, so any stray blank or line ending in the file
    // shows up as a difference.
    EXPECT_EQ(defaults_text(*s), shipped_text()) << "the shipped file is in the program's own layout";
    EXPECT_EQ(s->graphics_type, "VGA");
    EXPECT_FLOAT_EQ(s->home_lat, 40);
    EXPECT_FLOAT_EQ(s->home_lon, -75);
    EXPECT_FLOAT_EQ(s->sunspot_number, 100);
    EXPECT_FLOAT_EQ(s->redraw_minutes, 20);
    EXPECT_FLOAT_EQ(s->tx_power_w, 100);
    EXPECT_FLOAT_EQ(s->min_elevation, 3);
    EXPECT_EQ(s->method_code, 1);  // MAXIMUF, the closer of the two models
    const float freqs[] = {3.6f, 7.1f, 10.12f, 14.2f, 18.1f, 21.2f, 24.9f, 28.5f};
    // Stops the test on a wrong count, as the loop below relies on eight filled slots.
    ASSERT_EQ(s->band_count, 8);
    for (int i = 1; i <= 8; ++i) {
        EXPECT_FLOAT_EQ(s->bands[i].freq_mhz, freqs[i - 1]);
        EXPECT_FLOAT_EQ(s->bands[i].home_height_m, 10);
        EXPECT_FLOAT_EQ(s->bands[i].dx_height_m, 10);
        EXPECT_EQ(s->bands[i].home_pol, "Hor");
        EXPECT_EQ(s->bands[i].dx_pol, "Hor");
        EXPECT_FLOAT_EQ(s->bands[i].home_gain_dbi, 2.1f);
        EXPECT_FLOAT_EQ(s->bands[i].dx_gain_dbi, 2.1f);
    }
}

// Settings other than the start values, held before a damaged file is read: none of them may
// survive an item that does not read.
std::unique_ptr<ProgramState> previous() {
    auto s = std::make_unique<ProgramState>();
    s->graphics_type = "CGA";
    s->home_lat = 51;
    s->home_lon = 7;
    s->sunspot_number = 55;
    s->redraw_minutes = 30;
    s->bands[1].freq_mhz = 7.05f;
    s->bands[1].home_pol = "Vert";
    s->band_count = 1;
    s->tx_power_w = 400;
    s->min_elevation = 5;
    s->method_code = -1;
    return s;
}

// Every item that reads is kept; every one that does not gets its start value (VGA, 40 N, 75 W,
// sunspot number 100, 20 minutes, the eight start bands, 100 W, 3 degrees, method 1), never 0 and
// never what was held before. The first damaged line is reported.
// Each number outside its setting's rule is named with the value it was held to, for the server's
// notes and skyhop-predict's warning: a gain of 3.4e38 and a height of -1e9 were once kept.
TEST(DefaultsFile, NumbersOutsideTheirRangeAreHeldAndNamed) {
    // The lambda, called on the spot, adds the nine empty records that follow the damaged one, so
    // the last line stays at 23.
    const std::string text = "EGA\r\n 40.5  -80  1000   15\r\n" + band_lines("14.2", "-1e9 , Hor , 3.4e38") + [] {
        std::string rest;
        for (int i = 1; i < 10; ++i) rest += band_lines("0", "0 , , 0");
        return rest;
    }() + " 100 , 3 , 1\r\n";
    auto s = std::make_unique<ProgramState>();
    const DefaultsRead read = read_defaults(temp_file("held.def", text), *s);
    EXPECT_EQ(read.first_bad_line, 2);
    // Notes come in file order. Height and gain appear twice because band_lines gives the same
    // items to the home and the DX antenna.
    const std::vector<std::string> expected = {
        "sunspot number 1000 held to 300 (range -103.78..300)",
        "antenna height -1e+09 m held to 0 m (range 0..100)",
        "antenna gain 3.4e+38 dBi held to 100 dBi (range -100..100)",
        "antenna height -1e+09 m held to 0 m (range 0..100)",
        "antenna gain 3.4e+38 dBi held to 100 dBi (range -100..100)",
    };
    EXPECT_EQ(read.held, expected);
    EXPECT_FLOAT_EQ(s->sunspot_number, 300);
    EXPECT_FLOAT_EQ(s->bands[1].home_height_m, 0);
    EXPECT_FLOAT_EQ(s->bands[1].dx_gain_dbi, 100);
}

TEST(DefaultsFile, DamagedFilesKeepWhatReadsAndStartValuesForTheRest) {
    const std::string good = fixture({band_lines("14.2", "10 , Hor , 2.1")});
    std::string thousand = good;
    for (int i = 0; i < 1000; ++i) thousand += "junk, 1 2 3\r\n";
    const std::string band = band_lines("14.2", "10 , Hor , 2.1");
    std::string dos_end = fixture({band}, " 150 , 5 , -2");
    dos_end.replace(dos_end.size() - 2, 2, "\x1a");  // the mark right after the last item

    // The text of one file and the state expected after reading it over previous(). Longitude is
    // east positive, as in the file.
    struct Case {
        const char* label;
        std::string text;
        std::string graphics;
        float lat, lon, ssn, redraw;
        // 8 means that the start bands came back because no record was completed; 1 means that the
        // single record of the fixture was kept.
        int bands;
        float power, elevation;
        int method;
        // Counted from 1; 0 says that the whole file read without complaint.
        int bad_line;
    };
    const Case cases[] = {
        {"empty", "", "VGA", 40, -75, 100, 20, 8, 100, 3, 1, 1},
        {"line 1 only", "herc\r\n", "HERC", 40, -75, 100, 20, 8, 100, 3, 1, 2},
        {"cut inside line 2", "EGA\r\n 12  -3\r\n", "EGA", 12, -3, 100, 20, 8, 100, 3, 1, 2},
        {"unparsable sunspot", "EGA\r\n 12  -3  lots  10\r\n", "EGA", 12, -3, 100, 10, 8, 100, 3, 1, 2},
        {"1OO for 100", fixture({band}, " 1OO , 5 , -2"), "EGA", 40.5f, -80, 120.5f, 15, 1, 100, 5, -2, 23},
        {"redraw the timer cannot hold", "EGA\r\n 40.5  -80  120.5  0\r\n", "EGA", 40.5f, -80, 120.5f, 20, 8, 100, 3, 1,
         2},
        {"cut inside the bands", good.substr(0, good.find("0 , 0")), "EGA", 40.5f, -80, 120.5f, 15, 1, 100, 3, 1, 5},
        {"cut inside line 23", fixture({band}, " 150 , x"), "EGA", 40.5f, -80, 120.5f, 15, 1, 150, 3, 1, 23},
        {"overflowing number", "EGA\r\n 1e999  -3  1  1\r\n", "EGA", 40, -3, 1, 1, 8, 100, 3, 1, 2},
        {"1e39", "EGA\r\n 33  1e39  1  1\r\n", "EGA", 33, -75, 1, 1, 8, 100, 3, 1, 2},
        {"nan", fixture({band}, " 150 , nan , -2"), "EGA", 40.5f, -80, 120.5f, 15, 1, 150, 3, -2, 23},
        {"NUL inside a number", "EGA\r\n 40.5  -80  12" + std::string(1, '\0') + ".5   15\r\n", "EGA", 40.5f, -80, 100,
         15, 8, 100, 3, 1, 2},
        {"NUL in the text", std::string("EG") + '\0' + "A\r\n 40.5  -80  120.5   15\r\n", "EGA", 40.5f, -80, 120.5f, 15,
         8, 100, 3, 1, 1},
        {"stray comma in line 2", "EGA\r\n 40.5 ,, -80  120.5   15\r\n", "EGA", 40.5f, -80, 120.5f, 15, 8, 100, 3, 1,
         2},
        {"stray comma in line 23", fixture({band}, " 150 ,, 5 , -2"), "EGA", 40.5f, -80, 120.5f, 15, 1, 150, 5, -2, 23},
        {"value deleted from line 23", fixture({band}, " 150 , , -2"), "EGA", 40.5f, -80, 120.5f, 15, 1, 150, 3, 1, 23},
        {"more items on line 2", "EGA\r\n 40.5  -80  120.5   15  99\r\n", "EGA", 40.5f, -80, 120.5f, 15, 8, 100, 3, 1,
         2},
        {"two numbers run together", "EGA\r\n 40.5-80  120.5   15\r\n", "EGA", 40, -75, 100, 20, 8, 100, 3, 1, 2},
        // A number outside its setting's range is held to the nearer end; its line counts as bad.
        {"latitude off the globe", "EGA\r\n 91  -80  120.5   15\r\n", "EGA", 90, -80, 120.5f, 15, 8, 100, 3, 1, 2},
        {"latitude -1e9", "EGA\r\n -1e9  -80  120.5   15\r\n", "EGA", -90, -80, 120.5f, 15, 8, 100, 3, 1, 2},
        {"longitude 1E+38", "EGA\r\n 40.5  1E+38  120.5   15\r\n", "EGA", 40.5f, 180, 120.5f, 15, 8, 100, 3, 1, 2},
        {"sunspot number 1000", "EGA\r\n 40.5  -80  1000   15\r\n", "EGA", 40.5f, -80, 300, 15, 8, 100, 3, 1, 2},
        {"sunspot number 1E+38", "EGA\r\n 40.5  -80  1E+38   15\r\n", "EGA", 40.5f, -80, 300, 15, 8, 100, 3, 1, 2},
        {"sunspot number of a flux of 0", "EGA\r\n 40.5  -80  -103.78   15\r\n", "EGA", 40.5f, -80, -103.78f, 15, 8,
         100, 3, 1, 3},
        {"power 1E+38", fixture({band}, " 1E+38 , 5 , 2"), "EGA", 40.5f, -80, 120.5f, 15, 1, 10000, 5, 2, 23},
        {"power -1", fixture({band}, " -1 , 5 , 2"), "EGA", 40.5f, -80, 120.5f, 15, 1, 0, 5, 2, 23},
        {"power 0.001", fixture({band}, " .001 , 5 , 2"), "EGA", 40.5f, -80, 120.5f, 15, 1, 0.001f, 5, 2, 0},
        {"method beyond 16 bits", fixture({band}, " 150 , 5 , 40000"), "EGA", 40.5f, -80, 120.5f, 15, 1, 150, 5, 1, 23},
        {"1000 lines", thousand, "EGA", 40.5f, -80, 120.5f, 15, 1, 100, 3, 2, 24},
        {"unknown adapter", "Amiga\r\n", "VGA", 40, -75, 100, 20, 8, 100, 3, 1, 1},
        {"whole file", good, "EGA", 40.5f, -80, 120.5f, 15, 1, 100, 3, 2, 0},
        {"elevation held to 60", fixture({band}, " 150 , 89.99 , 2"), "EGA", 40.5f, -80, 120.5f, 15, 1, 150, 60, 2, 23},
        {"elevation held to 0", fixture({band}, " 150 , -5 , 2"), "EGA", 40.5f, -80, 120.5f, 15, 1, 150, 0, 2, 23},
        {"DOS end-of-file mark", good + "\x1a", "EGA", 40.5f, -80, 120.5f, 15, 1, 100, 3, 2, 0},
        {"DOS end-of-file mark ending line 23", dos_end, "EGA", 40.5f, -80, 120.5f, 15, 1, 150, 5, -2, 0},
        {"DOS end-of-file mark inside", good.substr(0, 40) + "\x1a" + good.substr(40), "EGA", 40.5f, -80, 120.5f, 15, 1,
         100, 3, 1, 3},
    };
    for (const auto& c : cases) {
        // Each case starts from settings that differ from the start values, so a setting left over
        // from before shows as a mismatch.
        auto s = previous();
        const DefaultsRead read = read_defaults(temp_file("damaged.def", c.text), *s);
        EXPECT_TRUE(read.opened) << c.label;
        EXPECT_EQ(read.first_bad_line, c.bad_line) << c.label;
        // The raw content is handed back in full, including what follows a 0x1A mark or a NUL.
        EXPECT_EQ(read.bytes, c.text) << c.label;
        EXPECT_EQ(s->graphics_type, c.graphics) << c.label;
        EXPECT_FLOAT_EQ(s->home_lat, c.lat) << c.label;
        EXPECT_FLOAT_EQ(s->home_lon, c.lon) << c.label;
        EXPECT_FLOAT_EQ(s->sunspot_number, c.ssn) << c.label;
        EXPECT_FLOAT_EQ(s->redraw_minutes, c.redraw) << c.label;
        EXPECT_EQ(s->band_count, c.bands) << c.label;
        EXPECT_FLOAT_EQ(s->tx_power_w, c.power) << c.label;
        EXPECT_FLOAT_EQ(s->min_elevation, c.elevation) << c.label;
        EXPECT_EQ(s->method_code, c.method) << c.label;
        // Whatever was read, the file written back has its 23 lines and reads whole.
        EXPECT_EQ(crlf_lines(defaults_text(*s)).size(), 23u) << c.label;
        // A fresh state, so that nothing from the damaged read can hide a gap in the rewritten
        // file.
        auto reread = std::make_unique<ProgramState>();
        EXPECT_EQ(read_defaults(temp_file("rewritten.def", defaults_text(*s)), *reread).first_bad_line, 0)
            << c.label << "\n"
            << defaults_text(*s);
    }

    std::string garbage;
    // A fixed formula gives the same bytes on each run. As 7919 is odd, every 256 bytes in a row
    // contain each value once, so NUL, CR, LF, commas, quotes and 0x1A all occur.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
    auto s = previous();
    EXPECT_EQ(read_defaults(temp_file("garbage.def", garbage), *s).first_bad_line, 1);
    EXPECT_EQ(s->graphics_type, "VGA");
    EXPECT_EQ(crlf_lines(defaults_text(*s)).size(), 23u);
    auto reread = std::make_unique<ProgramState>();
    EXPECT_EQ(read_defaults(temp_file("rewritten.def", defaults_text(*s)), *reread).first_bad_line, 0);
    EXPECT_EQ(defaults_text(*reread), defaults_text(*s));
}

TEST(DefaultsFile, BandItemsThatDoNotReadCostThatItemOrThatRecord) {
    // A damaged antenna item gets the start antenna (10 m, Hor, 2.1 dBi); a record whose frequency
    // does not read is left out and the later ones move up. A stray quote is dropped.
    auto s = load(fixture({band_lines("3.6", "1OO , Vert , -1"), band_lines("7x.1", "5 , Vert , 0"),
                           "14.2 , 12 , \"Vert , 1e39\r\n14.2 , 15 , Vert , 4\r\n"}));
    // Three records go in; 7x.1 is dropped whole, so 14.2 moves from the third place to slot 2.
    ASSERT_EQ(s->band_count, 2);
    EXPECT_FLOAT_EQ(s->bands[1].freq_mhz, 3.6f);
    // 1OO is spelt with letters. It is not cut down to 1 but replaced by the start height, while
    // the good items beside it stay.
    EXPECT_FLOAT_EQ(s->bands[1].home_height_m, 10);
    EXPECT_EQ(s->bands[1].home_pol, "Vert");
    EXPECT_FLOAT_EQ(s->bands[1].home_gain_dbi, -1);
    EXPECT_FLOAT_EQ(s->bands[2].freq_mhz, 14.2f);
    EXPECT_FLOAT_EQ(s->bands[2].home_height_m, 12);
    EXPECT_EQ(s->bands[2].home_pol, "Vert");
    // 1e39 does not fit a float, so it counts as unreadable and gives 2.1, not the upper limit of
    // 100.
    EXPECT_FLOAT_EQ(s->bands[2].home_gain_dbi, 2.1f);
    EXPECT_FLOAT_EQ(s->bands[2].dx_height_m, 15);
}

TEST(DefaultsFile, NonFiniteValuesAreNeverWritten) {
    auto s = load(shipped_text());
    const float inf = std::numeric_limits<float>::infinity();
    s->sunspot_number = inf;
    s->home_lat = std::nanf("");
    s->min_elevation = -inf;
    s->bands[2].home_gain_dbi = inf;
    // NaN compares false with any bound, so a plain test for too small or too large would let it
    // through.
    s->bands[3].freq_mhz = std::nanf("");
    const std::string text = defaults_text(*s);
    // A plain search is enough because no graphics type or polarisation in this file contains
    // these letters.
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    auto reread = std::make_unique<ProgramState>();
    EXPECT_EQ(read_defaults(temp_file("finite.def", text), *reread).first_bad_line, 0) << text;
    EXPECT_FLOAT_EQ(reread->sunspot_number, 100) << "the start value stands in";
    EXPECT_FLOAT_EQ(reread->tx_power_w, 100);
    // The shipped file has eight bands and slot 3 is lost. Slot 2 stays, as only its gain was
    // infinite.
    EXPECT_EQ(reread->band_count, 7) << "a frequency that is no number empties its slot";
}

TEST(DefaultsFile, StartSettingsAreTheShippedExample) {
    auto shipped = load(shipped_text());
    auto start = std::make_unique<ProgramState>();
    set_start_settings(*start);
    shipped->method_code = start->method_code;  // the one setting the shipped file may choose otherwise
    EXPECT_EQ(defaults_text(*start), defaults_text(*shipped));
    EXPECT_EQ(start->method_code, 1) << "the answer the option screen offers first";
}

TEST(DefaultsFile, MissingFileChangesNothing) {
    auto s = previous();
    // Unlike an empty file, which opens and brings in the start values, a path that does not open
    // leaves the state as it was.
    EXPECT_FALSE(read_defaults_file("/nonexistent/SKYHOP.DEF", *s));
    EXPECT_EQ(s->graphics_type, "CGA");
    EXPECT_EQ(s->band_count, 1);
}

}  // namespace
