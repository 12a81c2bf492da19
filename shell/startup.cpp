// Start-up: credits, the DX atlas, the cache probe and the configuration pass that F7 runs again.
#include <string>

#include "atlas/atlas.h"
#include "config/config.h"
#include "engine/sea_lookup.h"
#include "map/map.h"
#include "map/screen.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "reports/ccir_load.h"
#include "shell/shell.h"

namespace {

// The credits: 25 rows so that they fill a 25-row text screen whatever the cursor row at start.
void show_credits(ProgramState&) {
    // The version joined to its row here, where no comma can be missing between rows.
    constexpr const char* VERSION_ROW = "                          SKYHOP  Version " SKYHOP_VERSION;
    const char* rows[] = {
        "",
        VERSION_ROW,
        "          DX Mapping and HF Ionospheric Propagation Prediction",
        "      MUF models adapted from the published MINIMUF 3.5 and MAXIMUF 3.0",
        "                   Written and maintained by the SKYHOP project",
        "    For PC-class machines: VGA, EGA, MCGA, CGA and Hercules screen modes",
        "",
        "  SKYHOP is free software under the MIT licence; see the LICENSE file.",
        "  It comes with NO WARRANTY: predictions are estimates, not guarantees.",
        "  The DX atlas (SKYHOP.ATL, PREFIX.ATL) is derived from the country file",
        "  cty.dat as packaged in Debian's hamradio-files (MIT licence).",
        "  The world map (WORLD.ALL) and the sea mask (SEA-MAP.DAT) are derived",
        "  from the GSHHG shoreline, border and river data, LGPL-3.0-or-later.",
        "  The full notices ship in the NOTICE file beside the data files.",
        "",
        "  Keys on the menu bar: F1 prefix, F2 country, F3 latitude/longitude,",
        "  F4 date and time (home time, or UTC typed as 15:30Z), F5 real time, F6",
        "  short or long path, F7 parameters, F8 printer, F9 quit, F10 engine trace.",
        "  F11 coverage map overlay on or off, F12 its MUF or next band.",
        "  Settings live in SKYHOP.DEF; printed reports go to the printer file.",
        "  Change your home position with option 2 of the next screen.",
        "                      Good DX and 73 from the SKYHOP project",
        "              Press a key now; the DX atlas loads in a moment.",
        "",
    };
    for (const char* row : rows) platform::print_line(row);
    platform::print("                     Hit any key to proceed");
    platform::wait_key();
    platform::cls();
}

void probe_cache(ProgramState& state) {
    // A missing cache file is no error: it only asks for a rebuild. The second file is probed even
    // when the first is missing.
    if (!platform::file_can_open(WEST_CACHE_FILE)) state.map_rebuild_needed = true;
    if (!platform::file_can_open(EAST_CACHE_FILE)) state.map_rebuild_needed = true;
}

}  // namespace

// Set while the option screens or a map build own the screen: the timed redraw must not draw over
// a text-mode screen, nor into a map that is about to be captured.

void configuration_pass(ProgramState& state, const SeaLookup& sea) {
    state.configuration_pass_running = true;
    load_defaults(state);
    run_option_screen(state);
    // The option screen refuses intervals outside 1 .. 86 400 seconds; a hand-edited file could
    // still hold one, so the timer is armed with the nearest valid period.
    long seconds = redraw_interval_seconds(state.redraw_minutes);
    if (!(seconds >= 1)) seconds = 1;
    if (seconds > 86400) seconds = 86400;
    platform::set_timer(static_cast<int>(seconds), [&state, sea] { timed_redraw(state, sea); });
    // Caches that their stamp does not vouch for are treated as missing: a run killed during the
    // last rebuild (SKYHOP.DEF is already saved by then) or a hand-edited home would otherwise
    // show the map of another home, or half of one. Checked here, once the settings are final.
    if (!state.map_rebuild_needed && check_map_cache(state) != StampVerdict::MATCH) state.map_rebuild_needed = true;
    if (state.map_rebuild_needed) {
        set_map_frame(state);
        build_world_map(state, state, state);
        state.map_rebuild_needed = false;
        state.menu_choice = 1;
    } else {
        load_map_halves(state, state, state);
    }
    state.configuration_pass_running = false;
}

int run_skyhop(ProgramState& state, const SeaLookup& sea) {
    set_colour(state, 14, 0);
    // Tables and constants are filled by ProgramState's start values; the function-key events stay
    // disabled until the menu loop polls.
    for (int n = 1; n <= platform::FUNCTION_KEY_COUNT; ++n) platform::enable_function_key(n, false);
    show_credits(state);
    check_file("SKYHOP.ATL");
    platform::print_line();
    platform::locate(13, 16);
    platform::hide_cursor(true);
    set_colour(state, 20, 14);
    platform::print(" Fetching DX Atlas  .. Wait a While ");
    load_atlas(state, state);
    // The CCIR maps, where found ($SKYHOP_CCIR, the data folders' ccir/, ...), for method 3; the
    // window keeps SKYHOP.DEF's method whatever is found.
    use_ccir(find_and_load_ccir(""), state);
    probe_cache(state);
    configuration_pass(state, sea);
    menu_loop(state, sea);
    return 0;
}
