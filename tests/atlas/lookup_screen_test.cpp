// The atlas load and the two lookups on the headless console: the count screen, the listed pages,
// paging, the PREFIX.ATL fallback and the choice rules, with small fixture atlases; then the
// shipped atlas files.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "atlas/atlas.h"
#include "platform/files.h"
#include "platform/key_script.h"
#include "platform/screen.h"
#include "platform/start.h"
#include "platform/surface.h"

namespace fs = std::filesystem;

namespace {

// The platform is started once, as the program starts it; each test then gives its own keys.
class HeadlessPlatform : public ::testing::Environment {
  public:
    void SetUp() override {
        const fs::path dir = fs::path(SKYHOP_BINARY_DIR) / "atlas-work";
        fs::create_directories(dir);
        const std::string keys = (dir / "no-keys.txt").string();
        std::ofstream(keys).flush();
        std::vector<std::string> args{"skyhop", "--headless", "--keys", keys};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        int status = 0;
        ASSERT_TRUE(platform::start(static_cast<int>(argv.size()), argv.data(), status));
    }
};
const auto* const headless_platform = ::testing::AddGlobalTestEnvironment(new HeadlessPlatform);

// A scratch directory as the current directory: the atlas files and the snapshots live there.
class Scratch {
  public:
    explicit Scratch(const std::string& name)
        : dir_(fs::path(SKYHOP_BINARY_DIR) / "atlas-work" / name), previous_(fs::current_path()) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    ~Scratch() { fs::current_path(previous_); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    // Row r (from 1) of a {SNAP name} snapshot, trailing blanks trimmed.
    std::string snap_row(const std::string& name, int r) const {
        std::ifstream in(dir_ / (name + ".txt"));
        std::string line;
        for (int i = 1; std::getline(in, line); ++i) {
            if (i == r) return line;
        }
        return "";
    }

  private:
    fs::path dir_, previous_;
};

std::string grid_row(int row) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += platform::char_at(row, c);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A 25-row EGA screen (or the 30-row VGA one) with the atlas tables filled from fixture texts.
std::unique_ptr<ProgramState> screen_with(const std::string& atlas, const std::string& ranges, int video_mode = 9) {
    auto state = std::make_unique<ProgramState>();
    EXPECT_TRUE(platform::set_mode(video_mode));
    state->video_mode = static_cast<int16>(video_mode);
    state->text_rows = static_cast<int16>(platform::text_rows());
    platform::full_clear();
    platform::SeqReader file;
    platform::seq_from_text(file, atlas);
    read_atlas_records(file, *state);
    platform::seq_from_text(file, ranges);
    read_range_records(file, *state);
    return state;
}

void keys(const std::string& script) {
    std::string error;
    ASSERT_TRUE(platform::set_key_script(script, error)) << error;
}

std::string numbered_atlas(int n, const std::string& prefix, const std::string& name) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
        text += prefix + std::to_string(i) + "," + std::to_string(i) + ",-" + std::to_string(i) + "," + name + " " +
                std::to_string(i) + "\r\n";
    }
    return text;
}

const std::string K_ATLAS =
    "K,37.60,91.87,United States of America\r\n"
    "JA,36.40,-138.38,Japan\r\n"
    "KH6,21.12,157.48,Hawaii\r\n"
    "DL,51.00,-10.00,Fed. Rep. of Germany\r\n"
    "KL7,61.40,148.87,Alaska\r\n"
    "KG4,20.00,75.00,Guantanamo Bay\r\n";
const std::string RANGES =
    "AA--AL,37.60,91.87,United States\r\n"
    "DA--DR,51.00,-10.00,Germany\r\n"
    "KA--KZ,37.60,91.87,United States\r\n"
    "ZR--ZU,-29.07,-22.63,South Africa\r\n";
const std::string SHORT_RANGE = "AA-AL,1.00,2.00,Five Characters\r\n";

TEST(AtlasLoad, CountScreenAndBothTables) {
    struct Case {
        const char* label;
        std::string atlas;
        int count;
        const char* row3;
    };
    const Case cases[] = {
        {"three records and trailing blank lines",
         "K,37.6,91.87,USA\r\nJA,36.4,-138.38,Japan\r\nVK,-23.7,-132.33,Australia\r\n\r\n\r\n", 3,
         "               3 DX Atlas Entries Loaded"},
        {"an empty file", "", 0, "               0 DX Atlas Entries Loaded"},
    };
    for (const auto& c : cases) {
        Scratch scratch("load");
        scratch.write("SKYHOP.ATL", c.atlas);
        scratch.write("PREFIX.ATL", RANGES + SHORT_RANGE);
        auto owned = std::make_unique<ProgramState>();
        ProgramState& state = *owned;
        platform::full_clear();
        load_atlas(state, state);
        EXPECT_EQ(state.atlas_count(), c.count) << c.label;
        EXPECT_EQ(grid_row(1), "") << c.label;
        EXPECT_EQ(grid_row(2), "") << c.label;
        EXPECT_EQ(grid_row(3), c.row3) << c.label;
        EXPECT_EQ(platform::cursor_row(), 6) << c.label;  // two empty lines after the count
        EXPECT_EQ(platform::foreground(), 14) << c.label;
        ASSERT_EQ(state.range_count(), 5) << c.label;
        EXPECT_EQ(state.range(1).low, "AA");
        EXPECT_EQ(state.range(1).high, "AL");
        EXPECT_EQ(state.range(5).low, "AA");
        EXPECT_EQ(state.range(5).high, "L");
        EXPECT_FLOAT_EQ(state.range(4).lon, -22.63f);
    }
}

TEST(PrefixLookup, ListsMatchesInFileOrderAndChoosesOne) {
    Scratch scratch("prefix-k");
    auto state = screen_with(K_ATLAS, RANGES);
    keys("k\n{SNAP page}3\n");
    lookup_by_prefix(*state, *state, *state);
    EXPECT_EQ(scratch.snap_row("page", 5), " 1 K  United States of");
    EXPECT_EQ(scratch.snap_row("page", 6), " 2 KH6  Hawaii");
    EXPECT_EQ(scratch.snap_row("page", 7), " 3 KL7  Alaska");
    EXPECT_EQ(scratch.snap_row("page", 8), " 4 KG4  Guantanamo Bay");
    EXPECT_EQ(scratch.snap_row("page", 9), "");
    // The atlas ran out before the page filled, so the page offers the ranges next.
    EXPECT_EQ(scratch.snap_row("page", 10), "Select one");
    EXPECT_EQ(scratch.snap_row("page", 11), "<CR> for More?");
    ASSERT_EQ(state->selection, 3);
    EXPECT_EQ(state->cand_prefix[3], "KL7");
    EXPECT_FLOAT_EQ(state->cand_lat[3], 61.40f);
    EXPECT_FLOAT_EQ(state->cand_lon[3], -148.87f);  // east positive once chosen
    EXPECT_EQ(grid_row(5), "");                     // the panel is left cleared
    EXPECT_EQ(grid_row(11), "");
}

TEST(PrefixLookup, FallsBackToTheRanges) {
    struct Case {
        const char* typed;
        std::string ranges;
        const char* listed;
        int selection;
        real lat;
    };
    const Case cases[] = {
        {"zs6", RANGES, " 1 ZR-ZU  South Africa", 1, -29.07f},
        {"DR1ABC", RANGES, " 1 DA-DR  Germany", 1, 51.0f},                 // a whole call through its series
        {"AM", RANGES + SHORT_RANGE, " 1 AA-L  Five Character", 1, 1.0f},  // "AA-AL" keeps the high end L
        {"ZU1", RANGES, " 1 ZR-ZU  South Africa", 1, -29.07f},             // its series ZU is the high end
        {"Z", RANGES, "", -1, 0},
    };
    for (const auto& c : cases) {
        Scratch scratch("prefix-ranges");
        auto state = screen_with(K_ATLAS, c.ranges);
        keys(std::string(c.typed) + "\n{SNAP page}1\n");
        lookup_by_prefix(*state, *state, *state);
        EXPECT_EQ(state->selection, c.selection) << c.typed;
        if (c.selection > 0) {
            // The empty line of the exhausted SKYHOP.ATL scan comes first.
            EXPECT_EQ(scratch.snap_row("page", 5), "") << c.typed;
            EXPECT_EQ(scratch.snap_row("page", 6), c.listed) << c.typed;
            EXPECT_EQ(scratch.snap_row("page", 8), "Select one") << c.typed;
            EXPECT_EQ(scratch.snap_row("page", 9), "<CR> for More?") << c.typed;
            EXPECT_FLOAT_EQ(state->cand_lat[1], c.lat) << c.typed;
        } else {
            std::string upper = c.typed;
            EXPECT_EQ(grid_row(7), upper + " Not Found") << c.typed;
        }
    }
}

TEST(PrefixLookup, PagesOnFromTheAtlasIntoTheRanges) {
    Scratch scratch("prefix-paging");
    auto state = screen_with(K_ATLAS, RANGES);
    // KH lists KH6, pages on to the range KA-KZ, then pages on past both tables.
    keys("KH\n{SNAP one}\n{SNAP two}\n");
    lookup_by_prefix(*state, *state, *state);
    EXPECT_EQ(scratch.snap_row("one", 5), " 1 KH6  Hawaii");
    EXPECT_EQ(scratch.snap_row("two", 5), "");
    EXPECT_EQ(scratch.snap_row("two", 6), " 1 KA-KZ  United States");
    EXPECT_EQ(scratch.snap_row("two", 8), "Select one");
    EXPECT_EQ(scratch.snap_row("two", 9), "<CR> for More?");
    EXPECT_EQ(state->selection, -1);
    EXPECT_EQ(grid_row(7), "KH Not Found");  // the empty lines of both exhausted scans first
}

TEST(PrefixLookup, FullPageOffersNoPagingAndTakesOnlyListedNumbers) {
    struct Case {
        const char* typed;
        int selection;
        const char* label;
    };
    const Case cases[] = {
        {"\n", 1, "empty entry chooses 1"},
        {"16\n", 16, "last listed line"},
        {"17\n", -1, "the 17th entry matches but was not listed"},
        {"-3\n", -1, "negative"},
        {"31\n", -1, "past the candidate list"},
    };
    for (const auto& c : cases) {
        Scratch scratch("prefix-full");
        auto state = screen_with(numbered_atlas(20, "P", "Place"), RANGES);
        keys(std::string("\n{SNAP page}") + c.typed);
        lookup_by_prefix(*state, *state, *state);
        EXPECT_EQ(state->selection, c.selection) << c.label;
        EXPECT_EQ(scratch.snap_row("page", 5), " 1 P1  Place 1") << c.label;
        EXPECT_EQ(scratch.snap_row("page", 20), "16 P16  Place 16") << c.label;
        EXPECT_EQ(scratch.snap_row("page", 21), "") << c.label;
        EXPECT_EQ(scratch.snap_row("page", 22), "Select one (*1)?") << c.label;
        if (c.selection > 0) {
            EXPECT_FLOAT_EQ(state->cand_lon[c.selection], static_cast<real>(c.selection)) << c.label;
        }
    }
}

TEST(PrefixLookup, ThirtyRowsListTwentyOneLines) {
    Scratch scratch("prefix-30");
    auto state = screen_with(numbered_atlas(25, "P", "Place"), RANGES, 12);
    ASSERT_EQ(state->text_rows, 30);
    keys("\n{SNAP page}21\n");
    lookup_by_prefix(*state, *state, *state);
    EXPECT_EQ(scratch.snap_row("page", 25), "21 P21  Place 21");
    EXPECT_EQ(scratch.snap_row("page", 27), "Select one (*1)?");
    EXPECT_EQ(state->selection, 21);
}

TEST(CountryLookup, ShortNamesMatchTheTypedTextsStart) {
    Scratch scratch("country-ger");
    auto state =
        screen_with("DL,51,-10,Fed. Rep. of Germany\r\nJA,36.4,-138.38,Japan\r\nX,1,2,GER\r\nY,1,2,GEM\r\n", RANGES);
    keys("germany\n{SNAP page}\n");
    lookup_by_country(*state, *state, *state);
    EXPECT_EQ(scratch.snap_row("page", 5), " 1 DL  Fed. Rep. of Ger");
    EXPECT_EQ(scratch.snap_row("page", 6), " 2 X  GER");
    EXPECT_EQ(scratch.snap_row("page", 7), "");
    EXPECT_EQ(scratch.snap_row("page", 8), "Select one ?");
    // An empty entry after the whole atlas was examined ends without a choice.
    EXPECT_EQ(state->selection, -1);
    EXPECT_EQ(grid_row(9), "GERMANY Not Found");
}

TEST(CountryLookup, PagesOnAtSelectOne) {
    Scratch scratch("country-paging");
    auto state = screen_with(numbered_atlas(20, "P", "United Place"), RANGES);
    keys("united\n{SNAP one}\n{SNAP two}2\n");
    lookup_by_country(*state, *state, *state);
    EXPECT_EQ(scratch.snap_row("one", 21), "17 P17  United Place 17");
    EXPECT_EQ(scratch.snap_row("one", 22), "");
    EXPECT_EQ(scratch.snap_row("one", 23), "Select one ?");
    EXPECT_EQ(scratch.snap_row("two", 5), " 1 P18  United Place 18");
    EXPECT_EQ(scratch.snap_row("two", 7), " 3 P20  United Place 20");
    ASSERT_EQ(state->selection, 2);
    EXPECT_EQ(state->cand_prefix[2], "P19");
    EXPECT_FLOAT_EQ(state->cand_lon[2], 19.0f);
}

TEST(CountryLookup, NothingFoundAndNumbersOffThePage) {
    struct Case {
        const char* script;
        const char* last_row;
        int row;
    };
    const Case cases[] = {
        {"atlantis\n", "ATLANTIS Not Found", 6},
        {"japan\n2\n", "JAPAN Not Found", 8},
    };
    for (const auto& c : cases) {
        Scratch scratch("country-none");
        auto state = screen_with(K_ATLAS, RANGES);
        keys(c.script);
        lookup_by_country(*state, *state, *state);
        EXPECT_EQ(state->selection, -1) << c.script;
        EXPECT_EQ(grid_row(c.row), c.last_row) << c.script;
    }
}

// ---- the shipped atlas ------------------------------------------------------------------------

std::unique_ptr<ProgramState> shipped_screen() {
    auto state = screen_with("", "");
    platform::SeqReader file;
    EXPECT_TRUE(platform::seq_open(file, SKYHOP_SOURCE_DIR "/data/SKYHOP.ATL"));
    read_atlas_records(file, *state);
    EXPECT_TRUE(platform::seq_open(file, SKYHOP_SOURCE_DIR "/data/PREFIX.ATL"));
    read_range_records(file, *state);
    return state;
}

TEST(ShippedAtlas, EveryRecordLoadsAndCanBeFound) {
    const auto state = shipped_screen();
    EXPECT_GT(state->atlas_count(), 340);
    EXPECT_LE(state->atlas_count(), ATLAS_CAPACITY);
    EXPECT_GT(state->range_count(), 250);
    for (int n = 1; n <= state->atlas_count(); ++n) {
        std::string upper = state->record(n).prefix;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(state->record(n).prefix, upper) << "entry " << n;
        EXPECT_FALSE(state->record(n).name.empty()) << state->record(n).prefix;
        EXPECT_LE(std::abs(state->record(n).lat), 90.0f) << state->record(n).prefix;
        EXPECT_LE(std::abs(state->record(n).lon), 180.0f) << state->record(n).prefix;
    }
    for (int n = 1; n <= state->range_count(); ++n) {
        EXPECT_EQ(state->range(n).low.size(), 2u) << n;
        EXPECT_EQ(state->range(n).high.size(), 2u) << n;
        EXPECT_LE(state->range(n).low, state->range(n).high) << state->range(n).name;
    }
}

TEST(ShippedAtlas, PrefixesAndWholeCallsFindTheirCountries) {
    struct Case {
        const char* script;
        const char* prefix;
        const char* name;
        real lat, lon_east;
    };
    const Case cases[] = {
        {"JA\n1\n", "JA", "Japan", 36.40f, 138.38f},
        {"vk\n\n", "VK", "Australia", -23.70f, 132.33f},                // a full page: Enter takes 1
        {"DL1ABC\n1\n", "DL", "Fed. Rep. of Germany", 51.00f, 10.00f},  // its own prefix first
        {"W1AW\n1\n", "W1", "New England (Boston)", 42.36f, -71.06f},   // its call area
        {"FT/J\n1\n", "FT/J", "Juan de Nova & Europa", -17.05f, 42.72f},
    };
    for (const auto& c : cases) {
        Scratch scratch("shipped");
        auto state = shipped_screen();
        keys(c.script);
        lookup_by_prefix(*state, *state, *state);
        ASSERT_EQ(state->selection, 1) << c.script;
        EXPECT_EQ(state->cand_prefix[1], c.prefix) << c.script;
        EXPECT_EQ(state->cand_name[1], c.name) << c.script;
        EXPECT_NEAR(state->cand_lat[1], c.lat, 0.001) << c.script;
        EXPECT_NEAR(state->cand_lon[1], c.lon_east, 0.001) << c.script;
    }
}

TEST(ShippedAtlas, CountryNameFindsTheEntity) {
    Scratch scratch("shipped-country");
    auto state = shipped_screen();
    keys("germany\n1\n");
    lookup_by_country(*state, *state, *state);
    ASSERT_EQ(state->selection, 1);
    EXPECT_EQ(state->cand_prefix[1], "DL");
}

}  // namespace
