// Constants shared by every subsystem: the circle, the earth, and the size of the band table.
#pragma once

#include "core/types.h"

// pi from 4 * arctan(1) in single precision, as the original computed it at start-up.
extern const real PI;
extern const real DEG_PER_RAD;
extern const real RAD_PER_DEG;
extern const real TWO_PI;
extern const real HALF_PI;
constexpr real EARTH_RADIUS_KM = 6364.0f;

// The band table's slots (rows 1..10 of the program's table).
constexpr int BAND_SLOTS = 10;
