// Numeric helpers shared by the engine and the rest of the program. Angles given to and returned by
// the trigonometric helpers are radians.
#pragma once

#include "core/types.h"

// 1, -1 or 0 by the sign of x (0 for -0 and NaN), the factor the guarded formulas multiply by.
constexpr real sign_of(real x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }

real arc_sine(real x);
real arc_cosine(real x);
// Argument order is (cosine side, sine side): the reverse of std::atan2.
real arc_tangent2(real x, real y);
real positive_mod(real a, real period);
real lon_difference(real a, real b);
// Defined for x > 0; anything else gives -999 dB, a finite "no signal" value.
real to_decibels(real x);
// Nearest integer with halves to the even neighbour (the original's integer conversion).
long round_half_even(double x);
// A typed sunspot number (0 or above, returned as it is) or a solar flux given as a negative number.
real sunspot_number_of(real x);
// The sunspot number of a 10.7 cm solar flux (0 gives -103.78), rounded to two decimals.
real sunspot_number_of_flux(real flux);
