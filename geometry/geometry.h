// Solar and path geometry: the home-centred great-circle offset with range and azimuth, and the
// sun position with the day/night terminator.
#pragma once

#include <functional>

#include "core/state.h"

// The sun of one redraw, from the date values derive_date_time left in the moment; home_lon east.
struct SunPosition {
    real year_angle = 0;     // radians, about 0 at the December solstice
    real declination = 0;    // radians, north positive
    real noon_clock_h = 12;  // home clock time of solar noon, daylight saving included
    real subsolar_lon = 0;   // radians, east positive, not folded
};
SunPosition sun_position(const Moment& moment, real home_lon);
// The program's time (local_time_h) is the home meridian's mean time, UTC + home longitude / 15,
// as the engine takes it; the model's clock above keeps an hour of daylight saving from April to
// October on top. This is the model's clock for a moment in mean time: one hour later in those
// months, so the sun stands where it does at the moment's real UTC.
real sun_model_clock_h(const Moment& moment);
// sun_position for a moment in the home's mean time (the window's map, the coverage pictures).
SunPosition sun_position_at_mean_time(const Moment& moment, real home_lon);
// The terminator as the pieces the map's terminator draws: points 1..n of xs (map x) and ys
// (latitude); a piece that meets a map edge or steps over a pole ends 5 degrees outside the map.
using TerminatorSink = std::function<void(const real* xs, const real* ys, int n)>;
void trace_terminator(real home_lon, const SunPosition& sun, const TerminatorSink& sink);
// Where the day fill starts: the subsolar point mirrored in the equator, kept inside the frame box.
void day_fill_seed(real home_lon, const SunPosition& sun, real& seed_x, real& seed_lat);
