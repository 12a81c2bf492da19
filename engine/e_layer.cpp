// The E layer's screening frequency and the hop LUF it gives, and the ionospheric absorption of a
// hop at its control point. Both use the MINIMUF sun quantities of the hop, whatever the F2 model.
#include <cmath>

#include "core/constants.h"
#include "core/numeric.h"
#include "engine/engine.h"

namespace {
// The absorption sun factor's zenith cut-off, and the floor of that factor (night absorption).
constexpr real ABSORPTION_ZENITH_LIMIT_DEG = 102.0f;
constexpr real ABSORPTION_SUN_FLOOR = 0.1f;
}  // namespace

void e_layer_step(const real& ssn, const real& e_secant, HopRecord& hop) {
    const SunAtPoint& sun = hop.sun;
    hop.e_sun_factor = 0.2f;  // night
    if (sun.t_sun != 0 && sun.t_sun * sun.day_phase != 0) {
        const real ce = std::sin(sun.day_phase) * sun.cos_zen;
        if (ce > 0.174f) {
            hop.e_sun_factor = std::pow(ce, 0.3f);
        } else {
            const real chi_deg = DEG_PER_RAD * arc_cosine(ce);  // about 80 degrees or more
            hop.e_sun_factor = std::pow(chi_deg - 76.0f, -0.4f);
        }
    }
    hop.e_screen = (3.4f + 0.00544f * ssn) * hop.e_sun_factor * e_secant;
    // The two branches do not meet at 7 MHz (6.0 below, 5.14 above); kept as the program had them.
    if (hop.e_screen > 7.0f) {
        const real excess = 1.33f * hop.e_screen - 3.31f;
        hop.e_luf = excess * excess / 7.0f;
    } else {
        hop.e_luf = 0.91f * hop.e_screen - 0.37f;
    }
}

AbsorptionTerms absorption_terms(const real& phid_deg) {
    AbsorptionTerms terms;
    const real pole_lat = POLE_LAT_DEG * RAD_PER_DEG;
    terms.cos_pole_lat = std::cos(pole_lat);
    terms.sin_pole_lat = std::sin(pole_lat);
    terms.cos_phid = std::cos(phid_deg * RAD_PER_DEG);
    return terms;
}

void absorption_step(const BandInputs& bands, int band_count, const int16& method_code, const real& ssn,
                     const real& phid_deg, HopRecord& hop, BandResults& results) {
    absorption_step(bands, band_count, method_code, ssn, absorption_terms(phid_deg), hop, results);
}

void absorption_step(const BandInputs& bands, int band_count, const int16& method_code, const real& ssn,
                     const AbsorptionTerms& terms, HopRecord& hop, BandResults& results) {
    const SunAtPoint& sun = hop.sun;
    // MAXIMUF's corrected latitude is the magnetic latitude only with method +1 (MAXIMUF, every hop
    // counting). Method -1 runs MAXIMUF for the hop MUFs too, yet takes the dipole latitude here,
    // as the MINIMUF methods do: so its absorption, and the whole signal budget, are those of -2.
    if (method_code == 1) {
        hop.gyro_lat = hop.z_mag / DEG_PER_RAD;
    } else {
        // Dipole latitude of the control point.
        const real pole_lon = POLE_LON_DEG * RAD_PER_DEG;
        const real phi = hop.control_lat_deg * RAD_PER_DEG, lambda = hop.control_lon_west_deg * RAD_PER_DEG;
        hop.gyro_lat = arc_sine(terms.cos_pole_lat * std::cos(phi) * std::cos(pole_lon - lambda) +
                                terms.sin_pole_lat * std::sin(phi));
    }
    const real sin_gyro = std::sin(hop.gyro_lat);
    hop.gyro_freq = 0.8f * std::sqrt(1.0f + 3.0f * sin_gyro * sin_gyro);
    if (sun.t_sun != 0) {
        // Day and night alike: at night the sine runs past its half period, the zenith past 90.
        hop.abs_zenith_deg =
            DEG_PER_RAD * arc_cosine(std::sin((sun.t_since - sun.t_rise) * PI / sun.t_sun) * sun.cos_zen);
    } else {
        // Polar night has no sunlit day to divide by, and its sun times are those of another point:
        // the sun stays below the horizon, so the hop takes the night floor.
        hop.abs_zenith_deg = 180.0f;
    }
    real f = 0;
    if (hop.abs_zenith_deg < ABSORPTION_ZENITH_LIMIT_DEG) {
        f = (1.0f + 0.0037f * ssn) * std::pow(std::cos(0.881f * hop.abs_zenith_deg * RAD_PER_DEG), 1.3f);
    }
    if (f < ABSORPTION_SUN_FLOOR) f = ABSORPTION_SUN_FLOOR;
    hop.abs_coeff = 677.2f * f / terms.cos_phid;
    for (int b = 0; b < band_count; ++b) {
        const real sum = bands[b].freq_mhz + hop.gyro_freq;
        results[b].labs += hop.abs_coeff / (sum * sum + 10.2f);
    }
}
