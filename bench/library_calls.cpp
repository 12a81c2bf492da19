// libskyhop's calls as a program makes them: skyhop::day (the 24-hour table) and skyhop::predict
// (one moment) over one path with three bands and the shipped sea mask, the figures the Python
// module's day_table(), day() and predict() are held to (scripts/bench-python.py runs this and the
// module's calls in turn and prints the ratios: day_table within 1.5x of skyhop::day, predict
// within 2x of skyhop::predict).
#include <benchmark/benchmark.h>

#include <string>

#include "skyhop/skyhop.h"

namespace {

skyhop::Query bench_query() {
    skyhop::Query q;
    q.home_lat = 40.5, q.home_lon = -75;  // FN20
    q.dx_lat = -51.7, q.dx_lon = -57.85;  // the Falklands
    q.month = 12, q.day = 1;
    q.ssn = 100;
    q.method = 1;
    q.bands.assign(3, skyhop::Band{});
    q.bands[0].freq_mhz = 7.1, q.bands[1].freq_mhz = 14.2, q.bands[2].freq_mhz = 28.5;
    q.sea_mask = skyhop::load_sea_mask(std::string(SKYHOP_SOURCE_DIR) + "/data/SEA-MAP.DAT");
    return q;
}

void BM_LibraryDay(benchmark::State& state) {
    const skyhop::Query q = bench_query();
    for (auto _ : state) benchmark::DoNotOptimize(skyhop::day(q));
}

void BM_LibraryPredict(benchmark::State& state) {
    skyhop::Query q = bench_query();
    q.time_h = 12;
    for (auto _ : state) benchmark::DoNotOptimize(skyhop::predict(q));
}

BENCHMARK(BM_LibraryDay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryPredict)->Unit(benchmark::kMicrosecond);

}  // namespace
