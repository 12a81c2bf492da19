// Numeric and text helpers shared by the shell, the map and the propagation engine. Angles given to
// and returned by the trigonometric helpers are radians; longitudes and latitudes are degrees.
#pragma once

#include <string>

#include "core/constants.h"
#include "core/numeric.h"
#include "shell/program_state.h"

std::string two_digit_text(real x);
real sunspot_number_of(real x);
real map_lon(const ProgramState& state, real lon);
void upper_case(std::string& text);
