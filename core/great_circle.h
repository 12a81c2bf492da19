// The home-centred great-circle offset, and the range, azimuth and long-path values every report
// derives from it. The offset places a point in the home-centred azimuthal equidistant plane: its
// direction is the initial bearing from home, its length the central angle divided by pi. Pure
// numbers at the floor, so the engine's area prediction gives each cell the range and azimuth the
// reports give the same station (geometry/great_circle.h forwards here for the map's callers).
#pragma once

#include "core/types.h"

// Positions in degrees, north and EAST positive; home_* is the home station. proj_x is the east component, proj_y the
// north one, in units of pi radians of arc: (0, 0) at home (and within about 9 km of it), length 1 at its antipode.
void great_circle_offset(real home_lat, real home_lon, const real& lat, const real& lon, real& proj_x, real& proj_y);

// The values a report shows for a DX station, by the one set of rules both reports follow.
struct GreatCirclePath {
    real proj_x = 0, proj_y = 0;  // the offset as great_circle_offset gives it (short path)
    real range_km = 0;            // long path: 2 pi Re minus the short range
    real range_nm = 0;            // range_km / 1.85 (the program's nautical mile)
    real azimuth_deg = 0;         // clockwise from true north, [0, 360); long path turned 180
};
void great_circle_path(real home_lat, real home_lon, const real& lat, const real& lon, bool long_path,
                       GreatCirclePath& path);
