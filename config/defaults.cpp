// Loading and saving SKYHOP.DEF in the current directory, each after the shell's file check.
#include <cstdio>
#include <string>

#include "config/config.h"
#include "platform/console.h"
#include "shell/shell.h"

namespace {
const char* const DEFAULTS_FILE = "SKYHOP.DEF";
}

void load_defaults(ProgramState& state) {
    state.file_name = DEFAULTS_FILE;
    check_file(state);
    // The file can still vanish between the check and the read, or be no regular file, or too
    // large; the settings then stay as they were, which the option screen shows and the next
    // save writes out whole.
    std::string why;
    if (!read_defaults_file(DEFAULTS_FILE, state, &why))
        std::fprintf(stderr, "skyhop: %s; the settings stay as they were\n", why.c_str());
    normalise_graphics_type(state);
}

bool save_defaults(ProgramState& state) {
    // The file must still be there: deleting it while the option screen is up brings the
    // not-found message instead of a new file.
    state.file_name = DEFAULTS_FILE;
    check_file(state);
    for (int i = 1; i <= state.band_count; ++i) {
        BandEntry& b = state.bands[i];
        if (b.freq_mhz > 0) b.wavelength_m = 300.0f / b.freq_mhz;
    }
    platform::SeqWriter file;
    file.data = defaults_text(state);
    std::string error;
    // Written to a temporary name and renamed over the old file, so a full disk or a read-only
    // directory never leaves a half-written SKYHOP.DEF behind.
    if (platform::seq_save(file, DEFAULTS_FILE, error)) return true;
    platform::print_line();
    platform::print_line(std::string("SKYHOP.DEF could not be Written: ") + error);
    platform::print_line("The Settings Stay in Force for This Run; the Old File is Kept");
    platform::print_line("      Press any Key to Continue");
    platform::wait_key();
    return false;
}
