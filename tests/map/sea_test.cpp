// The sea fills and the sea-mask build: what the fills overwrite and where they stop, and the
// 181 x 361 read-back into mask bits, independent of the lookup.
#include <set>
#include <utility>

#include "map/screen.h"
#include "map/sea_mask.h"
#include "map_test_support.h"

namespace {

using maptest::MapTest;

bool mask_bit(const SeaMaskWords& words, int row, int col) {
    return (words[row * SEA_MASK_ROW_WORDS + col / 15] >> (col % 15)) & 1;
}

TEST(SeaMaskBuild, ReadsEachWholeDegreeOnceAndSetsOnlyBitsZeroToFourteen) {
    std::set<std::pair<int, int>> seen;
    int calls = 0;
    const SeaMaskWords all_sea = sea_mask_from_colours([&](real x, real lat) {
        ++calls;
        seen.insert({static_cast<int>(x), static_cast<int>(lat)});
        return 1;
    });
    EXPECT_EQ(calls, 181 * 361);
    EXPECT_EQ(seen.size(), 181u * 361u);
    EXPECT_EQ(*seen.begin(), std::make_pair(-180, -90));
    EXPECT_EQ(*seen.rbegin(), std::make_pair(180, 90));
    for (int r = 0; r < SEA_MASK_ROWS; ++r) {
        for (int w = 0; w < 24; ++w) EXPECT_EQ(all_sea[r * 26 + w], 0x7FFF) << r << "," << w;
        EXPECT_EQ(all_sea[r * 26 + 24], 1) << "row " << r << ": column 360 alone";
        EXPECT_EQ(all_sea[r * 26 + 25], 0) << "row " << r;
    }
}

TEST(SeaMaskBuild, MapPointsLandInTheirCells) {
    struct Case {
        real x, lat;
        int row, word, bit;
        const char* label;
    };
    const Case cases[] = {
        {150, 0, 90, 2, 0, "30 west on the equator"},
        {-160, 0, 90, 22, 10, "20 east"},
        {180, -90, 0, 0, 0, "Greenwich at the south pole"},
        {-180, 90, 180, 24, 0, "Greenwich again, column 360"},
        {0, 45, 135, 12, 0, "the date line"},
    };
    for (const auto& c : cases) {
        const SeaMaskWords words =
            sea_mask_from_colours([&](real x, real lat) { return (x == c.x && lat == c.lat) ? 1 : 14; });
        int set_bits = 0;
        for (auto w : words) set_bits += __builtin_popcount(w);
        EXPECT_EQ(set_bits, 1) << c.label;
        EXPECT_EQ(words[c.row * 26 + c.word], 1 << c.bit) << c.label;
        EXPECT_TRUE(mask_bit(words, c.row, c.word * 15 + c.bit)) << c.label;
    }
    // Only the fill colour counts as sea, not every blue-ish one.
    const SeaMaskWords none = sea_mask_from_colours([](real, real) { return 9; });
    for (auto w : none) EXPECT_EQ(w, 0);
}

TEST(SeaMaskBuild, FileImageHasTheHeaderAndLittleEndianWords) {
    SeaMaskWords words{};
    words[0] = 0x1234;
    words[SEA_MASK_WORDS - 2] = 0x7FFF;
    const auto bytes = sea_mask_file_bytes(words);
    ASSERT_EQ(bytes.size(), 9419u);
    EXPECT_EQ(bytes[0], 0xFD);
    EXPECT_EQ(bytes[5] | (bytes[6] << 8), 9412);
    EXPECT_EQ(bytes[7], 0x34);
    EXPECT_EQ(bytes[8], 0x12);
    EXPECT_EQ(bytes[7 + 2 * (SEA_MASK_WORDS - 2)], 0xFF);
    EXPECT_EQ(bytes[8 + 2 * (SEA_MASK_WORDS - 2)], 0x7F);
}

class SeaFills : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        enter_mode("VGA");
    }
    // A closed coastline square around a point; seed 1 lies at 6 east on the equator.
    void coast_square(real x1, real y1, real x2, real y2) { platform::box(x1, y1, x2, y2, state.colour_table[1]); }
};

TEST_F(SeaFills, FillsOverwriteTheDayPatternButStopAtTheCoast) {
    platform::tile_fill(0, 0, state.day_tile, 14);  // the whole frame sunlit
    coast_square(0, -6, 12, 6);                     // seed 1 (6 E, 0 N) inside
    coast_square(-30, -40, -10, -30);               // land with no seed inside
    draw_sea_fills(state, state.home_lon);
    EXPECT_EQ(colour_at(6, 0), 1);
    EXPECT_EQ(colour_at(2, 4), 1);
    EXPECT_EQ(colour_at(-100, -40), 1);  // the open ocean, from the other seeds
    const int land = colour_at(-20, -35);
    EXPECT_TRUE(land == 4 || land == 12) << land;
    EXPECT_EQ(colour_at(0, 0), 14);  // the coast itself stays
}

TEST_F(SeaFills, SeedOnACoastlinePixelFillsNothing) {
    platform::tile_fill(0, 0, state.day_tile, 14);
    coast_square(0, -6, 12, 6);
    platform::line(0, 0, 12, 0, state.colour_table[1]);  // through seed 1 itself
    draw_sea_fills(state, state.home_lon);
    EXPECT_EQ(colour_at(6, 0), 14);
    for (real y : {3.0f, -3.0f}) {
        const int inside = colour_at(6, y);
        EXPECT_TRUE(inside == 4 || inside == 12) << y << ": " << inside;
    }
    EXPECT_EQ(colour_at(-100, -40), 1);
}

TEST_F(SeaFills, SeedsMoveWithTheHomeMeridian) {
    state.home_lon = 100;  // seed 1 (6 E) now lies at map x -94
    set_map_frame(state);
    coast_square(-100, -6, -88, 6);
    platform::line(-100, 0, -88, 0, state.colour_table[1]);
    draw_sea_fills(state, state.home_lon);
    EXPECT_EQ(colour_at(-94, 0), 14);
    EXPECT_EQ(colour_at(-94, 3), 0);  // neither half holds a seed
    EXPECT_EQ(colour_at(60, -40), 1);
}

TEST_F(SeaFills, TwoColourModesMakeNoFills) {
    for (const char* type : {"CGA", "MCGA", "HERC", "EGA-MONOCHROME"}) {
        state = ProgramState{};
        enter_mode(type);
        draw_sea_fills(state, state.home_lon);
        EXPECT_EQ(colour_at(-100, -40), 0) << type;
        EXPECT_EQ(colour_at(6, 0), 0) << type;
    }
}

}  // namespace
