// The menu loop: real-time redraw (entry A), map redraw (B), the menu bar and its dispatch (C),
// the position entry of F3 and the timed redraw.
#include <string>

#include "atlas/atlas.h"
#include "config/config.h"
#include "core/constants.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "core/text.h"
#include "geometry/geometry.h"
#include "map/map.h"
#include "map/screen.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/start.h"
#include "platform/surface.h"
#include "reports/reports.h"
#include "shell/shell.h"

namespace {

enum class Entry { RealTime, Redraw, Menu };

void enter_position(ProgramState& state, const SeaLookup& sea) {
    clear_panel(state);
    platform::print_line("Enter DX Lat(+N/-S)");
    // A latitude off the globe would be used for the path as typed; it is asked again, as the
    // home latitude of the option screen is.
    real lat = static_cast<real>(platform::input_number(""));
    while (!latitude_ok(lat)) {
        clear_panel(state);
        platform::print_line("Latitude -90 to 90");
        platform::print_line("Enter DX Lat(+N/-S)");
        lat = static_cast<real>(platform::input_number(""));
    }
    state.dx_lat = lat;
    clear_panel(state);
    platform::print_line("Enter DX Lon(+W/-E)");
    // Tenths within one turn (the option screen's home longitude keeps what was typed).
    state.dx_lon = longitude_of_entry(static_cast<real>(platform::input_number("")));
    state.cand_lat[1] = state.dx_lat;
    state.cand_lon[1] = state.dx_lon;
    state.cand_prefix[1] = "";
    state.cand_name[1] = "Lat= " + number_text(state.dx_lat) + " .. Long= " + number_text(-state.dx_lon);
    state.selection = 1;
    clear_panel(state);
    state.current_entry = 1;
    if (select_report_entry(state, 1)) show_path_report(state, sea);
}

void report_lookup_result(ProgramState& state, const SeaLookup& sea) {
    if (state.selection > 0) {
        state.current_entry = state.selection;
        if (select_report_entry(state, state.selection)) show_path_report(state, sea);
    } else {
        short_pause();
    }
}

// Waits at the menu bar for a key; F1 to F10 set menu_choice, any other key leaves it as it was,
// so an ordinary key repeats the last action. Returns the number of the function key taken, 0 for
// an ordinary key: F11 and F12 are the overlay's and leave menu_choice alone.
int poll_menu(ProgramState& state) {
    for (int n = 1; n <= platform::FUNCTION_KEY_COUNT; ++n) platform::enable_function_key(n, true);
    state.menu_waiting = true;
    int taken = 0;
    for (;;) {
        const int key = platform::poll_key();
        if (key == platform::KEY_NONE) continue;
        if (platform::is_function_key(key)) taken = key - platform::KEY_F1 + 1;
        break;
    }
    if (taken >= 1 && taken <= 10) state.menu_choice = static_cast<int16>(taken);
    state.menu_waiting = false;
    for (int n = 1; n <= platform::FUNCTION_KEY_COUNT; ++n) platform::enable_function_key(n, false);
    return taken;
}

// The last reported station again for the moment just set (F4, F5, a timed redraw), on the screen
// only: without it, rows 1 to 3 and the signal table kept the numbers of the earlier moment while
// the status line showed the new one, and a timed redraw left no trace on the map.
void report_again_for_new_moment(ProgramState& state, const SeaLookup& sea) {
    if (state.current_entry <= 0) return;
    clear_panel(state);
    if (select_report_entry(state, state.current_entry)) show_path_report(state, sea, ReportOutput::ScreenOnly);
}

// F11 and F12: the map again with the overlay as the key left it, at the same moment. The report
// on screen is made again (screen only), which puts its trace back on top and its rows 1 to 3;
// then the legend takes the panel while the overlay is on.
void overlay_key(ProgramState& state, const SeaLookup& sea, int key) {
    take_overlay_key(state, key);
    redraw_map(state, sea);
    if (state.current_entry > 0) {
        report_again_for_new_moment(state, sea);
    } else {
        clear_panel(state);
    }
    show_overlay_legend(state);
}

Entry dispatch(ProgramState& state, const SeaLookup& sea) {
    switch (state.menu_choice) {
        case 1:
            lookup_by_prefix(state, state, state);
            report_lookup_result(state, sea);
            return Entry::Menu;
        case 2:
            lookup_by_country(state, state, state);
            report_lookup_result(state, sea);
            return Entry::Menu;
        case 3:
            enter_position(state, sea);
            return Entry::Menu;
        case 4:
            platform::enable_timer(false);
            clear_panel(state);
            select_date_time(state);
            return Entry::Redraw;
        case 5:
            return Entry::RealTime;
        case 6:
            state.long_path = !state.long_path;
            if (state.current_entry > 0) {
                clear_panel(state);
                if (select_report_entry(state, state.current_entry)) show_path_report(state, sea);
            }
            return Entry::Menu;
        case 7:
            platform::full_clear();
            configuration_pass(state, sea);
            return Entry::RealTime;
        case 8:
            state.printer_on = !state.printer_on;
            return Entry::Menu;
        case 9:
            platform::end_program(0);
        case 10:
            state.trace_on = !state.trace_on;
            return Entry::Menu;
        default:
            return Entry::Menu;
    }
}

}  // namespace

void redraw_map(ProgramState& state, const SeaLookup& sea) {
    platform::cls();  // the viewport only, to colour 0
    // The clear took the trace with it: erasing it again in black would cut the fresh map.
    state.path_drawn = false;
    derive_date_time(state);
    draw_sun_terminator(state, state, state, state);
    platform::put_or(-180, -90, state.map_half_west);
    platform::put_or(0, -90, state.map_half_east);
    draw_sea_fills(state, state.home_lon);
    // Under the grid, after the fills, which need the map's own colours for their borders.
    draw_coverage_overlay(state, sea);
    draw_grid(state);
    // What a report's trace covers is put back from this map.
    keep_shown_map(state);
}

void timed_redraw(ProgramState& state, const SeaLookup& sea) {
    // Never over a text-mode screen and never into a map build about to be captured.
    if (state.configuration_pass_running || platform::current_mode() == 0) return;
    const int row = platform::cursor_row();
    const int col = platform::cursor_col();
    const int fg = platform::foreground();
    const int bg = platform::background();
    use_real_time(state, state.home_lon);
    set_map_frame(state);
    redraw_map(state, sea);
    // At the menu bar the operator is waiting on the report: it follows the clock. Inside an
    // action the panel belongs to the action's prompts and lists, which stay as they are.
    if (state.menu_waiting) report_again_for_new_moment(state, sea);
    platform::enable_timer(true);
    // The interrupted step goes on where it was, its prompt and panel text untouched.
    platform::colour(fg, bg);
    platform::locate(row, col);
}

void menu_loop(ProgramState& state, const SeaLookup& sea) {
    Entry entry = Entry::RealTime;
    bool new_moment = false;
    for (;;) {
        if (entry == Entry::RealTime) {
            platform::enable_timer(true);
            use_real_time(state, state.home_lon);
            set_map_frame(state);
        }
        if (entry != Entry::Menu) redraw_map(state, sea);
        if (new_moment) report_again_for_new_moment(state, sea);
        // After a redraw the legend comes back to the panel, unless the report made again has it.
        if (entry != Entry::Menu && !(new_moment && state.current_entry > 0)) show_overlay_legend(state);
        draw_menu_bar(state);
        const int key = poll_menu(state);
        platform::locate(state.text_rows, 1);
        platform::print("    Executing an Option .. Don't Use Function Keys Until Menu Bar Comes Back!  ");
        set_colour(state, 14, 0);
        if (key == OVERLAY_SWITCH_KEY || key == OVERLAY_SUBJECT_KEY) {
            overlay_key(state, sea, key);
            entry = Entry::Menu;
            new_moment = false;
            continue;
        }
        entry = dispatch(state, sea);
        // F4 (a typed moment) and F5 (back to the clock) change the moment of the report.
        new_moment = state.menu_choice == 4 || state.menu_choice == 5;
    }
}
