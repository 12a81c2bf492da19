// F1 with whole calls on the shipped atlas: call areas, the longest leading SKYHOP.ATL prefix and
// the ranges by series, beside the prefixes that still list their entries; and the resolution
// itself on small tables where its order of rules shows.
// The headless platform is started by the environment of lookup_screen_test.cpp in this binary.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "atlas/atlas.h"
#include "platform/files.h"
#include "platform/key_script.h"
#include "platform/screen.h"
#include "platform/surface.h"

namespace fs = std::filesystem;

namespace {

std::unique_ptr<ProgramState> tables(const std::string& atlas, const std::string& ranges) {
    auto state = std::make_unique<ProgramState>();
    platform::SeqReader file;
    platform::seq_from_text(file, atlas);
    read_atlas_records(file, *state);
    platform::seq_from_text(file, ranges);
    read_range_records(file, *state);
    return state;
}

std::unique_ptr<ProgramState> shipped_screen(bool with_aliases = false) {
    auto state = std::make_unique<ProgramState>();
    EXPECT_TRUE(platform::set_mode(9));  // EGA: 25 text rows, 16 lines a page
    state->video_mode = 9;
    state->text_rows = static_cast<int16>(platform::text_rows());
    platform::full_clear();
    platform::SeqReader file;
    EXPECT_TRUE(platform::seq_open(file, SKYHOP_SOURCE_DIR "/data/SKYHOP.ATL"));
    read_atlas_records(file, *state);
    EXPECT_TRUE(platform::seq_open(file, SKYHOP_SOURCE_DIR "/data/PREFIX.ATL"));
    read_range_records(file, *state);
    if (with_aliases) {
        EXPECT_TRUE(platform::seq_open(file, SKYHOP_SOURCE_DIR "/data/ALIAS.ATL"));
        read_alias_records(file, *state);
    }
    return state;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The listed lines of a snapshot ("## text"), in order.
std::vector<std::string> listed_lines(const fs::path& snapshot) {
    std::vector<std::string> lines;
    std::ifstream in(snapshot);
    std::string row;
    for (int r = 1; std::getline(in, row); ++r) {
        if (r < 5 || row.size() < 4 || row[2] != ' ' || !std::isdigit(static_cast<unsigned char>(row[1]))) continue;
        lines.push_back(trimmed(row.substr(3)));
    }
    return lines;
}

std::string entry_text(const ProgramState& state, const CallMatch& m) {
    switch (m.source) {
        case CallMatch::Source::atlas:
            return state.record(m.index).prefix + "  " + state.record(m.index).name;
        case CallMatch::Source::range:
            return state.range(m.index).low + "-" + state.range(m.index).high + "  " + state.range(m.index).name;
        case CallMatch::Source::alias: {
            const AliasRecord& r = state.aliases[static_cast<std::size_t>(m.index)];
            return alias_shown(r.key) + "  " + r.name;
        }
        case CallMatch::Source::none:
            break;
    }
    return "";
}

// F1 on the shipped SKYHOP.ATL and PREFIX.ATL alone, as in a folder without ALIAS.ATL.
TEST(WholeCall, ShippedAtlasFromF1) {
    struct Case {
        const char* typed;
        const char* first;
        int lines;
        const char* chosen_name;
    };
    const Case cases[] = {
        // A call in the last series of a range, and ranges of a single series.
        {"DR1ABC", "DA-DR  Germany", 1, "Germany"},
        {"PY2XX", "PY  Brazil", 1, "Brazil"},  // its own SKYHOP.ATL prefix before PP-PY
        {"4X1AB", "4X  Israel", 1, "Israel"},
        {"4Z5AB", "4Z-4Z  Israel", 1, "Israel"},
        {"PZ1AA", "PZ  Suriname", 1, "Suriname"},
        {"3Y0J", "3Y-3Y  Norway", 1, "Norway"},
        // The longest SKYHOP.ATL prefix leading the call, before the ranges.
        {"VP8LP", "VP8  Falkland Island", 1, "Falkland Islands"},
        {"EA8XX", "EA8  Canary Islands", 1, "Canary Islands"},
        {"DL1ABC", "DL  Fed. Rep. of Ger", 1, "Fed. Rep. of Germany"},
        {"kh6xx", "KH6  Hawaii", 1, "Hawaii"},
        {"KL7ABC", "KL  Alaska", 1, "Alaska"},  // a place of its own, not the W7 area
        // Call areas; every US series shares the W areas.
        {"K1ABC", "W1  New England (Bos", 1, "New England (Boston)"},
        {"N1XX", "W1  New England (Bos", 1, "New England (Boston)"},
        {"AA1A", "W1  New England (Bos", 1, "New England (Boston)"},
        {"W1AW", "W1  New England (Bos", 1, "New England (Boston)"},
        {"WA6XYZ", "W6  California (Los", 1, "California (Los Angeles)"},
        {"JA1ABC", "JA1  Kanto (Tokyo)", 1, "Kanto (Tokyo)"},
        {"VE3XX", "VE3  Ontario (Toront", 1, "Ontario (Toronto)"},
        {"VK3ABC", "VK3  Victoria (Melbo", 1, "Victoria (Melbourne)"},
        {"ZL2AB", "ZL2  North Island So", 1, "North Island South (Wellington)"},
        // Ranges by series: the high end holds its whole series, and every range of it is listed.
        {"ZU1", "ZR-ZU  South Africa", 1, "South Africa"},
        {"SS1AB", "SS-SS  Egypt", 2, "Egypt"},
        // Text that starts SKYHOP.ATL prefixes lists them as it always has.
        {"JA", "JA  Japan", 11, "Japan"},
        {"W", "W  United States of", 11, "United States of America"},
        {"VK", "VK  Australia", 16, "Australia"},
        {"K", "K  United States of", 16, "United States of America"},
        {"VP8", "VP8  Falkland Island", 5, "Falkland Islands"},
    };
    const fs::path dir = fs::path(SKYHOP_BINARY_DIR) / "atlas-work" / "whole-call";
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    for (const auto& c : cases) {
        auto state = shipped_screen();
        std::string error;
        ASSERT_TRUE(platform::set_key_script(std::string(c.typed) + "\n{SNAP page}1\n", error)) << error;
        lookup_by_prefix(*state, *state, *state);
        const std::vector<std::string> listed = listed_lines(dir / "page.txt");
        ASSERT_EQ(listed.size(), static_cast<std::size_t>(c.lines)) << c.typed;
        EXPECT_EQ(listed[0], c.first) << c.typed;
        ASSERT_EQ(state->selection, 1) << c.typed;
        EXPECT_EQ(state->cand_name[1], c.chosen_name) << c.typed;

        // F1's first line is what the resolution gives the command-line predictor.
        if (!starts_an_atlas_prefix(*state, c.typed)) {
            EXPECT_EQ(trimmed(entry_text(*state, resolve_call(*state, c.typed)).substr(0, 20)), c.first) << c.typed;
        }
    }
    fs::current_path(previous);
}

// F1 with ALIAS.ATL beside the two files: the calls that went to a wrong place without it, and
// the calls that were right already and stay so.
TEST(WholeCall, ShippedAliasesFromF1) {
    struct Case {
        const char* typed;
        const char* first;  // F1's one listed line
        const char* chosen_name;
    };
    const Case cases[] = {
        // Exact calls of cty.dat.
        {"3Y0J", "3Y0J  Bouvet", "Bouvet"},                // not Norway
        {"VK0EK", "VK0EK  Heard Island", "Heard Island"},  // not mainland Australia
        {"KC4AAA", "KC4AAA  Antarctica", "Antarctica"},    // not the W4 area
        // Alias prefixes of cty.dat.
        {"UA0ABC", "UA0A  Asiatic Russia", "Asiatic Russia"},  // not European Russia
        {"RA9ABC", "RA9  Asiatic Russia", "Asiatic Russia"},
        {"R9ABC", "R9  Asiatic Russia", "Asiatic Russia"},
        {"FT5ZM", "FT5Z  Amsterdam & St", "Amsterdam & St. Paul Is."},  // not France
        {"HK0A", "HK0  San Andres & Pr", "San Andres & Providencia"},   // not Colombia
        {"JD1BOW", "JD1  Ogasawara", "Ogasawara"},                      // not mainland Japan
        // An alias with a call area's position of alias-areas.txt.
        {"VO1XX", "VO1  Newfoundland (S", "Newfoundland (St. John's)"},  // not Ontario
        // Countries whose call areas no source at hand places: the country, as before.
        {"PY1AA", "PY  Brazil", "Brazil"},
        {"ZS6XX", "ZS  South Africa", "South Africa"},
        {"BY1AA", "BY  China", "China"},
        // Right before the aliases, and unchanged by them.
        {"DL1ABC", "DL  Fed. Rep. of Ger", "Fed. Rep. of Germany"},
        {"VP8LP", "VP8  Falkland Island", "Falkland Islands"},
        {"JA1ABC", "JA1  Kanto (Tokyo)", "Kanto (Tokyo)"},
        {"K1ABC", "W1  New England (Bos", "New England (Boston)"},
        {"VK3ABC", "VK3  Victoria (Melbo", "Victoria (Melbourne)"},
        {"4X1AB", "4X  Israel", "Israel"},
        {"KH6XX", "KH6  Hawaii", "Hawaii"},
        {"KL7ABC", "KL  Alaska", "Alaska"},
        {"EA8XX", "EA8  Canary Islands", "Canary Islands"},
        {"CE0Y", "CE0Y  Easter Island", "Easter Island"},
        {"PY0F", "PY0F  Fernando de No", "Fernando de Noronha"},
        {"T32C", "T32  Eastern Kiribat", "Eastern Kiribati"},
        {"VP2EXX", "VP2E  Anguilla", "Anguilla"},
    };
    const fs::path dir = fs::path(SKYHOP_BINARY_DIR) / "atlas-work" / "whole-call-aliases";
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    for (const auto& c : cases) {
        auto state = shipped_screen(true);
        std::string error;
        ASSERT_TRUE(platform::set_key_script(std::string(c.typed) + "\n{SNAP page}1\n", error)) << error;
        lookup_by_prefix(*state, *state, *state);
        const std::vector<std::string> listed = listed_lines(dir / "page.txt");
        ASSERT_FALSE(listed.empty()) << c.typed;
        EXPECT_EQ(listed[0], c.first) << c.typed;
        ASSERT_EQ(state->selection, 1) << c.typed;
        EXPECT_EQ(state->cand_name[1], c.chosen_name) << c.typed;
        // What F1 lists first is what skyhop-predict, the library and the server take.
        const CallMatch m = locate_call(*state, c.typed);
        EXPECT_EQ(trimmed(entry_text(*state, m).substr(0, 20)), c.first) << c.typed;
    }
    fs::current_path(previous);
}

TEST(WholeCall, NothingHoldsTheCall) {
    const auto state = shipped_screen();
    EXPECT_EQ(resolve_call(*state, "Q1ABC").source, CallMatch::Source::none);
    EXPECT_EQ(resolve_call(*state, "").source, CallMatch::Source::none);
}

// The order of the rules, on tables small enough to show which one decided.
TEST(WholeCall, OrderOfTheRules) {
    const std::string atlas =
        "K,37.6,91.87,USA\n"             // 1
        "W,37.6,91.87,USA\n"             // 2
        "W4,33.75,84.39,Atlanta\n"       // 3
        "KP4,18.18,66.55,Puerto Rico\n"  // 4
        "JA,36.4,-138.38,Japan\n"        // 5
        "JA1,35.68,-139.69,Tokyo\n"      // 6
        "JA,1,1,Japan again\n";          // 7
    const std::string ranges =
        "AA--AL,37.6,91.87,United States\n"  // 1
        "DA--DR,51,-10,Germany\n"            // 2
        "JA--JS,36.4,-138.38,Japan\n";       // 3
    struct Case {
        const char* label;
        std::string extra_atlas;
        const char* call;
        CallMatch::Source source;
        int index;
    };
    const Case cases[] = {
        {"a US area before the country prefix", "", "K4XYZ", CallMatch::Source::atlas, 3},
        {"AA-AL calls share the W areas", "", "AL4B", CallMatch::Source::atlas, 3},
        {"no record for the area: the country prefix", "", "K5XYZ", CallMatch::Source::atlas, 1},
        {"no record for the area and no prefix: the range", "", "AB5C", CallMatch::Source::range, 1},
        {"a more precise prefix beats the area", "", "KP4AB", CallMatch::Source::atlas, 4},
        {"other series have no shared areas", "", "JH1ABC", CallMatch::Source::range, 3},
        {"the longest leading prefix", "", "JA1XYZ", CallMatch::Source::atlas, 6},
        {"equal prefixes: the first in file order", "", "JA2XYZ", CallMatch::Source::atlas, 5},
        {"upper-cased first", "", "ja1xyz", CallMatch::Source::atlas, 6},
        // A record with an empty prefix leads every call; it must not claim them.
        {"an empty prefix claims nothing", "\"\",1,1,Blank\n", "DR1ABC", CallMatch::Source::range, 2},
    };
    for (const auto& c : cases) {
        const auto state = tables(atlas + c.extra_atlas, ranges);
        const CallMatch m = resolve_call(*state, c.call);
        EXPECT_EQ(m.source, c.source) << c.label;
        EXPECT_EQ(m.index, c.index) << c.label;
    }

    const Case alias_cases[] = {
        // ALIAS.ATL, sorted by key: 0 =JA1ABC, 1 =W4AAA, 2 DR9, 3 JA, 4 JA1X, 5 JH1, 6 KP4A, 7 W4A.
        {"an exact call before everything", "", "W4AAA", CallMatch::Source::alias, 1},
        {"an exact call before a longer prefix", "", "JA1ABC", CallMatch::Source::alias, 0},
        {"an alias prefix longer than SKYHOP.ATL's", "", "JA1XYZ", CallMatch::Source::alias, 4},
        {"an alias prefix as long as SKYHOP.ATL's loses", "", "JA2XYZ", CallMatch::Source::atlas, 5},
        {"an alias prefix before the range", "", "JH1ABC", CallMatch::Source::alias, 5},
        {"an alias prefix before a US area", "", "W4ABC", CallMatch::Source::alias, 7},
        {"a US area without an alias", "", "W4BBC", CallMatch::Source::atlas, 3},
        {"an alias prefix beyond a more precise SKYHOP.ATL prefix", "", "KP4AB", CallMatch::Source::alias, 6},
        {"an alias prefix where only a range holds the series", "", "DR9ABC", CallMatch::Source::alias, 2},
        {"an alias key is no call", "", "=W4AAA", CallMatch::Source::none, 0},
    };
    const std::string aliases =
        "W4A,1,1,Area A\r\nJA1X,2,2,Tokyo X\r\n=W4AAA,3,3,Exact\r\nJA,4,4,Japan alias\r\nJH1,5,5,JH\r\n"
        "DR9,6,6,DR\r\nKP4A,7,7,KP4A\r\n=JA1ABC,8,8,Exact JA\r\nJH1,9,9,JH again\r\n";
    for (const auto& c : alias_cases) {
        const auto state = tables(atlas + c.extra_atlas, ranges);
        platform::SeqReader file;
        platform::seq_from_text(file, aliases);
        read_alias_records(file, *state);
        ASSERT_EQ(state->aliases.size(), 8U);
        EXPECT_EQ(state->aliases[5].name, "JH") << "the first of equal keys is kept";
        const CallMatch m = resolve_call(*state, c.call);
        EXPECT_EQ(m.source, c.source) << c.label;
        EXPECT_EQ(m.index, c.index) << c.label;
    }
}

}  // namespace
