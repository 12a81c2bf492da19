// The band and antenna table: the screen of all ten slots and the edit screen of one slot (the
// compaction, which needs no screen, lives with the defaults reader in defaults_format.cpp).
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "config/config.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace {

// Heights are held in metres and shown and typed in feet, with the program's own factor.
constexpr real FEET_PER_METRE = 3.28f;
// 0 .. 100 m in the feet typed, with the program's factor.
const char* const HEIGHT_REFUSAL = "The Height Must be 0 .. 328 ft";
const char* const GAIN_REFUSAL = "The Gain Must be -100 .. 100 dBi";

const char* const TITLE = "                         Frequency Band Data    ";
const char* const HEAD = "Band Freq(MHz).. Home Ant Ht(ft) Pol  Gain(dBi) .. DX Ant Ht(ft) Pol  Gain(dBi)";
const char* const ROW = " ##    ##.#               ###.#  \\   \\  ###.#             ###.#  \\   \\  ###.#";

bool fits_real(double x) { return std::isfinite(x) && std::fabs(x) <= std::numeric_limits<real>::max(); }

void print_row(const Settings& state, int i) {
    const BandEntry& b = state.bands[i];
    platform::print_using(ROW, {i, b.freq_mhz, b.home_height_m * FEET_PER_METRE, b.home_pol, b.home_gain_dbi,
                                b.dx_height_m * FEET_PER_METRE, b.dx_pol, b.dx_gain_dbi});
}

void print_heading() {
    platform::full_clear();
    platform::locate(3, 1);
    platform::print_line(TITLE);
    platform::print_line();
    platform::print_line(HEAD);
}

std::string polarisation_of(const std::string& answer) {
    return !answer.empty() && (answer[0] == 'H' || answer[0] == 'h') ? "Hor" : "Vert";
}

// One change of the edit screen; true when it entered a frequency.
bool change_slot(BandEntry& b, int choice) {
    auto number = [](const char* prompt, real& target, real scale) {
        const double entry = platform::input_number(prompt);
        if (fits_real(entry / scale)) target = static_cast<real>(entry / scale);
    };
    // A height or a gain outside its setting's rule is asked again (a gain of 3.4e38 and a height
    // of -1e9 ft were once taken and saved); the refusal names the range in the unit typed.
    auto ranged = [](const char* prompt, real& target, real scale, const SettingRule& rule, const char* refusal) {
        for (;;) {
            const double entry = platform::input_number(prompt);
            if (fits_real(entry / scale) && rule.contains(static_cast<real>(entry / scale))) {
                target = static_cast<real>(entry / scale);
                return;
            }
            platform::print_line(refusal);
        }
    };
    switch (choice) {
        case 1:
            number("Enter Frequency (MHz) .. 0 Will Delete This Band", b.freq_mhz, 1);
            return true;
        case 2:
            ranged("Enter Home Ant Ht (ft)", b.home_height_m, FEET_PER_METRE, setting_rule::ANTENNA_HEIGHT_M,
                   HEIGHT_REFUSAL);
            break;
        case 3:
            ranged("Enter DX   Ant Ht (ft)", b.dx_height_m, FEET_PER_METRE, setting_rule::ANTENNA_HEIGHT_M,
                   HEIGHT_REFUSAL);
            break;
        case 4:
            b.home_pol = polarisation_of(platform::input_text("Enter Home Ant Pol (H/V)"));
            break;
        case 5:
            b.dx_pol = polarisation_of(platform::input_text("Enter DX   Ant Pol (H/V)"));
            break;
        case 6:
            ranged("Enter Home Ant Gain (dBi)", b.home_gain_dbi, 1, setting_rule::ANTENNA_GAIN_DBI, GAIN_REFUSAL);
            break;
        case 7:
            ranged("Enter DX   Ant Gain (dBi)", b.dx_gain_dbi, 1, setting_rule::ANTENNA_GAIN_DBI, GAIN_REFUSAL);
            break;
        default:
            break;
    }
    return false;
}

// The edit screen of slot i until a key other than 1..7; true when a frequency was entered.
bool edit_slot(Settings& state, int i) {
    bool freq_changed = false;
    for (;;) {
        print_heading();
        print_row(state, i);
        platform::print_line();
        platform::print_line();
        platform::print_line("                1- Change Frequency");
        platform::print_line("                2- Change Home Antenna Height");
        platform::print_line("                3- Change DX   Antenna Height");
        platform::print_line("                4- Change Home Antenna Polarization");
        platform::print_line("                5- Change DX   Antenna Polarization");
        platform::print_line("                6- Change Home Antenna Gain");
        platform::print_line("                7- Change DX   Antenna Gain");
        platform::print_line();
        platform::print("      Enter (1-7) to change ... Anything else to accept");
        const int key = platform::wait_key();
        const int choice = key >= '0' && key <= '9' ? key - '0' : 0;
        platform::print_line();
        platform::print_line();
        if (choice < 1 || choice > 7) return freq_changed;
        if (change_slot(state.bands[i], choice)) freq_changed = true;
    }
}

}  // namespace

void edit_band_table(Settings& state) {
    bool freq_changed = false;
    for (;;) {
        print_heading();
        for (int i = 1; i <= BAND_SLOTS; ++i) print_row(state, i);
        platform::print_line();
        const long n = round_half_even(
            platform::input_number("   Enter Band Number (1-10) to change ... <Enter> to Return to Option Menu "));
        if (n < 1 || n > BAND_SLOTS) break;
        if (edit_slot(state, static_cast<int>(n))) freq_changed = true;
    }
    if (freq_changed) compact_band_table(state);
}
