// Great-circle offset from home and the report values derived from it.
#include "core/great_circle.h"

#include <cmath>

#include "core/constants.h"
#include "core/numeric.h"

void great_circle_offset(real home_lat, real home_lon, const real& lat, const real& lon, real& proj_x, real& proj_y) {
    const real rel_lon = lon_difference(lon, home_lon);
    const real phi = lat / DEG_PER_RAD;
    const real lambda = rel_lon / DEG_PER_RAD;
    const real home_phi = home_lat / DEG_PER_RAD;
    const real cp = std::cos(phi), sp = std::sin(phi);
    const real cl = std::cos(lambda), sl = std::sin(lambda);
    const real ch = std::cos(home_phi), sh = std::sin(home_phi);
    const real north = ch * sp - sh * cp * cl;  // cosine side of the bearing
    const real east = cp * sl;                  // sine side of the bearing
    const real cos_c = sh * sp + ch * cp * cl;  // cosine of the central angle
    const real c = arc_cosine(cos_c);           // exactly 0 or pi within about 9 km
    const real bearing = arc_tangent2(north, east);
    const real rho = c / PI;
    proj_x = rho * std::sin(bearing);
    proj_y = rho * std::cos(bearing);
}

void great_circle_path(real home_lat, real home_lon, const real& lat, const real& lon, bool long_path,
                       GreatCirclePath& path) {
    great_circle_offset(home_lat, home_lon, lat, lon, path.proj_x, path.proj_y);
    real x = path.proj_x, y = path.proj_y;
    path.range_km = std::sqrt(x * x + y * y) * PI * EARTH_RADIUS_KM;
    if (long_path) {
        path.range_km = 2.0f * PI * EARTH_RADIUS_KM - path.range_km;
        x = -x;  // the long path leaves home the other way round
        y = -y;
    }
    path.azimuth_deg = arc_tangent2(y, x) * DEG_PER_RAD;
    if (path.azimuth_deg < 0) path.azimuth_deg += 360.0f;
    if (path.azimuth_deg >= 360.0f) path.azimuth_deg -= 360.0f;  // -0.00001 + 360 rounds to 360
    path.range_nm = path.range_km / 1.85f;
}
