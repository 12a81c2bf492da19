// The coverage overlay in the menu loop: the area prediction from home at the moment the map
// shows, painted by every redraw while the overlay is on, its legend, and the keys F11 and F12.
#include <algorithm>

#include "engine/area.h"
#include "map/coverage_overlay.h"
#include "reports/predict_adapter.h"
#include "shell/shell.h"

namespace {

// One-degree cells: at the VGA map's 0.9 degrees a pixel column, a coarser grid would show its
// steps as blocks; the benchmark (bench/overlay_draw.cpp) holds the whole draw under 60 ms.
constexpr real OVERLAY_STEP_DEG = 1.0f;

CoverageSubject subject_of(const ProgramState& state) {
    CoverageSubject subject;
    const int band_count = std::clamp<int>(state.band_count, 0, BAND_SLOTS);
    // A subject past the band table (F7 took rows away since F12 chose it) shows the MUF.
    if (state.overlay_subject >= 1 && state.overlay_subject <= band_count) {
        subject.band = state.overlay_subject;
        subject.freq_mhz = state.bands[static_cast<std::size_t>(subject.band)].freq_mhz;
    }
    return subject;
}

}  // namespace

AreaResult coverage_area(const ProgramState& state, const SeaLookup& sea) {
    // The report's query (predict_at in the reports) with every cell as the DX station: the same
    // method, sunspot number, minimum elevation, power and bands, at the moment of the last redraw.
    const auto month = static_cast<int16>(state.month_index + 1);
    PathQuery query = settings_query(state);
    query.month = month;
    query.day = state.day_of_month;
    query.local_time_h = state.local_time_h;
    return predict_area(query, sea, OVERLAY_STEP_DEG);
}

void draw_coverage_overlay(ProgramState& state, const SeaLookup& sea) {
    if (!state.overlay_on || !state.colour_display) return;
    paint_coverage(state, state.home_lon, coverage_area(state, sea), subject_of(state));
}

void show_overlay_legend(const ProgramState& state) {
    if (state.overlay_on) show_coverage_legend(state, subject_of(state));
}

void take_overlay_key(ProgramState& state, int key) {
    if (key == OVERLAY_SWITCH_KEY) {
        state.overlay_on = !state.overlay_on;
        return;
    }
    // F12 while the overlay is off shows it with the subject it had; while it is on, the next one:
    // the MUF, each band of the table, the MUF again.
    if (!state.overlay_on) {
        state.overlay_on = true;
        return;
    }
    const int band_count = std::clamp<int>(state.band_count, 0, BAND_SLOTS);
    const int next = state.overlay_subject + 1;
    state.overlay_subject = static_cast<int16>(next > band_count || next < 1 ? 0 : next);
}
