// The band and antenna table driven in-process by the headless console with key scripts: the ten
// slots, frequency and antenna edits, their refusals, and the table as the defaults file keeps it.
#include "screens_fixture.h"

namespace {

using namespace config_screens;

// Slots count from 1, so slot i takes freqs[i - 1], and slots 6 to 10 get 0, which marks them
// empty. Slot 3 alone is given Vert and 5 dBi, so a test can tell where that slot went after a
// sort. The antenna values of the other slots stay as they were.
void five_bands(ProgramState& s) {
    const float freqs[] = {3.6f, 7.1f, 14.2f, 21.2f, 28.5f};
    for (int i = 1; i <= BAND_SLOTS; ++i) s.bands[i].freq_mhz = i <= 5 ? freqs[i - 1] : 0;
    s.bands[3].home_pol = "Vert";
    s.bands[3].home_gain_dbi = 5;
    s.band_count = 5;
}

// Empty slots are included, so a comparison also proves that the zeros end up behind the bands in
// use.
std::vector<float> frequencies(const ProgramState& s) {
    std::vector<float> f;
    for (int i = 1; i <= BAND_SLOTS; ++i) f.push_back(s.bands[i].freq_mhz);
    return f;
}

TEST_F(Screens, BandTableShowsAllTenSlots) {
    run("{SNAP ten}\n", edit_band_table);
    // The whole screen: the shipped SKYHOP.DEF's eight bands, two empty slots, and the prompt.
    const std::string expected = R"(


                         Frequency Band Data

Band Freq(MHz).. Home Ant Ht(ft) Pol  Gain(dBi) .. DX Ant Ht(ft) Pol  Gain(dBi)
  1     3.6                32.8  Hor      2.1              32.8  Hor      2.1
  2     7.1                32.8  Hor      2.1              32.8  Hor      2.1
  3    10.1                32.8  Hor      2.1              32.8  Hor      2.1
  4    14.2                32.8  Hor      2.1              32.8  Hor      2.1
  5    18.1                32.8  Hor      2.1              32.8  Hor      2.1
  6    21.2                32.8  Hor      2.1              32.8  Hor      2.1
  7    24.9                32.8  Hor      2.1              32.8  Hor      2.1
  8    28.5                32.8  Hor      2.1              32.8  Hor      2.1
  9     0.0                 0.0           0.0               0.0           0.0
 10     0.0                 0.0           0.0               0.0           0.0

   Enter Band Number (1-10) to change ... <Enter> to Return to Option Menu ?








)";
    // substr(1) drops the line break that follows the opening of the raw string; without it each
    // row would be compared one line off.
    EXPECT_EQ(rows_of(snapshot_rows("ten")), expected.substr(1));
}

TEST_F(Screens, FrequencyEditsCompactTheTable) {
    using F = std::vector<float>;
    struct Case {
        const char* label;
        std::string keys;
        F freqs;
        int count;
    };
    // In "3\n10\nx\n" the 3 and Enter pick the band, the single key 1 chooses the frequency, 0 and
    // Enter is the new value, x leaves the edit screen and the last Enter leaves the table. So
    // "1144" is key 1 followed by 144. "two visits" shows that sorting waits until the table is
    // left: after band 1 becomes 30, slot 2 is still 7.1, and that is the one deleted.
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
    // Band 1 becomes 40 MHz and sorts behind 28.5, so the marked 14.2 MHz slot moves from 3 to 2
    // with its antenna.
    run("1\n140\nx\n", edit_band_table);
    EXPECT_EQ(frequencies(*state), (F{7.1f, 14.2f, 21.2f, 28.5f, 40, 0, 0, 0, 0, 0}));
    EXPECT_EQ(state->bands[2].home_pol, "Vert");
    EXPECT_FLOAT_EQ(state->bands[2].home_gain_dbi, 5);
    five_bands(*state);
    // Deleting 14.2 leaves four bands, and the emptied slot lands right behind them, in slot 5,
    // still marked Vert with 5 dBi.
    run("3\n10\nx\n", edit_band_table);
    EXPECT_EQ(state->bands[5].home_pol, "Vert");
    EXPECT_FLOAT_EQ(state->bands[5].home_gain_dbi, 5);
}

TEST_F(Screens, AntennaEditsNeitherSortNorRecount) {
    five_bands(*state);
    // The swapped pair and the count of 3, wrong for five bands, would both be corrected by a
    // frequency edit. That they survive shows that antenna edits skip the sort and the recount.
    std::swap(state->bands[1].freq_mhz, state->bands[2].freq_mhz);  // out of order on purpose
    state->band_count = 3;
    // After band 1, each answer follows its menu key: 2 takes 33, 3 takes 0, 4 takes v, 5 takes
    // horizontal, 6 takes 6.5 and 7 takes -1.
    run("1\n233\n30\n4v\n5horizontal\n66.5\n7-1\nx\n", edit_band_table);
    const BandEntry& b = state->bands[1];
    EXPECT_FLOAT_EQ(b.freq_mhz, 7.1f);
    EXPECT_EQ(state->band_count, 3);
    EXPECT_NEAR(b.home_height_m, 10.06, 0.005) << "33 ft";
    EXPECT_FLOAT_EQ(b.dx_height_m, 0);
    EXPECT_EQ(b.home_pol, "Vert");
    EXPECT_EQ(b.dx_pol, "Hor");
    EXPECT_FLOAT_EQ(b.home_gain_dbi, 6.5f);
    EXPECT_FLOAT_EQ(b.dx_gain_dbi, -1);
    // row_text counts screen rows from 1, so row 6 is band 1; the vectors from snapshot_rows count
    // from 0.
    EXPECT_EQ(row_text(6), "  1     7.1                33.0  Vert     6.5               0.0  Hor     -1.0")
        << "heights are shown in feet again";
}

TEST_F(Screens, PolarisationAnswers) {
    struct Case {
        const char* answer;
        const char* pol;
    };
    // The state carries over from case to case, so x is placed after H: ending at Vert shows that
    // an unknown answer sets Vert and does not keep the old value.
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
    // Key 2 is refused -1e9 and 329 before 328 is taken; key 6 is refused 3.4e38 and -100.5 before
    // -100. Each snapshot comes before the accepted answer, while the message is still on screen.
    // 328 ft gives exactly 100 m only at 3.28 ft to the metre; 0.3048 m to the foot would give
    // 99.97.
    run("4\n2-1e9\n329\n{SNAP height}328\n63.4e38\n-100.5\n{SNAP gain}-100\nx\n", edit_band_table);
    EXPECT_FLOAT_EQ(state->bands[4].home_height_m, 100);
    EXPECT_FLOAT_EQ(state->bands[4].home_gain_dbi, -100);
    EXPECT_TRUE(has_row(snapshot_rows("height"), "The Height Must be 0 .. 328 ft")) << rows_of(snapshot_rows("height"));
    EXPECT_TRUE(has_row(snapshot_rows("gain"), "The Gain Must be -100 .. 100 dBi")) << rows_of(snapshot_rows("gain"));
    // The opposite ends, a height of 0 and a gain of 100, are accepted too, so both limits are
    // inclusive.
    run("4\n30\n7100\nx\n", edit_band_table);
    EXPECT_FLOAT_EQ(state->bands[4].dx_height_m, 0);
    EXPECT_FLOAT_EQ(state->bands[4].dx_gain_dbi, 100);
}

TEST_F(Screens, EditScreenLeavesOnAnyOtherKeyWithoutPrompt) {
    for (const char* key : {"\n", "8", "9", "0", "a"}) {
        run(std::string("4\n") + key + "{SNAP table}\n", edit_band_table);
        const auto rows = snapshot_rows("table");
        ASSERT_GE(rows.size(), 17u);
        // Index 14 tells the two screens apart: the table has band 10 there, the edit screen its
        // seventh choice.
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
    // 10.6 leaves the table as well, so it is not cut down to band 10.
    for (const char* entry : {"", "0", "11", "-3", "10.6"}) {
        run(std::string(entry) + "\n", edit_band_table);
        EXPECT_EQ(state->band_count, 8) << entry;
    }
}

TEST_F(Screens, TableAndDefaultsReaderKeepTheSameFrequencies) {
    // The edges of 1 to 100 MHz: what the table keeps is saved and comes back at the next start.
    for (const char* entry : {"1", "100", "0.99", "100.01", "1.01"}) {
        five_bands(*state);
        run(std::string("5\n1") + entry + "\nx\n", edit_band_table);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // read_defaults opens it.
        std::ofstream("SKYHOP.DEF", std::ios::binary | std::ios::trunc) << defaults_text(*state);
        auto reread = std::make_unique<ProgramState>();
        ASSERT_EQ(read_defaults("SKYHOP.DEF", *reread).first_bad_line, 0) << entry;
        ASSERT_EQ(reread->band_count, state->band_count) << entry;
        // The comparison is exact, so the saved text must carry enough digits to give back the
        // same float, as for 1.01.
        for (int i = 1; i <= state->band_count; ++i)
            EXPECT_EQ(reread->bands[i].freq_mhz, state->bands[i].freq_mhz) << entry << " slot " << i;
    }
}

TEST_F(Screens, UnreadableDefaultsFileKeepsTheSettingsInForce) {
    // F7 reads the file again: once it has become unreadable, what the operator set stays.
    load_defaults(*state);
    // 15 differs from the start value of 100, so a reload that fell back to the start values would
    // show.
    state->sunspot_number = 15;
    fs::remove("SKYHOP.DEF");
    // A directory under the file's name exists but cannot be read as a file, which is a different
    // case from a missing file.
    fs::create_directory("SKYHOP.DEF");
    load_defaults(*state);
    EXPECT_FLOAT_EQ(state->sunspot_number, 15);
    EXPECT_TRUE(state->defaults_keep_file);
    EXPECT_EQ(state->defaults_notice, "SKYHOP.DEF could not be read, so it will not be saved over");
    run(" ", [](ProgramState& s) { EXPECT_FALSE(save_defaults(s)); });
    // The refused save must also leave what stands under that name in place.
    EXPECT_TRUE(fs::is_directory("SKYHOP.DEF"));
    fs::remove("SKYHOP.DEF");
    // At the first load of a run there is nothing in force: the start values stand in.
    fs::create_directory("SKYHOP.DEF");
    auto fresh = std::make_unique<ProgramState>();
    load_defaults(*fresh);
    EXPECT_FLOAT_EQ(fresh->sunspot_number, 100);
    EXPECT_EQ(fresh->band_count, 8);
    EXPECT_EQ(fresh->method_code, 1);
    fs::remove("SKYHOP.DEF");
}

TEST_F(Screens, OptionEightReachesTheTable) {
    // Key 8 opens the table, band 5 is deleted there, and the final x leaves the option screen.
    // Eight shipped bands become seven.
    run("85\n10\nx\n{SNAP back}x", run_option_screen);
    EXPECT_EQ(state->band_count, 7);
    EXPECT_EQ(snapshot_rows("back").at(0), "   Default Values Which Will Be Used Unless Changed");
    // Binary mode keeps the line ends as written, so the comparison with defaults_text is byte for
    // byte.
    std::ifstream in("SKYHOP.DEF", std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), defaults_text(*state)) << "the compacted table is saved";
}

}  // namespace
