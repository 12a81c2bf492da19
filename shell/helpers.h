// Numeric and text helpers shared by the shell, the map and the propagation engine. Angles given to
// and returned by the trigonometric helpers are radians; longitudes and latitudes are degrees.
#pragma once

#include <string>

#include "shell/program_state.h"

// Constants: pi from 4 * arctan(1) in single precision, as the original computed it at start-up.
extern const real PI;
extern const real DEG_PER_RAD;
extern const real RAD_PER_DEG;
extern const real TWO_PI;
extern const real HALF_PI;
constexpr real EARTH_RADIUS_KM = 6364.0f;

real arc_sine(real x);
real arc_cosine(real x);
// Argument order is (cosine side, sine side): the reverse of std::atan2.
real arc_tangent2(real x, real y);
real positive_mod(real a, real period);
real lon_difference(real a, real b);
std::string two_digit_text(real x);
// Defined for x > 0; anything else gives -999 dB, a finite "no signal" value.
real to_decibels(real x);
// A typed sunspot number (0 or above, returned as it is) or a solar flux given as a negative number.
real sunspot_number_of(real x);
// The sunspot number of a 10.7 cm solar flux (0 gives -103.78), rounded to two decimals.
real sunspot_number_of_flux(real flux);
real map_lon(const ProgramState& state, real lon);
void upper_case(std::string& text);
// Nearest integer with halves to the even neighbour (the original's integer conversion).
long round_half_even(double x);
