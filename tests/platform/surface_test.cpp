// The graphics surface: the map viewport of every mode, clipping at the map edge, flood and tiled
// fills, and the capture/put round trip of a map half.
#include <gtest/gtest.h>

#include <memory>

#include "platform/screen.h"
#include "platform/surface.h"

namespace {

using namespace platform;

struct ModeRow {
    int mode, max_y, left, right, bottom, top;
};
// The layout rows of the six graphics modes.
const ModeRow MODE_ROWS[] = {
    {12, 479, 200, 600, 20, 400}, {9, 349, 200, 600, 20, 300},  {11, 479, 200, 600, 20, 400},
    {2, 199, 200, 600, 10, 175},  {10, 349, 200, 600, 20, 300}, {3, 347, 225, 675, 20, 300},
};

void map_frame(const ModeRow& m, int border) {
    ASSERT_TRUE(set_mode(m.mode));
    set_window(-180, -90, 180, 90);
    set_viewport(m.left, m.max_y - m.top, m.right, m.max_y - m.bottom, border);
}

TEST(Surface, ViewportGeometryOfEveryMode) {
    for (const ModeRow& m : MODE_ROWS) {
        map_frame(m, 14);
        EXPECT_EQ(screen_height(), m.max_y + 1) << m.mode;
        const int top_row = m.max_y - m.top, bottom_row = m.max_y - m.bottom;
        // The border lies one pixel outside the viewport on all four sides.
        EXPECT_EQ(pixel(m.left - 1, top_row), 14) << m.mode;
        EXPECT_EQ(pixel(m.right + 1, bottom_row + 1), 14) << m.mode;
        EXPECT_EQ(pixel(m.left, top_row), 0) << m.mode;
        // The window corners land on the viewport corners.
        pset(-180, 90, 9);
        pset(180, -90, 10);
        EXPECT_EQ(pixel(m.left, top_row), 9) << m.mode;
        EXPECT_EQ(pixel(m.right, bottom_row), 10) << m.mode;
        EXPECT_EQ(point_colour(-180, 90), 9) << m.mode;
        EXPECT_EQ(point_colour(-181, 90), -1) << m.mode;  // outside the viewport
        // Half a map fits one image buffer in every mode.
        auto half = std::make_unique<ImageBuffer>();
        capture(-180, -90, 0, 89, *half);
        EXPECT_TRUE(image_matches_mode(*half, m.mode)) << m.mode;
    }
    map_frame(MODE_ROWS[0], 14);
    EXPECT_EQ(MODE_ROWS[0].max_y - MODE_ROWS[0].top, 79);  // VGA rows 79..459
    EXPECT_EQ(MODE_ROWS[0].max_y - MODE_ROWS[0].bottom, 459);
}

TEST(Surface, LinesClipAtTheMapEdge) {
    map_frame(MODE_ROWS[0], 7);
    line(175, 0, 181, 0, 14);     // a stroke one degree past the edge
    line(-185, 30, 185, 30, 12);  // the terminator's edge points
    line(170, 80, 185, 85, 13);
    line(-1e7f, -60, 1e7f, -60, 11);  // far-off ends are clipped, not walked
    int row0 = -1, row30 = -1, row60 = -1;
    for (int y = 79; y <= 459; ++y) {
        if (pixel(595, y) == 14) row0 = y;
        if (pixel(300, y) == 12) row30 = y;
        if (pixel(300, y) == 11) row60 = y;
    }
    ASSERT_GE(row0, 0);
    ASSERT_GE(row30, 0);
    ASSERT_GE(row60, 0);
    EXPECT_EQ(pixel(600, row0), 14);
    EXPECT_EQ(pixel(601, row0), 7);  // the border stays
    EXPECT_EQ(pixel(200, row30), 12);
    EXPECT_EQ(pixel(600, row30), 12);
    EXPECT_EQ(pixel(199, row30), 7);
    EXPECT_EQ(pixel(601, row30), 7);
    for (int y = 0; y < 480; ++y) {
        EXPECT_NE(pixel(602, y), 13);
        EXPECT_NE(pixel(601, y), 13);
    }
    // Default colour: the text foreground.
    colour(10, 0);
    line(-10, -10, 10, -10);
    EXPECT_EQ(point_colour(0, -10), 10);
    move_to(0, -20);
    line_relative(20, 0, 5);
    EXPECT_EQ(point_colour(10, -20), 5);
}

TEST(Surface, FloodFillStopsAtBorderAndDiagonals) {
    map_frame(MODE_ROWS[0], 14);
    // A diagonal line across the map leaves only diagonal steps between its pixels; a 4-connected
    // fill must not leak through them.
    line(-180, 90, 180, -90, 14);
    pset(-170, 80, 4);  // a pixel of another colour inside: crossed and filled
    flood_fill(-170, 80, 1, 14);
    // The line runs from pixel (200, 79) to (600, 459); the seed lies below it.
    int filled = 0, leaked = 0;
    for (int y = 79; y <= 459; ++y)
        for (int x = 200; x <= 600; ++x) {
            const int c = pixel(x, y);
            const int side = (y - 79) * 400 - (x - 200) * 380;  // > 0 below the line
            if (side > 800) {
                filled += c == 1;
                EXPECT_EQ(c, 1) << x << "," << y;
            }
            if (side < -800) leaked += c != 0;
        }
    EXPECT_GT(filled, 50000);
    EXPECT_EQ(leaked, 0);
    EXPECT_EQ(pixel(199, 100), 14);  // the border is never painted
    flood_fill(-170, 80, 2, 1);      // seed on the border colour: nothing happens
    EXPECT_EQ(point_colour(-170, 80), 1);
}

TEST(Surface, DayTileGivesTheRedPattern) {
    map_frame(MODE_ROWS[0], 14);
    std::array<std::uint8_t, 32> tile{};
    const std::uint8_t a[4] = {0x00, 0x00, 0xFF, 0x33}, b[4] = {0x00, 0x00, 0xFF, 0xCC};
    const int order[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    for (int r = 0; r < 8; ++r)
        for (int p = 0; p < 4; ++p) tile[r * 4 + p] = order[r] ? b[p] : a[p];
    box(-20, -20, 20, 20, 14);
    tile_fill(0, 0, tile, 14);
    const int row_a[8] = {4, 4, 12, 12, 4, 4, 12, 12}, row_b[8] = {12, 12, 4, 4, 12, 12, 4, 4};
    int checked = 0;
    for (int y = 250; y < 280; ++y)
        for (int x = 380; x < 420; ++x) {
            const int expected = order[y & 7] ? row_b[x & 7] : row_a[x & 7];
            EXPECT_EQ(pixel(x, y), expected) << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(point_colour(30, 30), 0);  // outside the box: untouched
    // OR of the coastline colour over the pattern keeps it a border.
    EXPECT_EQ(14 | 4, 14);
    EXPECT_EQ(14 | 12, 14);
}

TEST(Surface, CapturePutRoundTripAndForeignBuffers) {
    map_frame(MODE_ROWS[0], 14);
    for (int i = 0; i < 60; ++i) line(-180 + i * 6, -90, -170 + i * 5, 89, i % 16);
    flood_fill(-100, 50, 3, 14);
    std::vector<std::uint8_t> before(framebuffer(), framebuffer() + std::ptrdiff_t{640} * 480);
    auto west = std::make_unique<ImageBuffer>(), east = std::make_unique<ImageBuffer>();
    capture(-180, -90, 0, 89, *west);
    capture(0, -90, 179, 89, *east);
    cls();  // the viewport only
    EXPECT_EQ(pixel(199, 100), 14);
    EXPECT_EQ(point_colour(-100, 0), 0);
    ASSERT_TRUE(put_or(-180, -90, *west));
    ASSERT_TRUE(put_or(0, -90, *east));
    // Every captured pixel is back where it was (the top strip and last column were not captured).
    for (int y = 81; y <= 459; ++y)
        for (int x = 200; x <= 599; ++x) ASSERT_EQ(pixel(x, y), before[y * 640 + x]) << x << "," << y;
    // OR: colour 4 under 14 stays 14
    cls();
    pset(-90, 0, 4);
    auto one = std::make_unique<ImageBuffer>();
    capture(-90, 0, -90, 0, *one);
    pset(-90, 0, 10);
    ASSERT_TRUE(put_or(-90, 0, *one));
    EXPECT_EQ(point_colour(-90, 0), 14);
    // put replaces: the captured 4 over 10 is 4 again.
    pset(-90, 0, 10);
    ASSERT_TRUE(put(-90, 0, *one));
    EXPECT_EQ(point_colour(-90, 0), 4);

    ASSERT_TRUE(set_mode(9));
    EXPECT_FALSE(image_matches_mode(*west, 9));
    EXPECT_FALSE(put_or(-180, -90, *west));  // captured in another mode
    auto damaged = std::make_unique<ImageBuffer>(*west);
    damaged->bytes[0] ^= 0x40;
    EXPECT_FALSE(image_matches_mode(*damaged, 12));
    auto blank = std::make_unique<ImageBuffer>();
    EXPECT_FALSE(image_matches_mode(*blank, 0));
}

TEST(Surface, ModesAndRefusal) {
    struct Case {
        int mode, width, height, rows;
    };
    for (const Case c : {Case{12, 640, 480, 30}, Case{9, 640, 350, 25}, Case{11, 640, 480, 30}, Case{2, 640, 200, 25},
                         Case{3, 720, 348, 25}, Case{10, 640, 350, 25}, Case{0, 640, 400, 25}}) {
        ASSERT_TRUE(set_mode(c.mode));
        EXPECT_EQ(current_mode(), c.mode);
        EXPECT_EQ(screen_width(), c.width);
        EXPECT_EQ(screen_height(), c.height);
        EXPECT_EQ(text_rows(), c.rows);
    }
    EXPECT_FALSE(set_mode(7));
    refuse_mode(12, true);
    EXPECT_FALSE(set_mode(12));
    EXPECT_EQ(current_mode(), 0);
    refuse_mode(12, false);
    EXPECT_TRUE(set_mode(12));
}

}  // namespace
