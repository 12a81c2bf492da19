// The map frame (viewport, border, ticks), the grid and draw_polyline's jump guard, checked on the
// headless screen's pixels.
#include <vector>

#include "map_test_support.h"
#include "platform/screen.h"

namespace {

using maptest::MapTest;

// Pixels of one colour inside the screen.
int count_colour(int colour) {
    int n = 0;
    const std::uint8_t* fb = platform::framebuffer();
    const int total = platform::screen_width() * platform::screen_height();
    for (int i = 0; i < total; ++i) n += fb[i] == colour;
    return n;
}

// Runs of the given colour along one screen row between two columns.
int runs_on_row(int row, int from, int to, int colour) {
    int runs = 0;
    bool inside = false;
    for (int x = from; x <= to; ++x) {
        const bool hit = platform::pixel(x, row) == colour;
        if (hit && !inside) ++runs;
        inside = hit;
    }
    return runs;
}
int runs_on_column(int col, int from, int to, int colour) {
    int runs = 0;
    bool inside = false;
    for (int y = from; y <= to; ++y) {
        const bool hit = platform::pixel(col, y) == colour;
        if (hit && !inside) ++runs;
        inside = hit;
    }
    return runs;
}

TEST_F(MapTest, ViewportSitsWhereTheModeTableSaysWithItsBorderOutside) {
    struct Case {
        const char* type;
        int left, right, top_row, bottom_row;
    };
    for (const Case c :
         {Case{"VGA", 200, 600, 79, 459}, Case{"HERC", 225, 675, 47, 327}, Case{"CGA", 200, 600, 24, 189}}) {
        state = ProgramState{};
        enter_mode(c.type, true);
        const int frame = state.colour_table[1];
        const int mid_row = (c.top_row + c.bottom_row) / 2 + 3;  // clear of the latitude ticks
        const int mid_col = (c.left + c.right) / 2 + 5;
        EXPECT_EQ(platform::pixel(c.left - 1, mid_row), frame) << c.type;
        EXPECT_EQ(platform::pixel(c.right + 1, mid_row), frame) << c.type;
        EXPECT_EQ(platform::pixel(mid_col, c.top_row - 1), frame) << c.type;
        EXPECT_EQ(platform::pixel(mid_col, c.bottom_row + 1), frame) << c.type;
        EXPECT_EQ(platform::pixel(c.left, mid_row), 0) << c.type;
        EXPECT_EQ(platform::pixel(c.right, mid_row), 0) << c.type;
        // The window's left and right edges land on the viewport's first and last columns.
        platform::pset(-180, 0, 7);
        platform::pset(180, 0, 7);
        const int zero_row = (c.top_row + c.bottom_row) / 2;
        EXPECT_EQ(runs_on_column(c.left, zero_row - 1, zero_row + 1, 7), 1) << c.type;
        EXPECT_EQ(runs_on_column(c.right, zero_row - 1, zero_row + 1, 7), 1) << c.type;
    }
}

TEST_F(MapTest, TickCountsFollowTheTickSteps) {
    enter_mode("VGA", true);
    struct Case {
        real lon_step, lat_step;
        int per_edge;
    };
    for (const Case c : {Case{30, 15, 13}, Case{480, 250, 1}}) {
        platform::set_mode(12);
        set_map_window(state, -180, 180, -90, 90);
        set_map_viewport(state, 14, 200, 600, 20, 400, c.lon_step, c.lat_step);
        // Two rows in from the top and bottom edges only the vertical ticks cross; one column in
        // from the side edges only the horizontal ones.
        EXPECT_EQ(runs_on_row(81, 200, 600, 14), c.per_edge) << c.lon_step;
        EXPECT_EQ(runs_on_row(457, 200, 600, 14), c.per_edge) << c.lon_step;
        EXPECT_EQ(runs_on_column(201, 79, 459, 14), c.per_edge) << c.lat_step;
        EXPECT_EQ(runs_on_column(599, 79, 459, 14), c.per_edge) << c.lat_step;
    }
    // The single ticks of the rebuild frame are the ones at x = -180 and y = -90.
    EXPECT_EQ(platform::pixel(200, 81), 14);
    EXPECT_EQ(platform::pixel(201, 459), 14);
}

TEST_F(MapTest, PolylineJumpGuardDrawsUpToThirtyPercentOfTheWindow) {
    enter_mode("VGA", true);
    struct Case {
        real x1, y1, x2, y2;
        bool drawn;
        const char* label;
    };
    const Case cases[] = {
        {-54, 0, 54, 0, true, "exactly 108 degrees of x"},
        {-54.5f, 10, 54.5f, 10, false, "109 degrees of x"},
        {20, -27, 20, 27, true, "exactly 54 degrees of latitude"},
        {30, -27.5f, 30, 27.5f, false, "55 degrees of latitude"},
        {170, 40, -170, 40, false, "across the map edge"},
        {175, 50, 181, 50, true, "to the edge point beyond the frame"},
        {-181, 60, 150, 60, false, "from the far edge point"},
    };
    for (const auto& c : cases) {
        platform::cls();
        const real xs[] = {0, c.x1, c.x2};
        const real ys[] = {0, c.y1, c.y2};
        draw_polyline(state, 13, xs, ys, 2);
        EXPECT_EQ(count_colour(13) > 0, c.drawn) << c.label;
    }
    // The segment after a skipped one starts from the skipped one's end.
    platform::cls();
    const real xs[] = {0, -170, 170, 175};
    const real ys[] = {0, -30, -30, -30};
    draw_polyline(state, 13, xs, ys, 3);
    EXPECT_EQ(colour_at(172, -30), 13);
    EXPECT_EQ(colour_at(0, -30), 0);
}

TEST_F(MapTest, PolylineOfNoneOrOnePointDrawsNothing) {
    enter_mode("VGA", true);
    platform::cls();
    const real xs[] = {0, 10, 20};
    const real ys[] = {0, 10, 20};
    draw_polyline(state, 13, xs, ys, 0);
    draw_polyline(state, 13, xs, ys, 1);
    draw_polyline(state, 13, xs, ys, -5);
    EXPECT_EQ(count_colour(13), 0);
}

TEST_F(MapTest, GridFollowsTheHomeMeridian) {
    enter_mode("VGA");
    draw_grid(state);
    EXPECT_EQ(colour_at(0, 10), 6);  // the home meridian, whatever home_lon is
    EXPECT_EQ(colour_at(60, -40), 6);
    EXPECT_EQ(colour_at(37, 30), 6);  // a latitude line
    EXPECT_EQ(colour_at(30, 10), 0);
    EXPECT_EQ(colour_at(37, 45), 0);
}

}  // namespace
