// skyhop-predict in-process: one 24-hour table of three bands as CSV (the run from the parsed
// options to the text), and the same table as the default text table; the engine's 24 hours
// alone for comparison. Run by hand; the process start is timed by scripts/bench-predict-start.sh.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "predict/predict_cli.h"

namespace {

std::vector<std::string> day_args(const char* format, const char* method) {
    return {"--home",
            "40,-75",
            "--dx",
            "51.5,0",
            "--date",
            "06-15",
            "--all-sea",
            "--method",
            method,
            "--band",
            "7.1,10,H,0,10,H,0",
            "--band",
            "14.2,10,H,0,10,H,0",
            "--band",
            "28.5,10,V,0,10,V,0",
            "--format",
            format};
}

void run_cli(benchmark::State& bench, const char* format, const char* method) {
    const std::vector<std::string> args = day_args(format, method);
    PredictOptions options;
    std::string error;
    if (!parse_predict_args(args, options, error)) bench.SkipWithError(error.c_str());
    std::ostringstream out, err;
    for (auto _ : bench) {
        out.str("");
        run_predict(options, out, err);
        benchmark::DoNotOptimize(out.str().size());
    }
}

void BM_DayTableCsv_Maximuf_3Bands(benchmark::State& s) { run_cli(s, "csv", "1"); }
void BM_DayTableCsv_Minimuf_3Bands(benchmark::State& s) { run_cli(s, "csv", "2"); }
void BM_DayTableText_Maximuf_3Bands(benchmark::State& s) { run_cli(s, "table", "1"); }
void BM_DayTableJson_Maximuf_3Bands(benchmark::State& s) { run_cli(s, "json", "1"); }
BENCHMARK(BM_DayTableCsv_Maximuf_3Bands)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayTableCsv_Minimuf_3Bands)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayTableText_Maximuf_3Bands)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayTableJson_Maximuf_3Bands)->Unit(benchmark::kMicrosecond);

}  // namespace
