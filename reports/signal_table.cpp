// The band listing that follows every prediction: the feasible bands from the highest frequency
// down, or the best of a bad lot with a warning when none is feasible. The screen form fills the
// left panel; the printer form follows each hour's line of the 24-hour table.
#include <algorithm>
#include <vector>

#include "map/screen.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "reports/reports.h"

namespace {

// Which bands one listing prints. The best band is searched over every band below 1.2 x MUF, also
// after the listing limit is reached; only a strictly greater Prcv replaces it, so of two equal
// bands the higher slot (the scan runs downwards) stays.
struct Listing {
    std::vector<int> slots;  // listed band slots, highest frequency first
    bool none_feasible = true;
    int best_band = 1;
};

Listing select_bands(const ProgramState& state, int limit) {
    Listing listing;
    real best_prcv = -1000;
    // The band table never holds more than its ten slots; a larger count would index past them.
    const int count = std::clamp<int>(state.band_count, 0, BAND_SLOTS);
    const real upper = 1.2f * state.muf;
    for (int b = count; b >= 1; --b) {
        const BandEntry& band = state.bands[b];
        const BandResult& result = state.band_results[b];
        if (band.freq_mhz < upper && result.prcv > best_prcv) {
            best_prcv = result.prcv;
            listing.best_band = b;
        }
        if (static_cast<int>(listing.slots.size()) < limit &&
            band_feasible(band.freq_mhz, result.prcv, state.muf, state.luf)) {
            listing.none_feasible = false;
            listing.slots.push_back(b);
        }
    }
    return listing;
}

// The loss terms are held as signed gains (a loss negative); the tables show losses positive.
void show_band_lines(const BandEntry& band, const BandResult& result) {
    platform::print_using("##.# ###.# ###.# #### ", {band.freq_mhz, -result.lref, result.labs, result.prcv});
    platform::print_using("     ###.# ###.#      ", {-result.ltx, -result.lrx});
}

void print_band_line(const BandEntry& band, const BandResult& result) {
    platform::printer_print_using("##.# #### ###.# ###.# ###.# ###.#  ",
                                  {band.freq_mhz, result.prcv, -result.lref, result.labs, -result.ltx, -result.lrx});
}

}  // namespace

void show_signal_table(ProgramState& state) {
    platform::locate(5, 1);
    set_colour(state, 14, 0);
    platform::print_line("Signal Predictions (dB)");
    platform::print_line("");
    platform::print_line("Freq  Lref  Labs Prcv");
    platform::print_line("       Ltx   Lrx  ");
    // Seven bands of two lines each is what the panel holds below its four head lines.
    const Listing listing = select_bands(state, 7);
    for (int b : listing.slots) show_band_lines(state.bands[b], state.band_results[b]);
    if (listing.none_feasible) {
        show_band_lines(state.bands[listing.best_band], state.band_results[listing.best_band]);
        platform::print_line("");
        platform::print_line("No Feasible Freq");
        platform::print_line("Best of Bad Lot is Shown");
    }
}

void print_signal_table(const ProgramState& state) {
    platform::printer_print_line("Freq Prcv  Lref  Labs   Ltx   Lrx  ");
    const Listing listing = select_bands(state, 20);
    for (int b : listing.slots) print_band_line(state.bands[b], state.band_results[b]);
    if (listing.none_feasible) {
        print_band_line(state.bands[listing.best_band], state.band_results[listing.best_band]);
        platform::printer_print_line("No Feasible Freq ... Best of Bad Lot is Shown");
    }
    platform::printer_print_line("");
}
