// The option screen: the settings every prediction uses, changed one at a time by a digit key and
// saved when the operator accepts; leaving it always sets up the graphics mode again.
#include <cmath>
#include <limits>
#include <string>

#include "config/config.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "map/map.h"
#include "map/screen.h"
#include "platform/ccir_files.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/surface.h"

namespace {

// The message lines of a choice fit the 80-column screen.
constexpr std::size_t SCREEN_LINE = 79;

// A typed number that a float cannot hold ("1e999") keeps the previous value; so does a
// non-number, which the console has already refused.
bool fits_real(double x) { return std::isfinite(x) && std::fabs(x) <= std::numeric_limits<real>::max(); }

// Asks until the entry fits a float and `usable` takes it; every refusal prints `refusal` first.
template <typename Usable>
real ask_until(const char* prompt, Usable usable, const char* refusal) {
    for (;;) {
        const double entry = platform::input_number(prompt);
        if (fits_real(entry) && usable(static_cast<real>(entry))) return static_cast<real>(entry);
        platform::print_line(refusal);
    }
}

// A whole number as the console's integer entry takes it: rounded, halves to even.
long whole_number(double entry) { return round_half_even(entry); }

int digit_of(int key) { return key >= '0' && key <= '9' ? key - '0' : 0; }

void show_screen(ProgramState& state) {
    platform::set_mode(0);
    platform::full_clear();
    set_colour(state, 14, 0);
    platform::print_line("   Default Values Which Will Be Used Unless Changed");
    platform::print_line();
    platform::print_using("     1- Sunspot Number = ###        ", {state.sunspot_number});
    platform::print_using("     2- Home Latitude/Longitude = ###.# N / ####.# W", {state.home_lat, -state.home_lon});
    platform::print_using("     3- Auto Redraw of Solar Terminator Every ### min", {state.redraw_minutes});
    platform::print_using("     4- Home Transmitter Power Output=#### Watts", {state.tx_power_w});
    platform::print_using("     5- Minimum Elevation Angle=###.# deg", {state.min_elevation});
    platform::print_using("     6- Graphics Mode &", {state.graphics_type});
    // "Propagatation" is the screen's own spelling, kept as operators know it.
    platform::print_using("     7- Propagatation Method &", {method_text(state.method_code, state.ccir != nullptr)});
    platform::print_line("     8- View/Change Band or Antenna Data");
    platform::print_line();
    platform::print("   Enter (1-8) to change ... Anything else to accept");
    if (!state.defaults_notice.empty()) {
        // On the free row next to the bottom, clear of the choices' prompts below the screen; the
        // cursor goes back to the end of the key line, where the choice is read.
        const int row = platform::cursor_row();
        const int col = platform::cursor_col();
        platform::locate(platform::text_rows() - 1, 1);
        platform::print(state.defaults_notice.substr(0, 79));
        platform::locate(row, col);
    }
}

void choose_graphics_type(ProgramState& state) {
    platform::print_line("Graphics Types ");
    for (int i = 1; i <= state.graphics_type_count; ++i) {
        platform::print_number(static_cast<real>(i));
        platform::next_zone();
        platform::print_line(state.graphics_types[i]);
    }
    long t = 0;
    do {
        platform::print_using("Enter Graphics Type ( 1-## )", {static_cast<int>(state.graphics_type_count)}, false);
        t = whole_number(platform::input_number(""));
    } while (t < 1 || t > state.graphics_type_count);
    state.graphics_type = state.graphics_types[t];
    upper_case(state.graphics_type);
    state.map_rebuild_needed = true;
}

void choose_method(ProgramState& state) {
    long m = 0;
    platform::print_line("Use CCIR Maps (3) Propagation Method Where Its Files Are Found");
    // The code is a 16-bit integer whose sign carries the bounce choice, so both signs must fit.
    do {
        m = whole_number(platform::input_number("Use MaxiMUF (1*) or MiniMUF (2) Propagation Method"));
    } while (m < -32767 || m > 32767);
    if (m == 0) m = 1;
    const std::string bounces = platform::input_text("Calculate MUF Using All Hops (A*) or Only The Path Ends (E)");
    if (bounces == "E" || bounces == "e") m = -m;
    if ((m == 3 || m == -3) && state.ccir == nullptr) {
        // Without the maps the method stays as it was; the message names where they were looked for.
        const std::string message = platform::ccir_not_found_message(platform::find_ccir_dir(""));
        platform::print_line();
        for (std::size_t at = 0; at < message.size(); at += SCREEN_LINE)
            platform::print_line(message.substr(at, SCREEN_LINE));
        platform::print("Hit any key to continue");
        platform::wait_key();
        return;
    }
    state.method_code = static_cast<int16>(m);
}

void choose_redraw_interval(ProgramState& state) {
    // The timer holds 1 to 86 400 whole seconds; anything else is refused and asked again.
    state.redraw_minutes = ask_until("Enter Auto Redraw Interval (Minutes)", redraw_interval_ok,
                                     "The Interval Must Come to 1 Second .. 1440 Minutes");
}

// The sunspot number the entry comes to, flux or not, under the setting's rule: 1E+38 once reached
// SKYHOP.DEF and the status line showed "Sunspot Number = %9999...".
bool sunspot_entry_ok(real entry) { return setting_rule::SUNSPOT_NUMBER.contains(sunspot_number_of(entry)); }

bool elevation_ok(real deg) { return setting_rule::MIN_ELEVATION_DEG.contains(deg); }

bool power_ok(real watts) { return setting_rule::TX_POWER_W.contains(watts); }

void run_choice(ProgramState& state, int choice) {
    switch (choice) {
        case 1: {
            // 0 is the sunspot number 0; only a negative entry is a flux. An entry whose number
            // falls outside the models' range (a flux above about 345, a number above 300) is
            // asked again.
            const real entry = ask_until("Enter New Sunspot Number (negative for Solar Flux)", sunspot_entry_ok,
                                         "The Sunspot Number Must Come to -103.78 .. 300");
            state.sunspot_number = sunspot_number_of(entry);
            break;
        }
        case 2: {
            state.home_lat = ask_until("Enter Home Latitude  (Positive For North Latitude,  Negative South) ",
                                       latitude_ok, "The Latitude Must be -90 .. 90 Degrees");
            const double lon =
                platform::input_number("Enter Home Longitude (Positive For West  Longitude, Negative East) ");
            if (fits_real(lon)) state.home_lon = home_longitude_of_entry(static_cast<real>(lon));
            state.map_rebuild_needed = true;
            break;
        }
        case 3:
            choose_redraw_interval(state);
            break;
        case 4:
            state.tx_power_w =
                ask_until("Enter Home Transmit Power Output (W)", power_ok, "The Power Must be 0 .. 10000 W");
            break;
        case 5:
            state.min_elevation =
                ask_until("Enter Min Elevation Launch Angle (deg)", elevation_ok, "The Angle Must be 0 .. 60 Degrees");
            break;
        case 6:
            choose_graphics_type(state);
            break;
        case 7:
            choose_method(state);
            break;
        case 8:
            edit_band_table(state);
            break;
        default:
            break;
    }
}

}  // namespace

std::string method_text(int16 method_code, bool ccir_maps) {
    std::string text = (method_code == 1 || method_code == -1) ? "MaxiMUF 3.0 using " : "MiniMUF 3.5 using ";
    if ((method_code == 3 || method_code == -3) && ccir_maps) text = "CCIR Maps using ";
    text += method_code > 0 ? "All Bounces" : "Path Endpoint Bounces";
    return text;
}

real home_longitude_of_entry(real west_entry) {
    // Folded into one turn in double precision (exact for a float), so a value near +-180 does
    // not gain a rounding error on the way.
    double east = std::fmod(-static_cast<double>(west_entry), 360.0);
    if (east > 180) east -= 360;
    if (east < -180) east += 360;
    return static_cast<real>(east);
}

real longitude_of_entry(real west_entry) {
    // Tenths of a degree, halves to even, kept within one turn with the sign of the dividend. The
    // tenths are taken in single precision as the stored value is, and reduced before rounding so
    // that an entry of any size stays inside the integer's range (3600 is even, so the reduction
    // cannot move a half to the other neighbour).
    const real east = -west_entry;
    double tenths = 10.0f * east;
    if (!std::isfinite(tenths)) tenths = 10.0 * static_cast<double>(east);  // beyond 3.4e37 degrees
    const long rounded = round_half_even(std::fmod(tenths, 3600.0)) % 3600;
    real lon = static_cast<real>(rounded) * 0.1f;
    if (lon > 180) lon -= 360;
    if (lon < -180) lon += 360;
    return lon;
}

void run_option_screen(ProgramState& state) {
    for (;;) {
        show_screen(state);
        const int choice = digit_of(platform::wait_key());
        platform::print_line();
        platform::print_line();
        if (choice >= 1 && choice <= 8) {
            run_choice(state, choice);
            continue;
        }
        save_defaults(state);
        platform::full_clear();
        select_video_mode(state, state.graphics_type);
        if (state.video_error) {
            // The mode's own error screen has been shown; the operator picks another with option 6.
            state.video_error = false;
            continue;
        }
        for (int i = 1; i <= state.band_count; ++i) {
            BandEntry& b = state.bands[i];
            b.home_vertical = !b.home_pol.empty() && b.home_pol[0] == 'V';
            b.dx_vertical = !b.dx_pol.empty() && b.dx_pol[0] == 'V';
        }
        return;
    }
}
