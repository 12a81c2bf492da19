// skyhop-predict --area --png end to end, in the process: argument parsing, the shipped SEA-MAP.DAT
// and WORLD.ALL found and read, the 1-degree area prediction on every core, the coverage map drawn
// and its PNG written (to a temporary folder). The target: under 0.5 s. Run by hand from the source
// folder's build (the data search finds data/ there); the MUF map and a band map are timed apart.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "predict/predict_cli.h"

namespace {

void run_area_png(benchmark::State& state, const std::vector<std::string>& extra) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("skyhop_bench_area_" + std::to_string(getpid()) + ".png");
    std::vector<std::string> args = {"--home", "40,-75", "--date", "06-15", "--local", "14:00",
                                     "--band", "7.1,10,H,0,10,H,0", "--band", "14.2,10,H,0,10,H,0",
                                     "--band", "28.5,10,H,0,10,H,0", "--area", "--png", file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    for (auto _ : state) {
        std::ostringstream out, err;
        if (predict_main(args, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    std::filesystem::remove(file);
}

void BM_AreaPngMuf(benchmark::State& state) { run_area_png(state, {}); }
void BM_AreaPngBand(benchmark::State& state) { run_area_png(state, {"--band", "14.2"}); }

BENCHMARK(BM_AreaPngMuf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AreaPngBand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
