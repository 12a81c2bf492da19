// predict_path on the reference path (40 N 75 W to 51.5 N 0, three bands) and on a long path with
// ten bands. Run by hand; the figures go in the engine notes.
#include <benchmark/benchmark.h>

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
    set_sea_answer([](real lat, real) { return lat < 60; });
    ProgramState state;
    state.min_elevation = 3;
    state.tx_power_w = 100;
    fill_bands(state, bands);
    const int16 month = 6, extra = 0;
    const real tx_lat = 40, tx_lon = -75, day = 15, ssn = 100;
    real local = 14;
    int16 hops = 0;
    real muf, luf, e_cutoff, utc;
    for (auto _ : bench) {
        predict_path(state, method, tx_lat, tx_lon, rx_lat, rx_lon, long_path, month, day, local, ssn, hops, extra, muf,
                     luf, e_cutoff, utc);
        benchmark::DoNotOptimize(muf);
        benchmark::DoNotOptimize(state.band_results[1].prcv);
    }
    bench.counters["hops"] = hops;
    set_sea_answer(nullptr);
}

void BM_ReferencePath_Minimuf_3Bands(benchmark::State& s) { run(s, 2, 0, 3, 51.5f, 0); }
void BM_ReferencePath_Maximuf_3Bands(benchmark::State& s) { run(s, 1, 0, 3, 51.5f, 0); }
void BM_LongPath_Minimuf_10Bands(benchmark::State& s) { run(s, 2, 1, 10, -33.9f, 151.2f); }
void BM_LongPath_Maximuf_10Bands(benchmark::State& s) { run(s, 1, 1, 10, -33.9f, 151.2f); }

BENCHMARK(BM_ReferencePath_Minimuf_3Bands);
BENCHMARK(BM_ReferencePath_Maximuf_3Bands);
BENCHMARK(BM_LongPath_Minimuf_10Bands);
BENCHMARK(BM_LongPath_Maximuf_10Bands);

}  // namespace
