// The 1-degree world area map (181 x 360 cells) from the reference home (40 N 75 W, June 15, 14:00
// local, sunspot number 100, 3 degrees, 100 W) on 7.1, 14.2 and 28.5 MHz over the shipped
// SEA-MAP.DAT, on every core and on one. Run by hand; the figures go in the engine notes.
// The targets: under 40 ms on all cores, under 250 ms on one (MINIMUF, short path).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/area.h"
#include "engine/sea_lookup.h"
#include "platform/cpus.h"

namespace {

// The shipped mask, or all land (the run says so) when the file is missing or refused.
const SeaMask& shipped_mask(std::string& fault) {
    static SeaMask mask;
    static std::string load_fault = [] {
        std::ifstream file(std::string(SKYHOP_SOURCE_DIR) + "/data/SEA-MAP.DAT", std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::string why;
        parse_sea_mask(bytes, mask, why);
        return why;
    }();
    fault = load_fault;
    return mask;
}

PathQuery reference_query(int16 method, bool long_path) {
    PathQuery q;
    q.method_code = method;
    q.tx_lat_deg = 40;
    q.tx_lon_east_deg = -75;
    q.long_path = long_path;
    q.month = 6;
    q.day = 15;
    q.local_time_h = 14;
    q.ssn = 100;
    q.min_elevation_deg = 3;
    q.tx_power_w = 100;
    q.band_count = 3;
    const real freqs[] = {7.1f, 14.2f, 28.5f};
    for (int b = 0; b < 3; ++b) {
        BandInput& band = q.bands[static_cast<std::size_t>(b)];
        band.freq_mhz = freqs[b];
        band.wavelength_m = 300 / freqs[b];
        band.home_height_m = band.dx_height_m = 10;
        band.home_vertical = b == 1;
        band.home_gain_dbi = 2;
    }
    return q;
}

void run(benchmark::State& bench, int16 method, bool long_path, unsigned threads) {
    std::string fault;
    const SeaLookup sea = sea_lookup_of(shipped_mask(fault));
    if (!fault.empty()) bench.SetLabel("SEA-MAP.DAT not used (" + fault + "): all land");
    const PathQuery query = reference_query(method, long_path);
    long hops = 0;
    for (auto _ : bench) {
        const AreaResult area = predict_area(query, sea, 1, threads);
        benchmark::DoNotOptimize(area.cells.data());
        hops = 0;
        for (const AreaCell& cell : area.cells) hops += cell.hops;
    }
    bench.counters["threads"] = threads;
    bench.counters["hops"] = static_cast<double>(hops);
    bench.counters["cells"] = 181 * 360;
}

unsigned all_cores() { return platform::usable_cpus(); }

void BM_WorldArea_Minimuf_AllCores(benchmark::State& s) { run(s, 2, false, all_cores()); }
void BM_WorldArea_Minimuf_OneCore(benchmark::State& s) { run(s, 2, false, 1); }
void BM_WorldArea_Maximuf_AllCores(benchmark::State& s) { run(s, 1, false, all_cores()); }
void BM_WorldArea_Maximuf_OneCore(benchmark::State& s) { run(s, 1, false, 1); }
void BM_WorldArea_Minimuf_LongPath_AllCores(benchmark::State& s) { run(s, 2, true, all_cores()); }
void BM_WorldArea_Minimuf_LongPath_OneCore(benchmark::State& s) { run(s, 2, true, 1); }

BENCHMARK(BM_WorldArea_Minimuf_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorldArea_Minimuf_OneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorldArea_Maximuf_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorldArea_Maximuf_OneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorldArea_Minimuf_LongPath_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorldArea_Minimuf_LongPath_OneCore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
