// predict_path on the reference path (40 N 75 W to 51.5 N 0, three bands) and on a long path with
// ten bands; the engine's predict and predict_day with the CCIR maps against MAXIMUF (the maps'
// cases read the coefficient files beside the source tree, and skip without them). Run by hand;
// the figures go in the engine notes.
#include <benchmark/benchmark.h>

#include "../tests/engine/ccir_files.h"
#include "engine/engine.h"
#include "map/sea_mask.h"
#include "reports/predict_adapter.h"

namespace {

void fill_bands(ProgramState& state, int count) {
    const real freqs[] = {1.8f, 3.5f, 7.1f, 10.1f, 14.2f, 18.1f, 21.2f, 24.9f, 28.5f, 50.1f};
    state.band_count = static_cast<int16>(count);
    for (int b = 1; b <= count; ++b) {
        BandEntry& e = state.bands[b];
        e.freq_mhz = count == 3 ? (b == 1 ? 7.1f : (b == 2 ? 14.2f : 28.5f)) : freqs[b - 1];
        e.wavelength_m = 300 / e.freq_mhz;
        e.home_height_m = e.dx_height_m = 10;
        e.home_vertical = b % 2 == 0;
        e.dx_vertical = b % 3 == 0;
        e.home_gain_dbi = 2;
    }
}

void run(benchmark::State& bench, int16 method, int16 long_path, int bands, real rx_lat, real rx_lon) {
    const SeaRule south_of_60 = [](real lat, real) { return lat < 60; };
    const SeaLookup sea = sea_lookup_of(south_of_60);
    ProgramState state;
    state.min_elevation = 3;
    state.tx_power_w = 100;
    fill_bands(state, bands);
    const int16 month = 6, extra = 0;
    const real tx_lat = 40, tx_lon = -75, day = 15, ssn = 100;
    real local = 14;
    int16 hops = 0;
    const PathCall call{method, tx_lat, tx_lon, rx_lat, rx_lon, long_path != 0, month, day, local, ssn, extra};
    for (auto _ : bench) {
        const PathOutcome out = predict_path(state, call, state.engine_carry, sea);
        keep_outcome(out, state);
        hops = out.hops;
        benchmark::DoNotOptimize(state.muf);
        benchmark::DoNotOptimize(state.band_results[1].prcv);
    }
    bench.counters["hops"] = hops;
}

void BM_ReferencePath_Minimuf_3Bands(benchmark::State& s) { run(s, 2, 0, 3, 51.5f, 0); }
void BM_ReferencePath_Maximuf_3Bands(benchmark::State& s) { run(s, 1, 0, 3, 51.5f, 0); }
void BM_LongPath_Minimuf_10Bands(benchmark::State& s) { run(s, 2, 1, 10, -33.9f, 151.2f); }
void BM_LongPath_Maximuf_10Bands(benchmark::State& s) { run(s, 1, 1, 10, -33.9f, 151.2f); }

// The engine alone on the reference path at 14 h home time, June, SSN 100, three bands.
PathQuery reference_query(int16 method) {
    PathQuery q;
    q.method_code = method;
    q.tx_lat_deg = 40;
    q.tx_lon_east_deg = -75;
    q.rx_lat_deg = 51.5f;
    q.rx_lon_east_deg = 0;
    q.month = 6;
    q.day = 15;
    q.local_time_h = 14;
    q.ssn = 100;
    q.min_elevation_deg = 3;
    q.tx_power_w = 100;
    q.band_count = 3;
    const real freqs[] = {7.1f, 14.2f, 28.5f};
    for (int b = 0; b < 3; ++b)
        q.bands[static_cast<std::size_t>(b)] = {freqs[b], 300 / freqs[b], 10, 10, b == 1, false, 2, 0};
    q.ccir = ccir_test_maps();
    return q;
}

void moment(benchmark::State& bench, int16 method) {
    if (method == 3 && ccir_test_maps() == nullptr) {
        bench.SkipWithError("no CCIR coefficient files beside the source tree");
        return;
    }
    const PathQuery q = reference_query(method);
    for (auto _ : bench) {
        const PathResult r = predict(q, ALL_LAND);
        benchmark::DoNotOptimize(r.muf);
    }
}

void day(benchmark::State& bench, int16 method) {
    if (method == 3 && ccir_test_maps() == nullptr) {
        bench.SkipWithError("no CCIR coefficient files beside the source tree");
        return;
    }
    const PathQuery q = reference_query(method);
    std::array<real, 25> hours{};
    for (int h = 0; h <= 24; ++h) hours[static_cast<std::size_t>(h)] = home_local_time(static_cast<real>(h), -75);
    for (auto _ : bench) {
        const std::vector<PathResult> r = predict_day(q, ALL_LAND, hours);
        benchmark::DoNotOptimize(r.back().muf);
    }
}

void BM_Engine_Moment_Minimuf_3Bands(benchmark::State& s) { moment(s, 2); }
void BM_Engine_Moment_Maximuf_3Bands(benchmark::State& s) { moment(s, 1); }
void BM_Engine_Moment_Ccir_3Bands(benchmark::State& s) { moment(s, 3); }
void BM_Engine_Day_Maximuf_3Bands(benchmark::State& s) { day(s, 1); }
void BM_Engine_Day_Ccir_3Bands(benchmark::State& s) { day(s, 3); }

BENCHMARK(BM_Engine_Moment_Minimuf_3Bands);
BENCHMARK(BM_Engine_Moment_Maximuf_3Bands);
BENCHMARK(BM_Engine_Moment_Ccir_3Bands);
BENCHMARK(BM_Engine_Day_Maximuf_3Bands);
BENCHMARK(BM_Engine_Day_Ccir_3Bands);
BENCHMARK(BM_ReferencePath_Minimuf_3Bands);
BENCHMARK(BM_ReferencePath_Maximuf_3Bands);
BENCHMARK(BM_LongPath_Minimuf_10Bands);
BENCHMARK(BM_LongPath_Maximuf_10Bands);

}  // namespace
