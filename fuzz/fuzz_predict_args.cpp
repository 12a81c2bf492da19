// skyhop-predict's argument parsing: any argument list (the input cut at NUL bytes) parses or is
// refused with a message; an accepted list holds only values inside the engine's proven ranges,
// and when it names no file the prediction it asks for is run and printed.
// requires: predict/predict_cli.h
#include <cmath>
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "predict/predict_cli.h"

namespace {
bool in(real v, real low, real high) { return std::isfinite(v) && v >= low && v <= high; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = fuzz::split_input(data, size, 32);
    PredictOptions options;
    std::string error;
    if (!parse_predict_args(args, options, error)) {
        if (error.empty()) __builtin_trap();  // a refusal names the argument at fault
        return 0;
    }
    if (!in(options.home_lat, -90, 90) || !in(options.home_lon, -180, 180) || !in(options.dx_lat, -90, 90) ||
        !in(options.dx_lon, -180, 180) || options.month < 1 || options.month > 12 || !in(options.day, 1, 31) ||
        options.bands.size() > static_cast<std::size_t>(BAND_SLOTS))
        __builtin_trap();
    for (const BandSpec& band : options.bands)
        if (!in(band.freq_mhz, 1, 100)) __builtin_trap();
    if (options.help || options.version || !options.defaults_file.empty() || options.sea_mode == SeaMode::FILE)
        return 0;
    // No file is read: the sea answer is forced so the run depends on the arguments alone.
    if (options.sea_mode == SeaMode::DEFAULT_FILE) options.sea_mode = SeaMode::ALL_LAND;
    std::ostringstream out, err;
    const int status = run_predict(options, out, err);
    if (status == 0 && (out.str().empty() || !err.str().empty())) __builtin_trap();
    if (status != 0 && !out.str().empty()) __builtin_trap();  // nothing on stdout after an error
    return 0;
}
