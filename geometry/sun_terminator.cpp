// The sun of each redraw and the day/night line it casts on the map, as numbers; the map draws them. The sun model is a
// simple one: a cosine declination curve, a two-term equation of time, and a clock taken to keep the mean time of the
// home meridian plus one hour of daylight saving from April to October.
#include <array>
#include <cmath>

#include "core/constants.h"
#include "core/numeric.h"
#include "geometry/geometry.h"

namespace {

constexpr int TERMINATOR_CAPACITY = 400;  // points 1..400; 363 at most are stored
constexpr int TERMINATOR_STEPS = 363;     // whole degrees; the last three repeat the first three
constexpr real WRAP_STEP_DEG = 60;        // a longer step crossed an edge or went over a pole
constexpr real OUTSIDE_EDGE_DEG = 185;    // 5 degrees outside the window: the viewport cuts it
constexpr real SEED_LIMIT_DEG = 178;      // inside the frame box at 179.5
constexpr real EQUATION_OF_TIME_SECOND_H = 0.156f;

real fold_map_x(real x) {
    if (std::fabs(x) > 180) x -= sign_of(x) * 360;
    return x;
}

// The model's clock keeps daylight saving from April to October inclusive.
bool daylight_saving_month(const Moment& moment) {
    const int month = moment.month_index + 1;
    return month >= 4 && month <= 10;
}

}  // namespace

SunPosition sun_position(const Moment& moment, real home_lon) {
    SunPosition sun;
    // The year angle, the declination (north positive) and the clock time of noon at the home
    // meridian, the equation of time's second term 0.156 h sin 2y.
    const real x =
        ((static_cast<real>(moment.month_index) * DAYS_PER_MONTH + SOLSTICE_DAYS_BEFORE_YEAR) + moment.day_of_month) *
        YEAR_ANGLE_PER_DAY_RAD;
    sun.year_angle = x;
    sun.declination = -TILT_RAD * std::cos(x);
    sun.noon_clock_h = 12 + EQUATION_OF_TIME_H * std::sin(x) + EQUATION_OF_TIME_SECOND_H * std::sin(2 * x);
    if (daylight_saving_month(moment)) sun.noon_clock_h += 1;  // daylight saving, April to October
    // At clock time noon_clock_h the sun stands over the home meridian.
    sun.subsolar_lon = -2 * PI * (moment.local_time_h - sun.noon_clock_h) / HOURS_PER_DAY + home_lon / DEG_PER_RAD;
    return sun;
}

real sun_model_clock_h(const Moment& moment) {
    return moment.local_time_h + (daylight_saving_month(moment) ? 1.0f : 0.0f);
}

SunPosition sun_position_at_mean_time(const Moment& moment, real home_lon) {
    Moment clock = moment;
    clock.local_time_h = sun_model_clock_h(moment);
    return sun_position(clock, home_lon);
}

void trace_terminator(real home_lon, const SunPosition& sun, const TerminatorSink& sink) {
    const real cd = std::cos(sun.declination), sd = std::sin(sun.declination);
    const real cl = std::cos(sun.subsolar_lon), sl = std::sin(sun.subsolar_lon);
    std::array<real, TERMINATOR_CAPACITY + 1> lat_deg{}, map_x{};
    int count = 0;
    for (int t_deg = 1; t_deg <= TERMINATOR_STEPS; ++t_deg) {
        const real t = static_cast<real>(t_deg) / DEG_PER_RAD;
        // The point 90 degrees of arc from the subsolar point at angle t around it; t = 0 is the
        // terminator's northernmost point.
        const real ux = -(sd * cl * std::cos(t) + sl * std::sin(t));
        const real uy = -(sd * sl * std::cos(t) - cl * std::sin(t));
        const real uz = cd * std::cos(t);
        ++count;
        lat_deg[count] = arc_sine(uz) * DEG_PER_RAD;
        map_x[count] = fold_map_x(arc_tangent2(ux, uy) * DEG_PER_RAD - home_lon);
        if (count > 1 && std::fabs(map_x[count] - map_x[count - 1]) > WRAP_STEP_DEG) {
            // The line left the map at one edge (or went over a pole): close this piece outside
            // the edge it was near and start the next one outside the other edge.
            const real s = map_x[count];
            const real lat = lat_deg[count];
            map_x[count] = sign_of(map_x[count - 1]) * OUTSIDE_EDGE_DEG;
            sink(map_x.data(), lat_deg.data(), count);
            map_x[1] = sign_of(s) * OUTSIDE_EDGE_DEG;
            lat_deg[1] = lat;
            map_x[2] = s;
            lat_deg[2] = lat;
            count = 2;
        }
    }
    sink(map_x.data(), lat_deg.data(), count);
}

void day_fill_seed(real home_lon, const SunPosition& sun, real& seed_x, real& seed_lat) {
    // The subsolar point mirrored in the equator: 2|declination| <= 47 degrees from the subsolar
    // point, so always on the sunlit side.
    const real cd = std::cos(sun.declination), sd = std::sin(sun.declination);
    const real cl = std::cos(sun.subsolar_lon), sl = std::sin(sun.subsolar_lon);
    seed_lat = arc_sine(-sd) * DEG_PER_RAD;
    seed_x = fold_map_x(arc_tangent2(cd * cl, cd * sl) * DEG_PER_RAD - home_lon);
    if (std::fabs(seed_x) > SEED_LIMIT_DEG) seed_x = sign_of(seed_x) * SEED_LIMIT_DEG;
}
