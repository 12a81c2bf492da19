// The report's own computations, with no screen or printer: the title banner and the
// great-circle trace drawn on the map.
#include <cmath>
#include <string>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "reports/reports.h"

std::string report_banner(const std::string& prefix, const std::string& name) {
    std::string text = (" " + prefix + "  " + name).substr(0, 48) + " ";
    const int length = static_cast<int>(text.size());
    if (length >= 48) return text;
    std::string banner = " " + std::string(47, '*') + " ";
    // CINT of a half rounds to the even neighbour: lengths 12 and 14 both start at position 18.
    const long start = round_half_even((49.0 - length) / 2.0);
    banner.replace(static_cast<std::size_t>(start - 1), text.size(), text);
    return banner;
}

namespace {

constexpr int TRACE_POINTS = 101;  // home to the far end, held from index 1 of the path arrays

struct TracePoint {
    real lat_deg = 0;
    real lon_deg = 0;
    bool at_pole = false;
};

// The latitude and longitude of a unit vector p of the trace's frame.
TracePoint trace_point(const real (&p)[3]) {
    TracePoint point;
    const real equatorial = std::sqrt(p[0] * p[0] + p[1] * p[1]);
    // cos(90 degrees) in single precision is 4e-8, not 0: a point that close to a pole (under a
    // metre) has only rounding noise for a longitude, and counts as the pole.
    if (equatorial > 1e-6f) {
        point.lat_deg = std::atan(p[2] / equatorial) * DEG_PER_RAD;
        const real c = std::cos(point.lat_deg / DEG_PER_RAD);
        const real x = p[0] / c, y = p[1] / c;
        if (x != 0) {
            point.lon_deg = std::atan(y / x) * DEG_PER_RAD;
        } else {
            point.lon_deg = (y > 0 ? 1.0f : (y < 0 ? -1.0f : 0.0f)) * 90.0f;
        }
        if (x < 0) point.lon_deg += point.lon_deg < 0 ? 180.0f : -180.0f;
    } else {
        // At a pole the longitude is undefined (exactly there its formula divides by zero): the
        // point takes a neighbour's longitude below, so the trace runs straight into the pole.
        point.lat_deg = p[2] > 0 ? 90.0f : -90.0f;
        point.at_pole = true;
    }
    return point;
}

void lend_pole_longitudes(ProgramState& state, const bool (&at_pole)[TRACE_POINTS]) {
    for (int k = 1; k <= TRACE_POINTS; ++k) {
        if (!at_pole[k - 1]) continue;
        int neighbour = k - 1;
        if (neighbour < 1 || at_pole[neighbour - 1]) {
            // The first point (home at a pole): the first later point off the pole, if any.
            neighbour = k + 1;
            while (neighbour <= TRACE_POINTS && at_pole[neighbour - 1]) ++neighbour;
        }
        state.path_lon[static_cast<std::size_t>(k)] =
            (neighbour >= 1 && neighbour <= TRACE_POINTS) ? state.path_lon[static_cast<std::size_t>(neighbour)] : 0;
    }
}

}  // namespace

void build_path_trace(ProgramState& state) {
    const real rel_lon = lon_difference(state.dx_lon, state.home_lon) / DEG_PER_RAD;
    const real dx_lat = state.dx_lat / DEG_PER_RAD;
    const real home_lat = state.home_lat / DEG_PER_RAD;
    // D is the DX station and H home, unit vectors in a frame whose x axis lies in the home
    // meridian, so every trace longitude comes out relative to home.
    const real d[3] = {std::cos(dx_lat) * std::cos(rel_lon), std::cos(dx_lat) * std::sin(rel_lon), std::sin(dx_lat)};
    const real h[3] = {std::cos(home_lat), 0, std::sin(home_lat)};
    // The short path runs t = 0 (home) to 90 degrees (DX); the long one from home away from the DX
    // station through both antipodes to t = -270 degrees.
    const real step = (state.long_path ? -270.0f : 90.0f) / (100.0f * DEG_PER_RAD);
    state.path_point_count = TRACE_POINTS;
    bool at_pole[TRACE_POINTS] = {};
    for (int k = 1; k <= TRACE_POINTS; ++k) {
        const real t = static_cast<real>(k - 1) * step;
        real p[3];
        for (int i = 0; i < 3; ++i) p[i] = d[i] * std::sin(t) + h[i] * std::cos(t);
        const real length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (!(length > 1e-12f)) {
            // DX at home or at its antipode leaves no plane for the great circle: the point where
            // the two terms cancel repeats its predecessor instead of dividing by zero.
            const int from = k > 1 ? k - 1 : k;
            state.path_lat[static_cast<std::size_t>(k)] =
                k > 1 ? state.path_lat[static_cast<std::size_t>(from)] : state.home_lat;
            state.path_lon[static_cast<std::size_t>(k)] = k > 1 ? state.path_lon[static_cast<std::size_t>(from)] : 0;
            continue;
        }
        for (real& v : p) v /= length;
        const TracePoint point = trace_point(p);
        at_pole[k - 1] = point.at_pole;
        state.path_lat[static_cast<std::size_t>(k)] = point.lat_deg;
        state.path_lon[static_cast<std::size_t>(k)] = point.lon_deg;
    }
    lend_pole_longitudes(state, at_pole);
}
