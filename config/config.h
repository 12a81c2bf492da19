// Configuration: the defaults file SKYHOP.DEF, the option screens, the band and antenna table and
// the date and time of the prediction.
#pragma once

#include <string>
#include <vector>

#include "core/setting_rules.h"
#include "core/state.h"

// What one read of a defaults file found.
struct DefaultsRead {
    bool opened = false;     // false: the file could not be read at all, and nothing was changed
    int first_bad_line = 0;  // the first line missing, extra or with an item that did not read; 0: whole
    std::string bytes;       // the file as read, for the copy kept of a damaged file
    std::string error;       // why it could not be read, when it could not
    // The items outside their setting's range (core/setting_rules.h), each held to the nearer end
    // and named: "sunspot number 1000 held to 300 (range -103.78..300)". Their lines count as bad.
    std::vector<std::string> held;
};
// Reader of the 23-line defaults format, line by line: every item that reads is kept, every item
// that does not (and every item of a line whose items cannot be told apart) gets its start value.
// Used by load_defaults and by skyhop-predict --defaults.
DefaultsRead read_defaults(const std::string& path, Settings& state);
// read_defaults(..).opened, with the reason in `why` when it could not be read.
bool read_defaults_file(const std::string& path, Settings& state, std::string* why = nullptr);
// The built-in start values of every setting: the example settings shipped with the program.
void set_start_settings(Settings& state);
// The 23 lines with CR LF ends, in the console's number form and print zones.
std::string defaults_text(const Settings& state);

// check_file, then read SKYHOP.DEF; a damaged file is first kept as SKYHOP.DEF.bad, and
// defaults_notice says so for the option screen.
void load_defaults(Settings& state);
// check_file, then a temporary file renamed over SKYHOP.DEF; false (after a message and a key)
// when it was not written, also when defaults_keep_file holds the old file.
bool save_defaults(Settings& state);
void run_option_screen(ProgramState& state);
void edit_band_table(Settings& state);

void select_date_time(ProgramState& state);  // F4
// The clock (UTC) as the home's date and time texts: UTC + home longitude (east) / 15 hours.
void use_real_time(Moment& state, real home_lon_east_deg);
void derive_date_time(Moment& state);  // month_index, day_of_month, local_time_h, texts

// Smaller pieces, shared with the shell and the tests.
// The interval in whole seconds (halves to even); 0 for an interval that is not finite.
long redraw_interval_seconds(real minutes);
// True when the interval comes to 1 .. 86 400 whole seconds, the range the timer can hold.
bool redraw_interval_ok(real minutes);
// Upper-cases graphics_type; a name that is none of the six adapters becomes "VGA".
void normalise_graphics_type(Settings& state);
// The method line of the option screen: model, then which bounces set the MUF.
// Line 7's method text; |3| is the CCIR maps' only when they were found (else MINIMUF runs).
std::string method_text(int16 method_code, bool ccir_maps = false);
// A typed longitude (option 2's home, F3's DX): west positive in, east positive out, to 0.1 degree
// within +-180.
real longitude_of_entry(real west_entry);
// Option 2's home longitude: west positive in, east positive out within +-180, kept as typed to
// the single precision SKYHOP.DEF holds (72.73 stays 72.73 W; the tenths of F3 lost the rest).
real home_longitude_of_entry(real west_entry);
// The ranges the option screens, F3 and the defaults reader share. A launch angle below 0 points
// into the ground; above 60 degrees the hops grow so short that every path has thousands (at 89.99,
// 32 767 on every path, and one printed report of about 1 GB).
constexpr real MIN_ELEVATION_LOW_DEG = static_cast<real>(setting_rule::MIN_ELEVATION_DEG.low);
constexpr real MIN_ELEVATION_HIGH_DEG = static_cast<real>(setting_rule::MIN_ELEVATION_DEG.high);
bool latitude_ok(real lat_deg);           // -90 .. 90
bool band_frequency_kept(real freq_mhz);  // 1 .. 100 MHz: the table keeps the slot
// Sorts the used slots by rising frequency, empties those band_frequency_kept refuses, recounts.
void compact_band_table(Settings& state);
// The console's numeric conversion of a text from character `start` (0-based): leading blanks,
// then digits and one decimal point; no digits give 0.
real leading_number(const std::string& text, std::size_t start);
