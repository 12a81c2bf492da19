// The program shell: start-up, the configuration pass, the menu loop with its function-key bar,
// the timed redraw and the menu bar.
#pragma once

#include "core/state.h"

void draw_menu_bar(ProgramState& state);

// Start-up and the loop; run_skyhop returns the exit status.
int run_skyhop(ProgramState& state);
void configuration_pass(ProgramState& state);
void menu_loop(ProgramState& state);
// Entry B of the loop: viewport cleared, date values, sun and terminator, the two map halves,
// sea fills and grid.
void redraw_map(ProgramState& state);
// The timer's handler: clock, frame, map and status line, then back to the interrupted step.
void timed_redraw(ProgramState& state);
