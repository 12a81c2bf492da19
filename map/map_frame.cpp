// The map's drawing primitives: the world window and its record, the bordered viewport with its
// tick marks, the latitude/longitude grid, and draw_polyline, the one way a point list becomes
// lines on the map.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "map/map.h"
#include "map/screen.h"
#include "platform/surface.h"

namespace {

// A counted loop from first to last in steps of step, including first and any value not beyond
// last. A step that is not positive would never reach last; the callers pass 30, 15, 480 and 250,
// and anything else gets the first value only.
template <typename Body>
void for_each_step(real first, real last, real step, Body body) {
    if (!(step > 0)) {
        body(first);
        return;
    }
    real value = first;
    // Counted from first rather than summed, so the last tick lands exactly on the limit.
    for (int i = 0; i <= 100000 && value <= last; ++i) {
        body(value);
        value = first + static_cast<real>(i + 1) * step;
    }
}

}  // namespace

void set_map_window(Display& display, real x_min, real x_max, real y_min, real y_max) {
    platform::set_window(x_min, y_min, x_max, y_max);
    display.map_window = MapWindow{x_min, x_max, y_min, y_max};
}

void set_map_viewport(Display& display, int frame_colour, int left, int right, int bottom, int top, real lon_tick_deg,
                      real lat_tick_deg) {
    // In the colour modes this also makes the frame colour the default drawing colour of the ticks.
    set_colour(display, frame_colour, 0);
    if (left < 0) left = 0;
    if (right < 0) right = 0;
    const int max_y = display.max_y;
    auto clamp_row = [max_y](int v) { return v < 0 ? 0 : (v > max_y ? max_y : v); };
    bottom = clamp_row(bottom);
    top = clamp_row(top);

    platform::set_viewport(left, max_y - top, right, max_y - bottom, frame_colour);
    // The window maps onto the viewport in force, so it is laid on the new one again.
    const MapWindow& w = display.map_window;
    platform::set_window(w.x_min, w.y_min, w.x_max, w.y_max);

    const real tick_x = std::fabs(w.x_max - w.x_min) * 0.01f;
    const real tick_y = std::fabs(w.y_max - w.y_min) * 0.01f;
    for_each_step(w.x_min, w.x_max, lon_tick_deg, [&](real x) {
        platform::line(x, w.y_min, x, w.y_min + tick_y);
        platform::line(x, w.y_max, x, w.y_max - tick_y);
    });
    for_each_step(w.y_min, w.y_max, lat_tick_deg, [&](real y) {
        platform::line(w.x_min, y, w.x_min + tick_x, y);
        platform::line(w.x_max, y, w.x_max - tick_x, y);
    });
}

void draw_grid(const Display&) {
    constexpr int GRID_COLOUR = 6;  // Brown
    // The meridians are every 60 degrees of map x, so they follow the home meridian, not Greenwich.
    for (int lat = -90; lat <= 90; lat += 30) {
        platform::line(-180, static_cast<real>(lat), 180, static_cast<real>(lat), GRID_COLOUR);
    }
    for (int x = -180; x <= 180; x += 60) {
        platform::line(static_cast<real>(x), -90, static_cast<real>(x), 90, GRID_COLOUR);
    }
}

void draw_polyline(const Display& display, int colour, const real* xs, const real* ys, int n) {
    // A segment longer than 30% of the window in either axis is a wrap across the map edge or a
    // step over a pole, not a line on the map: it is skipped, and the next one starts at its end.
    const real max_dx = 0.3f * std::fabs(display.map_window.x_max - display.map_window.x_min);
    const real max_dy = 0.3f * std::fabs(display.map_window.y_max - display.map_window.y_min);
    for (int i = 2; i <= n; ++i) {
        const real dx = std::fabs(xs[i] - xs[i - 1]);
        const real dy = std::fabs(ys[i] - ys[i - 1]);
        // Written so that a NaN fails the test and is skipped too.
        if (dx <= max_dx && dy <= max_dy) platform::line(xs[i - 1], ys[i - 1], xs[i], ys[i], colour);
    }
}

// The two halves meet at the home meridian and reach past the window's edges, so together they
// hold every pixel of the viewport; each fits an image buffer in every mode (VGA: 201 x 381).
void keep_shown_map(MapImages& images) {
    platform::capture(-180, -90, 0, 90, images.shown_map_west);
    platform::capture(0, -90, 180, 90, images.shown_map_east);
}

bool restore_shown_map(const Display& display, const MapImages& images) {
    if (!platform::image_matches_mode(images.shown_map_west, display.video_mode) ||
        !platform::image_matches_mode(images.shown_map_east, display.video_mode))
        return false;
    return platform::put(-180, -90, images.shown_map_west) && platform::put(0, -90, images.shown_map_east);
}

namespace {

// A mark of 9 x 9 pixels at most, in pixels so that it keeps its size in every mode: ring(d) is the
// colour at Chebyshev distance d from the centre pixel, -1 for none.
template <typename Ring>
void draw_mark(real x, real y, Ring ring) {
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const int colour = ring(std::max(std::abs(dx), std::abs(dy)));
            if (colour >= 0) platform::pset_offset(x, y, dx, dy, colour);
        }
}

}  // namespace

void draw_path_trace(const Display& display, const real* xs, const real* ys, int n, real home_lat, real dx_x,
                     real dx_lat) {
    draw_polyline(display, TRACE_COLOUR, xs, ys, n);
    if (!display.colour_display) return;
    // The DX: a white square ring with a white centre, in black; home: a white block in black.
    // White stands out on the red day pattern, the blue seas and the black night; the black ring
    // keeps its edge on the white and yellow of the map's lines.
    draw_mark(dx_x, dx_lat, [](int d) { return d == 3 || d == 0 ? DX_MARK_COLOUR : MARK_RING_COLOUR; });
    draw_mark(0, home_lat, [](int d) { return d <= 2 ? HOME_MARK_COLOUR : d == 3 ? MARK_RING_COLOUR : -1; });
}
