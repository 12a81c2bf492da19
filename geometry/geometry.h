// Solar and path geometry: the home-centred great-circle offset with range and azimuth, and the
// sun position with the day/night terminator.
#pragma once

#include "shell/program_state.h"

// Sun, terminator, day-pattern fill and the status line of each redraw.
void draw_sun_terminator(ProgramState& state);
