// The shell's small screen routines that every subsystem shares: text colours by graphics mode,
// the left panel, the short pause, the menu bar and the data-file check.
#include "shell/shell.h"

#include <string>

#include "platform/console.h"
#include "platform/surface.h"
#include "map/map.h"

void set_colour(ProgramState& state, int foreground, int background) {
    // The rule follows video_mode, not the mode on screen, so the text-mode option screens get the
    // treatment of the last graphics mode chosen. The two-colour modes keep their one colour.
    const int mode = state.video_mode;
    if (mode >= 12) {
        platform::colour(foreground, platform::background());
    } else if (mode == 8 || mode == 9 || mode == 0) {
        platform::colour(foreground, background);
    }
}

void clear_panel(ProgramState& state) {
    const std::string blanks(24, ' ');
    for (int row = 5; row <= state.text_rows - 1; ++row) {
        platform::locate(row, 1);
        platform::print(blanks);
    }
    platform::locate(5, 1);
}

void short_pause(ProgramState&) {
    // Long enough to read " Not Found   " before the menu bar returns; it waits on the clock
    // (events may run), it does not spin.
    platform::short_wait_ms(400);
}

void draw_menu_bar(ProgramState& state) {
    platform::locate(state.text_rows, 1);
    for (int n = 1; n <= 9; ++n) {
        set_colour(state, 2, 0);
        platform::print(" F" + std::to_string(n));
        int label_colour = 14;
        if (n == 8 && state.printer_on) label_colour = 11;
        if (n == 6 && state.long_path) label_colour = 12;
        set_colour(state, label_colour, 0);
        platform::print(state.menu_labels[n]);
    }
}

void set_map_frame(ProgramState& state) {
    set_map_window(state, -180, 180, -90, 90);
    const int frame_colour = state.colour_table[1];
    // While the cache is being built only the ticks at -180 and -90 are drawn, so the captured
    // images carry no ticks that a later frame would draw again.
    const real lon_tick = state.map_rebuild_needed ? 480.0f : 30.0f;
    const real lat_tick = state.map_rebuild_needed ? 250.0f : 15.0f;
    set_map_viewport(state, frame_colour, state.view_left, state.view_right, state.view_bottom,
                     state.view_top, lon_tick, lat_tick);
    if (!state.map_rebuild_needed) {
        platform::box(-179.5f, -89.5f, 179.5f, 89.5f, frame_colour);
        set_colour(state, 14, 0);
    }
    const real width_px = static_cast<real>(state.view_right - state.view_left);
    state.lon_min = -180.0f + width_px / 360.0f;
    state.lon_max = 180.0f - width_px / 360.0f;
}

void check_file(ProgramState& state) {
    // There is no way out but making the file available: the operator puts it back (or makes it
    // readable) and presses a key. The caller then goes on as if the file had been there at the
    // first try. A folder, FIFO or device in the file's place passes: the reader refuses it as a
    // damaged file, and the open here never waits on it.
    for (;;) {
        std::string why;
        const platform::FileState state_found = platform::file_state(state.file_name, why);
        if (state_found != platform::FileState::MISSING && state_found != platform::FileState::UNREADABLE) return;
        platform::cls();
        platform::print_line();
        if (state_found == platform::FileState::MISSING) {
            platform::print_using("File & not Found on Current Drive", {state.file_name});
            platform::print_line("Insert Disk with This File in Current Drive");
        } else {
            // The file is there: asking for the disk would mislead. Say why it cannot be read.
            platform::print_using("File & cannot be Read: &", {state.file_name, why});
            platform::print_line("Make This File Readable in Current Drive");
        }
        platform::print_line("      Press any Key to Continue");
        platform::wait_key();
        platform::cls();
    }
}
