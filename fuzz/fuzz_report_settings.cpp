// The settings as the option screens, the band table, F3, F4, the atlas and a hand-edited
// SKYHOP.DEF can leave them (any number the console's input accepts: huge, tiny, negative; a
// method code of any 16-bit value; an atlas position of any size), through the path report on the VGA map screen and,
// with the printer toggle, the printed 24-hour report with the engine's trace. A fault or a hang here is one the
// operator can reach by typing. Input: a stream of choices; each value is a table entry (byte < 200) or the next 4 raw
// bytes. requires: reports/path_report.cpp map/map_frame.cpp timeout: 60
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "config/config.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "core/text.h"
#include "engine/engine.h"
#include "fuzz/fuzz_support.h"
#include "map/sea_mask.h"
#include "reports/predict_adapter.h"
#include "reports/reports.h"

namespace {

const real INTERESTING[] = {0,      1,     -1,    0.5f,   3,       10,       14.2f,  40,      -75,   89,
                            89.99f, 90,    -90,   91,     180,     -180,     181,    360,     300,   1000,
                            1e5f,   1e10f, 1e30f, -1e30f, 3.4e38f, -3.4e38f, 1e-30f, -1e-30f, 1e-45f};

real take_value(fuzz::ByteTaker& in) {
    const std::uint8_t choice = in.byte();
    if (choice < 200) return INTERESTING[choice % (sizeof INTERESTING / sizeof INTERESTING[0])];
    float v = 0;
    const std::size_t n = std::min(sizeof v, in.size);
    std::memcpy(&v, in.data, n);
    in.data += n;
    in.size -= n;
    // The console refuses what does not fit a single (Inf, NaN never reach the settings).
    return std::isfinite(v) ? v : 0.0f;
}

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless();
    return 0;
}

namespace {
const SeaRule CHEQUERED_SEA = [](real lat, real lon) { return std::fmod(std::fabs(lat + lon), 2.0f) < 1.0f; };
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteTaker in{data, size};
    auto state = std::make_unique<ProgramState>();
    ProgramState& s = *state;
    const std::uint8_t flags = in.byte();
    const real ssn_entry = take_value(in);  // option 1: a sunspot number or a flux
    s.home_lat = take_value(in);            // option 2
    const real home_lon_entry = take_value(in);
    s.tx_power_w = take_value(in);                                     // option 4
    s.min_elevation = take_value(in);                                  // option 5
    s.method_code = static_cast<int16>(in.byte() | (in.byte() << 8));  // option 7
    s.band_count = static_cast<int16>(in.byte() % (BAND_SLOTS + 1));   // the band table
    for (int b = 1; b <= s.band_count; ++b) {
        BandEntry& band = s.bands[static_cast<std::size_t>(b)];
        band.freq_mhz = std::clamp(std::fabs(take_value(in)), 1.01f, 100.0f);  // compaction keeps 1..100
        band.wavelength_m = 300.0f / band.freq_mhz;
        band.home_height_m = take_value(in);
        band.dx_height_m = take_value(in);
        band.home_gain_dbi = take_value(in);
        band.dx_gain_dbi = take_value(in);
        band.home_pol = (in.byte() & 1) ? "V" : "H";
        band.dx_pol = (in.byte() & 1) ? "V" : "H";
        band.home_vertical = band.home_pol == "V";
        band.dx_vertical = band.dx_pol == "V";
    }
    // F4 refuses a month outside 1..12 and a day outside 1..31; the clock gives 0:00 to 23:59.
    const int month = 1 + in.byte() % 12, day = 1 + in.byte() % 31, hour = in.byte() % 24, minute = in.byte() % 60;
    s.date_text = two_digits(month) + "-" + two_digits(day) + "-2026";
    s.time_text = two_digits(hour) + ":" + two_digits(minute) + ":00";
    derive_date_time(s);
    // The DX station: F3 folds the longitude, the atlas passes its file's numbers as they are.
    s.cand_lat[1] = take_value(in);
    const real dx_lon_west = take_value(in);
    s.cand_lon[1] = (flags & 8) ? longitude_of_entry(dx_lon_west) : -dx_lon_west;
    s.cand_prefix[1] = "DX";
    s.cand_name[1] = "Fuzzed";
    // The last byte: which values come from a hand-edited SKYHOP.DEF, where the reader takes any
    // number as it stands (no flux conversion, no longitude fold), rather than from the screens.
    const std::uint8_t from_file = in.byte();
    s.sunspot_number = (from_file & 1) ? ssn_entry : sunspot_number_of(ssn_entry);
    s.home_lon = (from_file & 2) ? -home_lon_entry : longitude_of_entry(home_lon_entry);
    s.long_path = flags & 1;
    s.printer_on = flags & 2;
    s.trace_on = flags & 4;

    // Settings that leave no usable hop length (a minimum elevation near 90 degrees, a huge
    // sunspot number) give up to 32 767 hops a prediction. That walk is exercised on the screen
    // report; the 26 predictions of the printed report, each hop with its trace block, would take
    // minutes a run, so the printer and the trace stay off for such paths.
    if (s.printer_on || s.trace_on) {
        ProgramState probe = s;
        probe.trace_on = false;
        const PathCall call{probe.method_code,
                            probe.home_lat,
                            probe.home_lon,
                            s.cand_lat[1],
                            s.cand_lon[1],
                            probe.long_path,
                            static_cast<int16>(probe.month_index + 1),
                            probe.day_of_month,
                            probe.local_time_h,
                            probe.sunspot_number};
        const int16 hops = predict_path(probe, call, probe.engine_carry, sea_lookup_of(CHEQUERED_SEA)).hops;
        if (hops > 200) s.printer_on = s.trace_on = false;
    }

    fuzz::enter_graphics_type(s, (flags >> 4) % 6, false);
    select_report_entry(s, 1);
    show_path_report(s, sea_lookup_of(CHEQUERED_SEA));
    if (!s.printer_on) show_path_report(s, sea_lookup_of(CHEQUERED_SEA));  // again: the previous trace is erased first
    return 0;
}
