// The signal budget: the gain of an antenna over its ground, the Fresnel reflection of the ground at
// a bounce, and the received power of each band from the sums so far.
//
// Notation: psi the elevation, lambda the wavelength (m), eps_r + j x the complex permittivity,
// sigma the surface roughness (m); R_h and R_v the reflection coefficients.
#include <cmath>

#include "core/constants.h"
#include "core/numeric.h"
#include "engine/engine.h"

namespace {

struct Ground {
    real permittivity;     // eps_r
    real imaginary_per_m;  // x / lambda: -60 sigma_c for conductivity sigma_c (S/m)
    real roughness_m;      // sigma
};
constexpr Ground SEA{80.0f, -240.0f, 4.0f};
constexpr Ground LAND{15.0f, -0.59999996f, 10.0f};

// 10 log10(e), for the roughness term written without its exponential.
constexpr real TEN_LOG10_E = 4.3429448f;

struct Reflection {
    real rv_mag = 0, rv_arg = 0, rh_mag = 0, rh_arg = 0;
    real roughness_exponent = 0;  // (2 pi sigma sin psi / lambda)^2
};

// The ray's elevation as every term of the budget takes it. A prediction has one elevation for all
// its bands, so its sine and cosine are worked out once.
struct Elevation {
    real sin_psi = 0, cos_psi = 1;
};
Elevation elevation_of(real elevation_deg) {
    const real psi = elevation_deg * RAD_PER_DEG;
    return {std::sin(psi), std::cos(psi)};
}

// Which phases a reflection works out: a bounce's loss needs only the magnitudes, an antenna's gain
// the phase of its own polarization. A phase not asked for stays 0.
struct Phases {
    bool vertical = true, horizontal = true;
};
constexpr Phases NO_PHASES{false, false};

Reflection reflect(const Elevation& elevation, real wavelength, const Ground& ground, Phases phases = {}) {
    const real eps = ground.permittivity;
    const real x = ground.imaginary_per_m * wavelength;
    Reflection r;
    const real s_psi = elevation.sin_psi;
    const real g = 2.0f * PI * ground.roughness_m * s_psi / wavelength;
    r.roughness_exponent = g * g;
    const real c2 = elevation.cos_psi * elevation.cos_psi;
    const real a = eps - c2;
    // sqrt(a + j x) = p + j q
    const real h = 0.5f * std::atan(x / a);
    const real m = std::sqrt(std::sqrt(a * a + x * x));
    const real p = m * std::cos(h), q = m * std::sin(h);
    // Horizontal: (s - p - j q) / (s + p + j q).
    r.rh_mag = std::sqrt((s_psi - p) * (s_psi - p) + q * q) / std::sqrt((s_psi + p) * (s_psi + p) + q * q);
    if (phases.horizontal) r.rh_arg = four_quadrant_angle(s_psi - p, -q) - four_quadrant_angle(s_psi + p, q);
    // Vertical: (eps s - p + j (x s - q)) / (eps s + p + j (x s + q)).
    const real vr_num = eps * s_psi - p, vi_num = x * s_psi - q;
    const real vr_den = eps * s_psi + p, vi_den = x * s_psi + q;
    r.rv_mag = std::sqrt(vr_num * vr_num + vi_num * vi_num) / std::sqrt(vr_den * vr_den + vi_den * vi_den);
    if (phases.vertical) r.rv_arg = four_quadrant_angle(vr_num, vi_num) - four_quadrant_angle(vr_den, vi_den);
    return r;
}

real direct_plus_reflected_db(real mag, real arg, real delta) {
    const real re = 1.0f + mag * std::cos(arg - delta);
    const real im = mag * std::sin(arg - delta);
    return to_decibels(re * re + im * im);
}

// 10 log10(0.5 (|Rh|^2 + |Rv|^2) rho^2) with rho^2 = exp(-4 g^2) taken out of the logarithm: over
// rough land at high elevation and short wavelength rho^2 underflows single precision (28.5 MHz
// from about 58 degrees), and this form stays a finite, very negative loss.
real bounce_loss_db(const Reflection& r) {
    return to_decibels(0.5f * (r.rh_mag * r.rh_mag + r.rv_mag * r.rv_mag)) - 4.0f * TEN_LOG10_E * r.roughness_exponent;
}

// The phase difference of the reflected ray over the direct one at an antenna of this height.
real height_phase(const Elevation& elevation, real wavelength, real height) {
    return 4.0f * PI * height * elevation.sin_psi / wavelength;
}

void gains_over(const Reflection& land, const Elevation& elevation, real wavelength, real height, real& vertical_gain,
                real& horizontal_gain) {
    const real delta = height_phase(elevation, wavelength, height);
    vertical_gain = direct_plus_reflected_db(land.rv_mag, land.rv_arg, delta);
    horizontal_gain = direct_plus_reflected_db(land.rh_mag, land.rh_arg, delta);
}

// The gain of one antenna in the polarization it has: the term of gains_over it would keep.
real gain_over(const Reflection& land, const Elevation& elevation, real wavelength, real height, bool vertical) {
    const real delta = height_phase(elevation, wavelength, height);
    return vertical ? direct_plus_reflected_db(land.rv_mag, land.rv_arg, delta)
                    : direct_plus_reflected_db(land.rh_mag, land.rh_arg, delta);
}

}  // namespace

real four_quadrant_angle(real x, real y) {
    if (x > 0) return std::atan(y / x);
    if (x == 0) return y > 0 ? HALF_PI : (y < 0 ? -HALF_PI : 0.0f);  // no quotient on the axis
    return y < 0 ? std::atan(y / x) - PI : std::atan(y / x) + PI;
}

void ground_reflection(const real& elevation, const real& wavelength, const int16& sea, real& rv_mag, real& rv_arg,
                       real& rh_mag, real& rh_arg, real& loss) {
    const Reflection r = reflect(elevation_of(elevation), wavelength, sea != 0 ? SEA : LAND);
    rv_mag = r.rv_mag;
    rv_arg = r.rv_arg;
    rh_mag = r.rh_mag;
    rh_arg = r.rh_arg;
    loss = bounce_loss_db(r);
}

void antenna_ground_gain(const real& elevation, const real& wavelength, const real& height, real& vertical_gain,
                         real& horizontal_gain) {
    // The ground under an antenna is always taken as land.
    const Elevation e = elevation_of(elevation);
    gains_over(reflect(e, wavelength, LAND), e, wavelength, height, vertical_gain, horizontal_gain);
}

void band_ground_terms(const real& elevation, const BandInputs& bands, int band_count, bool with_bounces,
                       BandResults& results, BandLosses& sea_loss, BandLosses& land_loss) {
    const Elevation e = elevation_of(elevation);
    for (int b = 0; b < band_count; ++b) {
        const BandInput& band = bands[b];
        // Each antenna takes the gain of its own polarization only: the phases and gains of the
        // other are never read. The magnitudes, which the bounce loss takes too, are always there.
        const Phases used{band.home_vertical || band.dx_vertical, !band.home_vertical || !band.dx_vertical};
        const Reflection land = reflect(e, band.wavelength_m, LAND, used);
        results[b].ltx =
            band.isotropic ? 0.0f : gain_over(land, e, band.wavelength_m, band.home_height_m, band.home_vertical);
        results[b].lrx =
            band.isotropic ? 0.0f : gain_over(land, e, band.wavelength_m, band.dx_height_m, band.dx_vertical);
        sea_loss[b] = land_loss[b] = 0;
        if (with_bounces) {
            land_loss[b] = bounce_loss_db(land);
            sea_loss[b] = bounce_loss_db(reflect(e, band.wavelength_m, SEA, NO_PHASES));
        }
    }
}

void budget_step(const BandInputs& bands, int band_count, const real& tx_power_w, const PathGeometry& path,
                 BandResults& results) {
    const real power_db = to_decibels(tx_power_w);
    // Half a microvolt across 50 ohms, in dBW: -143.01.
    const real reference_db = to_decibels(0.0000005f * 0.0000005f / 50.0f);
    for (int b = 0; b < band_count; ++b) {
        const BandInput& band = bands[b];
        BandResult& r = results[b];
        r.prcv = band.home_gain_dbi + power_db + r.ltx + band.dx_gain_dbi + r.lrx + (r.lref - r.labs) +
                 (2.0f * to_decibels(band.wavelength_m) - path.path_loss_db) - reference_db;
    }
}
