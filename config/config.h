// Configuration: the defaults file SKYHOP.DEF, the option screens, the band and antenna table and
// the date and time of the prediction.
#pragma once

#include <string>

#include "shell/program_state.h"

// Tolerant reader of the 23-line defaults format: a short file or an item that does not parse keeps
// what was read so far and the previous values for the rest. False only when the file cannot be
// read at all. Used by load_defaults and by skyhop-predict --defaults.
bool read_defaults_file(const std::string& path, ProgramState& state, std::string* why = nullptr);
// The 23 lines with CR LF ends, in the console's number form and print zones.
std::string defaults_text(const ProgramState& state);

void load_defaults(ProgramState& state);   // check_file, then read SKYHOP.DEF
bool save_defaults(ProgramState& state);   // check_file, then temporary file renamed over it
void run_option_screen(ProgramState& state);
void edit_band_table(ProgramState& state);

void select_date_time(ProgramState& state);  // F4
void use_real_time(ProgramState& state);     // the clock into date_text and time_text
void derive_date_time(ProgramState& state);  // month_index, day_of_month, local_time_h, texts

// Smaller pieces, shared with the shell and the tests.
// The interval in whole seconds (halves to even); 0 for an interval that is not finite.
long redraw_interval_seconds(real minutes);
// True when the interval comes to 1 .. 86 400 whole seconds, the range the timer can hold.
bool redraw_interval_ok(real minutes);
// Upper-cases graphics_type; a name that is none of the six adapters becomes "VGA".
void normalise_graphics_type(ProgramState& state);
// The method line of the option screen: model, then which bounces set the MUF.
std::string method_text(int16 method_code);
// A typed longitude (option 2's home, F3's DX): west positive in, east positive out, to 0.1 degree
// within +-180.
real longitude_of_entry(real west_entry);
// Sorts the used slots by rising frequency, empties those outside 1 .. 100 MHz, recounts.
void compact_band_table(ProgramState& state);
// The console's numeric conversion of a text from character `start` (0-based): leading blanks,
// then digits and one decimal point; no digits give 0.
real leading_number(const std::string& text, std::size_t start);
