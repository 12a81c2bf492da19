// skyhop-predict --batch in the process: 1000 lines, each a 24-hour table (25 engine runs) of its
// own path, three bands, the shipped SEA-MAP.DAT found and read, the output to memory; and beside
// it the engine alone (predict_day, as the library's skyhop::day calls it) over the same 1000
// paths on the same workers, so the batch's cost a line and its scaling read as ratios to the
// engine's in one run. A second case
// gives every line one moment, so the per-line cost of the run itself (parse, files, formatting)
// shows apart from the engine's. The argument is the number of workers (1, 2, 4, 8, 15), 0 every
// CPU the process may run on. Run by hand from the source folder's build (the data search finds
// data/ there). The targets: a day-table line within 1.5x of the engine's day on one worker, and
// on 15 workers at least 70 % of 15 times the one worker's speed.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <span>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/state.h"
#include "engine/predict.h"
#include "engine/sea_lookup.h"
#include "engine_bench_support.h"
#include "platform/cpus.h"
#include "platform/data_search.h"
#include "predict/batch.h"
#include "predict/crew.h"
#include "predict/predict_cli.h"
#include "reports/predict_adapter.h"

namespace {

constexpr int LINES = 1000;

int line_lat(int i) { return -60 + (i * 7) % 120; }
int line_lon(int i) { return -180 + (i * 37) % 360; }

std::string batch_input(bool one_moment) {
    std::string text = one_moment ? "id,home,dx,utc\n" : "id,home,dx\n";
    for (int i = 0; i < LINES; ++i) {
        text += "p" + std::to_string(i) + ",FN20,\"" + std::to_string(line_lat(i)) + ',' + std::to_string(line_lon(i)) +
                '"' + (one_moment ? "," + std::to_string(i % 24) + ":00" : "") + '\n';
    }
    return text;
}

// MAXIMUF and a sunspot number given, so the figures do not hang on the maps or the table found.
const std::vector<std::string> ARGS = {"--batch",  "-",
                                       "--date",   "06-15",
                                       "--ssn",    "100",
                                       "--method", "1",
                                       "--band",   "7.1,10,H,0,10,H,0",
                                       "--band",   "14.2,10,H,0,10,H,0",
                                       "--band",   "28.5,10,H,0,10,H,0"};

using enginebench::CountingSink;

// file: the input as a regular file of that size (the lines split among the workers up front),
// else as a stream of unknown length (standard input).
void run(benchmark::State& state, bool one_moment, bool file = true) {
    PredictOptions options;
    std::string error;
    if (!parse_predict_args(ARGS, options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string input = batch_input(one_moment);
    for (auto _ : state) {
        std::istringstream in(input);
        CountingSink sink;
        std::ostream out(&sink);
        std::ostringstream err;
        if (run_batch(ARGS, options, in, out, err, static_cast<unsigned>(state.range(0)), file ? input.size() : 0) !=
            0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        benchmark::DoNotOptimize(sink.bytes);
    }
    state.counters["per_line"] =
        benchmark::Counter(LINES, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Batch1000DayTables(benchmark::State& state) { run(state, false); }
void BM_Batch1000Moments(benchmark::State& state) { run(state, true); }
void BM_Batch1000DayTablesStream(benchmark::State& state) { run(state, false, false); }

// The same 1000 days in the engine alone: the settings the batch's lines run with (FN20 is
// 40.5 N, 75 W), the shipped sea mask read once, over the batch's workers (0 every CPU the
// process may run on), started as the batch's are (each a fixed block of the paths), with no input or
// output at all: the ceiling of the batch's scaling on this machine. The second argument 0 leaves
// the threads where the system puts them (the batch keeps each to a CPU of its own).
void BM_Engine1000Days(benchmark::State& state) {
    SeaMask mask;
    if (!enginebench::shipped_sea_mask(mask)) {
        state.SkipWithError("SEA-MAP.DAT not found or not read");
        return;
    }
    const Settings s = enginebench::three_band_settings(40.5f, -75);
    std::array<real, 25> local{};
    for (int hour = 0; hour <= 24; ++hour)
        local[static_cast<std::size_t>(hour)] = home_local_time(static_cast<real>(hour), s.home_lon);
    PathQuery base = settings_query(s);
    base.month = 6;
    base.day = 15;
    base.extra_hops = 0;
    const auto members = state.range(0) != 0 ? static_cast<unsigned>(state.range(0)) : platform::usable_cpus();
    const auto day = [&](unsigned k) {
        PathQuery q = base;
        for (unsigned i = LINES * k / members; i < LINES * (k + 1) / members; ++i) {
            q.rx_lat_deg = static_cast<real>(line_lat(static_cast<int>(i)));
            q.rx_lon_east_deg = static_cast<real>(line_lon(static_cast<int>(i)));
            benchmark::DoNotOptimize(predict_day(q, sea_lookup_of(mask), local));
        }
    };
    for (auto _ : state) {
        Crew crew(members, state.range(1) != 0);
        crew.run(day);
    }
    state.counters["per_line"] =
        benchmark::Counter(LINES, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Engine1000Days)
    ->ArgsProduct({{1, 2, 4, 8, 15, 0}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
// The CPU column is the whole process's (every worker's): against the one worker's it shows what
// the workers cost beyond the lines' own work (waiting turns, the shared window), which the wall
// time on a machine shared with other work cannot tell apart from the CPUs taken by others.
BENCHMARK(BM_Batch1000DayTables)
    ->ArgsProduct({{1, 2, 4, 8, 15, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Batch1000Moments)
    ->ArgsProduct({{1, 2, 4, 8, 15, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Batch1000DayTablesStream)
    ->Arg(1)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
