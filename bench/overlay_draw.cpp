// The F11 coverage overlay on VGA: the 1-degree area prediction from the reference home (40 N 75 W,
// June 21, 12:00 local, sunspot number 100, the shipped table's eight bands, MAXIMUF) over the
// shipped SEA-MAP.DAT, painted under the map's lines; alone, and inside the full redraw the operator
// waits for after F11 or F12. Run by hand; target: the overlay under 60 ms on all cores.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "config/config.h"
#include "map/sea_mask.h"
#include "map_bench_support.h"
#include "shell/shell.h"

namespace {

// The shipped sea mask, as the program's starter holds its own.
const ProgramSea& shipped_sea() {
    static const ProgramSea sea(std::string(SKYHOP_SOURCE_DIR) + "/data/SEA-MAP.DAT");
    return sea;
}

bool prepare_overlay(ProgramState& state, int subject) {
    if (!mapbench::prepare(state)) return false;
    state.method_code = 1;
    state.tx_power_w = 100;
    state.min_elevation = 3;
    const real freqs[] = {3.6f, 7.1f, 10.12f, 14.2f, 18.1f, 21.2f, 24.9f, 28.5f};
    state.band_count = 8;
    for (int b = 1; b <= 8; ++b) {
        BandEntry& band = state.bands[static_cast<std::size_t>(b)];
        band.freq_mhz = freqs[b - 1];
        band.wavelength_m = 300 / band.freq_mhz;
        band.home_height_m = band.dx_height_m = 10;
        band.home_gain_dbi = band.dx_gain_dbi = 2.1f;
    }
    state.map_rebuild_needed = true;
    set_map_frame(state);
    build_world_map(state, state, state);
    state.map_rebuild_needed = false;
    set_map_frame(state);
    state.date_text = "06-21-2026";
    state.time_text = "12:00:00";
    state.overlay_on = true;
    state.overlay_subject = static_cast<int16>(subject);
    return true;
}

void overlay_alone(benchmark::State& bench, int subject) {
    ProgramState state;
    if (!prepare_overlay(state, subject)) {
        bench.SkipWithError("data/WORLD.ALL is missing");
        return;
    }
    const SeaLookup sea = shipped_sea().lookup();
    redraw_map(state, sea);
    for (auto _ : bench) draw_coverage_overlay(state, sea);
    mapbench::finish();
}

void BM_OverlayVga_Muf(benchmark::State& s) { overlay_alone(s, 0); }
void BM_OverlayVga_Band14(benchmark::State& s) { overlay_alone(s, 4); }

void BM_RedrawWithOverlayVga(benchmark::State& bench) {
    ProgramState state;
    if (!prepare_overlay(state, 0)) {
        bench.SkipWithError("data/WORLD.ALL is missing");
        return;
    }
    const SeaLookup sea = shipped_sea().lookup();
    for (auto _ : bench) redraw_map(state, sea);
    mapbench::finish();
}

}  // namespace

BENCHMARK(BM_OverlayVga_Muf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OverlayVga_Band14)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawWithOverlayVga)->Unit(benchmark::kMillisecond)->UseRealTime();
