// The program shell: start-up, the configuration pass, the menu loop with its function-key bar,
// the timed redraw, and the small screen routines the other subsystems share.
#pragma once

#include "shell/program_state.h"

// Text colours by graphics mode: >= 12 foreground only; 8, 9 and 0 both; 2, 3, 10, 11 nothing.
void set_colour(ProgramState& state, int foreground, int background);
// Blanks rows 5 .. text_rows-1, columns 1..24, and leaves the cursor at row 5, column 1.
void clear_panel(ProgramState& state);
// A fraction of a second for a message to be read; it waits (events may run), it does not spin.
void short_pause(ProgramState& state);
// World window, bordered viewport with ticks, frame box and the map_lon clamp limits.
void set_map_frame(ProgramState& state);
void draw_menu_bar(ProgramState& state);
// Returns once state.file_name can be opened for reading; until then shows the not-found message
// and waits for a key.
void check_file(ProgramState& state);

// Start-up and the loop; run_skyhop returns the exit status.
int run_skyhop(ProgramState& state);
void configuration_pass(ProgramState& state);
void menu_loop(ProgramState& state);
// Entry B of the loop: viewport cleared, date values, sun and terminator, the two map halves,
// sea fills and grid.
void redraw_map(ProgramState& state);
// The timer's handler: clock, frame, map and status line, then back to the interrupted step.
void timed_redraw(ProgramState& state);
