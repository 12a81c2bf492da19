// A full map redraw on VGA, entry B of the menu loop: clear the viewport, derive the date values,
// sun, terminator, day fill and status line, the two cached halves ORed on, the sea fills and the
// grid. Target: under 3 ms.
#include <benchmark/benchmark.h>

#include "config/config.h"
#include "engine/sea_lookup.h"
#include "geometry/geometry.h"
#include "map_bench_support.h"
#include "shell/shell.h"

static void BM_FullRedrawVga(benchmark::State& bench) {
    ProgramState state;
    if (!mapbench::prepare(state)) {
        bench.SkipWithError("data/WORLD.ALL is missing");
        return;
    }
    state.map_rebuild_needed = true;
    set_map_frame(state);
    build_world_map(state, state, state);
    state.map_rebuild_needed = false;
    set_map_frame(state);
    state.date_text = "06-21-2026";
    state.time_text = "12:00:00";
    for (auto _ : bench) {
        redraw_map(state, ALL_LAND);  // the overlay is off: no prediction asks
    }
    mapbench::finish();
}
BENCHMARK(BM_FullRedrawVga)->Unit(benchmark::kMicrosecond);
