// The printed 24-hour report with eight bands: 25 predictions, their signal tables and the MUF
// chart, printed to /dev/null so only the report and the printer's formatting are timed; and the
// single-time report on the screen (banner, rows, panel table, trace erased and redrawn).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "engine/engine.h"
#include "map/sea_mask.h"
#include "platform/start.h"
#include "reports/predict_adapter.h"
#include "reports/reports.h"

namespace {

void start_platform() {
    static bool started = false;
    if (started) return;
    started = true;
    std::vector<std::string> args = {"skyhop", "--headless", "--keys", "/dev/null", "--printer", "/dev/null"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = 0;
    platform::start(static_cast<int>(args.size()), argv.data(), status);
}

ProgramState eight_band_state() {
    ProgramState state;
    state.home_lat = 40;
    state.home_lon = -75;
    state.sunspot_number = 100;
    state.method_code = 2;
    state.min_elevation = 3;
    state.tx_power_w = 100;
    state.month_index = 5;
    state.day_of_month = 15;
    state.local_time_h = 14;
    state.day_text = "15";
    state.hour_text = "14";
    state.minute_text = "00";
    const real freqs[] = {3.6f, 7.1f, 10.12f, 14.2f, 18.1f, 21.2f, 24.9f, 28.5f};
    state.band_count = 8;
    for (int b = 1; b <= 8; ++b) {
        BandEntry& band = state.bands[b];
        band.freq_mhz = freqs[b - 1];
        band.wavelength_m = 300 / band.freq_mhz;
        band.home_height_m = band.dx_height_m = 10;
        band.home_gain_dbi = band.dx_gain_dbi = 2.1f;
    }
    state.cand_prefix[1] = "UA";
    state.cand_name[1] = "European Russia";
    state.cand_lat[1] = 55.75f;
    state.cand_lon[1] = 37.6f;
    state.report_selection = 1;
    state.dx_lat = 55.75f;
    state.dx_lon = 37.6f;
    return state;
}

void BM_DayReport(benchmark::State& bench) {
    start_platform();
    ProgramState state = eight_band_state();
    for (auto _ : bench) {
        print_day_report(state, ALL_SEA);
        benchmark::DoNotOptimize(state.muf);
    }
}
BENCHMARK(BM_DayReport)->Unit(benchmark::kMicrosecond);

// The 25 predictions alone, hour by hour as the report makes them: the rest of BM_DayReport is
// formatting and writing the two printed pages.
void BM_DayReportPredictionsOnly(benchmark::State& bench) {
    start_platform();
    ProgramState state = eight_band_state();
    PathCall call{state.method_code,
                  state.home_lat,
                  state.home_lon,
                  state.dx_lat,
                  state.dx_lon,
                  false,
                  static_cast<int16>(state.month_index + 1),
                  state.day_of_month,
                  0,
                  state.sunspot_number};
    for (auto _ : bench) {
        for (int hour = 0; hour <= 24; ++hour) {
            call.local_time = home_local_time(static_cast<real>(hour), state.home_lon);
            keep_outcome(predict_path(state, call, state.engine_carry, ALL_SEA), state);
        }
        benchmark::DoNotOptimize(state.muf);
    }
}
BENCHMARK(BM_DayReportPredictionsOnly)->Unit(benchmark::kMicrosecond);

void BM_PathReportOnScreen(benchmark::State& bench) {
    start_platform();
    ProgramState state = eight_band_state();
    for (auto _ : bench) {
        show_path_report(state, ALL_SEA);  // eight_band_state selected candidate 1
        benchmark::DoNotOptimize(state.muf);
    }
}
BENCHMARK(BM_PathReportOnScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
