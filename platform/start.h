// The program's start and end as the platform sees them: its own command-line options, the
// display opened, the folder the command line was typed in, and the two ways out.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Parses the platform's own options (--headless, --keys FILE, --clock "MM-DD-YYYY HH:MM:SS" in UTC,
// --printer FILE, --help, --version) and opens the display. Returns false with exit_status set when
// the program must end at once (help printed, bad option, no display).
bool start(int argc, char** argv, int& exit_status);
// The folder the command line was typed in, set before the program moves into its working folder:
// the relative names of --keys, --printer and the key script's snapshots are taken from there.
// Unset (tests that drive the platform in-process), names stay relative to the current folder.
void set_command_folder(const std::string& folder);
// A name from the command line or the key script, made absolute against the command folder.
std::string from_command_folder(const std::string& name);
// Ends the program as Quit does: flushes the printer file, closes the window, exits with status.
[[noreturn]] void end_program(int status);
// An untrapped run-time error: prints a message naming it and ends the program.
[[noreturn]] void fatal_error(std::string_view what);

}  // namespace platform
