// The engine's query from the settings in force, in a file of its own: skyhop-predict takes it
// without the program's sea mask and trace listener.
#include <algorithm>
#include <cmath>

#include "reports/predict_adapter.h"

namespace {

BandInput band_input_of(const BandEntry& band) {
    BandInput in;
    in.freq_mhz = band.freq_mhz;
    in.wavelength_m = band.wavelength_m;
    in.home_height_m = band.home_height_m;
    in.dx_height_m = band.dx_height_m;
    in.home_vertical = band.home_vertical;
    in.dx_vertical = band.dx_vertical;
    in.home_gain_dbi = band.home_gain_dbi;
    in.dx_gain_dbi = band.dx_gain_dbi;
    return in;
}

}  // namespace

PathQuery settings_query(const Settings& settings) {
    PathQuery query;
    query.method_code = settings.method_code;
    query.ccir = settings.ccir.get();
    query.tx_lat_deg = settings.home_lat;
    query.tx_lon_east_deg = settings.home_lon;
    query.ssn = settings.sunspot_number;
    query.min_elevation_deg = settings.min_elevation;
    query.tx_power_w = settings.tx_power_w;
    query.band_count = std::clamp<int>(settings.band_count, 0, BAND_SLOTS);
    for (int b = 1; b <= query.band_count; ++b)
        query.bands[static_cast<std::size_t>(b - 1)] = band_input_of(settings.bands[static_cast<std::size_t>(b)]);
    return query;
}

BandInput band_with_table_antennas(const Settings& settings, real freq_mhz) {
    BandInput in;
    in.home_height_m = in.dx_height_m = 10;
    real nearest = 0;
    bool found = false;
    for (int b = 1; b <= std::clamp<int>(settings.band_count, 0, BAND_SLOTS); ++b) {
        const BandEntry& band = settings.bands[static_cast<std::size_t>(b)];
        if (!(band.freq_mhz > 0)) continue;
        const real distance = std::fabs(band.freq_mhz - freq_mhz);
        if (found && distance >= nearest) continue;
        found = true;
        nearest = distance;
        in = band_input_of(band);
    }
    in.freq_mhz = freq_mhz;
    in.wavelength_m = 300.0f / freq_mhz;
    return in;
}
