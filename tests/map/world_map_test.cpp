// The map build: WORLD.ALL's stroke rules, the record count, the colours, the cache files and
// their checks on load.
#include <filesystem>
#include <string>
#include <vector>

#include "map/sea_mask.h"
#include "map_test_support.h"
#include "platform/screen.h"

namespace {

using maptest::MapTest;
using maptest::minutes;
using maptest::Record;

struct Stroke {
    int colour;
    std::vector<real> xs, ys;
};

std::vector<Stroke> strokes_of(const ProgramState& state, const std::vector<std::uint8_t>& bytes) {
    platform::RecordFile file;
    file.data = bytes;
    file.ok = true;
    std::vector<Stroke> strokes;
    trace_world_records(file, state, state.home_lon, [&](int colour, const real* xs, const real* ys, int n, long) {
        if (n < 1) return;  // a break with nothing buffered draws nothing
        strokes.push_back({colour, std::vector<real>(xs + 1, xs + n + 1), std::vector<real>(ys + 1, ys + n + 1)});
    });
    return strokes;
}

Record start(int feature_class, double lat, double lon) { return {feature_class * 1000, minutes(lat), minutes(lon)}; }
Record point(double lat, double lon) { return {0, minutes(lat), minutes(lon)}; }

class WorldMap : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        enter_mode("VGA", true);
    }
};

TEST_F(WorldMap, StrokeBreakRules) {
    struct Case {
        const char* label;
        real home_lon;
        std::vector<Record> records;
        std::vector<std::vector<std::pair<real, real>>> strokes;  // (x, lat) per point
    };
    const std::vector<Case> cases = {
        {"a latitude jump of more than 20 degrees starts a new stroke",
         0,
         {start(1, 0, 0), point(5, 0), point(26, 0)},
         {{{0, 0}, {0, 5}}, {{0, 26}}}},
        {"a longitude jump away from the edges starts a new stroke",
         0,
         {start(1, 0, 0), point(0, 10), point(0, 31), point(0, 40)},
         {{{0, 0}, {10, 0}}, {{31, 0}, {40, 0}}}},
        {"an edge crossing runs to 181 and goes on from -181 at the new latitude",
         0,
         {start(1, 10, 175), point(12, -175)},
         {{{175, 10}, {181, 12}}, {{-181, 12}, {-175, 12}}}},
        {"the crossing follows the home meridian",
         -90,
         {start(1, 10, 85), point(10, 95)},
         {{{175, 10}, {181, 10}}, {{-181, 10}, {-175, 10}}}},
        {"a jump of 25 degrees west from x 175 is taken as a crossing",
         0,
         {start(1, 30, 175), point(30, 150)},
         {{{175, 30}, {181, 30}}, {{-181, 30}, {150, 30}}}},
        {"steps of exactly 20 degrees do not break", 0, {start(1, 0, 0), point(20, 20)}, {{{0, 0}, {20, 20}}}},
        {"an empty buffer compares with 0: a first point far from it is only appended",
         0,
         {point(40, 100), point(41, 101)},
         {{{100, 40}, {101, 41}}}},
    };
    for (const auto& c : cases) {
        state.home_lon = c.home_lon;
        const auto got = strokes_of(state, maptest::world_bytes(c.records));
        ASSERT_EQ(got.size(), c.strokes.size()) << c.label;
        for (std::size_t s = 0; s < got.size(); ++s) {
            ASSERT_EQ(got[s].xs.size(), c.strokes[s].size()) << c.label << " stroke " << s;
            for (std::size_t i = 0; i < got[s].xs.size(); ++i) {
                EXPECT_NEAR(got[s].xs[i], c.strokes[s][i].first, 1e-3) << c.label << " stroke " << s << " point " << i;
                EXPECT_NEAR(got[s].ys[i], c.strokes[s][i].second, 1e-3) << c.label << " stroke " << s << " point " << i;
            }
        }
    }
}

TEST_F(WorldMap, FeatureColoursFromTheFirstRecordOn) {
    struct Case {
        const char* label;
        int first_code;
        int colour;
    };
    const Case cases[] = {
        {"countries first", 2000, 7},
        {"lakes first", 6999, 10},
        {"class 3 in black", 3000, 0},
        {"class above 7 drawn white", 9000, 7},
        {"no feature start: the coastline colour", 0, 14},
    };
    for (const auto& c : cases) {
        const auto got = strokes_of(state, maptest::world_bytes({{c.first_code, 0, 0}, point(1, 1)}));
        ASSERT_EQ(got.size(), 1u) << c.label;
        EXPECT_EQ(got[0].colour, c.colour) << c.label;
    }
    // On the two-colour modes States and Rivers vanish, Lakes show in 7.
    ProgramState mono;
    mono.graphics_type = "CGA";
    select_video_mode(mono, mono.graphics_type);
    const auto got = strokes_of(mono, maptest::world_bytes({start(4, 0, 0), point(1, 1), start(6, 5, 5), point(6, 6),
                                                            start(7, 9, 9), point(8, 8)}));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].colour, 0);
    EXPECT_EQ(got[1].colour, 7);
    EXPECT_EQ(got[2].colour, 0);
}

TEST_F(WorldMap, PartialTrailingRecordIsIgnoredWhicheverWayTheCountRounds) {
    // Three whole records; 3 extra bytes round the count up to 4 (3.5 to even), 4 extra bytes
    // round it up too. Neither may add a point at (0, 0) that a zero-filled read would give.
    const auto whole = maptest::world_bytes({start(1, 30, 40), point(31, 41), point(32, 42)});
    for (int extra : {0, 1, 3, 4, 5}) {
        auto bytes = whole;
        for (int i = 0; i < extra; ++i) bytes.push_back(0);
        const auto got = strokes_of(state, bytes);
        ASSERT_EQ(got.size(), 1u) << extra;
        EXPECT_EQ(got[0].xs.size(), 3u) << extra;
    }
}

TEST_F(WorldMap, LongFeatureIsDrawnWithoutAGapAtTheBufferLimit) {
    std::vector<Record> records{start(1, 0, -60)};
    for (int i = 1; i < 1500; ++i) records.push_back({0, 0, minutes(-60) + 4 * i});
    const auto got = strokes_of(state, maptest::world_bytes(records));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].xs.size(), 1000u);
    EXPECT_EQ(got[1].xs.size(), 501u);
    EXPECT_EQ(got[1].xs.front(), got[0].xs.back());
}

TEST_F(WorldMap, BuildDrawsStrokesShowsProgressAndWritesTheCache) {
    maptest::write_file("WORLD.ALL",
                        maptest::world_bytes({start(1, 10, 175), point(12, -175), start(6, -20, 0), point(-20, 10)}));
    build_world_map(state, state, state);
    // The crossing is drawn to the right edge and from the left one, with nothing in between.
    EXPECT_TRUE(near_colour(178, 11, 14));
    EXPECT_TRUE(near_colour(-178, 12, 14));
    EXPECT_FALSE(near_colour(0, 12, 14));
    EXPECT_TRUE(near_colour(5, -20, 10));
    // The progress line ends on the last record.
    std::string row1;
    for (int col = 1; col <= 12; ++col) row1 += platform::char_at(1, col);
    EXPECT_EQ(row1, "RECORD  4   ");
    EXPECT_EQ(platform::colour_at(1, 1), 14);

    for (const char* name : {"SKYHOP1.SCR", "SKYHOP2.SCR"}) {
        const auto bytes = maptest::read_file(name);
        ASSERT_EQ(bytes.size(), 65007u) << name;
        EXPECT_EQ(bytes[0], 0xFD);
        EXPECT_EQ(bytes[5] | (bytes[6] << 8), 65000);
    }
    EXPECT_FALSE(std::filesystem::exists("SEA-MAP.DAT"));  // not the sea-mask configuration

    // Loaded back and put on a cleared screen, the halves give the same map.
    ProgramState again = state;
    again.map_half_west = ImageBuffer{};
    again.map_half_east = ImageBuffer{};
    load_map_halves(again, again, again);
    platform::cls();
    ASSERT_TRUE(platform::put_or(-180, -90, again.map_half_west));
    ASSERT_TRUE(platform::put_or(0, -90, again.map_half_east));
    EXPECT_TRUE(near_colour(178, 11, 14));
    EXPECT_TRUE(near_colour(-178, 12, 14));
    EXPECT_TRUE(near_colour(5, -20, 10));
}

TEST_F(WorldMap, UnusableCacheFilesAreRebuiltNotShown) {
    maptest::write_file("WORLD.ALL", maptest::world_bytes({start(1, 0, -100), point(0, -90)}));
    build_world_map(state, state, state);
    const auto good = maptest::read_file("SKYHOP1.SCR");

    ImageBuffer ega_image{};  // the VGA map's cache is no image for EGA
    EXPECT_FALSE(read_cache_file("SKYHOP1.SCR", 9, ega_image));
    EXPECT_TRUE(read_cache_file("SKYHOP1.SCR", 12, ega_image));

    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
    };
    auto unmarked = good;
    unmarked[0] = 0xFE;
    auto short_data = good;
    short_data.resize(40000);
    auto wrong_length = good;
    wrong_length[5] = 0x10;
    std::vector<Case> cases = {{"no 0xFD marker", unmarked},
                               {"cut short", short_data},
                               {"a length word of another size", wrong_length},
                               {"empty", {}}};
    for (const auto& c : cases) {
        maptest::write_file("SKYHOP1.SCR", c.bytes);
        ImageBuffer image{};
        EXPECT_FALSE(read_cache_file("SKYHOP1.SCR", state.video_mode, image)) << c.label;
        ProgramState s = state;
        s.map_half_west = ImageBuffer{};
        platform::cls();
        load_map_halves(s, s, s);
        // Rebuilt: the file is whole again and the halves hold the map.
        EXPECT_EQ(maptest::read_file("SKYHOP1.SCR"), good) << c.label;
        EXPECT_FALSE(s.map_rebuild_needed) << c.label;
        platform::cls();
        ASSERT_TRUE(platform::put_or(-180, -90, s.map_half_west)) << c.label;
        EXPECT_TRUE(near_colour(-95, 0, 14)) << c.label;
    }
}

TEST_F(WorldMap, CacheWriteFailureIsReportedAndTheRunGoesOnWithoutACache) {
    maptest::write_file("WORLD.ALL", maptest::world_bytes({start(1, 0, -100), point(0, -90)}));
    // A directory in the way of the east half: its rename cannot succeed.
    std::filesystem::create_directory("SKYHOP2.SCR");
    maptest::write_file("SKYHOP2.SCR/keep", {1});
    build_world_map(state, state, state);
    EXPECT_TRUE(state.map_cache_unsaved);
    EXPECT_FALSE(std::filesystem::exists("SKYHOP1.SCR"));  // no half cache left for the next start
    std::string row2;
    for (int col = 1; col <= 19; ++col) row2 += platform::char_at(2, col);
    EXPECT_EQ(row2, "Map Cache not Saved");
    // The halves in memory still hold the map...
    platform::cls();
    ASSERT_TRUE(platform::put_or(-180, -90, state.map_half_west));
    EXPECT_TRUE(near_colour(-95, 0, 14));
    // ...and the next load rebuilds instead of waiting for files that are not there.
    std::filesystem::remove_all("SKYHOP2.SCR");
    load_map_halves(state, state, state);
    EXPECT_FALSE(state.map_cache_unsaved);
    EXPECT_EQ(maptest::read_file("SKYHOP2.SCR").size(), 65007u);
}

TEST_F(WorldMap, SeaMaskIsWrittenOnlyInItsConfiguration) {
    maptest::write_file("WORLD.ALL", maptest::world_bytes({start(1, 0, -100), point(0, -90)}));
    struct Case {
        const char* type;
        real lat, lon;
        bool written;
    };
    const Case cases[] = {
        {"VGA", 0, -180, true}, {"EGA", 0, -180, false}, {"VGA", 0.01f, -180, false},
        {"VGA", 0, 180, false},  // 180 east: the same meridian, but not the position the build asks for
        {"VGA", 0, 0, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove("SEA-MAP.DAT");
        ProgramState s;
        s.home_lat = c.lat;
        s.home_lon = c.lon;
        s.graphics_type = c.type;
        select_video_mode(s, s.graphics_type);
        s.map_rebuild_needed = true;
        set_map_frame(s);
        build_world_map(s, s, s);
        EXPECT_EQ(std::filesystem::exists("SEA-MAP.DAT"), c.written) << c.type << " " << c.lat << " " << c.lon;
        if (!c.written) continue;
        // The fills ran on the screen (this fixture has no closed coast, so all of it is sea)...
        EXPECT_EQ(colour_at(50, 50), 1);
        EXPECT_EQ(maptest::read_file("SEA-MAP.DAT").size(), 9419u);
        // ...but the cache files were written before them.
        ImageBuffer west{};
        ASSERT_TRUE(read_cache_file("SKYHOP1.SCR", 12, west));
        platform::cls();
        ASSERT_TRUE(platform::put_or(-180, -90, west));
        EXPECT_EQ(colour_at(-50, 50), 0);
    }
}

}  // namespace
