// Numeric and text helpers shared by the shell, the map and the propagation engine. Angles given to
// and returned by the trigonometric helpers are radians; longitudes and latitudes are degrees.
#pragma once

#include <string>

#include "core/constants.h"
#include "core/numeric.h"
#include "shell/program_state.h"

std::string two_digit_text(real x);
// A typed sunspot number (0 or above, returned as it is) or a solar flux given as a negative number.
real sunspot_number_of(real x);
// The sunspot number of a 10.7 cm solar flux (0 gives -103.78), rounded to two decimals.
real sunspot_number_of_flux(real flux);
real map_lon(const ProgramState& state, real lon);
void upper_case(std::string& text);
