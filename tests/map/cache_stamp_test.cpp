// The map cache's stamp: which differences between SKYHOP.STM and the settings and files of now
// make the caches untrusted, the stamp's text read back exactly, and the build writing it last.
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "map_test_support.h"
#include "platform/screen.h"

namespace {

CacheStamp stamp_at(real lat, real lon, const std::string& type) {
    CacheStamp s;
    s.home_lat = lat;
    s.home_lon = lon;
    s.graphics_type = type;
    s.world = {true, 473664, 0x286bb721fb42d07dull};
    s.west = {true, 65007, 0x38bbdf78eaf1ce8eull};
    s.east = {true, 65007, 0x23a3714df8671f5dull};
    return s;
}

TEST(CacheStamp, OnlyAStampOfTheSameHomeTypeAndFilesVouchesForTheCache) {
    const CacheStamp now = stamp_at(40, -75.3f, "VGA");
    struct Case {
        const char* label;
        std::optional<CacheStamp> recorded;
        CacheStamp current;
        StampVerdict verdict;
    };
    auto changed = [&](auto edit) {
        CacheStamp s = now;
        edit(s);
        return s;
    };
    const Case cases[] = {
        {"all matching", now, now, StampVerdict::MATCH},
        {"no stamp", std::nullopt, now, StampVerdict::NO_STAMP},
        {"another home longitude", stamp_at(40, -75.2f, "VGA"), now, StampVerdict::OTHER_HOME},
        // The map itself hardly depends on the latitude, but the sea-mask build does.
        {"another home latitude", stamp_at(-40, -75.3f, "VGA"), now, StampVerdict::OTHER_HOME},
        {"the longitude one float step away", stamp_at(40, std::nextafter(-75.3f, 0.0f), "VGA"), now,
         StampVerdict::OTHER_HOME},
        {"another graphics type", stamp_at(40, -75.3f, "EGA-MONOCHROME"), now, StampVerdict::OTHER_GRAPHICS_TYPE},
        {"WORLD.ALL changed, same size", now, changed([](CacheStamp& s) { s.world.fnv1a ^= 1; }),
         StampVerdict::WORLD_CHANGED},
        {"WORLD.ALL of another size", now, changed([](CacheStamp& s) { s.world.size += 6; }),
         StampVerdict::WORLD_CHANGED},
        {"WORLD.ALL gone: the cache is all the map there is", now, changed([](CacheStamp& s) { s.world = FileSum{}; }),
         StampVerdict::MATCH},
        {"SKYHOP1.SCR from another build", now, changed([](CacheStamp& s) { s.west.fnv1a += 1; }),
         StampVerdict::WEST_CHANGED},
        {"SKYHOP2.SCR cut short", now, changed([](CacheStamp& s) { s.east.size = 40000; }), StampVerdict::EAST_CHANGED},
        {"SKYHOP2.SCR gone", now, changed([](CacheStamp& s) { s.east = FileSum{}; }), StampVerdict::EAST_CHANGED},
    };
    for (const Case& c : cases) EXPECT_EQ(compare_cache_stamp(c.recorded, c.current), c.verdict) << c.label;
}

TEST(CacheStamp, TextReadsBackAsTheSameStampAndDamagedTextAsNone) {
    // Homes the defaults file's 7 digits would not give back exactly.
    for (const real lon : {-75.3f, 753 * -0.1f, 40.123455f, 1e-7f, -180.0f, 0.0f}) {
        const CacheStamp s = stamp_at(lon / 4, lon, "HERC");
        const auto back = parse_cache_stamp(cache_stamp_text(s));
        ASSERT_TRUE(back.has_value()) << lon;
        EXPECT_EQ(compare_cache_stamp(back, s), StampVerdict::MATCH) << lon << "\n" << cache_stamp_text(s);
    }

    const std::string good = cache_stamp_text(stamp_at(40, -75, "VGA"));
    std::string crlf;
    for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_TRUE(parse_cache_stamp(crlf).has_value()) << "an editor's CR LF";

    auto without_line = [&](const std::string& key) {
        const std::size_t at = good.find(key + "=");
        return good.substr(0, at) + good.substr(good.find('\n', at) + 1);
    };
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Bad {
        const char* label;
        std::string text;
    };
    const Bad bad[] = {
        {"empty", ""},
        {"cut short in the middle of a sum", good.substr(0, good.size() - 9)},
        {"no home longitude", without_line("home_lon")},
        {"no graphics type", without_line("graphics_type")},
        {"no size of SKYHOP2.SCR", without_line("skyhop2_scr_size")},
        {"a longitude that is no number", replaced("home_lon=-75", "home_lon=-75W")},
        {"an empty latitude", replaced("home_lat=40", "home_lat=")},
        {"a sum that is not hexadecimal", replaced("world_all_fnv1a64=", "world_all_fnv1a64=zz")},
        {"a line without =", good + "garbage\n"},
    };
    for (const Bad& b : bad) EXPECT_FALSE(parse_cache_stamp(b.text).has_value()) << b.label;
}

class CacheStampBuild : public maptest::MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        enter_mode("VGA", true);
        maptest::write_file(WORLD_FILE, maptest::world_bytes({{1000, 0, -6000}, {0, 0, -5400}}));
    }
};

TEST_F(CacheStampBuild, BuildStampsItsCacheAndAnyLaterChangeUnstampsIt) {
    build_world_map(state, state, state);
    ASSERT_TRUE(std::filesystem::exists(STAMP_FILE));
    EXPECT_EQ(check_map_cache(state), StampVerdict::MATCH);

    ProgramState moved = state;
    moved.home_lon = 10;
    EXPECT_EQ(check_map_cache(moved), StampVerdict::OTHER_HOME);

    auto east = maptest::read_file(EAST_CACHE_FILE);
    east[100] ^= 0x01;
    maptest::write_file(EAST_CACHE_FILE, east);
    EXPECT_EQ(check_map_cache(state), StampVerdict::EAST_CHANGED);

    std::filesystem::remove(STAMP_FILE);
    EXPECT_EQ(check_map_cache(state), StampVerdict::NO_STAMP);
}

TEST_F(CacheStampBuild, FailedWritesLeaveNoStampBehind) {
    build_world_map(state, state, state);
    ASSERT_EQ(check_map_cache(state), StampVerdict::MATCH);
    // A later build whose east half cannot be written must not leave the earlier stamp standing
    // beside a new west half.
    std::filesystem::remove(EAST_CACHE_FILE);
    std::filesystem::create_directory(EAST_CACHE_FILE);
    maptest::write_file(std::string(EAST_CACHE_FILE) + "/keep", {1});
    state.home_lon = 10;
    build_world_map(state, state, state);
    EXPECT_FALSE(std::filesystem::exists(STAMP_FILE));
    std::filesystem::remove_all(EAST_CACHE_FILE);

    // The caches are whole but the stamp cannot be written: reported, and not trusted later.
    std::filesystem::create_directory(STAMP_FILE);
    maptest::write_file(std::string(STAMP_FILE) + "/keep", {1});
    platform::cls();
    build_world_map(state, state, state);
    EXPECT_FALSE(state.map_cache_unsaved);
    EXPECT_EQ(maptest::read_file(WEST_CACHE_FILE).size(), 65007u);
    std::string row2;
    for (int col = 1; col <= 19; ++col) row2 += platform::char_at(2, col);
    EXPECT_EQ(row2, "Map Cache not Saved");
    EXPECT_EQ(check_map_cache(state), StampVerdict::NO_STAMP);
}

}  // namespace
