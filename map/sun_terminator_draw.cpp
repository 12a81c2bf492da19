// The sun's marks on each redraw: the terminator line, the day-side pattern and the status line.
#include <cmath>
#include <string>

#include "core/text.h"
#include "engine/predict.h"

#include "geometry/geometry.h"
#include "map/map.h"
#include "map/screen.h"
#include "platform/screen.h"
#include "platform/surface.h"

namespace {

// Where the UTC of the moment stands on the status line: right of the sunspot number, which
// ends at column 69.
constexpr int UTC_COLUMN = 71;

// "HH:MM UTC" of the moment the status line shows (home time less the home longitude / 15, as
// the engine takes it), to the nearest minute: 10:39 at 72.7 degrees west is 15:30 UTC.
std::string utc_text(const Moment& moment, real home_lon_east_deg) {
    const real utc_h = utc_of_home_local_time(moment.local_time_h, home_lon_east_deg);
    const long minutes = std::isfinite(utc_h) ? std::lround(static_cast<double>(utc_h) * 60.0) % 1440 : 0;
    const long hours = minutes / 60;  // whole hours
    return two_digit_text(static_cast<real>(hours)) + ":" + two_digit_text(static_cast<real>(minutes % 60)) + " UTC";
}

}  // namespace

void draw_sun_terminator(const Display& state, const Moment& moment, const Settings& settings,
                         const BuiltInTables& tables) {
    // The moment is in the home's mean time; the sun model's clock keeps daylight saving.
    const SunPosition sun = sun_position_at_mean_time(moment, settings.home_lon);
    const int line_colour = state.colour_table[1];
    trace_terminator(settings.home_lon, sun,
                     [&](const real* xs, const real* ys, int n) { draw_polyline(state, line_colour, xs, ys, n); });
    real seed_x = 0, seed_lat = 0;
    day_fill_seed(settings.home_lon, sun, seed_x, seed_lat);
    // The frame box and the terminator, both in the coastline colour, bound the day fill.
    platform::box(-179.5f, -89.5f, 179.5f, 89.5f, line_colour);
    if (state.colour_display) platform::tile_fill(seed_x, seed_lat, state.day_tile, line_colour);

    set_colour(state, 14, 0);
    platform::locate(3, 1);
    platform::print(std::string(79, ' '));
    platform::locate(3, 26);
    // A month index outside the table (never made by the date entry) shows January rather than
    // reading past month_names.
    const int month = (moment.month_index >= 0 && moment.month_index <= 11) ? moment.month_index : 0;
    platform::print_using(
        R"(\\ \  \ \\:\\ Local .. Sunspot Number = ####)",
        {moment.day_text, tables.month_names[month], moment.hour_text, moment.minute_text, settings.sunspot_number},
        false);
    platform::locate(3, UTC_COLUMN);
    platform::print(utc_text(moment, settings.home_lon));
    set_colour(state, 14, 0);
}
