// The whole main-screen map from the shipped WORLD.ALL, built and redrawn in the order of the menu
// loop's entry B, checked at pixels whose colour is known: seas blue, deserts not, the sunlit land
// in the red day pattern, the grid on top; and no fills at all on the two-colour modes.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "geometry/geometry.h"
#include "map/screen.h"
#include "map/sea_mask.h"
#include "map_test_support.h"
#include "platform/key_script.h"
#include "platform/screen.h"

namespace {

using maptest::MapTest;

class MapScreen : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        const auto world = std::filesystem::path(SKYHOP_SOURCE_DIR) / "data" / "WORLD.ALL";
        if (!std::filesystem::exists(world)) GTEST_SKIP() << "data/WORLD.ALL is not there";
        std::filesystem::copy_file(world, "WORLD.ALL");
    }
    // Build the cache as a configuration pass does, then redraw as entry B does, for June 21 at
    // the clock time of solar noon at home.
    void build_and_redraw(const char* type, real home_lat, real home_lon) {
        state.home_lat = home_lat;
        state.home_lon = home_lon;
        enter_mode(type, true);
        build_world_map(state, state, state);
        state.map_rebuild_needed = false;
        set_map_frame(state);
        platform::cls();
        state.month_index = 5;
        state.day_of_month = 21;
        state.local_time_h = sun_position(state, state.home_lon).noon_clock_h;
        draw_sun_terminator(state, state, state, state);
        ASSERT_TRUE(platform::put_or(-180, -90, state.map_half_west));
        ASSERT_TRUE(platform::put_or(0, -90, state.map_half_east));
        draw_sea_fills(state, state.home_lon);
        draw_grid(state);
        if (const char* dir = std::getenv("SKYHOP_MAP_SNAPSHOTS")) {
            // By hand: SKYHOP_MAP_SNAPSHOTS=/some/dir writes each screen for a look by eye.
            std::string error;
            platform::snapshot(std::string(dir) + "/" + type + "_" + std::to_string(static_cast<int>(home_lon)), error);
        }
    }
    // A geographic point (east positive) on the home-centred map.
    int geo(real lon, real lat) { return colour_at(lon_difference(lon, state.home_lon), lat); }
    static bool day_pattern(int c) { return c == 4 || c == 12; }
    // Land in the day pattern within a pixel or two of the point: borders cross most land, and
    // where they do the OR turns the pattern into 7 or 15 under the line.
    bool sunlit_land_near(real lon, real lat) {
        int pattern = 0, blue = 0;
        const real x = lon_difference(lon, state.home_lon);
        for (real dx : {-0.6f, 0.0f, 0.6f}) {
            for (real dy : {-0.6f, 0.0f, 0.6f}) {
                const int c = colour_at(x + dx, lat + dy);
                pattern += day_pattern(c);
                blue += c == 1;
            }
        }
        return pattern > 0 && blue == 0;
    }
};

TEST_F(MapScreen, VgaShowsBlueSeasSunlitLandAndTheGrid) {
    build_and_redraw("VGA", 40, -75);
    EXPECT_EQ(geo(-40, 25), 1) << "mid-Atlantic";
    EXPECT_EQ(geo(-150, -20), 1) << "South Pacific, night side";
    EXPECT_EQ(geo(80, -20), 1) << "Indian Ocean";
    EXPECT_NE(geo(10, 23), 1) << "Sahara";
    EXPECT_NE(geo(135, -25), 1) << "central Australia";
    EXPECT_TRUE(sunlit_land_near(-98, 38)) << "Kansas at noon";
    EXPECT_TRUE(sunlit_land_near(-60, -10)) << "Amazon";
    EXPECT_TRUE(sunlit_land_near(5, 25)) << "Algeria, sunlit in the afternoon";
    EXPECT_EQ(geo(120, 45), 0) << "Manchuria at midnight stays black";
    EXPECT_EQ(colour_at(0, 50), 6) << "home meridian grid line";
    EXPECT_EQ(colour_at(-120, -60), 6);
}

TEST_F(MapScreen, HomeMovesTheMapWithIt) {
    build_and_redraw("VGA", -33.9f, 18.4f);  // Cape Town
    EXPECT_EQ(geo(-40, 25), 1) << "mid-Atlantic";
    EXPECT_NE(geo(10, 23), 1) << "Sahara";
    EXPECT_TRUE(sunlit_land_near(25, -25)) << "Kalahari at noon";
}

TEST_F(MapScreen, TwoColourModesShowCoastsButNoFills) {
    for (const char* type : {"CGA", "HERC"}) {
        state = ProgramState{};
        build_and_redraw(type, 40, -75);
        EXPECT_EQ(geo(-40, 25), 0) << type << " mid-Atlantic";
        EXPECT_EQ(geo(-98, 38), 0) << type << " no day pattern";
        int coast = 0;
        for (int x = 0; x < platform::screen_width(); ++x) {
            for (int y = 0; y < platform::screen_height(); ++y) coast += platform::pixel(x, y) == 7;
        }
        EXPECT_GT(coast, 1000) << type;
    }
}

TEST_F(MapScreen, SeaMaskConfigurationMarksTheSeedsAsSea) {
    state.home_lat = 0;
    state.home_lon = -180;
    enter_mode("VGA", true);
    build_world_map(state, state, state);
    const auto bytes = maptest::read_file("SEA-MAP.DAT");
    ASSERT_EQ(bytes.size(), 9419u);
    auto bit = [&](real lon_east, real lat) {
        int c = static_cast<int>(std::lround(-lon_east));
        if (c < 0) c += 360;
        const int r = static_cast<int>(std::lround(lat + 90));
        const int w = r * 26 + c / 15;
        const int word = bytes[7 + 2 * w] | (bytes[8 + 2 * w] << 8);
        return (word >> (c % 15)) & 1;
    };
    EXPECT_EQ(bit(-40, 30), 1) << "mid-Atlantic";
    EXPECT_EQ(bit(-150, 0), 1) << "Pacific";
    EXPECT_EQ(bit(10, 23), 0) << "Sahara";
    EXPECT_EQ(bit(-100, 40), 0) << "Great Plains";
    for (int w = 0; w < SEA_MASK_WORDS; ++w) {
        const int word = bytes[7 + 2 * w] | (bytes[8 + 2 * w] << 8);
        ASSERT_EQ(word & 0x8000, 0) << w;
        if (w % 26 == 25) {
            ASSERT_EQ(word, 0) << w;
        }
    }
}

}  // namespace
