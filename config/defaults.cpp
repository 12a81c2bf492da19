// Loading and saving SKYHOP.DEF in the current directory, each after the shell's file check. A
// file that does not read whole is kept as SKYHOP.DEF.bad before anything is saved over it.
#include <cstdio>
#include <string>

#include "config/config.h"
#include "map/screen.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace {
const char* const DEFAULTS_FILE = "SKYHOP.DEF";
const char* const DAMAGED_COPY = "SKYHOP.DEF.bad";
}  // namespace

void load_defaults(Settings& state) {
    check_file(DEFAULTS_FILE);
    state.defaults_notice.clear();
    state.defaults_keep_file = false;
    DefaultsRead read = read_defaults(DEFAULTS_FILE, state);
    if (!read.opened) {
        // It opens but cannot be read (a directory of that name, a read error), or it vanished
        // since the check. Nothing of it can be kept, so the save must not replace it. At the
        // first load the settings take their start values; later the settings in force stay.
        std::fprintf(stderr, "skyhop: %s; it is not saved over\n", read.error.c_str());
        if (!state.defaults_loaded) set_start_settings(state);
        state.defaults_notice = "SKYHOP.DEF could not be read, so it will not be saved over";
        state.defaults_keep_file = true;
    } else if (read.first_bad_line > 0) {
        // The save writes only what read; the damaged file is kept whole beside it first, so a
        // hand edit gone wrong can be mended from it.
        platform::SeqWriter copy;
        copy.data = std::move(read.bytes);
        std::string error;
        const std::string line = "SKYHOP.DEF line " + std::to_string(read.first_bad_line) + " was bad";
        if (platform::seq_save(copy, DAMAGED_COPY, error)) {
            state.defaults_notice = line + ": kept as " + DAMAGED_COPY;
        } else {
            state.defaults_notice = line + "; no copy could be kept, so it will not be saved over";
            state.defaults_keep_file = true;
        }
    }
    state.defaults_loaded = true;
    normalise_graphics_type(state);
}

bool save_defaults(Settings& state) {
    // The file must still be there: deleting it while the option screen is up brings the
    // not-found message instead of a new file.
    check_file(DEFAULTS_FILE);
    for (int i = 1; i <= state.band_count; ++i) {
        BandEntry& b = state.bands[i];
        if (b.freq_mhz > 0) b.wavelength_m = 300.0f / b.freq_mhz;
    }
    std::string error;
    if (state.defaults_keep_file) {
        error = state.defaults_notice;
    } else {
        platform::SeqWriter file;
        file.data = defaults_text(state);
        // Written to a temporary name and renamed over the old file, so a full disk or a read-only
        // directory never leaves a half-written SKYHOP.DEF behind.
        if (platform::seq_save(file, DEFAULTS_FILE, error)) {
            state.defaults_notice.clear();  // the file reads whole now
            return true;
        }
        error = "SKYHOP.DEF could not be Written: " + error;
    }
    platform::print_line();
    platform::print_line(error);
    platform::print_line("The Settings Stay in Force for This Run; the Old File is Kept");
    platform::print_line("      Press any Key to Continue");
    platform::wait_key();
    return false;
}
