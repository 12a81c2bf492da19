// The sun's marks on each redraw: the terminator line, the day-side pattern and the status line.
#include <string>

#include "geometry/geometry.h"
#include "map/map.h"
#include "map/screen.h"
#include "platform/console.h"
#include "platform/surface.h"

void draw_sun_terminator(ProgramState& state) {
    const SunPosition sun = sun_position(state, state.home_lon);
    const int line_colour = state.colour_table[1];
    trace_terminator(state.home_lon, sun,
                     [&](const real* xs, const real* ys, int n) { draw_polyline(state, line_colour, xs, ys, n); });
    real seed_x = 0, seed_lat = 0;
    day_fill_seed(state.home_lon, sun, seed_x, seed_lat);
    // The frame box and the terminator, both in the coastline colour, bound the day fill.
    platform::box(-179.5f, -89.5f, 179.5f, 89.5f, line_colour);
    if (state.colour_display) platform::tile_fill(seed_x, seed_lat, state.day_tile, line_colour);

    set_colour(state, 14, 0);
    platform::locate(3, 1);
    platform::print(std::string(79, ' '));
    platform::locate(3, 26);
    // A month index outside the table (never made by the date entry) shows January rather than
    // reading past month_names.
    const int month = (state.month_index >= 0 && state.month_index <= 11) ? state.month_index : 0;
    platform::print_using(
        R"(\\ \  \ \\:\\ Local .. Sunspot Number = ####)",
        {state.day_text, state.month_names[month], state.hour_text, state.minute_text, state.sunspot_number}, false);
    set_colour(state, 14, 0);
}
