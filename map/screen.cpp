// The map screen's shared routines: colours by graphics mode, the panel, the pause, the map frame
// and the data-file check.
#include "map/screen.h"

#include <string>

#include "map/map.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/surface.h"

void set_colour(const Display& display, int foreground, int background) {
    // The rule follows video_mode, not the mode on screen, so the text-mode option screens get the
    // treatment of the last graphics mode chosen. The two-colour modes keep their one colour.
    const int mode = display.video_mode;
    if (mode >= 12) {
        platform::colour(foreground, platform::background());
    } else if (mode == 8 || mode == 9 || mode == 0) {
        platform::colour(foreground, background);
    }
}

void clear_panel(const Display& display) {
    const std::string blanks(24, ' ');
    for (int row = 5; row <= display.text_rows - 1; ++row) {
        platform::locate(row, 1);
        platform::print(blanks);
    }
    platform::locate(5, 1);
}

void short_pause() {
    // Long enough to read " Not Found   " before the menu bar returns; it waits on the clock
    // (events may run), it does not spin.
    platform::short_wait_ms(400);
}

void set_map_frame(Display& display) {
    set_map_window(display, -180, 180, -90, 90);
    const int frame_colour = display.colour_table[1];
    // While the cache is being built only the ticks at -180 and -90 are drawn, so the captured
    // images carry no ticks that a later frame would draw again.
    const real lon_tick = display.map_rebuild_needed ? 480.0f : 30.0f;
    const real lat_tick = display.map_rebuild_needed ? 250.0f : 15.0f;
    set_map_viewport(display, frame_colour, display.view_left, display.view_right, display.view_bottom,
                     display.view_top, lon_tick, lat_tick);
    if (!display.map_rebuild_needed) {
        platform::box(-179.5f, -89.5f, 179.5f, 89.5f, frame_colour);
        set_colour(display, 14, 0);
    }
    const real width_px = static_cast<real>(display.view_right - display.view_left);
    display.lon_min = -180.0f + width_px / 360.0f;
    display.lon_max = 180.0f - width_px / 360.0f;
}

void check_file(const std::string& name) {
    // There is no way out but making the file available: the operator puts it back (or makes it
    // readable) and presses a key. The caller then goes on as if the file had been there at the
    // first try. A folder, FIFO or device in the file's place passes: the reader refuses it as a
    // damaged file, and the open here never waits on it.
    for (;;) {
        std::string why;
        const platform::FileState found = platform::file_state(name, why);
        if (found != platform::FileState::MISSING && found != platform::FileState::UNREADABLE) return;
        platform::cls();
        platform::print_line();
        if (found == platform::FileState::MISSING) {
            platform::print_using("File & not Found on Current Drive", {name});
            platform::print_line("Insert Disk with This File in Current Drive");
        } else {
            // The file is there: asking for the disk would mislead. Say why it cannot be read.
            platform::print_using("File & cannot be Read: &", {name, why});
            platform::print_line("Make This File Readable in Current Drive");
        }
        platform::print_line("      Press any Key to Continue");
        platform::wait_key();
        platform::cls();
    }
}
