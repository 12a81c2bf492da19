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
constexpr real HOURS_PER_DAY = 24.0f;

// The sun's year, as the sun models of the engine and of the map reckon it. The year angle y
// advances 0.0172 rad a day (2 pi / 365.25, rounded) over months of 30.4 days, and is 0 ten days
// before the year starts (the December solstice); the sun's declination swings by the earth's
// tilt, 0.409 rad (23.4 degrees), as cos y; the equation of time is 0.13 h (sin y + 1.2 sin 2y).
constexpr real YEAR_ANGLE_PER_DAY_RAD = 0.0172f;
constexpr real DAYS_PER_MONTH = 30.4f;
constexpr real SOLSTICE_DAYS_BEFORE_YEAR = 10.0f;
constexpr real TILT_RAD = 0.409f;
constexpr real EQUATION_OF_TIME_H = 0.13f;

// The band table's slots (rows 1..10 of the program's table).
constexpr int BAND_SLOTS = 10;
