// skyhop-predict --area end to end, in the process: argument parsing, the shipped SEA-MAP.DAT (and
// for --png WORLD.ALL) found and read, the 1-degree area prediction on 7.1, 14.2 and 28.5 MHz, and
// its output: the CSV or JSON to a counting sink, or the coverage map drawn and its PNG written (to
// a temporary folder). Beside them the engine alone (predict_area) over the same query. The
// argument is the thread count (--threads N). Run by hand from the source folder's build (the data
// search finds data/ there). The targets: CSV or JSON within 1.5x of the engine alone on 15
// threads, --png at most 20 ms more, and on one thread within 1.2x of the build before its output
// was made in parallel.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/state.h"
#include "engine/area.h"
#include "engine/sea_lookup.h"
#include "engine_bench_support.h"
#include "platform/data_search.h"
#include "predict/predict_cli.h"
#include "reports/predict_adapter.h"

namespace {

using enginebench::CountingSink;

const std::vector<std::string> AREA = {"--home",   "40,-75",
                                       "--date",   "06-15",
                                       "--local",  "14:00",
                                       "--ssn",    "100",
                                       "--method", "1",
                                       "--band",   "7.1,10,H,0,10,H,0",
                                       "--band",   "14.2,10,H,0,10,H,0",
                                       "--band",   "28.5,10,H,0,10,H,0",
                                       "--area"};

void run_area(benchmark::State& state, std::vector<std::string> extra, unsigned threads) {
    std::vector<std::string> args = AREA;
    args.insert(args.end(), extra.begin(), extra.end());
    if (threads > 0) args.insert(args.end(), {"--threads", std::to_string(threads)});
    for (auto _ : state) {
        CountingSink sink;
        std::ostream out(&sink);
        std::ostringstream err;
        if (predict_main(args, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        benchmark::DoNotOptimize(sink.bytes);
    }
}

std::string png_file() {
    return (std::filesystem::temp_directory_path() / ("skyhop_bench_area_" + std::to_string(getpid()) + ".png"))
        .string();
}

void BM_AreaPngMuf(benchmark::State& state) {
    run_area(state, {"--png", png_file()}, 0);
    std::filesystem::remove(png_file());
}
void BM_AreaPngBand(benchmark::State& state) {
    run_area(state, {"--png", png_file(), "--band", "14.2"}, 0);
    std::filesystem::remove(png_file());
}
void BM_AreaPng(benchmark::State& state) {
    run_area(state, {"--png", png_file()}, static_cast<unsigned>(state.range(0)));
    std::filesystem::remove(png_file());
}
void BM_AreaCsv(benchmark::State& state) {
    run_area(state, {"--format", "csv"}, static_cast<unsigned>(state.range(0)));
}
void BM_AreaJson(benchmark::State& state) {
    run_area(state, {"--format", "json"}, static_cast<unsigned>(state.range(0)));
}

// The same area in the engine alone: the settings the command runs with, the mask read once.
void BM_AreaEngine(benchmark::State& state) {
    SeaMask mask;
    if (!enginebench::shipped_sea_mask(mask)) {
        state.SkipWithError("SEA-MAP.DAT not found or not read");
        return;
    }
    const Settings s = enginebench::three_band_settings(40, -75);
    PathQuery q = settings_query(s);
    q.month = 6;
    q.day = 15;
    q.extra_hops = 0;
    q.local_time_h = 14;
    for (auto _ : state)
        benchmark::DoNotOptimize(predict_area(q, sea_lookup_of(mask), 1, static_cast<unsigned>(state.range(0))));
}

void thread_counts(benchmark::internal::Benchmark* b) {
    for (const int t : {1, 2, 4, 8, 15}) b->Arg(t);
}

BENCHMARK(BM_AreaPngMuf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AreaPngBand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AreaEngine)->Apply(thread_counts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AreaCsv)->Apply(thread_counts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AreaJson)->Apply(thread_counts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AreaPng)->Apply(thread_counts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
