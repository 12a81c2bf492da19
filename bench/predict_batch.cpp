// skyhop-predict --batch in the process: 1000 lines, each a 24-hour table (25 engine runs) of its
// own path, three bands, the shipped SEA-MAP.DAT found and read, every core, the output to memory.
// The target: under 60 ms wall. A second case gives every line one moment, so the per-line cost of
// the run itself (parse, files, formatting) shows apart from the engine's. The argument is the
// number of workers, 0 every core as the program runs. Run by hand from the source folder's build
// (the data search finds data/ there).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "predict/batch.h"
#include "predict/predict_cli.h"

namespace {

constexpr int LINES = 1000;

std::string batch_input(bool one_moment) {
    std::string text = one_moment ? "id,home,dx,utc\n" : "id,home,dx\n";
    for (int i = 0; i < LINES; ++i) {
        const int lat = -60 + (i * 7) % 120, lon = -180 + (i * 37) % 360;
        text += "p" + std::to_string(i) + ",FN20,\"" + std::to_string(lat) + ',' + std::to_string(lon) + '"' +
                (one_moment ? "," + std::to_string(i % 24) + ":00" : "") + '\n';
    }
    return text;
}

void run(benchmark::State& state, bool one_moment) {
    const std::vector<std::string> args = {"--batch", "-", "--date", "06-15", "--band", "7.1,10,H,0,10,H,0",
                                           "--band", "14.2,10,H,0,10,H,0", "--band", "28.5,10,H,0,10,H,0"};
    PredictOptions options;
    std::string error;
    if (!parse_predict_args(args, options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string input = batch_input(one_moment);
    for (auto _ : state) {
        std::istringstream in(input);
        std::ostringstream out, err;
        if (run_batch(args, options, in, out, err, static_cast<unsigned>(state.range(0))) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        benchmark::DoNotOptimize(out.str().size());
    }
}

void BM_Batch1000DayTables(benchmark::State& state) { run(state, false); }
void BM_Batch1000Moments(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_Batch1000DayTables)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Batch1000Moments)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
