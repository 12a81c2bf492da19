// Graphics modes: the layout and colour rows, the day tile's pixels, the fallbacks for an unknown
// graphics type, and the error screen when the machine refuses a mode.
#include <array>
#include <string>

#include <sstream>
#include <vector>
#include "map_test_support.h"
#include "platform/key_script.h"

namespace {

using maptest::MapTest;

struct ModeCase {
    const char* type;
    int mode, text_rows, max_y, left, right, bottom, top;
    bool colour_display;
    std::array<int16, 8> colours;
};

TEST_F(MapTest, EachGraphicsTypeSetsItsLayoutAndColours) {
    const ModeCase cases[] = {
        {"VGA", 12, 30, 479, 200, 600, 20, 400, true, {0, 14, 7, 0, 7, 14, 10, 11}},
        {"EGA", 9, 25, 349, 200, 600, 20, 300, true, {0, 14, 7, 0, 7, 14, 10, 11}},
        {"MCGA", 11, 30, 479, 200, 600, 20, 400, false, {0, 7, 7, 0, 0, 7, 7, 0}},
        {"CGA", 2, 25, 199, 200, 600, 10, 175, false, {0, 7, 7, 0, 0, 7, 7, 0}},
        {"HERC", 3, 25, 347, 225, 675, 20, 300, false, {0, 7, 7, 0, 0, 7, 7, 0}},
        {"EGA-MONOCHROME", 10, 25, 349, 200, 600, 20, 300, false, {0, 7, 7, 0, 0, 7, 7, 0}},
    };
    for (const auto& c : cases) {
        ProgramState s;
        s.graphics_type = c.type;
        select_video_mode(s, s.graphics_type);
        EXPECT_EQ(s.video_mode, c.mode) << c.type;
        EXPECT_EQ(platform::current_mode(), c.mode) << c.type;
        EXPECT_EQ(s.text_rows, c.text_rows) << c.type;
        EXPECT_EQ(s.max_y, c.max_y) << c.type;
        EXPECT_EQ(s.view_left, c.left) << c.type;
        EXPECT_EQ(s.view_right, c.right) << c.type;
        EXPECT_EQ(s.view_bottom, c.bottom) << c.type;
        EXPECT_EQ(s.view_top, c.top) << c.type;
        EXPECT_EQ(s.colour_display, c.colour_display) << c.type;
        EXPECT_EQ(s.colour_table, c.colours) << c.type;
        EXPECT_FALSE(s.video_error) << c.type;
    }
}

TEST_F(MapTest, UnknownGraphicsTypeKeepsTheModeOrFallsBackToVga) {
    state.graphics_type = "EGA";
    select_video_mode(state, state.graphics_type);
    state.graphics_type = "PLASMA";
    select_video_mode(state, state.graphics_type);
    EXPECT_EQ(state.video_mode, 9);

    ProgramState fresh;  // no mode chosen yet: the program still needs one
    fresh.graphics_type = "PLASMA";
    select_video_mode(fresh, fresh.graphics_type);
    EXPECT_EQ(fresh.video_mode, 12);
    EXPECT_EQ(fresh.view_top, 400);
}

TEST_F(MapTest, DayTileFillsInTwoByTwoBlocksOfRedAndHiRed) {
    enter_mode("VGA");
    const std::array<std::uint8_t, 4> a{0x00, 0x00, 0xFF, 0x33}, b{0x00, 0x00, 0xFF, 0xCC};
    for (int r = 0; r < 8; ++r) {
        const auto& want = (r % 4 < 2) ? a : b;
        for (int p = 0; p < 4; ++p) EXPECT_EQ(state.day_tile[r * 4 + p], want[p]) << "row " << r;
    }
    platform::box(-179.5f, -89.5f, 179.5f, 89.5f, 14);
    platform::tile_fill(0, 0, state.day_tile, 14);
    // Whatever the tile's anchor, a 4-periodic two-colour row whose pixels differ from the ones two
    // to the right is made of 2-pixel blocks; the same down the columns gives the 2x2 checkerboard.
    const int x0 = 300, y0 = 200;
    for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 8; ++dx) {
            const int c = platform::pixel(x0 + dx, y0 + dy);
            ASSERT_TRUE(c == 4 || c == 12) << dx << "," << dy;
            EXPECT_NE(platform::pixel(x0 + dx + 2, y0 + dy), c);
            EXPECT_NE(platform::pixel(x0 + dx, y0 + dy + 2), c);
            EXPECT_EQ(platform::pixel(x0 + dx + 2, y0 + dy + 2), c);
        }
    }
}

TEST_F(MapTest, RefusedModeShowsTheErrorScreenAndSetsTheFlag) {
    std::string error;
    ASSERT_TRUE(platform::set_key_script("\n", error)) << error;
    platform::refuse_mode(12, true);
    state.graphics_type = "VGA";
    select_video_mode(state, state.graphics_type);
    platform::refuse_mode(12, false);
    EXPECT_TRUE(state.video_error);
    EXPECT_EQ(platform::keys_left(), 0u);  // the Enter was taken
    // The table values of the refused mode stay, as the option menu expects.
    EXPECT_EQ(state.video_mode, 12);
    EXPECT_EQ(state.view_top, 400);
    std::vector<std::string> rows;
    std::istringstream grid(platform::text_grid());
    for (std::string line; std::getline(grid, line);) rows.push_back(line);
    ASSERT_GE(rows.size(), 15u);
    EXPECT_EQ(rows[9], "                            Video Screen Selection Error");
    EXPECT_EQ(rows[10], "");
    EXPECT_EQ(rows[11], "The Selected Video Mode ( VGA ) is not possible on your Machine.");
    EXPECT_EQ(rows[12], "");
    EXPECT_EQ(rows[13], "              Hit <Enter> to Return to the Option Menu to");
    EXPECT_EQ(rows[14], "              Select a Valid Graphics Mode Using Option 6");
}

}  // namespace
