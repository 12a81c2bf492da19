// The printed 24-hour report with the shipped band table of 8 bands: 25 predictions with their
// signal tables on page 1 and the MUF chart on page 2, printed to /dev/null so the figure is the
// program's own work. Target: under 1 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "config/config.h"
#include "engine/engine.h"
#include "map/sea_mask.h"
#include "platform/console.h"
#include "platform/key_script.h"
#include "reports/reports.h"
#include "shell/helpers.h"
#include "shell/program_state.h"

namespace {

// Home and DX of the reference path (40 N 75 W to 51.5 N 0), 15 June at 14:00 home time, with
// the shipped defaults file's settings and bands. False when that file is not there.
bool prepare(ProgramState& state) {
    static bool started = false;
    if (!started) {
        started = true;
        static char arg0[] = "bench_day_report", arg1[] = "--headless", arg2[] = "--keys", arg3[] = "/dev/null";
        char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
        int status = 0;
        platform::start(4, argv, status);
    }
    platform::set_printer_file("/dev/null");
    const std::filesystem::path data = std::filesystem::path(SKYHOP_SOURCE_DIR) / "data";
    if (!read_defaults_file((data / "SKYHOP.DEF").string(), state)) return false;
    for (int i = 1; i <= state.band_count; ++i) {
        BandEntry& b = state.bands[static_cast<std::size_t>(i)];
        b.home_vertical = !b.home_pol.empty() && (b.home_pol[0] == 'V' || b.home_pol[0] == 'v');
        b.dx_vertical = !b.dx_pol.empty() && (b.dx_pol[0] == 'V' || b.dx_pol[0] == 'v');
    }
    if (std::filesystem::exists(data / "SEA-MAP.DAT")) {
        set_sea_mask_file((data / "SEA-MAP.DAT").string());
    } else {
        set_sea_answer([](real, real) { return true; });
    }
    state.home_lat = 40;
    state.home_lon = -75;
    state.date_text = "06-15-2026";
    state.time_text = "14:00:00";
    derive_date_time(state);
    state.cand_prefix[1] = "G";
    state.cand_name[1] = "England";
    state.cand_lat[1] = 51.5f;
    state.cand_lon[1] = 0;
    state.report_selection = 1;
    state.current_entry = 1;
    state.printer_on = true;
    return true;
}

void BM_DayReport(benchmark::State& bench) {
    static ProgramState state;
    if (!prepare(state)) {
        bench.SkipWithError("data/SKYHOP.DEF is missing");
        return;
    }
    bench.counters["bands"] = state.band_count;
    for (auto _ : bench) {
        print_day_report(state);
        benchmark::DoNotOptimize(state.muf);
    }
}
BENCHMARK(BM_DayReport)->Unit(benchmark::kMicrosecond);

// The 25 predictions alone, hour by hour as the report makes them: the rest of BM_DayReport is
// formatting and writing the two printed pages.
void BM_DayReportPredictionsOnly(benchmark::State& bench) {
    static ProgramState state;
    if (!prepare(state)) {
        bench.SkipWithError("data/SKYHOP.DEF is missing");
        return;
    }
    const real dx_lat = state.cand_lat[1], dx_lon = state.cand_lon[1];
    const int16 long_path = 0, extra = 0, month = static_cast<int16>(state.month_index + 1);
    int16 hops = 0;
    real muf = 0, luf = 0, e_cutoff = 0, utc = 0;
    for (auto _ : bench) {
        for (int hour = 0; hour <= 24; ++hour) {
            const real local = positive_mod(static_cast<real>(hour) + state.home_lon / 15.0f, 24.0f);
            predict_path(state, state.method_code, state.home_lat, state.home_lon, dx_lat, dx_lon, long_path, month,
                         state.day_of_month, local, state.sunspot_number, hops, extra, muf, luf, e_cutoff, utc);
        }
        benchmark::DoNotOptimize(muf);
    }
}
BENCHMARK(BM_DayReportPredictionsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
