// The program shell: start-up, the configuration pass, the menu loop with its function-key bar,
// the timed redraw and the menu bar.
#pragma once

#include "core/state.h"

struct AreaResult;
struct SeaLookup;

void draw_menu_bar(ProgramState& state);

// Start-up and the loop; run_skyhop returns the exit status. Every prediction of the program asks
// `sea` at its ground bounces: the lookup of the sea mask the program's starter holds, which must
// outlive the loop.
int run_skyhop(ProgramState& state, const SeaLookup& sea);
void configuration_pass(ProgramState& state, const SeaLookup& sea);
void menu_loop(ProgramState& state, const SeaLookup& sea);
// Entry B of the loop: viewport cleared, date values, sun and terminator, the two map halves,
// sea fills and grid.
void redraw_map(ProgramState& state, const SeaLookup& sea);
// The timer's handler: clock, frame, map and status line, then back to the interrupted step.
void timed_redraw(ProgramState& state, const SeaLookup& sea);

// The coverage overlay. F11 switches it on and off, F12 steps its subject (the MUF, then each band
// of the band table); neither touches menu_choice, so an ordinary key still repeats the last
// action of F1 to F10.
constexpr int OVERLAY_SWITCH_KEY = 11;
constexpr int OVERLAY_SUBJECT_KEY = 12;
void take_overlay_key(ProgramState& state, int key);
// The area prediction the overlay shows: from home, short path, at the moment of the last redraw.
AreaResult coverage_area(const ProgramState& state, const SeaLookup& sea);
// In each redraw after the sea fills and before the grid; nothing while the overlay is off or the
// mode has no colours.
void draw_coverage_overlay(ProgramState& state, const SeaLookup& sea);
// The legend in the left panel while the overlay is on; nothing while it is off.
void show_overlay_legend(const ProgramState& state);
