// The map build from the shipped WORLD.ALL on VGA: every record read, every stroke drawn, both
// halves captured and both cache files written. Target: under 100 ms.
#include <benchmark/benchmark.h>

#include "map/screen.h"
#include "map_bench_support.h"

static void BM_MapBuildFromWorldAll(benchmark::State& bench) {
    ProgramState state;
    if (!mapbench::prepare(state)) {
        bench.SkipWithError("data/WORLD.ALL is missing");
        return;
    }
    for (auto _ : bench) {
        platform::set_mode(state.video_mode);  // the build starts on a clear screen
        state.map_rebuild_needed = true;
        set_map_frame(state);
        build_world_map(state, state, state);
        state.map_rebuild_needed = false;
    }
    mapbench::finish();
}
BENCHMARK(BM_MapBuildFromWorldAll)->Unit(benchmark::kMillisecond);
